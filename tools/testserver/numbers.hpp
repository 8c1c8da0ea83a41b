#pragma once
// Whole-text number parsing for command lines and scripts: no blanks, no trailing characters, no wrapping.

#include <charconv>
#include <optional>
#include <string_view>

namespace testserver {

template <class Number>
std::optional<Number> parse_number(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace testserver
