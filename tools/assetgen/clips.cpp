/*
 * Describes humanoid motion as functions of a phase from 0 to 1 and bakes them into keyed joint
 * rotations. The helpers build a Pose from turns in model axes, stored by joint name, and the clip
 * lists pair such functions with a name and a duration. add_clip samples the function at even
 * steps, converts the turns to each joint's local frame and passes the channels to the document.
 * Poses meet the rig through joint names, so a turn under a name the rig lacks has no effect.
 */
#include "tools/assetgen/clips.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

constexpr float TAU = 2.0f * std::numbers::pi_v<float>;
// Intervals per clip, not keys: add_clip writes 17 keys so that phases 0 and 1 both get one.
constexpr int SAMPLES = 16;

// A hanging limb swings forward (towards +Z) by a positive angle; an upright bone leans forward by one.
glm::vec3 swing(float angle) {
  return {-angle, 0.0f, 0.0f};
}
glm::vec3 lean(float angle) {
  return {angle, 0.0f, 0.0f};
}
// Raises an arm sideways, away from the body, on either side.
glm::vec3 spread(float angle, bool left) {
  return {0.0f, 0.0f, left ? angle : -angle};
}

float wave(float phase, float offset = 0.0f) {
  return std::sin(TAU * (phase + offset));
}

// Piecewise-linear easing through (time, value) keys, for one-shot strikes.
float keys(float phase, std::initializer_list<std::pair<float, float>> points) {
  // Points must be non-empty and in ascending time. Phases outside the range hold the first or
  // last value. With keys (0, 0.2) and (0.35, 2.4), phase 0.175 gives t = 0.5 and the value 1.3.
  auto previous = *points.begin();
  for (const auto& point : points) {
    if (phase <= point.first) {
      const float span = point.first - previous.first;
      // At the first key the span is zero, because previous is that same point; t = 1 then returns
      // its value without dividing by zero.
      const float t = span > 0.0f ? (phase - previous.first) / span : 1.0f;
      return previous.second + (point.second - previous.second) * t;
    }
    previous = point;
  }
  return previous.second;
}

Pose stride(float phase, float legs, float knees, float arms, float elbows, float body_lean) {
  Pose pose;
  const float s = wave(phase);
  pose.turns["leg_l_pivot"] = swing(legs * s);
  pose.turns["leg_r_pivot"] = swing(-legs * s);
  // The quarter offset puts the deepest bend where the leg passes the middle on its way forward:
  // at phase 0 the left shin is at -knees and the right at 0, and at 0.5 they swap. The 0.5 terms
  // keep the factor between 0 and 1, so a knee doesn't bend the wrong way.
  pose.turns["shin_l"] = swing(-knees * (0.5f + 0.5f * wave(phase, 0.25f)));
  pose.turns["shin_r"] = swing(-knees * (0.5f - 0.5f * wave(phase, 0.25f)));
  pose.turns["arm_l"] = swing(-arms * s);
  pose.turns["arm_r"] = swing(arms * s);
  pose.turns["fore_l"] = swing(elbows);
  pose.turns["fore_r"] = swing(elbows);
  pose.turns["spine_pivot"] = lean(body_lean) + glm::vec3(0.0f, 0.08f * s, 0.0f);
  // The absolute value makes two dips per cycle, one per step: 0.02 down when the legs pass each
  // other, level when they are furthest apart.
  pose.hips_shift.y = -0.02f * std::abs(wave(phase, 0.25f));
  return pose;
}

Pose breathing(float phase, float depth) {
  Pose pose;
  pose.turns["spine_pivot"] = lean(0.03f * depth * wave(phase));
  pose.turns["neck"] = lean(-0.02f * depth * wave(phase));
  pose.turns["arm_l"] = spread(0.08f + 0.03f * depth * wave(phase), true);
  pose.turns["arm_r"] = spread(0.08f + 0.03f * depth * wave(phase), false);
  pose.turns["fore_l"] = swing(0.15f);
  pose.turns["fore_r"] = swing(0.15f);
  return pose;
}

Pose one_hand_strike(float phase) {
  Pose pose;
  // Wind up until 0.35, strike until 0.65, then recover. First and last keys match in value, so
  // the clip ends in the pose it began with; the twist and forearm share these times to stay in
  // step with the arm.
  const float arm = keys(phase, {{0.0f, 0.2f}, {0.35f, 2.4f}, {0.65f, 0.5f}, {1.0f, 0.2f}});
  const float twist = keys(phase, {{0.0f, 0.0f}, {0.35f, -0.35f}, {0.65f, 0.3f}, {1.0f, 0.0f}});
  pose.turns["arm_r"] = swing(arm);
  pose.turns["fore_r"] = swing(keys(phase, {{0.0f, 0.3f}, {0.35f, 1.2f}, {0.65f, 0.1f}, {1.0f, 0.3f}}));
  pose.turns["arm_l"] = swing(0.3f) + spread(0.15f, true);
  pose.turns["fore_l"] = swing(0.6f);
  pose.turns["spine_pivot"] = glm::vec3(0.1f, twist, 0.0f);
  pose.turns["leg_l_pivot"] = swing(0.25f);
  pose.turns["leg_r_pivot"] = swing(-0.2f);
  return pose;
}

Pose two_hand_strike(float phase, float depth) {
  Pose pose;
  const float arms = keys(phase, {{0.0f, 0.6f}, {0.4f, 2.7f}, {0.7f, 0.3f}, {1.0f, 0.6f}}) * depth;
  const float body = keys(phase, {{0.0f, 0.05f}, {0.4f, -0.2f}, {0.7f, 0.45f}, {1.0f, 0.05f}}) * depth;
  for (const bool left : {true, false}) {
    const char* arm = left ? "arm_l" : "arm_r";
    const char* fore = left ? "fore_l" : "fore_r";
    // A negative spread brings the arms inwards, towards a shared grip.
    pose.turns[arm] = swing(arms) + spread(-0.3f, left);
    pose.turns[fore] = swing(0.5f);
  }
  pose.turns["spine_pivot"] = lean(body);
  pose.turns["leg_l_pivot"] = swing(0.35f);
  pose.turns["leg_r_pivot"] = swing(-0.25f);
  pose.turns["shin_l"] = swing(-0.3f);
  return pose;
}

}  // namespace

void add_clip(Document& document, const Rig& rig, const RigNodes& nodes, const ClipDef& clip) {
  // Channel j belongs to rig joint j, and nodes.joints must use the same order.
  std::vector<Channel> channels(rig.joints.size());
  Channel hips_channel;
  const int hips = rig.find("hips");
  for (size_t j = 0; j < rig.joints.size(); ++j)
    channels[j].node = nodes.joints[j];
  if (hips >= 0) {
    hips_channel.node = nodes.joints[hips];
    hips_channel.path = ChannelPath::Translation;
  }
  for (int i = 0; i <= SAMPLES; ++i) {
    const float phase = static_cast<float>(i) / SAMPLES;
    const float time = phase * clip.seconds;
    const Pose pose = clip.pose(phase);
    for (size_t j = 0; j < rig.joints.size(); ++j) {
      const int joint = static_cast<int>(j);
      const auto turn = pose.turns.find(rig.joints[j].name);
      const glm::quat delta =
          turn == pose.turns.end() ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : euler_xyz(turn->second);
      const glm::quat parent = rig.parent_rotation(joint);
      // Moves the model-axis turn into the parent's frame: multiplied by the parent's rotation,
      // the result equals delta * parent * local rest rotation. A joint without a turn has an
      // identity delta and keeps its rest rotation.
      glm::quat local = glm::normalize(glm::inverse(parent) * delta * parent * rig.local_rotation(joint));
      // Keep neighbouring keys in one hemisphere so the interpolation takes the short way round.
      if (!channels[j].values.empty() &&
          glm::dot(glm::vec4(local.x, local.y, local.z, local.w), channels[j].values.back()) < 0.0f) {
        // q and -q are the same rotation, so flipping the sign changes the path between keys but
        // not the pose.
        local = -local;
      }
      channels[j].times.push_back(time);
      channels[j].values.emplace_back(local.x, local.y, local.z, local.w);
    }
    if (hips >= 0) {
      hips_channel.times.push_back(time);
      // An animated translation replaces the node's own, so the rest offset has to be included in
      // the key.
      hips_channel.values.emplace_back(rig.local_translation(hips) + pose.hips_shift, 0.0f);
    }
  }
  if (hips >= 0) channels.push_back(hips_channel);
  document.add_animation(clip.name, channels);
}

std::vector<ClipDef> hero_clips() {
  return {
      {"wave", 1.2f,
       [](float p) {
         Pose pose = breathing(p, 1.0f);
         pose.turns["arm_r"] = spread(2.6f, false);
         // The doubled phase gives two full forearm swings per clip and still returns to zero at
         // phase 1.
         pose.turns["fore_r"] = spread(0.5f * wave(p * 2.0f), false);
         return pose;
       }},
      {"cheer", 1.0f,
       [](float p) {
         Pose pose;
         pose.turns["arm_l"] = spread(2.7f + 0.2f * wave(p), true);
         pose.turns["arm_r"] = spread(2.7f + 0.2f * wave(p), false);
         pose.turns["spine_pivot"] = lean(-0.1f);
         pose.hips_shift.y = 0.05f * std::abs(wave(p * 2.0f));
         return pose;
       }},
      {"idle", 2.0f, [](float p) { return breathing(p, 1.0f); }},
      {"run", 0.6f, [](float p) { return stride(p, 0.8f, 1.2f, 0.7f, 1.3f, 0.22f); }},
      {"seated", 2.0f,
       [](float p) {
         Pose pose = breathing(p, 0.5f);
         // These assignments replace the arm turns set by breathing, leaving its motion in the
         // spine and neck.
         pose.turns["leg_l_pivot"] = swing(1.5f);
         pose.turns["leg_r_pivot"] = swing(1.5f);
         pose.turns["shin_l"] = swing(-1.5f);
         pose.turns["shin_r"] = swing(-1.5f);
         pose.turns["arm_l"] = swing(0.35f);
         pose.turns["arm_r"] = swing(0.35f);
         pose.turns["fore_l"] = swing(0.5f);
         pose.turns["fore_r"] = swing(0.5f);
         pose.hips_shift.y = -0.34f;
         return pose;
       }},
      {"attack_2h", 0.9f, [](float p) { return two_hand_strike(p, 1.0f); }},
      {"idle_2h", 2.0f,
       [](float p) {
         Pose pose = breathing(p, 0.6f);
         pose.turns["arm_l"] = swing(0.7f) + spread(-0.45f, true);
         pose.turns["arm_r"] = swing(0.55f) + spread(-0.2f, false);
         pose.turns["fore_l"] = swing(1.0f);
         pose.turns["fore_r"] = swing(0.9f);
         pose.turns["leg_l_pivot"] = swing(0.2f);
         pose.turns["leg_r_pivot"] = swing(-0.15f);
         return pose;
       }},
      {"attack", 0.45f, one_hand_strike},
      {"gather", 1.0f,
       [](float p) {
         Pose pose;
         const float chop = 1.1f + 0.7f * wave(p);
         pose.turns["spine_pivot"] = lean(0.45f + 0.1f * wave(p));
         pose.turns["arm_l"] = swing(chop);
         pose.turns["arm_r"] = swing(chop);
         pose.turns["fore_l"] = swing(0.4f);
         pose.turns["fore_r"] = swing(0.4f);
         pose.turns["shin_l"] = swing(-0.25f);
         pose.turns["shin_r"] = swing(-0.25f);
         pose.turns["leg_l_pivot"] = swing(0.2f);
         pose.turns["leg_r_pivot"] = swing(0.2f);
         pose.hips_shift.y = -0.04f;
         return pose;
       }},
      {"walk", 1.0f, [](float p) { return stride(p, 0.45f, 0.6f, 0.35f, 0.25f, 0.04f); }},
  };
}

std::vector<ClipDef> mob_clips(float weight) {
  // The factor multiplies durations, so it must stay above zero. A weight of 3 is held at 2 and
  // makes the attack last 1.6 seconds; 0.1 is raised to 0.5 and gives 0.4.
  const float slow = std::clamp(weight, 0.5f, 2.0f);
  return {
      {"attack", 0.8f * slow, [](float p) { return two_hand_strike(p, 0.9f); }},
      {"idle", 2.0f * slow, [](float p) { return breathing(p, 1.5f); }},
      {"walk", 1.0f * slow, [](float p) { return stride(p, 0.45f, 0.6f, 0.3f, 0.35f, 0.1f); }},
  };
}

}  // namespace assetgen
