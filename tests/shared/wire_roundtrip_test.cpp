// Round trips over generated values of every message: random and extreme numbers, lists and maps of 0, 1,
// 250 and 251 entries (the last two either side of the one-byte count), texts either side of 251 bytes with
// multi-byte characters. Each value decodes back to itself and its bytes encode back to the same bytes. Maps
// sent in any order and with repeated keys decode as a map does: one entry per key, the last one read.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "shared/debug_text.hpp"
#include "shared/proto.hpp"
#include "tests/shared/wire_samples.hpp"

namespace shared {
namespace {

using testing::hex;
using testing::to_hex;

class RandomMaker {
 public:
  explicit RandomMaker(uint64_t seed) : random_(seed) {}

  template <class T>
  void fill(T& value) {
    using namespace wire_detail;
    if constexpr (std::is_same_v<T, bool>) {
      value = coin();
    } else if constexpr (std::is_integral_v<T>) {
      value = number<T>();
    } else if constexpr (std::is_same_v<T, float>) {
      value = std::bit_cast<float>(static_cast<uint32_t>(random_()));
    } else if constexpr (std::is_same_v<T, double>) {
      value = std::bit_cast<double>(static_cast<uint64_t>(random_()));
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Text>) {
      value = text();
    } else if constexpr (NamedEnum<T>) {
      value = static_cast<T>(random_() % variant_names(T{}).size());
    } else if constexpr (IsOptional<T>::value) {
      if (coin()) {
        value.reset();
      } else {
        fill(value.emplace());
      }
    } else if constexpr (IsVector<T>::value || IsMap<T>::value) {
      // Long containers only at the outer level, so that a message stays well below the frame cap.
      const size_t count = depth_ == 0 ? pick<size_t>({0, 1, 2, 250, 251}) : pick<size_t>({0, 1, 2});
      ++depth_;
      value.clear();
      for (size_t i = 0; i < count; ++i) {
        if constexpr (IsVector<T>::value) {
          fill(value.emplace_back());
        } else {
          typename T::key_type key{};
          fill(key);
          fill(value[key]);
        }
      }
      --depth_;
    } else if constexpr (IsArray<T>::value || IsPair<T>::value) {
      std::apply([this](auto&... elements) { (fill(elements), ...); }, value);
    } else if constexpr (Record<T>) {
      T::fields(value, [this](auto&... fields) { (fill(fields), ...); });
    } else {
      static_assert(sizeof(T) == 0, "no random values for this type");
    }
  }

 private:
  bool coin() { return random_() % 2 == 0; }

  template <class T>
  T pick(std::initializer_list<T> choices) {
    return *(choices.begin() + random_() % choices.size());
  }

  // Either side of every varint boundary, the type's extremes, or anything.
  template <class T>
  T number() {
    using L = std::numeric_limits<T>;
    if (coin()) return static_cast<T>(random_());
    if constexpr (std::is_signed_v<T>) {
      return pick<T>({0, -1, 1, 125, 126, -125, -126, -32'768, 32'767, -32'769, 32'768, L::min(), L::max()});
    } else {
      return pick<T>({0, 250, 251, 65'535, 65'536, static_cast<T>(4'294'967'295u), L::max()});
    }
  }

  // Short texts, or 249 to 256 bytes with two-, three- and four-byte characters among plain ones.
  std::string text() {
    static const std::string pieces[] = {"a", "Z", " ", "é", "✓", "𝄞", "\n"};
    const size_t length = coin() ? random_() % 12 : 249 + random_() % 8;
    std::string out;
    while (out.size() < length) {
      const std::string& piece = pieces[random_() % std::size(pieces)];
      out += out.size() + piece.size() <= length ? piece : "x";
    }
    return out;
  }

  std::mt19937_64 random_;
  int depth_ = 0;
};

template <class M>
void expect_round_trips(uint64_t seed) {
  RandomMaker maker(seed);
  for (size_t index = 0; index < std::variant_size_v<M>; ++index) {
    for (int round = 0; round < 12; ++round) {
      const M message = testing::sample_variant<M>(index, 0);
      M value = message;
      std::visit([&maker](auto& alternative) { maker.fill(alternative); }, value);
      const std::vector<uint8_t> frame = encode(value);
      const std::span<const uint8_t> payload(frame.data() + FRAME_HEADER_BYTES,
                                             frame.size() - FRAME_HEADER_BYTES);
      const DecodeResult<M> decoded = decode_message<M>(payload);
      ASSERT_TRUE(decoded.ok()) << index << ": " << describe(decoded.error());
      ASSERT_TRUE(same_value(decoded.value(), value)) << to_debug_text(value);
      ASSERT_EQ(encode(decoded.value()), frame) << to_debug_text(value);
    }
  }
}

TEST(WireRoundTrip, EveryServerMessageDecodesToItselfAndEncodesToTheSameBytes) {
  expect_round_trips<ServerMessage>(11);
}

TEST(WireRoundTrip, EveryClientMessageDecodesToItselfAndEncodesToTheSameBytes) {
  expect_round_trips<ClientMessage>(12);
}

// Map entries as a peer might send them: out of order and with a key repeated.
TEST(WireRoundTrip, MapsInAnyOrderAndWithRepeatedKeysKeepTheLastValuePerKey) {
  struct Case {
    const char* what;
    std::string bytes;
    EquipmentMap expected;
  };
  const std::vector<Case> cases{
      {"descending",
       "03 04 48 65 61 64 01 48  05 43 68 65 73 74 01 43  04 42 61 63 6B 01 42",
       {{"Back", "B"}, {"Chest", "C"}, {"Head", "H"}}},
      {"repeated at the end",
       "03 04 48 65 61 64 01 31  04 42 61 63 6B 01 42  04 48 65 61 64 01 32",
       {{"Back", "B"}, {"Head", "2"}}},
      {"repeated in a row", "02 04 48 65 61 64 01 31  04 48 65 61 64 01 32", {{"Head", "2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DecodeResult<EquipmentMap> decoded = decode_value<EquipmentMap>(hex(c.bytes));
    ASSERT_TRUE(decoded.ok()) << describe(decoded.error());
    EXPECT_TRUE(same_value(decoded.value(), c.expected));
    EXPECT_EQ(to_hex(encode_value(decoded.value())), to_hex(encode_value(c.expected)));
  }

  // The same for the characters of a snapshot, whose entries are whole records: 300 keys in a shuffled
  // order, every tenth sent twice with a different level.
  std::vector<std::pair<std::string, uint32_t>> entries;
  for (uint32_t i = 0; i < 300; ++i)
    entries.emplace_back("key " + std::to_string(i), i);
  for (uint32_t i = 0; i < 300; i += 10)
    entries.emplace_back("key " + std::to_string(i), 1'000 + i);
  std::shuffle(entries.begin(), entries.end() - 30, std::mt19937_64(5));
  std::vector<uint8_t> bytes;
  append_encoded(bytes, uint64_t{entries.size()});
  WorldSnapshot expected;
  for (const auto& [key, level] : entries) {
    CharacterSnapshot character;
    character.key = key;
    character.level = level;
    append_encoded(bytes, key);
    append_encoded(bytes, character);
    expected.characters.insert_or_assign(key, std::move(character));
  }
  const std::vector<uint8_t> rest = encode_value(WorldSnapshot{});
  bytes.insert(bytes.end(), rest.begin() + 1, rest.end());
  const DecodeResult<WorldSnapshot> snapshot = decode_value<WorldSnapshot>(bytes);
  ASSERT_TRUE(snapshot.ok()) << describe(snapshot.error());
  EXPECT_EQ(snapshot->characters.size(), 300u);
  EXPECT_EQ(snapshot->characters.at("key 120").level, 1'120u);
  EXPECT_EQ(snapshot->characters.at("key 121").level, 121u);
  EXPECT_TRUE(same_value(snapshot.value(), expected));
}

}  // namespace
}  // namespace shared
