#include "client/world/grips.hpp"

#include <array>
#include <string_view>

#include <glm/gtc/quaternion.hpp>

namespace client {
namespace {

struct BuiltinGrip {
  std::string_view key;
  Grip grip;
};

constexpr Grip NUMBERED_SWORD{{-0.03f, 0.21f, 0.417f}, {1.41f, 1.682f, -0.151f}, 1.0f};
constexpr Grip NUMBERED_SHIELD{{-0.05f, 0.04f, -0.02f}, {0.0f, -1.985f, 1.571f}, 0.9f};
constexpr Grip NUMBERED_DAGGER{{-0.02f, 0.14f, 0.217f}, {1.66f, 1.582f, -0.401f}, 1.0f};
constexpr Grip MATERIAL_RIGHT{{0.18f, -0.01f, 0.477f}, {1.559f, -0.401f, -0.772f}, 1.25f};
constexpr Grip MATERIAL_DAGGER_LEFT{{0.059f, -0.01f, 0.013f}, {1.551f, 1.001f, -0.787f}, 0.9f};
constexpr Grip MIXAMO_STAFF{{0.0f, 0.05f, 0.0f}, {1.571f, 0.0f, 0.0f}, 1.0f};
constexpr Grip MIXAMO_SWORD{{0.0f, 0.46f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1.0f};
constexpr Grip MIXAMO_DAGGER{{0.0f, 0.3f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1.0f};

constexpr std::array<BuiltinGrip, 33> BUILTIN_HELD{{
    {"Sword_04@hand_r", NUMBERED_SWORD},
    {"Sword_08@hand_r", NUMBERED_SWORD},
    {"Sword_12@hand_r", NUMBERED_SWORD},
    {"Sword_16@hand_r", NUMBERED_SWORD},
    {"Sword_20@hand_r", NUMBERED_SWORD},
    {"Shield_04@hand_l", NUMBERED_SHIELD},
    {"Shield_08@hand_l", NUMBERED_SHIELD},
    {"Shield_12@hand_l", NUMBERED_SHIELD},
    {"Shield_16@hand_l", NUMBERED_SHIELD},
    {"Shield_20@hand_l", NUMBERED_SHIELD},
    {"Dagger_04@hand_r", NUMBERED_DAGGER},
    {"Dagger_08@hand_r", NUMBERED_DAGGER},
    {"Dagger_12@hand_r", NUMBERED_DAGGER},
    {"Dagger_16@hand_r", NUMBERED_DAGGER},
    {"Dagger_20@hand_r", NUMBERED_DAGGER},
    {"Axe_01@hand_r", {{-0.006f, 0.18f, 0.26f}, {-1.95f, -0.07f, -3.071f}, 0.85f}},
    {"Pickaxe_01@hand_r", {{0.013f, 0.15f, 0.281f}, {-4.926f, 0.27f, -0.134f}, 0.85f}},
    {"Sword_Wood_01@hand_r", MATERIAL_RIGHT},
    {"Sword_Iron_01@hand_r", MATERIAL_RIGHT},
    {"Sword_Steel_01@hand_r", MATERIAL_RIGHT},
    {"Dagger_Wood_01@hand_r", MATERIAL_RIGHT},
    {"Dagger_Iron_01@hand_r", MATERIAL_RIGHT},
    {"Dagger_Steel_01@hand_r", MATERIAL_RIGHT},
    {"Dagger_Wood_01@hand_l", MATERIAL_DAGGER_LEFT},
    {"Dagger_Iron_01@hand_l", MATERIAL_DAGGER_LEFT},
    {"Dagger_Steel_01@hand_l", MATERIAL_DAGGER_LEFT},
    {"Staff@hand_r", {{0.0f, 0.0f, 0.0f}, {0.272f, -0.377f, -0.862f}, 1.0f}},
    {"Staff@mixamorig:RightHand", MIXAMO_STAFF},
    {"Sword@mixamorig:RightHand", MIXAMO_SWORD},
    {"Dagger@mixamorig:RightHand", MIXAMO_DAGGER},
    {"Sword@mixamorig:LeftHand", MIXAMO_SWORD},
    {"Dagger@mixamorig:LeftHand", MIXAMO_DAGGER},
    {"Staff@mixamorig:LeftHand", MIXAMO_STAFF},
}};

}  // namespace

engine::Transform Grip::transform() const {
  engine::Transform out;
  out.translation = t;
  out.rotation = glm::angleAxis(r.x, glm::vec3{1, 0, 0}) * glm::angleAxis(r.y, glm::vec3{0, 1, 0}) *
                 glm::angleAxis(r.z, glm::vec3{0, 0, 1});
  out.scale = glm::vec3(s);
  return out;
}

GripTable builtin_held_grips() {
  GripTable table;
  for (const BuiltinGrip& entry : BUILTIN_HELD)
    table.emplace(std::string(entry.key), entry.grip);
  return table;
}

}  // namespace client
