/*
 * Builds the nodes of the menu screens through deferred commands and keeps text fields in step
 * with keyboard and mouse. Buttons and fields are parent nodes with a text child, and a field's
 * child is marked so that the field system can find it again. On each run that system finds the
 * pressed field, types the keys before the click into the old focus, moves the focus, types the
 * rest, and last redraws labels and borders. `TextFocus` is the state that carries the focus from
 * one run to the next.
 */
#include "client/ui/widgets/widgets.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "engine/ui/image.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/val.hpp"

namespace client {

namespace {

using engine::Val;

// Length of the UTF-8 sequence that starts with `lead`; a stray continuation byte counts as one.
std::size_t sequence_length(unsigned char lead) {
  // The tests run from the highest lead byte down, so 0xE2 fails the first, passes the second and
  // gives 3.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Continuation bytes have 10 as their top two bits: 0xA9 masks to 0x80 and is one, while the lead
// 0xC3 masks to 0xC0 and is not.
bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Calls `visit` with each character of `text` as its own byte sequence.
template <class F>
void for_each_character(std::string_view text, F&& visit) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t length = sequence_length(static_cast<unsigned char>(text[at]));
    // A sequence cut off by the end of the text is visited with the bytes that are left, and `at`
    // then lands exactly on the end.
    if (at + length > text.size()) length = text.size() - at;
    visit(text.substr(at, length));
    at += length;
  }
}

// Counts the bytes that are not continuations, so a two-byte letter such as C3 A9 adds one.
std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) {
    if (!is_continuation(static_cast<unsigned char>(byte))) ++count;
  }
  return count;
}

bool is_address_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == ':';
}

void show_field(const TextField& field, bool focused, const engine::Mut<engine::UiText>& label) {
  // The change is made on a copy and written back only if it differs, so an unchanged label is
  // never accessed for writing. The copy also carries over the font size.
  engine::UiText wanted = label.read();
  // An empty field shows its faint placeholder even while focused; the underscore cursor needs a
  // value to follow.
  if (field.value.empty()) {
    wanted.text = field.placeholder;
    wanted.color = menu_text(0.4f);
  } else {
    wanted.text = shown_value(field) + (focused ? "_" : "");
    wanted.color = menu_text(1.0f);
  }
  if (!(wanted == label.read())) *label = std::move(wanted);
}

}  // namespace

bool field_accepts(TextFieldKind kind, std::string_view ch) {
  if (ch.empty()) return false;
  // Every address character is ASCII, so a longer sequence is refused before its first byte is
  // looked at.
  if (kind == TextFieldKind::Address) return ch.size() == 1 && is_address_character(ch[0]);
  return true;
}

void type_into(TextField& field, std::string_view text) {
  for_each_character(text, [&](std::string_view ch) {
    // A refused character is skipped and the ones after it are still tried: "a b" typed into an
    // address field leaves "ab". The limit is tested before the append, so a value of 7 bytes with
    // a limit of 8 still takes a three-byte character whole and ends at 10.
    if (field_accepts(field.kind, ch) && field.value.size() < field.max_len) field.value.append(ch);
  });
}

// Bytes are popped from the back up to and including a lead byte. For 61 C3 A9 that removes A9 and
// C3 and leaves 61.
void erase_last_character(TextField& field) {
  std::string& value = field.value;
  while (!value.empty()) {
    // This must be read before the pop, after which `back()` is a different byte or none at all.
    const bool lead = !is_continuation(static_cast<unsigned char>(value.back()));
    value.pop_back();
    if (lead) break;
  }
}

std::string shown_value(const TextField& field) {
  // The stars follow characters and not bytes, so C3 A9 31 shows as two.
  if (field.kind == TextFieldKind::Masked) return std::string(character_count(field.value), '*');
  return field.value;
}

engine::Entity spawn_text(engine::Deferred& commands, engine::Entity parent, std::string text,
                          float font_size, glm::vec4 colour) {
  return commands.spawn_child(
      parent, engine::UiNode{},
      engine::UiText{.text = std::move(text), .font_size = font_size, .color = colour});
}

engine::Entity spawn_screen_root(engine::Deferred& commands) {
  engine::UiNode node;
  node.width = Val::percent(100.0f);
  node.height = Val::percent(100.0f);
  node.flex_direction = engine::FlexDirection::Column;
  node.align_items = engine::AlignItems::Center;
  node.justify_content = engine::JustifyContent::Center;
  node.row_gap = Val::px(14.0f);
  return commands.spawn(MenuRoot{}, node, engine::BackgroundColor{MENU_BACKGROUND});
}

void spawn_title(engine::Deferred& commands, engine::Entity parent, std::string text, float font_size) {
  engine::UiNode node;
  node.margin = engine::UiRect::px(0.0f, 0.0f, 0.0f, 20.0f);
  commands.spawn_child(parent, node,
                       engine::UiText{.text = std::move(text), .font_size = font_size, .color = menu_text()});
}

engine::Entity spawn_button(engine::Deferred& commands, engine::Entity parent, std::string caption,
                            ButtonLook look) {
  struct Size {
    float width;
    float height;
    float radius;  // none when 0
    float font_size;
  };
  // The rows stand in the order of `ButtonLook`, whose value is the index. A new look needs its
  // row at the same position, or the lookup reads the wrong size or past the end.
  constexpr Size SIZES[] = {
      {240.0f, 64.0f, 6.0f, 22.0f},  // Menu
      {220.0f, 40.0f, 6.0f, 16.0f},  // Dialog
      {48.0f, 48.0f, 0.0f, 22.0f},   // Step
      {170.0f, 48.0f, 6.0f, 18.0f},  // Bar
  };
  const Size& size = SIZES[static_cast<std::size_t>(look)];
  engine::UiNode node;
  node.width = Val::px(size.width);
  node.height = Val::px(size.height);
  node.align_items = engine::AlignItems::Center;
  node.justify_content = engine::JustifyContent::Center;
  // The idle colour matches the initial pointer state, because the hover system repaints only
  // after that state changes.
  const engine::Entity button =
      commands.spawn_child(parent, engine::PointerState::None, node, engine::BackgroundColor{BUTTON_IDLE});
  if (size.radius > 0.0f) commands.insert(button, engine::BorderRadius::all(size.radius));
  spawn_text(commands, button, std::move(caption), size.font_size, menu_text());
  return button;
}

engine::Entity spawn_field(engine::Deferred& commands, engine::Entity parent, TextField field,
                           FieldLook look) {
  engine::UiNode node;
  node.width = Val::px(look.width);
  node.height = Val::px(look.height);
  node.padding = engine::UiRect::px(look.padding, look.padding, 0.0f, 0.0f);
  // The border takes its 2 px from the start, in a transparent colour, so gaining focus only
  // recolours it and does not shift the content.
  node.border = engine::UiRect::all(Val::px(2.0f));
  node.align_items = engine::AlignItems::Center;
  // Copied before `field` is moved into the spawned entity, since the label below still needs the
  // text.
  std::string placeholder = field.placeholder;
  const engine::Entity entity = commands.spawn_child(
      parent, engine::PointerState::None, std::move(field), node, engine::BorderRadius::all(4.0f),
      engine::BackgroundColor{FIELD_BACKGROUND}, engine::BorderColor{NO_COLOUR});
  // The label starts with the placeholder whatever the field's value is; `text_field_system` puts
  // the value in on its next run.
  commands.insert(spawn_text(commands, entity, std::move(placeholder), look.font_size, menu_text(0.4f)),
                  TextFieldLabel{});
  return entity;
}

engine::Entity spawn_text_field(engine::Deferred& commands, engine::Entity parent, std::string placeholder,
                                std::size_t max_len, TextFieldKind kind) {
  return spawn_field(
      commands, parent,
      TextField{.value = {}, .placeholder = std::move(placeholder), .max_len = max_len, .kind = kind},
      FieldLook{});
}

engine::Entity spawn_preview_frame(engine::Deferred& commands, engine::Entity parent, float edge) {
  engine::UiNode frame;
  frame.width = Val::px(edge);
  frame.height = Val::px(edge);
  frame.padding = engine::UiRect::all(Val::px(4.0f));
  frame.border = engine::UiRect::all(Val::px(1.0f));
  const engine::Entity frame_entity = commands.spawn_child(
      parent, frame, engine::BackgroundColor{FIELD_BACKGROUND}, engine::BorderColor{FRAME_BORDER});
  engine::UiNode image;
  image.width = Val::percent(100.0f);
  image.height = Val::percent(100.0f);
  return commands.spawn_child(frame_entity, engine::UiImage{}, image);
}

void despawn_menu(engine::Deferred commands, engine::Query<engine::Entity, engine::With<MenuRoot>> roots) {
  // The recursive form takes the children along, so marking just the root is enough to remove a
  // whole screen.
  for (const auto [root] : roots)
    commands.despawn_recursive(root);
}

void text_field_system(TextFieldQuery fields, TextFieldLabelQuery labels,
                       engine::Query<const engine::Children> children, engine::Resource<TextFocus> focus,
                       engine::Receive<engine::KeyEvent> keys,
                       engine::Receive<engine::MouseButtonEvent> buttons,
                       engine::Resource<const engine::InputState<engine::MouseButton>> mouse) {
  // If several fields report a press, the last one the query yields gets the focus.
  std::optional<engine::Entity> pressed_field;
  for (const auto& [entity, field, pointer, border] : fields) {
    if (pointer == engine::PointerState::Pressed) pressed_field = entity;
  }
  // A fresh left press outside every field takes the focus away; a button merely held down does
  // not.
  const bool clears = mouse->just_pressed(engine::MouseButton::Left) && !pressed_field;

  // Keys typed before this frame's click belong to the field that had focus while they were typed; only the
  // rest follow the click. Without a press event this frame (a button held down) the click comes first.
  std::uint64_t click_order = 0;
  for (const engine::MouseButtonEvent& event : buttons.read()) {
    if (event.button == engine::MouseButton::Left && event.state == engine::ButtonState::Pressed) {
      // The first left press of the batch decides the split. An order of 0 stands for no press.
      click_order = event.order;
      break;
    }
  }
  const auto type_keys = [&](std::span<const engine::KeyEvent> events) {
    // The focus is read on each call, so the same lambda serves the old field before the click and
    // the new one after it.
    const std::optional<engine::Entity> focused_field = focus.read().field;
    if (!focused_field) return;
    auto item = fields.get(*focused_field);
    // The focused entity may be gone or no longer a field; its keys are then dropped.
    if (!item) return;
    engine::Mut<TextField>& field = std::get<1>(*item);
    for (const engine::KeyEvent& event : events) {
      if (event.state != engine::ButtonState::Pressed) continue;
      if (event.logical_key.is(engine::NamedKey::Backspace)) {
        // Emptiness is checked through the read access, so Backspace on an empty field does not
        // ask for write access.
        if (!field.read().value.empty()) erase_last_character(*field);
      } else if (const std::string* text = event.logical_key.character_text()) {
        type_into(*field, *text);
      } else if (event.logical_key.is(engine::NamedKey::Space) &&
                 field.read().kind != TextFieldKind::Address) {
        type_into(*field, " ");
      }
    }
  };

  // Keys that arrive while nothing is focused are read and dropped, so they never land in a field later.
  const std::span<const engine::KeyEvent> events = keys.read();
  // With keys of order 4, 6 and 9 and a click of order 7, the count stops at 2: two keys go to the
  // old field and one to the new. Without a press event it stays 0 and all keys follow the focus
  // change.
  std::size_t before_click = 0;
  if (click_order != 0) {
    while (before_click < events.size() && events[before_click].order < click_order)
      ++before_click;
  }
  type_keys(events.first(before_click));
  if (pressed_field) {
    // Comparing first avoids writing the focus resource while the same field stays pressed.
    if (focus.read().field != pressed_field) focus->field = pressed_field;
  } else if (clears) {
    if (focus.read().field) focus->field.reset();
  }
  if (!clears) type_keys(events.subspan(before_click));

  // This pass runs after all typing and focus changes, so labels and borders show the result of
  // the same run.
  for (const auto& [entity, field, pointer, border] : fields) {
    const bool focused = focus.read().field == entity;
    if (const auto list = children.get(entity)) {
      for (const engine::Entity child : std::get<0>(*list).entities) {
        if (auto label = labels.get(child)) show_field(field.read(), focused, std::get<0>(*label));
      }
    }
    const glm::vec4 wanted = focused ? FIELD_BORDER_FOCUSED : NO_COLOUR;
    if (border && border.read().color != wanted) border->color = wanted;
  }
}

void button_hover_system(engine::Query<const engine::PointerState, engine::BackgroundColor,
                                       engine::With<MenuButton>, engine::Changed<engine::PointerState>>
                             buttons) {
  // The filter yields only buttons whose pointer state changed, so a colour set elsewhere, such as
  // for a selected button, stays until the pointer next enters, presses or leaves.
  for (const auto& [pointer, background] : buttons) {
    switch (pointer) {
      case engine::PointerState::Pressed:
        background->color = BUTTON_PRESSED;
        break;
      case engine::PointerState::Hovered:
        background->color = BUTTON_HOVERED;
        break;
      case engine::PointerState::None:
        background->color = BUTTON_IDLE;
        break;
    }
  }
}

}  // namespace client
