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

#include "client/ui/screens/model_browser.hpp"
#include "engine/app/app_fwd.hpp"
#include "engine/transform/transform.hpp"
#include "shared/kinds.hpp"

namespace client {

enum class InfoTab : uint8_t { Mobs, Classes, Buildings, Models };
enum class InfoAction : uint8_t { Back };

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

void add_info_screen(engine::App& app);

}  // namespace client
