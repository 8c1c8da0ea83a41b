#pragma once
// Where held and worn item models sit on their bones: the three default held grips and the tables of
// grips by key, created with their built-in values and tuned live by the admin and tuning windows.

#include <map>
#include <string>

#include <glm/vec3.hpp>

#include "engine/transform/transform.hpp"

namespace client {

struct Grip {
  glm::vec3 t{0.0f};  // translation in the bone's space
  glm::vec3 r{0.0f};  // intrinsic X-Y-Z Euler angles, radians
  float s = 1.0f;     // uniform scale

  // Rotation Rx(rx) * Ry(ry) * Rz(rz).
  engine::Transform transform() const;
  bool operator==(const Grip&) const = default;
};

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

// Keys: "model@bone", the bare model name, or "HandKind@bone".
using GripTable = std::map<std::string, Grip, std::less<>>;

GripTable builtin_held_grips();

struct HeldGrips {
  GripTable grips = builtin_held_grips();
};

// Empty until tuned.
struct WornGrips {
  GripTable grips;
};

}  // namespace client
