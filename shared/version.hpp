#pragma once
// The shared library's version and the build number shown in the client's build tag.

#include <string_view>

namespace shared {

inline constexpr std::string_view VERSION = "0.0.62";

// "0.0.146" -> "146": drops a leading "0.0."; any other text comes back unchanged. Borrows from `version`.
std::string_view build_num(std::string_view version);

}  // namespace shared
