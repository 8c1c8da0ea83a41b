#pragma once
// The Game Info screen's frame: the tab row, the model filter row, the content container that is rebuilt
// when what it shows changes, and Back. The tab, the picked entry and the turning angle survive leaving the
// screen; the built content, the stage and the model view do not.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "client/app/app_state.hpp"
#include "client/ui/screens/info_stage.hpp"
#include "client/ui/screens/menu_actions.hpp"
#include "client/ui/screens/model_browser.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "engine/app/state.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/render/camera.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "shared/kinds.hpp"

namespace client {

enum class InfoTab : uint8_t { Mobs, Classes, Buildings, Models };

inline constexpr std::array<InfoTab, 4> INFO_TABS{InfoTab::Mobs, InfoTab::Classes, InfoTab::Buildings,
                                                  InfoTab::Models};
inline constexpr std::array<std::string_view, 4> INFO_TAB_CAPTIONS{"Mobs", "Classes", "Buildings", "Models"};

// Display names by `MobKind`; four of them read differently from the enumerators.
inline constexpr std::array<std::string_view, 12> MOB_LABELS{
    "Skeleton", "Goblin",         "Orc",      "Ghoul",        "Troll",       "Stone Golem",
    "Banshee",  "Shadow Stalker", "Minotaur", "Death Knight", "Frost Giant", "Lich",
};
// Display names by `HouseKind`.
inline constexpr std::array<std::string_view, 3> HOUSE_LABELS{"House", "Chapel", "Tavern"};

// One entry of the screen.
struct InfoPick {
  struct Mob {
    shared::MobKind kind = shared::MobKind::Skeleton;
    friend bool operator==(const Mob&, const Mob&) = default;
  };
  struct Class {
    std::string_view name;  // one of the game's class names, a static text
    friend bool operator==(const Class&, const Class&) = default;
  };
  struct House {
    shared::HouseKind kind = shared::HouseKind::House;
    friend bool operator==(const House&, const House&) = default;
  };
  struct Model {
    std::size_t index = 0;  // into `ModelBrowser::entries`, the full list rather than the filtered one
    friend bool operator==(const Model&, const Model&) = default;
  };

  std::variant<Mob, Class, House, Model> value;

  // What an entry button and the detail title show.
  std::string label() const;
  friend bool operator==(const InfoPick&, const InfoPick&) = default;
};

// What the content container was built for; a different key means a rebuild.
struct ContentKey {
  InfoTab tab = InfoTab::Mobs;
  std::optional<InfoPick> pick;
  bool has_image = false;  // the stage image exists
  std::string filter;      // the lower-cased model filter
  friend bool operator==(const ContentKey&, const ContentKey&) = default;
};

struct InfoState {
  std::optional<InfoPick> picked;
  std::optional<ContentKey> built;
  float yaw = 0.0f;  // the stage subject's turn on the rule tabs, radians, never wrapped
  InfoTab tab = InfoTab::Mobs;
  friend bool operator==(const InfoState&, const InfoState&) = default;
};

struct InfoTabButton {
  InfoTab tab = InfoTab::Mobs;
};
struct InfoEntryButton {
  InfoPick pick;
};
// A stage turn button: a press adds its angle (radians) to the current tab's turning angle.
struct InfoRotateButton {
  float angle = 0.0f;
};
struct InfoContent {};
struct ModelFilterRow {};
struct ModelFilter {};
struct ModelRescan {};

// The model view's camera: orbiting the point 0.9 above the stage centre (moved by the pan) at the
// browser's distance and yaw, a quarter of the distance above it, looking at it.
engine::Transform model_view_camera(const ModelBrowser& browser);

void setup_info(engine::Deferred commands, engine::Resource<ModelBrowser> browser);

using InfoTabPresses =
    engine::Query<const engine::PointerState, const InfoTabButton, engine::Changed<engine::PointerState>>;
using InfoEntryPresses =
    engine::Query<const engine::PointerState, const InfoEntryButton, engine::Changed<engine::PointerState>>;
using InfoRotatePresses =
    engine::Query<const engine::PointerState, const InfoRotateButton, engine::Changed<engine::PointerState>>;
using StageCameras =
    engine::Query<engine::Entity, engine::With<InfoStageEntity>, engine::With<engine::Camera3d>>;

void update_info(engine::Deferred commands, MenuPresses presses, InfoTabPresses tab_presses,
                 InfoEntryPresses entry_presses, InfoRotatePresses rotate_presses,
                 engine::Query<const InfoTabButton, engine::BackgroundColor> tab_buttons,
                 engine::Query<engine::Entity, engine::With<InfoContent>> contents,
                 engine::Query<const engine::Children> children, engine::Resource<InfoState> state,
                 engine::Resource<const InfoStage> stage, engine::Resource<ModelBrowser> browser,
                 engine::Query<const TextField, engine::With<ModelFilter>> filter_fields,
                 engine::Query<engine::UiNode, engine::With<ModelFilterRow>> filter_rows,
                 engine::Resource<engine::StateRequest<AppState>> next_state,
                 engine::Resource<const engine::Time> time,
                 engine::Query<engine::Transform, engine::With<InfoStageEntity>> stage_transforms,
                 StageCameras stage_cameras);

// The image store is optional: an app without one never made a stage image.
void cleanup_info(engine::Deferred commands,
                  engine::Query<engine::Entity, engine::With<InfoStageEntity>> stage_entities,
                  engine::Resource<InfoStage> stage, engine::Resource<InfoState> state,
                  engine::Resource<ModelBrowser> browser,
                  engine::OptionalResource<engine::AssetStore<engine::Image>> images);

}  // namespace client
