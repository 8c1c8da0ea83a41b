#pragma once
// The settings screen: fullscreen, vsync and the frame limit, each change saved to the options file and
// applied to the window at once; "Back" returns to whichever state opened it.

#include <cstdint>

#include "client/app/app_state.hpp"
#include "client/app/options.hpp"
#include "client/app/state.hpp"
#include "client/ui/screens/menu_actions.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ecs/system_local.hpp"
#include "engine/ui/text.hpp"
#include "engine/window/window.hpp"

namespace client {

inline constexpr uint32_t FRAME_LIMIT_STEP = 10;
inline constexpr uint32_t FRAME_LIMIT_MIN = 30;
inline constexpr uint32_t FRAME_LIMIT_MAX = 360;

struct SettingsValuesText {};

uint32_t frame_limit_down(uint32_t limit);
uint32_t frame_limit_up(uint32_t limit);
// Window mode and presentation mode as the options say, by the same rule as at start-up.
void apply_window_options(const Options& options, engine::Window& window);

void setup_settings(engine::Deferred commands, engine::Resource<const Options> options);
void update_settings(MenuPresses presses, engine::Resource<Options> options,
                     engine::Resource<engine::StateRequest<AppState>> next_state,
                     engine::Resource<const SettingsReturn> settings_return,
                     engine::OptionalResource<engine::Window> window);
void update_settings_labels(
    engine::Resource<const Options> options,
    engine::Query<const MenuAction, const engine::Children, engine::With<MenuButton>> buttons,
    engine::Query<engine::UiText, engine::Without<NoticeText>> texts,
    engine::Query<engine::Entity, engine::With<SettingsValuesText>> values,
    engine::SystemLocal<bool> ran_before);

}  // namespace client
