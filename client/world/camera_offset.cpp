/*
 * Turns environment text into camera numbers, falling back to a default or to nothing when the
 * text is unusable. Both parsers rest on finite_number; only the offset parser trims its pieces
 * first.
 */
#include "client/world/camera_offset.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace client {
namespace {

// Text of blanks alone gives an empty view, which finite_number then rejects.
std::string_view trimmed(std::string_view text) {
  constexpr std::string_view BLANKS = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(BLANKS);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

std::optional<float> finite_number(std::string_view text) {
  float value = 0.0f;
  // from_chars ignores the locale and accepts no leading blank or plus sign. It stops quietly at
  // trailing text, so the end check is what rejects "9.9x"; it also parses "inf" and "nan", which
  // isfinite rejects.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

glm::vec3 parse_cam_offset(const char* value) {
  if (!value) return DEFAULT_CAM_OFFSET;
  std::vector<float> numbers;
  std::string_view rest = value;
  for (;;) {
    const auto comma = rest.find(',');
    // For the last piece comma is npos and substr takes all that remains. Empty pieces are
    // dropped, so "1,,2,3" still gives (1, 2, 3).
    if (auto number = finite_number(trimmed(rest.substr(0, comma)))) numbers.push_back(*number);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (numbers.size() != 3) return DEFAULT_CAM_OFFSET;
  const glm::vec3 offset{numbers[0], numbers[1], numbers[2]};
  // Straight above the character the movement keys would have no forward.
  if (offset.x == 0.0f && offset.z == 0.0f) return DEFAULT_CAM_OFFSET;
  return offset;
}

const glm::vec3& cam_offset() {
  static const glm::vec3 offset = parse_cam_offset(std::getenv("TOVRANE_CAM_OFF"));
  return offset;
}

std::optional<float> env_number(const char* value) {
  if (!value) return std::nullopt;
  return finite_number(value);
}

}  // namespace client
