/*
 * Shows the options as buttons, changes them on a press, and keeps the captions matching. A press
 * alters the Options resource, which is then saved and applied to the window; the label system
 * notices the changed resource and rewrites the texts. The captions come from the same helpers at
 * spawn and at update, so both give the same wording.
 */
#include "client/ui/screens/settings.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "client/app/app_state.hpp"
#include "client/app/options.hpp"
#include "client/app/state.hpp"
#include "client/ui/screens/menu_actions.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ecs/system_local.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/window/window.hpp"

namespace client {

namespace {

using engine::Val;

std::string on_off(bool on) {
  return on ? "On" : "Off";
}
std::string fullscreen_caption(const Options& options) {
  return fmt::format("Fullscreen: {}", on_off(options.fullscreen));
}
std::string vsync_caption(const Options& options) {
  return fmt::format("VSync: {}", on_off(options.vsync));
}
std::string frame_limit_caption(const Options& options) {
  return fmt::format("Frame Limit: {}", options.frame_limit);
}

// The step buttons carry an action like the others, but update_settings_labels passes them over
// because their captions are fixed.
void spawn_step_button(engine::Deferred& commands, engine::Entity parent, const char* caption,
                       SettingsAction action) {
  commands.insert(spawn_button(commands, parent, caption, ButtonLook::Step), MenuButton{}, action);
}

// An entity without a UiText, or one that is the notice line, gives no result and is skipped.
// Equal text is not written again.
void set_text(engine::Query<engine::UiText, engine::Without<NoticeText>>& texts, engine::Entity entity,
              const std::string& wanted) {
  if (auto text = texts.get(entity)) {
    auto& value = std::get<0>(*text);
    if (value.read().text != wanted) value->text = wanted;
  }
}

}  // namespace

uint32_t frame_limit_down(uint32_t limit) {
  // The test before subtracting keeps the unsigned value from wrapping below zero, and the minimum
  // is applied last: 60 gives 50, 35 gives 25 and then 30, and 5 gives 0 and then 30.
  return std::max(limit > FRAME_LIMIT_STEP ? limit - FRAME_LIMIT_STEP : 0u, FRAME_LIMIT_MIN);
}

uint32_t frame_limit_up(uint32_t limit) {
  // Added in 64 bits because a huge limit from the options could wrap: 4294967290 plus 10 would
  // become 4 in 32 bits, but here it is cut to 360. Likewise 355 gives 365 and then 360.
  const uint64_t raised = static_cast<uint64_t>(limit) + FRAME_LIMIT_STEP;
  return static_cast<uint32_t>(std::min<uint64_t>(raised, FRAME_LIMIT_MAX));
}

// Covers fullscreen and vsync only; the frame limit is not part of the window's settings here.
void apply_window_options(const Options& options, engine::Window& window) {
  window.mode = options.fullscreen ? engine::WindowMode::BorderlessFullscreen : engine::WindowMode::Windowed;
  window.present_mode = options.vsync ? engine::PresentMode::AutoVsync : engine::PresentMode::AutoNoVsync;
}

namespace {

void setup_settings(engine::Deferred commands, engine::Resource<const Options> options) {
  const engine::Entity root = spawn_screen_root(commands);
  spawn_title(commands, root, "Settings", 48.0f);
  commands.insert(spawn_button(commands, root, fullscreen_caption(*options)), MenuButton{},
                  SettingsAction::ToggleFullscreen);
  commands.insert(spawn_button(commands, root, vsync_caption(*options)), MenuButton{},
                  SettingsAction::ToggleVsync);

  engine::UiNode row;
  row.flex_direction = engine::FlexDirection::Row;
  row.column_gap = Val::px(10.0f);
  row.align_items = engine::AlignItems::Center;
  const engine::Entity limit_row = commands.spawn_child(root, row);
  spawn_step_button(commands, limit_row, "-", SettingsAction::FrameLimitDown);
  // The marker sits on the text entity itself, unlike the toggle captions, which are children of
  // their buttons. That is why the label system looks the two up differently.
  commands.insert(spawn_text(commands, limit_row, frame_limit_caption(*options), 20.0f, menu_text()),
                  SettingsValuesText{});
  spawn_step_button(commands, limit_row, "+", SettingsAction::FrameLimitUp);

  commands.insert(spawn_button(commands, root, "Back"), MenuButton{}, SettingsAction::Back);
  spawn_notice(commands, root);
}

void update_settings(MenuPresses<SettingsAction> presses, engine::Resource<Options> options,
                     engine::Resource<engine::StateRequest<AppState>> next_state,
                     engine::Resource<const SettingsReturn> settings_return,
                     engine::OptionalResource<engine::Window> window) {
  // Collects all presses of the frame, so several changes cause one save, and Back alone causes
  // none.
  bool changed = false;
  for (const SettingsAction action : actions(presses)) {
    switch (action) {
      case SettingsAction::Back:
        next_state->set(settings_return->state);
        break;
      case SettingsAction::ToggleFullscreen:
        options->fullscreen = !options->fullscreen;
        changed = true;
        break;
      case SettingsAction::ToggleVsync:
        options->vsync = !options->vsync;
        changed = true;
        break;
      case SettingsAction::FrameLimitDown:
        options->frame_limit = frame_limit_down(options->frame_limit);
        changed = true;
        break;
      case SettingsAction::FrameLimitUp:
        options->frame_limit = frame_limit_up(options->frame_limit);
        changed = true;
        break;
    }
  }
  if (!changed) return;
  options->save();
  // The window is optional: without one the options are still changed and saved.
  if (window) apply_window_options(options.read(), *window);
}

void update_settings_labels(
    engine::Resource<const Options> options,
    engine::Query<const SettingsAction, const engine::Children, engine::With<MenuButton>> buttons,
    engine::Query<engine::UiText, engine::Without<NoticeText>> texts,
    engine::Query<engine::Entity, engine::With<SettingsValuesText>> values,
    engine::SystemLocal<bool> ran_before) {
  // The first run always goes through; later ones only when the options changed. The flag outlives
  // a visit to the screen, so on a return the captions are those setup_settings built from the
  // current options.
  if (*ran_before && !options.is_changed()) return;
  *ran_before = true;
  for (const auto& [action, children] : buttons) {
    std::string wanted;
    if (action == SettingsAction::ToggleFullscreen) {
      wanted = fullscreen_caption(*options);
    } else if (action == SettingsAction::ToggleVsync) {
      wanted = vsync_caption(*options);
    } else {
      continue;
    }
    // A button's caption is a child entity, so every child is tried and those without text are
    // passed by.
    for (const engine::Entity child : children.entities)
      set_text(texts, child, wanted);
  }
  // The frame limit stands in its own text between the step buttons, so it is updated apart from
  // the button loop.
  if (const auto value = values.single()) set_text(texts, std::get<0>(*value), frame_limit_caption(*options));
}

}  // namespace

// The captions are spawned on entry, before the label system has anything to compare.
void add_settings_screen(engine::App& app) {
  app.add_systems(engine::on_enter(AppState::Settings), engine::system<&setup_settings>());
  app.add_systems(engine::Update, engine::SystemGroup(engine::system<&update_settings>(),
                                                      engine::system<&update_settings_labels>())
                                      .run_if(engine::in_state(AppState::Settings)));
}

}  // namespace client
