#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace engine {

namespace detail {
inline std::atomic<uint32_t> next_type_id{0};

template <class T>
constexpr std::string_view pretty_type_name() {
  return __PRETTY_FUNCTION__;
}
template <auto V>
constexpr std::string_view pretty_value_name() {
  return __PRETTY_FUNCTION__;
}

// Pulls "T = name" out of the compiler's signature text, stopping at the first ';' or ']' at depth zero.
constexpr std::string_view after_equals(std::string_view pretty, std::string_view key) {
  const auto start = pretty.find(key);
  if (start == std::string_view::npos) return pretty;
  auto text = pretty.substr(start + key.size());
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<' || c == '(' || c == '[') ++depth;
    if (c == '>' || c == ')') --depth;
    if (depth == 0 && (c == ';' || c == ']')) return text.substr(0, i);
    if (c == ']') --depth;
  }
  return text;
}
}  // namespace detail

// Dense small ids, one per type in the program, so that pools and resources can live in plain vectors.
template <class T>
inline const uint32_t type_id = detail::next_type_id.fetch_add(1, std::memory_order_relaxed);

// The qualified name of a type as the compiler spells it ("client::world::GameEntity").
template <class T>
constexpr std::string_view type_name() {
  return detail::after_equals(detail::pretty_type_name<T>(), "T = ");
}

}  // namespace engine
