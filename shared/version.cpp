/*
 * Cuts the fixed prefix off a version string by narrowing the view, without allocating.
 */
#include "shared/version.hpp"

namespace shared {

std::string_view build_num(std::string_view version) {
  constexpr std::string_view prefix = "0.0.";
  if (version.size() < prefix.size() || version.substr(0, prefix.size()) != prefix) return version;
  return version.substr(prefix.size());
}

}  // namespace shared
