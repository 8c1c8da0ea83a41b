/*
 * Samples animation curves at a given time and writes the results into a node's transform.
 * `apply_target` passes each curve of a target to `sample_curve`, which finds the keys around the
 * time and steps, blends or splines between them. `is_constant` predicts when that result cannot
 * depend on the time, so it has to stay in step with the blending done here.
 */
#include "engine/anim/clip.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

namespace engine {

namespace {

inline glm::vec4 normalized_quat(glm::vec4 q) {
  const float square = glm::dot(q, q);
  // A zero, infinite or NaN squared length fails this test and gives the identity rotation instead
  // of a division that spreads NaN.
  return square > 0.0f && square < std::numeric_limits<float>::infinity() ? q * (1.0f / std::sqrt(square))
                                                                          : glm::vec4(0, 0, 0, 1);
}

// Along the shorter arc; falls back to a normalised blend when the two are nearly the same.
glm::vec4 slerp(glm::vec4 a, glm::vec4 b, float t) {
  float cosine = glm::dot(a, b);
  // `q` and `-q` are the same rotation, so flipping one end picks the shorter way round.
  if (cosine < 0.0f) {
    b = -b;
    cosine = -cosine;
  }
  // The sine below nears zero with the angle, and rounding could push the cosine past 1, where
  // `acos` gives NaN.
  if (cosine > 0.9995f) return normalized_quat(a + (b - a) * t);
  const float angle = std::acos(cosine);
  const float sine = std::sin(angle);
  return (a * std::sin((1.0f - t) * angle) + b * std::sin(t * angle)) / sine;
}

glm::vec4 key_value(const AnimationCurve& curve, std::size_t key) {
  return curve.interpolation == Interpolation::CubicSpline ? curve.values[key * 3 + 1] : curve.values[key];
}

}  // namespace

const AnimationTarget* AnimationClip::find(AnimationTargetId id) const {
  for (const AnimationTarget& target : targets) {
    if (target.id == id) return &target;
  }
  return nullptr;
}

glm::vec4 sample_curve(const AnimationCurve& curve, float time) {
  const auto& times = curve.times;
  const bool rotation = curve.property == AnimatedProperty::Rotation;
  if (times.empty()) return rotation ? glm::vec4(0, 0, 0, 1) : glm::vec4(0.0f);
  const auto finish = [&](glm::vec4 v) { return rotation ? normalized_quat(v) : v; };
  // Written negated so that a NaN time also lands on the first key.
  if (!(time > times.front())) return finish(key_value(curve, 0));
  if (time >= times.back()) return finish(key_value(curve, times.size() - 1));

  // The two returns above keep `next` between 1 and the last key. With keys at 0, 1 and 2, time 1
  // gives `next` 2, `key` 1 and `t` 0.
  const auto next =
      static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
  const std::size_t key = next - 1;
  const float span = times[next] - times[key];
  const float t = span > 0.0f ? (time - times[key]) / span : 0.0f;

  switch (curve.interpolation) {
    case Interpolation::Step:
      return finish(curve.values[key]);
    case Interpolation::Linear:
      if (rotation) return slerp(curve.values[key], curve.values[next], t);  // unit already
      return curve.values[key] + (curve.values[next] - curve.values[key]) * t;
    case Interpolation::CubicSpline: {
      const glm::vec4 p0 = curve.values[key * 3 + 1];
      // Tangents are slopes per unit of time, so they are scaled by the span to match `t` running
      // from 0 to 1. The segment leaves by this key's out-tangent and arrives by the next key's
      // in-tangent.
      const glm::vec4 m0 = curve.values[key * 3 + 2] * span;
      const glm::vec4 p1 = curve.values[next * 3 + 1];
      const glm::vec4 m1 = curve.values[next * 3] * span;
      const float t2 = t * t;
      const float t3 = t2 * t;
      const glm::vec4 v =
          (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * m1;
      return finish(v);
    }
  }
  return finish(key_value(curve, key));
}

bool is_constant(const AnimationCurve& curve) {
  if (curve.times.size() <= 1) return true;
  // A spline's tangents bend it between equal keys.
  if (curve.interpolation == Interpolation::CubicSpline || curve.values.empty()) return false;
  const glm::vec4 first = curve.values.front();
  for (const glm::vec4& value : curve.values) {
    if (value != first) return false;
  }
  // Equal rotations blend without the arc (see `slerp`) only when they are close to unit length.
  return curve.property != AnimatedProperty::Rotation || glm::dot(first, first) > 0.9995f;
}

// Properties without a curve keep the value `transform` came with; if two curves share a property,
// the later one wins.
void apply_target(const AnimationTarget& target, float time, Transform& transform) {
  for (const AnimationCurve& curve : target.curves) {
    const glm::vec4 v = sample_curve(curve, time);
    switch (curve.property) {
      case AnimatedProperty::Translation:
        transform.translation = glm::vec3(v);
        break;
      case AnimatedProperty::Rotation:
        // `glm::quat` takes w first, while the curve stores it last.
        transform.rotation = glm::quat(v.w, v.x, v.y, v.z);
        break;
      case AnimatedProperty::Scale:
        transform.scale = glm::vec3(v);
        break;
    }
  }
}

}  // namespace engine
