#pragma once

#include <numbers>

namespace client {

// Half a turn, for the tests that turn their actors.
inline constexpr float PI = std::numbers::pi_v<float>;

}  // namespace client
