#pragma once
// What a fallible call gives: its value, or why there is none. The reason is a readable text unless the call
// names a reason of its own (a decode error, an inventory refusal), which the caller then turns into a text.

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace shared {

struct Failure {
  std::string text;
};

// `Result<>` is the shape of a call that gives nothing but success.
template <class T = std::monostate, class E = Failure>
class [[nodiscard]] Result {
 public:
  Result() requires std::is_same_v<T, std::monostate>
  = default;
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T value_or(T fallback) const { return ok() ? value() : std::move(fallback); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Only for a failed result: the text of a `Failure`, else the call's own reason.
  const auto& error() const {
    if constexpr (std::is_same_v<E, Failure>) {
      return std::get<1>(state_).text;
    } else {
      return std::get<1>(state_);
    }
  }
  auto take_error() {
    if constexpr (std::is_same_v<E, Failure>) {
      return std::move(std::get<1>(state_).text);
    } else {
      return std::move(std::get<1>(state_));
    }
  }

 private:
  std::variant<T, E> state_;
};

}  // namespace shared
