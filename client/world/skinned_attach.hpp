#pragma once
// Binding a skinned part to its holder's body rig: the part's joints are re-pointed at the body's bones of
// the same names, its meshes moved directly below it, its own skeleton dropped, and then it is shown. A
// part waits for its scene and for the rig's bones, and after a fixed number of frames gives up or binds
// what it can.

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/world/weapon.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/name.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_local.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/scene/skin.hpp"
#include "engine/transform/transform.hpp"

namespace client {

// Frames a part may wait, for its scene and for its bones together (a minute at 60 frames a second).
inline constexpr uint32_t SKINNED_PART_WAIT_LIMIT = 3600;

struct Bone {
  std::string_view name;  // the node's name component, alive for the run
  engine::Entity entity;
};

// Kept between runs so that a frame of waiting parts allocates nothing once the lists have grown.
struct BindScratch {
  std::vector<Bone> bones;  // the rigs' bone lists of this run, each sorted by name, back to back
  std::unordered_map<engine::Entity, std::pair<uint32_t, uint32_t>> rigs;  // rig to its range of `bones`
  std::vector<engine::Entity> meshes;  // the mesh list of the part being bound
  std::vector<engine::Entity> below;
  std::vector<engine::Entity> stack;
};

void skinned_attach_system(engine::Deferred commands,
                           engine::Query<engine::Entity, SkinnedPart, const engine::Parent> parts,
                           engine::Query<const engine::Children> children,
                           engine::Query<const engine::Name> names,
                           engine::Query<engine::SkinnedMesh> skinned,
                           engine::Query<engine::Entity, engine::With<engine::MeshRef>> meshes,
                           engine::Query<const engine::WorldTransform> globals,
                           engine::SystemLocal<BindScratch> scratch);

}  // namespace client
