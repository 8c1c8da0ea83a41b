#include "client/world/skinned_attach.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <glm/mat4x4.hpp>

#include "client/world/grips.hpp"
#include "engine/log/debug_format.hpp"
#include "engine/log/event.hpp"
#include "engine/transform/visibility.hpp"

namespace client {
namespace {

constexpr std::string_view LOG_TARGET = "client::world";

using BoneMap = std::unordered_map<std::string_view, engine::Entity>;

const std::string* name_of(const engine::Query<const engine::Name>& names, engine::Entity e) {
  if (const auto name = names.get(e)) return &std::get<0>(*name).value;
  return nullptr;
}

// The rig's bones by name. Every part still waiting is left out with its subtree, so that no part's own
// skeleton passes for the body's; the first node found under a name is the bone.
BoneMap bone_map(engine::Entity rig, const engine::Query<const engine::Children>& children,
                 const engine::Query<const engine::Name>& names,
                 const std::unordered_set<engine::Entity>& pending) {
  BoneMap bones;
  for (const engine::Entity e : collect_descendants(rig, children, true, pending)) {
    if (const std::string* name = name_of(names, e)) bones.try_emplace(*name, e);
  }
  return bones;
}

struct Binding {
  engine::Deferred& commands;
  const engine::Query<const engine::Children>& children;
  const engine::Query<const engine::Name>& names;
  const engine::Query<engine::SkinnedMesh>& skinned;
  const engine::Query<engine::Entity, engine::With<engine::MeshRef>>& meshes;
  const engine::Query<const engine::WorldTransform>& globals;
  const std::unordered_set<engine::Entity>& pending;
  // The parts of one holder share its bone map, which cannot change during the run.
  mutable std::unordered_map<engine::Entity, BoneMap> rigs;

  std::vector<engine::Entity> mesh_list(engine::Entity part) const {
    std::vector<engine::Entity> list = collect_descendants(part, children, false, {});
    std::erase_if(list, [&](engine::Entity e) { return !meshes.contains(e) && !skinned.contains(e); });
    return list;
  }

  std::vector<std::string> unresolved(const std::vector<engine::Entity>& mesh_list,
                                      const BoneMap& bones) const {
    std::set<std::string_view> wanted;
    for (const engine::Entity mesh : mesh_list) {
      const auto joints = skinned.get(mesh);
      if (!joints) continue;
      for (const engine::Entity joint : std::get<0>(*joints).read().joints) {
        if (const std::string* name = name_of(names, joint)) wanted.insert(*name);
      }
    }
    std::vector<std::string> out;
    for (const std::string_view name : wanted) {
      if (!bones.contains(name)) out.emplace_back(name);
    }
    return out;
  }

  // The cheap test a waiting part takes every frame; the names are listed only for the warning.
  bool all_joints_known(const std::vector<engine::Entity>& mesh_list, const BoneMap& bones) const {
    for (const engine::Entity mesh : mesh_list) {
      const auto joints = skinned.get(mesh);
      if (!joints) continue;
      for (const engine::Entity joint : std::get<0>(*joints).read().joints) {
        const std::string* name = name_of(names, joint);
        if (name && !bones.contains(*name)) return false;
      }
    }
    return true;
  }

  // Every named joint follows the rig's bone of that name, or the holder itself when the rig has none.
  std::vector<std::string> repoint(const std::vector<engine::Entity>& mesh_list, const BoneMap& bones,
                                   engine::Entity rig) const {
    std::vector<std::string> missing;
    for (const engine::Entity mesh : mesh_list) {
      const auto joints = skinned.get(mesh);
      if (!joints) continue;
      for (engine::Entity& joint : std::get<0>(*joints).write().joints) {
        const std::string* name = name_of(names, joint);
        if (!name) continue;
        if (const auto bone = bones.find(*name); bone != bones.end()) {
          joint = bone->second;
        } else {
          missing.push_back(*name);
          joint = rig;
        }
      }
    }
    std::ranges::sort(missing);
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    return missing;
  }

  void reparent(engine::Entity part, const std::vector<engine::Entity>& mesh_list) const {
    const auto part_global = globals.get(part);
    for (const engine::Entity mesh : mesh_list) {
      const auto mesh_global = globals.get(mesh);
      if (part_global && mesh_global) {
        const glm::mat4 local =
            glm::inverse(std::get<0>(*part_global).matrix) * std::get<0>(*mesh_global).matrix;
        commands.insert(mesh, engine::from_matrix(local));
      }
      commands.set_parent(mesh, part);
    }
  }

  // Queued after the moves, so that a mesh below a leftover node is out of it before the node goes.
  void drop_leftovers(engine::Entity part, const std::vector<engine::Entity>& mesh_list) const {
    const auto own = children.get(part);
    if (!own) return;
    for (const engine::Entity child : std::get<0>(*own).entities) {
      if (std::ranges::find(mesh_list, child) == mesh_list.end()) commands.despawn_recursive(child);
    }
  }

  void run(engine::Entity part, engine::Mut<SkinnedPart>& state, engine::Entity rig) const {
    const std::vector<engine::Entity> list = mesh_list(part);
    if (list.empty()) {
      const uint32_t tries = ++state.write().tries;
      if (tries > SKINNED_PART_WAIT_LIMIT) {
        engine::log::warnf(LOG_TARGET, "skinned_attach: '{}' never instanced", state.read().path);
        commands.remove<SkinnedPart>(part);
      }
      return;
    }
    auto known = rigs.find(rig);
    if (known == rigs.end()) known = rigs.emplace(rig, bone_map(rig, children, names, pending)).first;
    const BoneMap& bones = known->second;
    if (!all_joints_known(list, bones)) {
      const uint32_t tries = ++state.write().tries;
      if (tries <= SKINNED_PART_WAIT_LIMIT) return;
      const std::vector<std::string> unbound = unresolved(list, bones);
      engine::log::warnf(LOG_TARGET,
                         "skinned_attach: '{}' rig never resolved {} bones — attaching degraded: {}",
                         state.read().path, unbound.size(), unbound);
    }
    const std::vector<std::string> missing = repoint(list, bones, rig);
    if (!missing.empty()) {
      engine::log::warnf(LOG_TARGET, "skinned_attach: '{}' joints w/o rig bone: {}", state.read().path,
                         missing);
    }
    reparent(part, list);
    drop_leftovers(part, list);
    engine::log::infof(LOG_TARGET, "skinned_attach: '{}' -> {} meshes on rig {}", state.read().path,
                       list.size(), rig);
    commands.remove<SkinnedPart>(part);
    commands.insert(part, WornOutfit{state.read().path}, engine::Visibility::Visible);
  }
};

}  // namespace

void skinned_attach_system(engine::Deferred commands,
                           engine::Query<engine::Entity, SkinnedPart, const engine::Parent> parts,
                           engine::Query<const engine::Children> children,
                           engine::Query<const engine::Name> names,
                           engine::Query<engine::SkinnedMesh> skinned,
                           engine::Query<engine::Entity, engine::With<engine::MeshRef>> meshes,
                           engine::Query<const engine::WorldTransform> globals) {
  if (parts.empty()) return;
  std::unordered_set<engine::Entity> pending;
  for (auto [part, state, parent] : parts)
    pending.insert(part);
  const Binding binding{commands, children, names, skinned, meshes, globals, pending, {}};
  for (auto [part, state, parent] : parts)
    binding.run(part, state, parent.entity);
}

}  // namespace client
