/*
 * Builds the overlay's starting switches from two environment variables; the pose is read only
 * when the first is set, and unparsable text gives 0.
 */
#include "client/world/rig_debug.hpp"

#include "client/app/env.hpp"
#include "client/dev/dev.hpp"

namespace client {

RigDebug rig_debug_from_env() {
  RigDebug debug;
  const auto switch_value = env_text("TOVRANE_RIGDBG");
  if (!switch_value) return debug;
  debug.enabled = true;
  debug.frozen = switch_value->find("freeze") != std::string::npos;
  if (const auto pose = env_text("TOVRANE_POSE_T")) debug.pose_t = parse_finite_decimal(*pose).value_or(0.0f);
  return debug;
}

}  // namespace client
