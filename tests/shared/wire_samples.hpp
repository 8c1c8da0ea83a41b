#pragma once
// Helpers of the wire tests: hex text to bytes, and sample values that reach the extremes of every type.

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "shared/wire.hpp"

namespace shared {

// Failed expectations print the failure's description.
inline void PrintTo(const DecodeError& error, std::ostream* out) {
  *out << describe(error);
}

}  // namespace shared

namespace shared::testing {

// "00 0C 02" -> {0x00, 0x0C, 0x02}; blanks and commas are ignored.
inline std::vector<uint8_t> hex(std::string_view text) {
  std::vector<uint8_t> bytes;
  int high = -1;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) continue;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  return bytes;
}

inline std::string to_hex(const std::vector<uint8_t>& bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  for (const uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

// Fills a value field by field. Each leaf takes the next entry of its type's list of seven extremes, shifted
// by the variation; optionals are present on odd picks and containers hold pick % 3 elements, so 42
// consecutive variations (2 * 3 * 7) give every extreme to every field, also inside optionals and containers.
class SampleMaker {
 public:
  explicit SampleMaker(uint32_t variation) : pick_(variation) {}

  template <class T>
  void fill(T& value) {
    using namespace wire_detail;
    const uint32_t pick = pick_++;
    if constexpr (std::is_same_v<T, bool>) {
      value = pick % 2 == 1;
    } else if constexpr (std::is_same_v<T, uint32_t>) {
      value = from<uint32_t>({0, 250, 251, 65'535, 65'536, std::numeric_limits<uint32_t>::max(), 1}, pick);
    } else if constexpr (std::is_same_v<T, uint64_t>) {
      value = from<uint64_t>(
          {std::numeric_limits<uint64_t>::max(), 0, 250, 4'294'967'295, 4'294'967'296, 65'536, 251}, pick);
    } else if constexpr (std::is_same_v<T, int32_t>) {
      value = from<int32_t>(
          {std::numeric_limits<int32_t>::min(), -1, 125, -126, 0, std::numeric_limits<int32_t>::max(), 126},
          pick);
    } else if constexpr (std::is_same_v<T, int64_t>) {
      value = from<int64_t>({std::numeric_limits<int64_t>::max(), -10'000, 1'700'000'000, 0,
                             std::numeric_limits<int64_t>::min(), -1, 10'000},
                            pick);
    } else if constexpr (std::is_same_v<T, float>) {
      value = from<float>(
          {std::numeric_limits<float>::quiet_NaN(), -0.0f, std::numeric_limits<float>::infinity(), 1.5f,
           std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::max(), 6.0f},
          pick);
    } else if constexpr (std::is_same_v<T, double>) {
      value = from<double>(
          {-0.0, std::numeric_limits<double>::quiet_NaN(), 1'700'000'000.25,
           -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min(), 0.0, 2.5},
          pick);
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Text>) {
      value = from<std::string>(
          {"", "Ünïcödé ✓ 𝄞", std::string(300, 'x'), "hi", "MainHand", "\"quoted\"\n", "é"}, pick);
    } else if constexpr (NamedEnum<T>) {
      value = static_cast<T>(pick % variant_names(T{}).size());
    } else if constexpr (IsOptional<T>::value) {
      // What a container holds does not shift the picks of the fields after it, so that each field meets
      // every extreme over consecutive variations.
      const uint32_t after = pick_;
      if (pick % 2 == 0) {
        value.reset();
      } else {
        fill(value.emplace());
      }
      pick_ = after;
    } else if constexpr (IsVector<T>::value) {
      const uint32_t after = pick_;
      value.resize(pick % 3);
      for (auto& element : value)
        fill(element);
      pick_ = after;
    } else if constexpr (IsMap<T>::value) {
      const uint32_t after = pick_;
      value.clear();
      for (uint32_t i = 0; i < pick % 3; ++i) {
        typename T::key_type key{};
        fill(key);
        fill(value[key]);
      }
      pick_ = after;
    } else if constexpr (IsArray<T>::value || IsPair<T>::value) {
      std::apply([this](auto&... elements) { (fill(elements), ...); }, value);
    } else if constexpr (Record<T>) {
      T::fields(value, [this](auto&... fields) { (fill(fields), ...); });
    } else {
      static_assert(sizeof(T) == 0, "no samples for this type");
    }
  }

 private:
  template <class T>
  static T from(std::initializer_list<T> choices, uint32_t pick) {
    return *(choices.begin() + pick % choices.size());
  }

  uint32_t pick_;
};

// The variant's alternative `index`, filled by a SampleMaker of `variation`.
template <class V>
V sample_variant(size_t index, uint32_t variation) {
  return [&]<size_t... I>(std::index_sequence<I...>) {
    using Make = V (*)(uint32_t);
    static constexpr Make makers[] = {[](uint32_t v) {
      V value{std::in_place_index<I>};
      SampleMaker maker(v);
      maker.fill(std::get<I>(value));
      return value;
    }...};
    return makers[index](variation);
  }
  (std::make_index_sequence<std::variant_size_v<V>>{});
}

}  // namespace shared::testing
