#pragma once
// The building blocks of every full-screen menu and of the in-game password dialog: the screen root, titles,
// menu buttons with their hover and press colours, and single-line text fields with keyboard focus.

#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "client/ui/widgets/text_focus.hpp"
#include "engine/app/system_param.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/input/events.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/text.hpp"

namespace client {

// The menu palette; the screens reuse it.
inline constexpr glm::vec4 MENU_BACKGROUND{0.10f, 0.10f, 0.15f, 1.0f};
inline constexpr glm::vec4 BUTTON_IDLE{0.25f, 0.28f, 0.30f, 1.0f};
inline constexpr glm::vec4 BUTTON_HOVERED{0.35f, 0.40f, 0.42f, 1.0f};
inline constexpr glm::vec4 BUTTON_PRESSED{0.20f, 0.60f, 0.70f, 1.0f};  // also "selected"
inline constexpr glm::vec4 FIELD_BACKGROUND{0.15f, 0.15f, 0.18f, 1.0f};
inline constexpr glm::vec4 FIELD_BORDER_FOCUSED{0.30f, 0.50f, 0.70f, 1.0f};
inline constexpr glm::vec4 FRAME_BORDER{0.35f, 0.38f, 0.42f, 1.0f};
inline constexpr glm::vec4 NOTICE_COLOUR{0.9f, 0.3f, 0.3f, 1.0f};
inline constexpr glm::vec4 NO_COLOUR{0.0f, 0.0f, 0.0f, 0.0f};

// The menu text colour at a given opacity: 1 for captions, lower for secondary lines.
constexpr glm::vec4 menu_text(float alpha = 1.0f) {
  return {0.95f, 0.95f, 0.95f, alpha};
}

struct MenuRoot {};
struct MenuButton {};
struct TextFieldLabel {};

enum class TextFieldKind : uint8_t {
  Free,     // any character a character key produces
  Address,  // ASCII letters, digits, "-", "." and ":"
  Masked,   // like Free, shown as one "*" per character
};

struct TextField {
  std::string value;
  std::string placeholder;
  std::size_t max_len = 0;  // bytes; tested before each character is appended
  TextFieldKind kind = TextFieldKind::Free;
};

// Whether a field of `kind` takes the character `ch` (one whole UTF-8 sequence).
bool field_accepts(TextFieldKind kind, std::string_view ch);
// Appends each character of `text` that the field accepts while its value is below the byte limit.
void type_into(TextField& field, std::string_view text);
// Removes the last whole character; nothing on an empty value.
void erase_last_character(TextField& field);
// What the label shows without the cursor: the value, or one "*" per character when masked.
std::string shown_value(const TextField& field);

// A plain text node.
engine::Entity spawn_text(engine::Deferred& commands, engine::Entity parent, std::string text,
                          float font_size, glm::vec4 colour);

// A `MenuRoot` filling the window: a centred flex column with a 14 px row gap on the menu background.
engine::Entity spawn_screen_root(engine::Deferred& commands);
void spawn_title(engine::Deferred& commands, engine::Entity parent, std::string text, float font_size);
// How big a button is and how its caption reads: the 240 x 64 menu button, the 220 x 40 dialog button, the
// 48 x 48 square step button beside a value, and the 170 x 48 button of a row of actions.
enum class ButtonLook : uint8_t { Menu, Dialog, Step, Bar };
// A button with its caption; the caller adds its action and, for the hover colours, `MenuButton`.
engine::Entity spawn_button(engine::Deferred& commands, engine::Entity parent, std::string caption,
                            ButtonLook look = ButtonLook::Menu);
// The size of a field and of its label's text; screens with little room use smaller fields.
struct FieldLook {
  float width = 300.0f;
  float height = 40.0f;
  float padding = 10.0f;  // left and right
  float font_size = 18.0f;
};
// A field showing its placeholder in a label child; the caller adds its marker.
engine::Entity spawn_field(engine::Deferred& commands, engine::Entity parent, TextField field,
                           FieldLook look);
// A 300 x 40 field with its label child; the caller adds its marker (or replaces the `TextField`).
engine::Entity spawn_text_field(engine::Deferred& commands, engine::Entity parent, std::string placeholder,
                                std::size_t max_len, TextFieldKind kind);

// The value of the first field a query yields, or the empty text when it yields none.
template <class Q>
std::string first_field_value(const Q& fields) {
  const auto first = fields.begin();
  return first == fields.end() ? std::string{} : std::get<0>(*first).value;
}

// A square frame of `edge` pixels holding one full-size image (the default image until a stage sets its
// render texture); returns the image node for the caller's marker.
engine::Entity spawn_preview_frame(engine::Deferred& commands, engine::Entity parent, float edge);

void despawn_menu(engine::Deferred commands, engine::Query<engine::Entity, engine::With<MenuRoot>> roots);

// The border shows the focus where a field has one; the chat bar has none and is typed into all the same.
using TextFieldQuery = engine::Query<engine::Entity, TextField, const engine::PointerState,
                                     engine::Optional<engine::BorderColor>>;
using TextFieldLabelQuery = engine::Query<engine::UiText, engine::With<TextFieldLabel>>;

void text_field_system(TextFieldQuery fields, TextFieldLabelQuery labels,
                       engine::Query<const engine::Children> children, engine::Resource<TextFocus> focus,
                       engine::Receive<engine::KeyEvent> keys,
                       engine::Receive<engine::MouseButtonEvent> buttons,
                       engine::Resource<const engine::InputState<engine::MouseButton>> mouse);

void button_hover_system(engine::Query<const engine::PointerState, engine::BackgroundColor,
                                       engine::With<MenuButton>, engine::Changed<engine::PointerState>>
                             buttons);

}  // namespace client
