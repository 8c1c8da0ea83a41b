#pragma once
// Putting a figure's look together from separately modelled parts: the skinned parts of its worn set are
// spawned below it, hidden until they are bound to its rig, and each copy of a rigid worn item keeps only
// the meshes of the mount it hangs on.

#include <string>
#include <string_view>
#include <unordered_map>

#include "client/world/grips.hpp"
#include "client/world/weapon.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/name.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ecs/system_local.hpp"
#include "engine/scene/scene.hpp"

namespace client {

// Whether `name` holds "_l" or "_r" (for `letter` l or r) that ends the name or is followed by anything but
// an ASCII letter: "arm_l.001" is marked, "arm_left" and "arm_L" are not. Case-sensitive.
bool marked(std::string_view name, char letter);

// Whether one node of a worn copy stays on a mount of `side`; `child_marked` says that a direct child
// carries the mount's own side marker, so that the way down to it stays open.
bool keeps(MountSide side, std::string_view name, bool child_marked);

// The scene of each worn path asked for so far: a crowd wears a handful of models, so each is asked of
// the asset server once.
struct WornScenes {
  std::unordered_map<std::string, engine::Handle<engine::Scene>> by_path;
};

// Once the holder's rig walk is done, every path of its worn set becomes a hidden child scene waiting to
// be bound, and the set goes.
void wear_spawn_system(engine::Deferred commands, engine::Resource<engine::AssetServer> server,
                       engine::Query<engine::Entity, WearSet, engine::Optional<const GearAttach>> sets,
                       engine::SystemLocal<WornScenes> scenes);

// Whether a copy was left waiting for its scene on the last run: until one is, or a copy comes or changes,
// there is nothing to prune.
struct WornPruneState {
  bool waiting = false;
};

// Every copy of a worn item whose scene has arrived loses, once, the meshes that belong to other mounts.
void worn_prune_system(engine::Deferred commands, engine::Query<engine::Entity, WornPiece> pieces,
                       engine::Query<engine::Entity, engine::Changed<WornPiece>> changed_pieces,
                       engine::Query<const engine::Children> children,
                       engine::Query<const engine::Name> names, engine::SystemLocal<WornPruneState> state);

}  // namespace client
