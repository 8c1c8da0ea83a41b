#pragma once
// Every wire record lists its fields exactly once, in wire order, through a static `fields` function:
//
//   struct ItemStack {
//     std::string name;
//     int32_t amount = 0;
//     static constexpr auto fields(auto& self, auto&& visit) { return visit(self.name, self.amount); }
//   };
//
// The encoder, the decoder, equality and the debug text all walk that one list, so a field added to a record
// reaches all of them at once.

#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace shared {

template <class T>
concept Record = std::is_class_v<T> && requires(T& value) {
  T::fields(value, [](auto&...) {});
};

template <class T>
bool same_value(const T& a, const T& b);

namespace detail {

template <class T>
struct IsVariant : std::false_type {};
template <class... Ts>
struct IsVariant<std::variant<Ts...>> : std::true_type {};

template <class T>
bool same_record(const T& a, const T& b) {
  return T::fields(a, [&b](const auto&... left) {
    return T::fields(b, [&](const auto&... right) { return (same_value(left, right) && ...); });
  });
}

}  // namespace detail

// Equality as the wire sees it: floats compare by their bits, so a NaN equals the same NaN and -0.0 differs
// from 0.0. Two values are the same exactly when they encode to the same bytes (maps aside, whose order is
// their key order here).
template <class T>
bool same_value(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, float>) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
  } else if constexpr (std::is_same_v<T, double>) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
  } else if constexpr (Record<T>) {
    return detail::same_record(a, b);
  } else if constexpr (detail::IsVariant<T>::value) {
    if (a.index() != b.index()) return false;
    return std::visit(
        [&b](const auto& left) { return same_value(left, std::get<std::decay_t<decltype(left)>>(b)); }, a);
  } else if constexpr (requires {
                         a.has_value();
                         *a;
                       }) {
    if (a.has_value() != b.has_value()) return false;
    return !a.has_value() || same_value(*a, *b);
  } else if constexpr (requires {
                         a.first;
                         a.second;
                       }) {
    return same_value(a.first, b.first) && same_value(a.second, b.second);
  } else if constexpr (requires {
                         a.begin();
                         a.size();
                       } &&
                       !std::is_convertible_v<const T&, std::string_view>) {
    if (a.size() != b.size()) return false;
    auto right = b.begin();
    for (const auto& left : a) {
      if (!same_value(left, *right)) return false;
      ++right;
    }
    return true;
  } else {
    return a == b;
  }
}

template <Record T>
bool operator==(const T& a, const T& b) {
  return same_value(a, b);
}

}  // namespace shared
