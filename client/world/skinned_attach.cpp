#include "client/world/skinned_attach.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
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

// A rig's bones by name, sorted for look-ups; the first node found under a name is the bone.
using BoneList = std::span<const Bone>;

const std::string* name_of(const engine::Query<const engine::Name>& names, engine::Entity e) {
  if (const auto name = names.get(e)) return &std::get<0>(*name).value;
  return nullptr;
}

std::optional<engine::Entity> bone_named(BoneList bones, std::string_view name) {
  const auto at = std::ranges::lower_bound(bones, name, {}, &Bone::name);
  if (at == bones.end() || at->name != name) return std::nullopt;
  return at->entity;
}

using PartQuery = engine::Query<engine::Entity, SkinnedPart, const engine::Parent>;

struct Binding {
  engine::Deferred& commands;
  // Every part still waiting at the start of the run: the commands that end a wait apply after it.
  const PartQuery& parts;
  const engine::Query<const engine::Children>& children;
  const engine::Query<const engine::Name>& names;
  const engine::Query<engine::SkinnedMesh>& skinned;
  const engine::Query<engine::Entity, engine::With<engine::MeshRef>>& meshes;
  const engine::Query<const engine::WorldTransform>& globals;
  BindScratch& scratch;

  // The entities below `root` in walk order (later children first), with every waiting part and its subtree
  // left out when `skip_pending` is set.
  void walk(engine::Entity root, bool skip_pending, std::vector<engine::Entity>& out) const {
    descendants_into(
        root, children, [&](engine::Entity e) { return skip_pending && parts.contains(e); }, out,
        scratch.stack);
  }

  void mesh_list(engine::Entity part) const {
    walk(part, false, scratch.meshes);
    std::erase_if(scratch.meshes,
                  [&](engine::Entity e) { return !meshes.contains(e) && !skinned.contains(e); });
  }

  // Every waiting part is left out with its subtree, so that no part's own skeleton passes for the body's.
  // The parts of one holder share its bones, which cannot change during the run.
  BoneList bones_of(engine::Entity rig) const {
    auto known = scratch.rigs.find(rig);
    if (known == scratch.rigs.end()) {
      const auto first = static_cast<uint32_t>(scratch.bones.size());
      walk(rig, true, scratch.below);
      for (const engine::Entity e : scratch.below) {
        if (const std::string* name = name_of(names, e)) scratch.bones.push_back({*name, e});
      }
      const auto begin = scratch.bones.begin() + first;
      // Stable, so that of the nodes of one name the first found stays in front.
      std::ranges::stable_sort(begin, scratch.bones.end(), {}, &Bone::name);
      const auto repeats = std::ranges::unique(begin, scratch.bones.end(), {}, &Bone::name);
      scratch.bones.erase(repeats.begin(), repeats.end());
      known = scratch.rigs.emplace(rig, std::pair{first, static_cast<uint32_t>(scratch.bones.size())}).first;
    }
    const auto [first, last] = known->second;
    return BoneList(scratch.bones).subspan(first, last - first);
  }

  std::vector<std::string> unresolved(BoneList bones) const {
    std::set<std::string_view> wanted;
    for (const engine::Entity mesh : scratch.meshes) {
      const auto joints = skinned.get(mesh);
      if (!joints) continue;
      for (const engine::Entity joint : std::get<0>(*joints).read().joints) {
        if (const std::string* name = name_of(names, joint)) wanted.insert(*name);
      }
    }
    std::vector<std::string> out;
    for (const std::string_view name : wanted) {
      if (!bone_named(bones, name)) out.emplace_back(name);
    }
    return out;
  }

  // The cheap test a waiting part takes every frame; the names are listed only for the warning.
  bool all_joints_known(BoneList bones) const {
    for (const engine::Entity mesh : scratch.meshes) {
      const auto joints = skinned.get(mesh);
      if (!joints) continue;
      for (const engine::Entity joint : std::get<0>(*joints).read().joints) {
        const std::string* name = name_of(names, joint);
        if (name && !bone_named(bones, *name)) return false;
      }
    }
    return true;
  }

  // Every named joint follows the rig's bone of that name, or the holder itself when the rig has none.
  std::vector<std::string> repoint(BoneList bones, engine::Entity rig) const {
    std::vector<std::string> missing;
    for (const engine::Entity mesh : scratch.meshes) {
      const auto joints = skinned.get(mesh);
      if (!joints) continue;
      for (engine::Entity& joint : std::get<0>(*joints).write().joints) {
        const std::string* name = name_of(names, joint);
        if (!name) continue;
        if (const auto bone = bone_named(bones, *name)) {
          joint = *bone;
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

  void reparent(engine::Entity part) const {
    const auto part_global = globals.get(part);
    for (const engine::Entity mesh : scratch.meshes) {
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
  void drop_leftovers(engine::Entity part) const {
    const auto own = children.get(part);
    if (!own) return;
    for (const engine::Entity child : std::get<0>(*own).entities) {
      if (std::ranges::find(scratch.meshes, child) == scratch.meshes.end()) commands.despawn_recursive(child);
    }
  }

  void run(engine::Entity part, engine::Mut<SkinnedPart>& state, engine::Entity rig) const {
    mesh_list(part);
    if (scratch.meshes.empty()) {
      const uint32_t tries = ++state.write().tries;
      if (tries > SKINNED_PART_WAIT_LIMIT) {
        engine::log::warnf(LOG_TARGET, "skinned_attach: '{}' never instanced", state.read().path);
        commands.remove<SkinnedPart>(part);
      }
      return;
    }
    const BoneList bones = bones_of(rig);
    if (!all_joints_known(bones)) {
      const uint32_t tries = ++state.write().tries;
      if (tries <= SKINNED_PART_WAIT_LIMIT) return;
      const std::vector<std::string> unbound = unresolved(bones);
      engine::log::warnf(LOG_TARGET,
                         "skinned_attach: '{}' rig never resolved {} bones — attaching degraded: {}",
                         state.read().path, unbound.size(), unbound);
    }
    const std::vector<std::string> missing = repoint(bones, rig);
    if (!missing.empty()) {
      engine::log::warnf(LOG_TARGET, "skinned_attach: '{}' joints w/o rig bone: {}", state.read().path,
                         missing);
    }
    reparent(part);
    drop_leftovers(part);
    engine::log::infof(LOG_TARGET, "skinned_attach: '{}' -> {} meshes on rig {}", state.read().path,
                       scratch.meshes.size(), rig);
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
                           engine::Query<const engine::WorldTransform> globals,
                           engine::SystemLocal<BindScratch> scratch) {
  if (parts.empty()) return;
  // The names the bones are sorted by live in the name components, which cannot change during the run.
  scratch->rigs.clear();
  scratch->bones.clear();
  const Binding binding{commands, parts, children, names, skinned, meshes, globals, *scratch};
  for (auto [part, state, parent] : parts)
    binding.run(part, state, parent.entity);
}

}  // namespace client
