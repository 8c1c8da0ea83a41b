#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/ext/quaternion_float.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/anim/target_id.hpp"
#include "engine/transform/transform.hpp"

namespace engine {

enum class Interpolation : uint8_t { Linear, Step, CubicSpline };
enum class AnimatedProperty : uint8_t { Translation, Rotation, Scale };

// One property of one node over time. `values` holds vec3 in xyz (w unused) for translation and scale,
// and quaternions as (x, y, z, w) for rotation. Cubic splines keep three values per key: in-tangent,
// value, out-tangent. Key times rise strictly.
struct AnimationCurve {
  AnimatedProperty property = AnimatedProperty::Translation;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<float> times;
  std::vector<glm::vec4> values;
};

// What a clip does to one node: `path` is the node-name path the id was made from, kept for messages.
struct AnimationTarget {
  AnimationTargetId id;
  std::string path;
  std::vector<AnimationCurve> curves;
};

struct AnimationClip {
  std::string name;
  float duration = 0.0f;                 // the last key time over all curves
  std::vector<AnimationTarget> targets;  // the clip's channels, one per animated node, in file order

  const AnimationTarget* find(AnimationTargetId id) const;
};

// The curve's value at `time` (clamped to the key range) as a vec4 in the layout above. Rotations come
// back normalised.
glm::vec4 sample_curve(const AnimationCurve& curve, float time);
// Whether `sample_curve` gives the very same value at every time (one key, or equal keys that blend
// into themselves), so that a pose made of such curves need not be sampled again.
bool is_constant(const AnimationCurve& curve);
// Applies every curve of `target` at `time` to `transform`.
void apply_target(const AnimationTarget& target, float time, Transform& transform);

}  // namespace engine
