#pragma once
// Where held and worn item models sit on their bones: the three default held grips and the tables of
// grips by key, created with their built-in values and tuned live by the admin and tuning windows.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "client/world/grip_table.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"
#include "shared/equipment.hpp"

namespace client {

// The held main-hand item.
struct WeaponGrip {
  Grip grip{{0.18f, -0.01f, 0.477f}, {1.56f, -0.018f, -0.401f}, 1.25f};
};
// The held off-hand shield.
struct ShieldGrip {
  Grip grip{{0.0f, -0.1f, -0.02f}, {0.0f, -0.785f, 1.571f}, 0.9f};
};
// Any other held off-hand item.
struct DaggerGrip {
  Grip grip{{0.059f, -0.01f, 0.013f}, {1.56f, 0.018f, 1.001f}, 0.9f};
};

GripTable builtin_held_grips();

struct HeldGrips {
  GripTable grips = builtin_held_grips();
};

// Empty until tuned.
struct WornGrips {
  GripTable grips;
};

// Which side-marked meshes of a worn model's copy stay on a mount.
enum class MountSide : uint8_t { Whole, Left, Right, Unmarked };
std::string_view mount_side_name(MountSide side);

// One bone on which a worn slot's item is shown.
struct Mount {
  std::string_view bone;                       // a game rig bone name
  std::span<const std::string_view> keywords;  // name prefixes of the meshes that belong here
  Grip grip;                                   // used when no tuned grip applies
  shared::EquipSlot slot;
  MountSide side;
};

namespace mount_keywords {
inline constexpr std::array<std::string_view, 3> ARM{"pauld", "sleeve", "couter"};
inline constexpr std::array<std::string_view, 6> THIGH{"cuisse",  "poleyn", "knee",
                                                       "trouser", "pants",  "leggings"};
inline constexpr std::array<std::string_view, 1> SHIN{"greave"};
}  // namespace mount_keywords

inline constexpr float MOUNT_PI = 3.1415927f;

// Fixed order: spawned pieces store their index into this table.
inline constexpr std::array<Mount, 16> MOUNTS{{
    {"neck",
     {},
     {{0.0f, 0.147f, 0.02f}, {-0.294f, 0.0f, 0.0f}, 0.45f},
     shared::EquipSlot::Head,
     MountSide::Whole},
    {"spine_pivot",
     {},
     {{0.0f, -0.121f, -0.014f}, {0.226f, 0.0f, 0.0f}, 0.9f},
     shared::EquipSlot::Chest,
     MountSide::Unmarked},
    {"arm_l",
     mount_keywords::ARM,
     {{-0.044f, 0.302f, 0.025f}, {0.03f, 0.0f, 1.571f}, 0.85f},
     shared::EquipSlot::Chest,
     MountSide::Left},
    {"arm_r",
     mount_keywords::ARM,
     {{0.044f, 0.302f, 0.025f}, {0.03f, 0.0f, -1.571f}, 0.85f},
     shared::EquipSlot::Chest,
     MountSide::Right},
    {"spine_pivot",
     {},
     {{0.0f, -0.127f, 0.148f}, {0.226f, 0.0f, 0.0f}, 0.9f},
     shared::EquipSlot::Back,
     MountSide::Whole},
    {"leg_l_pivot",
     mount_keywords::THIGH,
     {{0.14f, 0.211f, -0.026f}, {MOUNT_PI, 0.0f, 0.0f}, 0.85f},
     shared::EquipSlot::Legs,
     MountSide::Left},
    {"leg_r_pivot",
     mount_keywords::THIGH,
     {{-0.14f, 0.211f, -0.026f}, {MOUNT_PI, 0.0f, 0.0f}, 0.85f},
     shared::EquipSlot::Legs,
     MountSide::Right},
    {"shin_l",
     mount_keywords::SHIN,
     {{0.12f, 0.139f, -0.042f}, {3.029f, 0.0f, 0.0f}, 0.85f},
     shared::EquipSlot::Legs,
     MountSide::Left},
    {"shin_r",
     mount_keywords::SHIN,
     {{-0.12f, 0.139f, -0.042f}, {3.029f, 0.0f, 0.0f}, 0.85f},
     shared::EquipSlot::Legs,
     MountSide::Right},
    {"hips",
     {},
     {{0.0f, 0.016f, 0.087f}, {-0.286f, 0.0f, 0.0f}, 0.85f},
     shared::EquipSlot::Legs,
     MountSide::Unmarked},
    {"foot_l",
     {},
     {{0.103f, 0.059f, -0.045f}, {-2.036f, 0.0f, 0.0f}, 0.85f},
     shared::EquipSlot::Feet,
     MountSide::Left},
    {"foot_r",
     {},
     {{-0.103f, 0.059f, -0.045f}, {-2.036f, 0.0f, 0.0f}, 0.85f},
     shared::EquipSlot::Feet,
     MountSide::Right},
    {"hand_l",
     {},
     {{0.0f, 0.117f, 0.005f}, {0.0f, 0.0f, 1.571f}, 0.8f},
     shared::EquipSlot::Hands,
     MountSide::Left},
    {"hand_r",
     {},
     {{0.0f, 0.117f, 0.005f}, {0.0f, 0.0f, -1.571f}, 0.8f},
     shared::EquipSlot::Hands,
     MountSide::Right},
    {"fore_l",
     {},
     {{0.0f, 0.186f, -0.003f}, {-0.031f, 0.0f, 1.571f}, 0.8f},
     shared::EquipSlot::Wrists,
     MountSide::Left},
    {"fore_r",
     {},
     {{0.0f, 0.186f, -0.003f}, {-0.031f, 0.0f, -1.571f}, 0.8f},
     shared::EquipSlot::Wrists,
     MountSide::Right},
}};

// The index into MOUNTS of the mount a slot's worn grips are tuned against; none for the slots never worn.
std::optional<std::size_t> default_mount(shared::EquipSlot slot);

// The 15 bone names of the game rig, as the gear systems look them up in a character's scene.
inline constexpr std::array<std::string_view, 15> RIG_BONES{
    "hips",   "neck",        "spine_pivot", "arm_l",  "arm_r",  "fore_l", "fore_r", "hand_l",
    "hand_r", "leg_l_pivot", "leg_r_pivot", "shin_l", "shin_r", "foot_l", "foot_r"};

// The game rig bone for a "mixamorig:" node name; exact and case-sensitive.
std::optional<std::string_view> bone_alias(std::string_view node_name);

// The effective grip of a held model on `bone`, where `other_bone` is the node it actually hangs on. The
// first matching key wins: model@other, kind@other, model@bone, model, kind@bone; else `fallback`.
Grip held_grip_on(const HeldGrips& grips, std::string_view model, std::string_view bone,
                  std::optional<std::string_view> other_bone, const Grip& fallback);
Grip held_grip(const HeldGrips& grips, std::string_view model, std::string_view bone, const Grip& fallback);

// The effective grip of one worn copy on `mount`. A bare model entry is tuned against the slot's default
// mount and carries over to that mount and to its mirror on the right, x offset negated.
Grip worn_grip_on(const WornGrips& grips, std::string_view model, const Mount& mount,
                  std::optional<std::string_view> other_bone);

std::optional<Grip> mount_default_grip(shared::EquipSlot slot);

using ChildrenQuery = engine::Query<const engine::Children>;

// Everything below `root` (not root itself) depth first, later children first. With `skip_listed`, a listed
// entity is left out together with its subtree.
std::vector<engine::Entity> collect_descendants(engine::Entity root, const ChildrenQuery& children,
                                                bool skip_listed,
                                                const std::unordered_set<engine::Entity>& listed);
bool is_descendant(engine::Entity root, engine::Entity target, const ChildrenQuery& children);
// One step of those walks: the entity's children pushed in stored order.
void push_children(std::vector<engine::Entity>& stack, const ChildrenQuery& children, engine::Entity entity);

// The walk of `collect_descendants` into `out` (cleared first), with `stack` as its scratch, so that a walk
// every frame reuses its buffers; an entity for which `skip` holds is left out together with its subtree.
template <class Skip>
void descendants_into(engine::Entity root, const ChildrenQuery& children, Skip&& skip,
                      std::vector<engine::Entity>& out, std::vector<engine::Entity>& stack) {
  out.clear();
  stack.clear();
  push_children(stack, children, root);
  while (!stack.empty()) {
    const engine::Entity entity = stack.back();
    stack.pop_back();
    if (skip(entity)) continue;
    out.push_back(entity);
    push_children(stack, children, entity);
  }
}

}  // namespace client
