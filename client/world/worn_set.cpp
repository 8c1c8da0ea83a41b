/*
 * Turns the paths of a holder's worn set into hidden child scenes, and strips each worn copy down
 * to the nodes of its own mount. The two systems are independent, each with its own local state
 * kept between runs. Pruning goes by node names alone: a side marker, which a marked node hands
 * down to its subtree, and the name prefixes listed per mount. Spawns and despawns are queued as
 * commands, so a walk sees the hierarchy unchanged by its own drops.
 */
#include "client/world/worn_set.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/log/event.hpp"
#include "engine/scene/scene.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

namespace client {
namespace {

constexpr std::string_view LOG_TARGET = "client::world";

bool ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool begins_with_any(std::string_view name, std::span<const std::string_view> prefixes) {
  return std::ranges::any_of(prefixes, [&](std::string_view prefix) { return name.starts_with(prefix); });
}

// A name that begins with a keyword of any mount of the slot belongs to one of them by that keyword.
bool slot_keyword(std::string_view name, shared::EquipSlot slot) {
  return std::ranges::any_of(MOUNTS, [&](const Mount& mount) {
    return mount.slot == slot && begins_with_any(name, mount.keywords);
  });
}

// The side marker a subtree root passes on to its subtree, if this side has one.
std::optional<char> own_letter(MountSide side) {
  if (side == MountSide::Left) return 'l';
  if (side == MountSide::Right) return 'r';
  return std::nullopt;
}

// Inside a subtree already taken as this side's, only the other side's marker removes a node.
bool foreign_inside(MountSide side, std::string_view name) {
  switch (side) {
    case MountSide::Whole:
      return false;
    case MountSide::Left:
      return marked(name, 'r');
    case MountSide::Right:
      return marked(name, 'l');
    case MountSide::Unmarked:
      return marked(name, 'l') || marked(name, 'r');
  }
  return false;
}

std::optional<std::string_view> name_of(const engine::Query<const engine::Name>& names, engine::Entity e) {
  if (const auto name = names.get(e)) return std::string_view(std::get<0>(*name).value);
  return std::nullopt;
}

// Looks one level down: with "a" above "b" above "c_l", a left mount drops "a", since neither it
// nor its direct child is marked.
bool any_child_marked(engine::Entity node, char letter, const engine::Query<const engine::Children>& children,
                      const engine::Query<const engine::Name>& names) {
  const auto list = children.get(node);
  if (!list) return false;
  return std::ranges::any_of(std::get<0>(*list).entities, [&](engine::Entity child) {
    const auto name = name_of(names, child);
    return name && marked(*name, letter);
  });
}

void prune(engine::Deferred& commands, engine::Entity piece_entity, const WornPiece& piece,
           const engine::Query<const engine::Children>& children,
           const engine::Query<const engine::Name>& names) {
  const Mount& mount = MOUNTS[piece.mount];
  const std::optional<char> letter = own_letter(mount.side);
  // Pairs a node with whether a kept ancestor carried this side's marker. Whole and Unmarked have
  // no letter, so there the flag stays false and every named node is judged by itself.
  std::vector<std::pair<engine::Entity, bool>> stack;
  const auto push_below = [&](engine::Entity node, bool inherited) {
    if (const auto list = children.get(node)) {
      for (const engine::Entity child : std::get<0>(*list).entities)
        stack.emplace_back(child, inherited);
    }
  };
  push_below(piece_entity, false);
  while (!stack.empty()) {
    const auto [node, inherited] = stack.back();
    stack.pop_back();
    const auto name = name_of(names, node);
    // A node without a name cannot be judged: it stays, and its children get the flag it was
    // given.
    if (!name) {
      push_below(node, inherited);
      continue;
    }
    bool stays = false;
    bool passes_on = false;
    // Below "arm_l" on a left mount a plain "buckle" stays, while "pin_r" still goes.
    if (inherited) {
      stays = !foreign_inside(mount.side, *name);
      passes_on = true;
    } else {
      const bool child_marked = letter && any_child_marked(node, *letter, children, names);
      stays = keeps(mount.side, *name, child_marked);
      // Keywords can only narrow the choice: a name with no keyword of this slot stays, one with
      // another mount's keyword must also begin with one of this mount's.
      if (stays && slot_keyword(*name, mount.slot)) stays = begins_with_any(*name, mount.keywords);
      // A node kept merely for its marked child passes nothing on. Keywords aside, with "arm"
      // above "arm_l" and "buckle", a left mount keeps the first two and drops "buckle".
      passes_on = letter && marked(*name, *letter);
    }
    if (stays) {
      push_below(node, passes_on);
      continue;
    }
    // The whole subtree goes, so nothing below is pushed. The despawn is queued, which leaves the
    // name readable for the log line.
    commands.despawn_recursive(node);
    engine::log::infof(LOG_TARGET, "worn_prune: drop '{}' on {} mount ({})", *name,
                       mount_side_name(mount.side), piece.model);
  }
}

}  // namespace

bool marked(std::string_view name, char letter) {
  // The bound i + 1 < size holds for an empty name too, where size - 1 would wrap. A miss does not
  // end the search: "x_left_l" fails at its first "_l" and matches at the second.
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] != '_' || name[i + 1] != letter) continue;
    if (i + 2 == name.size() || !ascii_letter(name[i + 2])) return true;
  }
  return false;
}

// The opposite marker outweighs a marked child: "arm_r" above "pin_l" goes from a left mount, and
// "pin_l" with it.
bool keeps(MountSide side, std::string_view name, bool child_marked) {
  switch (side) {
    case MountSide::Whole:
      return true;
    case MountSide::Left:
      return !marked(name, 'r') && (child_marked || marked(name, 'l'));
    case MountSide::Right:
      return !marked(name, 'l') && (child_marked || marked(name, 'r'));
    case MountSide::Unmarked:
      return !marked(name, 'l') && !marked(name, 'r');
  }
  return false;
}

void wear_spawn_system(engine::Deferred commands, engine::Resource<engine::AssetServer> server,
                       engine::Query<engine::Entity, WearSet, engine::Optional<const GearAttach>> sets,
                       engine::SystemLocal<WornScenes> scenes) {
  for (auto [holder, set, gear] : sets) {
    // A holder without `GearAttach` has no rig walk to wait for and is served at once; an
    // unfinished walk leaves the paths for a later run.
    if (gear && !gear->ready) continue;
    // The paths are taken out at once and the set goes only if it is still empty when the commands apply,
    // so that paths another system appends later in this frame are spawned in the next one, not lost.
    const std::vector<std::string> paths = std::exchange(set.write().paths, {});
    for (const std::string& path : paths) {
      auto known = scenes->by_path.find(path);
      if (known == scenes->by_path.end()) {
        known = scenes->by_path
                    .emplace(path, server->load<engine::Scene>(fmt::format("models/{}.glb#Scene0", path)))
                    .first;
      }
      const engine::Handle<engine::Scene> scene = known->second;
      commands.spawn_child(holder, SkinnedPart{path, 0}, engine::SceneInstance{scene}, engine::Transform{},
                           engine::Visibility::Hidden);
    }
    commands.add([holder](engine::World& world) {
      if (const WearSet* left = world.get<WearSet>(holder); left && left->paths.empty())
        world.remove<WearSet>(holder);
    });
  }
}

void worn_prune_system(engine::Deferred commands, engine::Query<engine::Entity, WornPiece> pieces,
                       engine::Query<engine::Entity, engine::Changed<WornPiece>> changed_pieces,
                       engine::Query<const engine::Children> children,
                       engine::Query<const engine::Name> names, engine::SystemLocal<WornPruneState> state) {
  if (!state->waiting && changed_pieces.empty()) return;
  state->waiting = false;
  for (auto [e, piece] : pieces) {
    if (piece.read().pruned) continue;
    const auto own = children.get(e);
    // Having a child is the sign that the scene has arrived. Setting `pruned` before that would
    // leave the meshes unfiltered for good, since pruned copies are skipped above.
    if (!own || std::get<0>(*own).entities.empty()) {
      state->waiting = true;
      continue;
    }
    prune(commands, e, piece.read(), children, names);
    piece.write().pruned = true;
  }
}

}  // namespace client
