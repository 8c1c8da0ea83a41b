#pragma once
// The follow camera's offset from the own character, which also orients the movement keys. A developer
// can replace it with TOVRANE_CAM_OFF="x, y, z".

#include <optional>

#include <glm/vec3.hpp>

namespace client {

inline constexpr glm::vec3 DEFAULT_CAM_OFFSET{9.9f, 20.0f, 9.9f};

// The offset a TOVRANE_CAM_OFF value gives (null when the variable is unset). The pieces between commas
// are trimmed and parsed; those that are no finite number are dropped, and unless exactly three remain,
// or when the three have no horizontal part, the default holds.
glm::vec3 parse_cam_offset(const char* value);

// Read from the environment on first use and fixed for the rest of the process.
const glm::vec3& cam_offset();

// A whole variable value as a finite number: no trimming, no trailing text; null gives nothing.
std::optional<float> env_number(const char* value);

}  // namespace client
