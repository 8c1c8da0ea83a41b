// The containers of the world snapshot: texts order and compare like the strings they hold, long texts
// decoded from one message outlive it wherever they are moved, and the sorted map behaves like a map.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "shared/proto.hpp"

namespace shared {
namespace {

TEST(Text, OrdersAndComparesLikeTheStringItHolds) {
  // Short and long texts with shared prefixes, bytes above 0x7F and lengths either side of eight and of the
  // in-place capacity.
  std::mt19937_64 random(3);
  const std::string alphabet = "ab\x7F\x80\xFF";
  std::vector<std::string> strings{"", "a", std::string(31, 'a'), std::string(32, 'a')};
  for (int i = 0; i < 400; ++i) {
    std::string made(random() % 40, 'a');
    for (char& c : made)
      if (random() % 4 == 0) c = alphabet[random() % alphabet.size()];
    strings.push_back(std::move(made));
  }
  for (const std::string& a : strings) {
    for (const std::string& b : strings) {
      const Text ta(a), tb(b);
      ASSERT_EQ(ta <=> tb, std::string_view(a) <=> std::string_view(b)) << a << " / " << b;
      ASSERT_EQ(ta == tb, a == b);
      ASSERT_EQ(ta <=> std::string_view(b), std::string_view(a) <=> std::string_view(b));
    }
  }
}

TEST(Text, LongTextsOfADecodedMessageOutliveItAndCopiesOwnTheirBytes) {
  WorldSnapshot sent;
  sent.chat_log.push_back(ChatEntry{"Hero", std::string(300, 'x'), 1});
  sent.chat_log.push_back(ChatEntry{std::string(40, 's'), "\u00e9" + std::string(60, 'y'), 2});
  const std::vector<uint8_t> bytes = encode_value(sent);

  Text moved, copied;
  {
    DecodeResult<WorldSnapshot> decoded = decode_value<WorldSnapshot>(bytes);
    ASSERT_TRUE(decoded.ok());
    moved = std::move(decoded->chat_log[0].text);
    copied = decoded->chat_log[1].text;
    Text reassigned = decoded->chat_log[1].sender;
    reassigned = std::move(decoded->chat_log[1].text);
    EXPECT_EQ(reassigned, sent.chat_log[1].text);
  }
  // The snapshot and the pool it was read with are gone: the sanitizer build catches a read of freed bytes.
  EXPECT_EQ(moved, std::string(300, 'x'));
  EXPECT_EQ(copied, "\u00e9" + std::string(60, 'y'));
}

// A text kept in place is written as one fixed-size piece wherever there is room after it: at the end of the
// memory, or with little after it, it must still come out as exactly its own bytes, with nothing written past
// the end (the sanitizer build checks that).
TEST(Text, EncodesToTheBytesOfTheStringItHoldsAtEveryDistanceFromTheEnd) {
  for (const size_t length : {0, 1, 7, 30, 31, 32, 40}) {
    const std::string text(length, 'q');
    EXPECT_EQ(encode_value(Text(text)), encode_value(text)) << length << " bytes";
    for (const size_t after : {0, 1, 29, 30, 31, 40}) {
      SCOPED_TRACE(::testing::Message() << length << " bytes, then " << after);
      const std::pair<Text, std::string> sent{text, std::string(after, 'z')};
      const std::pair<std::string, std::string> expected{text, std::string(after, 'z')};
      EXPECT_EQ(encode_value(sent), encode_value(expected));
    }
  }
}

TEST(FlatMap, FindsInsertsAndIteratesInKeyOrderLikeAMap) {
  EquipmentMap equipment{{"Head", "Helm"}, {"Chest", "Mail"}, {"Head", "ignored: the first entry stays"}};
  EXPECT_EQ(equipment.size(), 2u);
  EXPECT_EQ(equipment.at("Head"), "Helm");
  EXPECT_THROW(static_cast<void>(equipment.at(std::string_view("Feet"))), std::out_of_range);

  // Past the room kept in place, and back: a full set of slots plus a stray key.
  for (const EquipSlot slot : ALL_EQUIP_SLOTS)
    equipment[equip_slot_key(slot)] = std::string(equip_slot_key(slot)) + "_item";
  equipment.insert_or_assign(std::string("Zzz"), "stray");
  EXPECT_FALSE(equipment.try_emplace("Back", "kept").second);
  EXPECT_EQ(equipment.size(), EQUIP_SLOT_COUNT + 1);
  const EquipmentMap copy = equipment;
  EquipmentMap moved = std::move(equipment);
  EXPECT_EQ(moved, copy);
  EXPECT_EQ(moved.erase("Zzz"), 1u);
  EXPECT_EQ(moved.erase("Zzz"), 0u);
  EXPECT_FALSE(moved.contains("Zzz"));
  EXPECT_EQ(moved.find("Head")->second, "Head_item");
  std::vector<std::string> keys;
  for (const auto& [key, item] : moved)
    keys.push_back(key.str());
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(keys.size(), EQUIP_SLOT_COUNT);

  FlatMap<uint32_t, int> mobs;
  for (const uint32_t id : {5u, 1u, 9u, 3u, 1u})
    mobs[id] += 1;
  std::vector<std::pair<uint32_t, int>> entries;
  for (const auto& [id, seen] : mobs)
    entries.emplace_back(id, seen);
  EXPECT_EQ(entries, (std::vector<std::pair<uint32_t, int>>{{1, 2}, {3, 1}, {5, 1}, {9, 1}}));
}

}  // namespace
}  // namespace shared
