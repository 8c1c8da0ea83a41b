#pragma once
// Binding a skinned part to its holder's body rig: the part's joints are re-pointed at the body's bones of
// the same names, its meshes moved directly below it, its own skeleton dropped, and then it is shown. A
// part waits for its scene and for the rig's bones, and after a fixed number of frames gives up or binds
// what it can.

#include <cstdint>

#include "client/world/weapon.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/name.hpp"
#include "engine/ecs/query.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/scene/skin.hpp"
#include "engine/transform/transform.hpp"

namespace client {

// Frames a part may wait, for its scene and for its bones together (a minute at 60 frames a second).
inline constexpr uint32_t SKINNED_PART_WAIT_LIMIT = 3600;

void skinned_attach_system(engine::Deferred commands,
                           engine::Query<engine::Entity, SkinnedPart, const engine::Parent> parts,
                           engine::Query<const engine::Children> children,
                           engine::Query<const engine::Name> names,
                           engine::Query<engine::SkinnedMesh> skinned,
                           engine::Query<engine::Entity, engine::With<engine::MeshRef>> meshes,
                           engine::Query<const engine::WorldTransform> globals);

}  // namespace client
