#pragma once
// What a fallible network call gives: its value, or a readable text saying why there is none.

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace shared::net {

struct Failure {
  std::string text;
};

// `Result<>` is the shape of a call that gives nothing but success.
template <class T = std::monostate>
class [[nodiscard]] Result {
 public:
  Result() requires std::is_same_v<T, std::monostate>
  = default;
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Only for a failed result.
  const std::string& error() const { return std::get<1>(state_).text; }
  std::string take_error() { return std::move(std::get<1>(state_).text); }

 private:
  std::variant<T, Failure> state_;
};

}  // namespace shared::net
