#include "client/ui/screens/create.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "client/app/app_state.hpp"
#include "client/app/state.hpp"
#include "client/net/net.hpp"
#include "client/ui/screens/characters.hpp"
#include "client/ui/screens/menu_actions.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "shared/messages.hpp"

namespace client {

namespace {

using engine::Val;

inline constexpr glm::vec4 LOCKED_CLASS{0.25f, 0.28f, 0.30f, 0.35f};
inline constexpr glm::vec4 DISABLED_LOOK{0.25f, 0.28f, 0.30f, 0.3f};

std::span<const LookOption> look_options(uint8_t row) {
  switch (row) {
    case LOOK_BODY:
      return BODY_OPTIONS;
    case LOOK_HAIR:
      return HAIR_OPTIONS;
    case LOOK_BROWS:
      return BROWS_OPTIONS;
    default:
      return BEARD_OPTIONS;
  }
}

shared::Text& look_part(shared::CharLook& look, uint8_t row) {
  switch (row) {
    case LOOK_BODY:
      return look.body;
    case LOOK_HAIR:
      return look.hair;
    case LOOK_BROWS:
      return look.brows;
    default:
      return look.beard;
  }
}

const shared::Colour& look_colour(const shared::CharLook& look, uint8_t row) {
  return row == 0 ? look.skin : look.hair_color;
}
shared::Colour& look_colour(shared::CharLook& look, uint8_t row) {
  return const_cast<shared::Colour&>(look_colour(std::as_const(look), row));
}

void set_background(const engine::Mut<engine::BackgroundColor>& background, glm::vec4 wanted) {
  if (background.read().color != wanted) background->color = wanted;
}

engine::Entity spawn_row_with_label(engine::Deferred& commands, engine::Entity parent,
                                    std::string_view label) {
  engine::UiNode row;
  row.flex_direction = engine::FlexDirection::Row;
  row.column_gap = Val::px(6.0f);
  row.align_items = engine::AlignItems::Center;
  const engine::Entity row_entity = commands.spawn_child(parent, row);
  engine::UiNode label_node;
  label_node.width = Val::px(56.0f);
  commands.spawn_child(
      row_entity, label_node,
      engine::UiText{.text = fmt::format("{}:", label), .font_size = 15.0f, .color = menu_text(0.7f)});
  return row_entity;
}

engine::Entity spawn_left_column(engine::Deferred& commands, engine::Entity parent) {
  engine::UiNode column;
  column.flex_direction = engine::FlexDirection::Column;
  column.row_gap = Val::px(8.0f);
  column.align_items = engine::AlignItems::Start;
  const engine::Entity left = commands.spawn_child(parent, column);

  commands.insert(spawn_text_field(commands, left, "character name", 24, TextFieldKind::Free),
                  CharNameField{});
  spawn_text(commands, left, "Class:", 18.0f, menu_text(0.7f));

  engine::UiNode class_row;
  class_row.flex_direction = engine::FlexDirection::Row;
  class_row.column_gap = Val::px(8.0f);
  const engine::Entity classes = commands.spawn_child(left, class_row);
  for (const std::string_view name : CLASS_NAMES) {
    engine::UiNode node;
    node.width = Val::px(130.0f);
    node.height = Val::px(40.0f);
    node.align_items = engine::AlignItems::Center;
    node.justify_content = engine::JustifyContent::Center;
    const engine::Entity button =
        commands.spawn_child(classes, engine::PointerState::None, ClassButton{std::string(name)}, node,
                             engine::BorderRadius::all(6.0f), engine::BackgroundColor{BUTTON_IDLE});
    spawn_text(commands, button, std::string(name), 18.0f, menu_text());
  }
  commands.insert(spawn_text(commands, left, {}, 14.0f, menu_text(0.55f)), ClassHintText{});

  look_row(commands, left, "Body", LOOK_BODY, BODY_OPTIONS.data(), BODY_OPTIONS.size());
  look_row(commands, left, "Hair", LOOK_HAIR, HAIR_OPTIONS.data(), HAIR_OPTIONS.size());
  look_row(commands, left, "Brows", LOOK_BROWS, BROWS_OPTIONS.data(), BROWS_OPTIONS.size());
  look_row(commands, left, "Beard", LOOK_BEARD, BEARD_OPTIONS.data(), BEARD_OPTIONS.size());
  tint_row(commands, left, "Skin", 0, SKIN_SWATCHES.data(), SKIN_SWATCHES.size());
  tint_row(commands, left, "Hair col", 1, HAIR_SWATCHES.data(), HAIR_SWATCHES.size());
  return left;
}

}  // namespace

std::optional<std::string_view> unlocking_building(std::string_view class_name) {
  if (class_name == "Rogue") return "Tavern";
  if (class_name == "Priest") return "Chapel";
  return std::nullopt;
}

bool class_locked(std::string_view class_name, std::span<const std::string> unlocked_classes) {
  if (!unlocking_building(class_name)) return false;
  return std::find(unlocked_classes.begin(), unlocked_classes.end(), class_name) == unlocked_classes.end();
}

void look_row(engine::Deferred& commands, engine::Entity parent, std::string_view label, uint8_t row,
              const LookOption* options, std::size_t count) {
  const engine::Entity row_entity = spawn_row_with_label(commands, parent, label);
  for (std::size_t i = 0; i < count; ++i) {
    engine::UiNode node;
    node.padding = engine::UiRect::px(10.0f, 10.0f, 5.0f, 5.0f);
    node.align_items = engine::AlignItems::Center;
    node.justify_content = engine::JustifyContent::Center;
    const engine::Entity button =
        commands.spawn_child(row_entity, engine::PointerState::None, LookButton{row, i}, node,
                             engine::BorderRadius::all(4.0f), engine::BackgroundColor{BUTTON_IDLE});
    spawn_text(commands, button, std::string(options[i].caption), 14.0f, menu_text());
  }
}

void tint_row(engine::Deferred& commands, engine::Entity parent, std::string_view label, uint8_t row,
              const shared::Colour* colours, std::size_t count) {
  const engine::Entity row_entity = spawn_row_with_label(commands, parent, label);
  for (std::size_t i = 0; i < count; ++i) {
    engine::UiNode node;
    node.width = Val::px(26.0f);
    node.height = Val::px(26.0f);
    node.border = engine::UiRect::all(Val::px(2.0f));
    const shared::Colour& colour = colours[i];
    commands.spawn_child(row_entity, engine::PointerState::None, TintButton{colour, row}, node,
                         engine::BorderRadius::all(4.0f),
                         engine::BackgroundColor{{colour[0], colour[1], colour[2], 1.0f}},
                         engine::BorderColor{FRAME_BORDER});
  }
}

namespace {

void setup_create_character(engine::Deferred commands) {
  const engine::Entity root = spawn_screen_root(commands);
  spawn_title(commands, root, "Create Character", 48.0f);
  commands.insert(spawn_text(commands, root, {}, 15.0f, menu_text(0.75f)), CharacterSlotText{});

  engine::UiNode middle;
  middle.flex_direction = engine::FlexDirection::Row;
  middle.column_gap = Val::px(20.0f);
  middle.align_items = engine::AlignItems::Start;
  const engine::Entity middle_row = commands.spawn_child(root, middle);
  spawn_left_column(commands, middle_row);
  commands.insert(spawn_preview_frame(commands, middle_row, 268.0f), CreatePreviewImage{});

  engine::UiNode buttons;
  buttons.flex_direction = engine::FlexDirection::Row;
  buttons.column_gap = Val::px(10.0f);
  buttons.margin = engine::UiRect::px(0.0f, 0.0f, 10.0f, 0.0f);
  const engine::Entity button_row = commands.spawn_child(root, buttons);
  commands.insert(spawn_button(commands, button_row, "Create"), MenuButton{},
                  CreateAction::SubmitCreateCharacter);
  commands.insert(spawn_button(commands, button_row, "Back"), MenuButton{}, CreateAction::Back);
  spawn_notice(commands, root);
}

void update_create_character(
    MenuPresses<CreateAction> presses,
    engine::Query<const engine::PointerState, const ClassButton, engine::BackgroundColor> class_buttons,
    engine::Query<const engine::PointerState, const LookButton, engine::BackgroundColor> look_buttons,
    engine::Query<const engine::PointerState, const TintButton, engine::BorderColor> swatches,
    engine::Query<const TextField, engine::With<CharNameField>> name_fields,
    engine::Query<engine::UiText, engine::With<CharacterSlotText>> slot_lines,
    engine::Query<engine::UiText, engine::With<ClassHintText>, engine::Without<CharacterSlotText>> hints,
    engine::Resource<Session> session, engine::Resource<NetClient> net,
    engine::Resource<engine::StateRequest<AppState>> next_state) {
  const Session& shown = session.read();
  write_slot_lines(shown, slot_lines);

  if (shown.create_class.empty()) session->create_class = "Warrior";
  if (shown.create_look.body.empty()) session->create_look.body = "m";

  const std::string chosen = shown.create_class;
  for (const auto& [pointer, button, background] : class_buttons) {
    const bool pressed = pointer == engine::PointerState::Pressed;
    if (class_locked(button.class_name, shown.unlocked_classes)) {
      set_background(background, LOCKED_CLASS);
      if (pressed) {
        session->notice = fmt::format("{} is locked \u2014 this server needs a {}.", button.class_name,
                                      *unlocking_building(button.class_name));
      }
      continue;
    }
    set_background(background, button.class_name == chosen ? BUTTON_PRESSED : BUTTON_IDLE);
    if (pressed && shown.create_class != button.class_name) session->create_class = button.class_name;
  }

  shared::CharLook before = shown.create_look;
  for (const auto& [pointer, button, background] : look_buttons) {
    const std::span<const LookOption> options = look_options(button.row);
    if (button.option >= options.size()) continue;
    if (button.row == LOOK_BEARD && before.body == "f") {
      set_background(background, DISABLED_LOOK);
      continue;
    }
    const std::string_view value = options[button.option].value;
    set_background(background, look_part(before, button.row) == value ? BUTTON_PRESSED : BUTTON_IDLE);
    if (pointer != engine::PointerState::Pressed) continue;
    look_part(session->create_look, button.row) = std::string(value);
    if (button.row == LOOK_BODY && value == "f") session->create_look.beard.clear();
  }

  for (const auto& [pointer, swatch, border] : swatches) {
    const glm::vec4 wanted =
        look_colour(shown.create_look, swatch.row) == swatch.colour ? BUTTON_PRESSED : FRAME_BORDER;
    if (border.read().color != wanted) border->color = wanted;
    if (pointer == engine::PointerState::Pressed)
      look_colour(session->create_look, swatch.row) = swatch.colour;
  }

  const bool locked = class_locked(shown.create_class, shown.unlocked_classes);
  const std::string hint =
      locked ? fmt::format("Locked \u2014 needs a {} on this server", *unlocking_building(shown.create_class))
             : "";
  for (const auto& [text] : hints) {
    if (text.read().text != hint) text->text = hint;
  }

  const std::string name = first_field_value(name_fields);

  for (const CreateAction action : actions(presses)) {
    switch (action) {
      case CreateAction::Back:
        next_state->set(AppState::Characters);
        break;
      case CreateAction::SubmitCreateCharacter:
        if (name.empty()) break;
        if (locked) {
          session->notice = "Pick an unlocked class.";
          break;
        }
        net->send(shared::client_message::CreateCharacter{
            .character_name = name, .class_name = shown.create_class, .look = shown.create_look});
        break;
    }
  }
}

}  // namespace

void add_create_screen(engine::App& app) {
  app.add_systems(engine::on_enter(AppState::CreateCharacter), engine::system<&setup_create_character>());
  app.add_systems(engine::Update, engine::system<&update_create_character>().run_if(
                                      engine::in_state(AppState::CreateCharacter)));
}

}  // namespace client
