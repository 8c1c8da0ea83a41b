// Every worked byte sequence of the protocol, checked in both directions: the value encodes to exactly these
// bytes, and these bytes decode back to the same value with nothing left over.

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/debug_text.hpp"
#include "shared/proto.hpp"
#include "tests/shared/wire_samples.hpp"

namespace shared {
namespace {

using testing::hex;
using testing::to_hex;
namespace cm = client_message;
namespace sm = server_message;

// Checks one value with no frame around it. The decoder reads the expected bytes and not the
// encoder's output, so a matching mistake on both sides still shows.
template <class T>
void expect_bytes(const T& value, std::string_view expected_hex) {
  const std::vector<uint8_t> expected = hex(expected_hex);
  // Both sides pass through to_hex, so the free spacing in expected_hex doesn't count and a
  // failure prints readable bytes.
  EXPECT_EQ(to_hex(encode_value(value)), to_hex(expected));
  Reader reader{expected};
  T decoded{};
  // A failed ASSERT leaves this helper alone: a half-read value is not compared, and the calling
  // test goes on with its next vector.
  ASSERT_TRUE(read_value(reader, decoded)) << expected_hex << ": " << describe(reader.failure);
  EXPECT_TRUE(same_value(decoded, value)) << expected_hex;
  EXPECT_EQ(reader.position, expected.size()) << expected_hex;
}

// The same check for whole messages. A frame is a four-byte length, high byte first, then a tag
// byte and the fields; the length counts the tag but not itself. Chat "hi" is 00 00 00 04, tag 0C,
// then 02 68 69.
template <class M>
void expect_frames(const std::vector<std::pair<M, std::string_view>>& cases) {
  for (const auto& [message, expected_hex] : cases) {
    SCOPED_TRACE(to_debug_text(message));
    EXPECT_EQ(to_hex(encode(message)), to_hex(hex(expected_hex)));
    // A mutable copy, because decode_frames takes the bytes it has used out of the buffer.
    std::vector<uint8_t> buffer = hex(expected_hex);
    FrameBatch<M> batch = decode_frames<M>(buffer);
    ASSERT_TRUE(batch.ok()) << batch.error().message;
    // Guards the read of element 0. A failure here returns from the helper, so the remaining cases
    // of the list are skipped.
    ASSERT_EQ(batch.value().size(), 1u);
    EXPECT_TRUE(same_value(batch.value()[0], message)) << to_debug_text(batch.value()[0]);
    EXPECT_TRUE(buffer.empty());
  }
}

// 28 bytes: four zero bytes, then six floats of 1.0, each 00 00 80 3F with the low byte first.
const std::string_view DEFAULT_LOOK_HEX =
    "00 00 00 00  00 00 80 3F 00 00 80 3F 00 00 80 3F  00 00 80 3F 00 00 80 3F 00 00 80 3F";

// 0 to 250 stand for themselves. Above that a marker gives the width of the number after it, low
// byte first: FB two bytes, FC four, FD eight. 251 is the first value to need one, because the
// byte FB is itself a marker.
TEST(WireVectors, UnsignedIntegersUseTheShortestForm) {
  expect_bytes(uint32_t{0}, "00");
  expect_bytes(uint32_t{250}, "FA");
  expect_bytes(uint32_t{251}, "FB FB 00");
  expect_bytes(uint32_t{256}, "FB 00 01");
  expect_bytes(uint32_t{65'535}, "FB FF FF");
  expect_bytes(uint32_t{65'536}, "FC 00 00 01 00");
  // The width follows the value and not the type: this uint64_t still fits in four bytes, and one
  // more needs eight.
  expect_bytes(uint64_t{4'294'967'295}, "FC FF FF FF FF");
  expect_bytes(uint64_t{4'294'967'296}, "FD 00 00 00 00 01 00 00 00");
  expect_bytes(uint64_t{300}, "FB 2C 01");  // a character count of 300
}

// Zero and above map to 2n, negatives to -2n - 1, and the result is written as unsigned. So 125
// becomes 250 and stays one byte, while -126 becomes 251 and 126 becomes 252, both of which need
// FB.
TEST(WireVectors, SignedIntegersAreZigZagMapped) {
  expect_bytes(int32_t{0}, "00");
  expect_bytes(int32_t{-1}, "01");
  expect_bytes(int32_t{1}, "02");
  expect_bytes(int32_t{-2}, "03");
  expect_bytes(int32_t{2}, "04");
  expect_bytes(int32_t{125}, "FA");
  expect_bytes(int32_t{126}, "FB FC 00");
  expect_bytes(int32_t{-126}, "FB FB 00");
  expect_bytes(int32_t{2'147'483'647}, "FC FE FF FF FF");
  expect_bytes(int32_t{-2'147'483'648}, "FC FF FF FF FF");
  expect_bytes(int64_t{10'000}, "FB 20 4E");
  expect_bytes(int64_t{-10'000}, "FB 1F 4E");
  expect_bytes(int64_t{INT64_MIN}, "FD FF FF FF FF FF FF FF FF");
}

// Decoding only: the encoder writes 5 as the single byte 05, so these inputs can't go through
// expect_bytes.
TEST(WireVectors, LongerIntegerFormsAreAccepted) {
  for (const auto& [bytes, value] : std::vector<std::pair<std::string_view, uint64_t>>{
           {"FB 05 00", 5}, {"FC 05 00 00 00", 5}, {"FD 05 00 00 00 00 00 00 00", 5}, {"FB FA 00", 250}}) {
    const DecodeResult<uint64_t> wide = decode_value<uint64_t>(hex(bytes));
    ASSERT_TRUE(wide.ok()) << bytes;
    EXPECT_EQ(wide.value(), value);
  }
  EXPECT_EQ(decode_value<uint32_t>(hex("FB 05 00")).value(), 5u);
  // The raw number is 1, which maps back to -1; the longer form doesn't change the mapping.
  EXPECT_EQ(decode_value<int32_t>(hex("FC 01 00 00 00")).value(), -1);
}

TEST(WireVectors, EmptyAndAbsentValuesAreOneZeroByte) {
  expect_bytes(std::string{}, "00");
  expect_bytes(std::vector<ItemStack>{}, "00");
  expect_bytes(std::optional<std::string>{}, "00");
  expect_bytes(EquipmentMap{}, "00");
  expect_bytes(std::optional<double>{}, "00");
  // A present value is 01 followed by the eight bytes of the double, low byte first.
  expect_bytes(std::optional<double>{1.5}, "01 00 00 00 00 00 00 F8 3F");
  expect_bytes(false, "00");
  expect_bytes(true, "01");
}

TEST(WireVectors, ClientFrames) {
  // PlaceHouse shows the sizes adding up: 100 becomes 200 (C8), 200 becomes 400 (FB 90 01), and
  // with the tag and two enum bytes that makes the 7 of the length.
  expect_frames<ClientMessage>({
      {cm::Chat{"hi"}, "00 00 00 04 0C 02 68 69"},
      {cm::Chat{""}, "00 00 00 02 0C 00"},
      {cm::Move{{1.0f, 0.0f}}, "00 00 00 09 0B 00 00 80 3F 00 00 00 00"},
      {cm::Move{{0.0f, 0.0f}}, "00 00 00 09 0B 00 00 00 00 00 00 00 00"},
      {cm::Disconnect{}, "00 00 00 01 28"},
      {cm::LeaveWorld{}, "00 00 00 01 09"},
      {cm::ListCharacters{}, "00 00 00 01 06"},
      {cm::SetTarget{TargetType::None, "", false}, "00 00 00 04 0D 03 00 00"},
      {cm::SetTarget{TargetType::Mob, "17", true}, "00 00 00 06 0D 01 02 31 37 01"},
      {cm::PlaceHouse{100, 200, HouseKind::Chapel, HouseFacing::East}, "00 00 00 07 18 C8 FB 90 01 01 01"},
      {cm::ChestDepositCoins{250}, "00 00 00 04 1C FB F4 01"},
      {cm::HouseChestWithdraw{5, -3, 2, 10}, "00 00 00 05 23 0A 05 02 14"},
      {cm::LootCorpse{7}, "00 00 00 02 1F 07"},
      {cm::CheatSetMoveSpeed{6.0f, 3.0f}, "00 00 00 09 27 00 00 C0 40 00 00 40 40"},
      {cm::Login{"ann", {"pw"}}, "00 00 00 08 00 03 61 6E 6E 02 70 77"},
  });
}

TEST(WireVectors, ServerFrames) {
  // Tags are numbered per direction: 06 is ListCharacters from the client but AdminStatus here, so
  // the template argument decides how a tag is read.
  expect_frames<ServerMessage>({
      {sm::ConnectOk{"0.19.0", true}, "00 00 00 09 00 06 30 2E 31 39 2E 30 01"},
      {sm::PasswordChangeOk{}, "00 00 00 01 07"},
      {sm::AdminStatus{false}, "00 00 00 02 06 00"},
      {sm::LoginOk{{}, true, 5}, "00 00 00 04 02 00 01 05"},
      {sm::CharacterList{{}, 3, {}}, "00 00 00 04 0B 00 03 00"},
      {sm::GatherStart{10, 20, 2.5f}, "00 00 00 07 19 14 28 00 00 20 40"},
      {sm::GatherEnd{std::nullopt, 0}, "00 00 00 03 1C 00 00"},
      {sm::Xp{50, {1.0f, 2.0f}}, "00 00 00 0A 16 64 00 00 80 3F 00 00 00 40"},
  });
}

TEST(WireVectors, SnapshotRecords) {
  expect_bytes(Vec2{1.5f, -2.0f}, "00 00 C0 3F 00 00 00 C0");
  // Fields follow each other without names or separators, so their order is part of the format.
  // The id 300 is unsigned (FB 2C 01), while 25, 30 and 3 are doubled to 32, 3C and 06.
  expect_bytes(MobSnapshot{300, "Orc", MobKind::Orc, {10.0f, 20.5f}, 1.5f, 25, 30, 3},
               "FB 2C 01  03 4F 72 63  02  00 00 20 41 00 00 A4 41  00 00 C0 3F  32  3C  06");
  expect_bytes(MobSnapshot{1, "", MobKind::Lich, {}, 0.0f, 0, 0, -1},
               "01 00 0B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01");
  expect_bytes(DepletedNode{162, -3, 12.5f}, "FB 44 01  05  00 00 48 41");
  // The time doubles to 3'400'000'000, which still fits the four-byte form.
  expect_bytes(ChatEntry{"Bo", "hi", 1'700'000'000}, "02 42 6F  02 68 69  FC 00 E2 A7 CA");
  expect_bytes(TargetType::Corpse, "05");
  expect_bytes(HouseFacing::East, "01");

  WorldSnapshot empty;
  empty.move_run_speed = 6.0f;
  empty.move_walk_speed = 3.0f;
  expect_bytes(empty, "00 00 00 00 00 00 00 00 00 00 00  00 00 C0 40  00 00 40 40");
  // Eleven one-byte zeros and two four-byte floats. Floats have a fixed width, so the speeds don't
  // affect the size.
  EXPECT_EQ(encoded_size(WorldSnapshot{}), 19u);
}

TEST(WireVectors, CharacterSnapshotCarriesTheFoodBuffAsAnOptionalDouble) {
  CharacterSnapshot character;
  character.key = "k";
  character.account = "a";
  character.name = "n";
  character.class_name = "Rogue";
  character.level = 1;
  // Both vectors share the bytes before and after the buff, so they can differ only in the buff
  // itself.
  const std::string_view before_buff =
      "01 6B  01 61  01 6E  05 52 6F 67 75 65  01  00  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  "
      "00 00 00 00  00  00";
  const std::string after_buff = std::string("00 00  00  ") + std::string(DEFAULT_LOOK_HEX) + "  01";
  expect_bytes(character, std::string(before_buff) + "  00  " + after_buff);
  character.food_buff_end = 2.0;
  expect_bytes(character, std::string(before_buff) + "  01 00 00 00 00 00 00 00 40  " + after_buff);
}

TEST(WireVectors, AccountTradeAndInventoryRecords) {
  const ItemStack bread{"Bread", 3, 20, "Food"};
  const std::string bread_hex = "05 42 72 65 61 64  06  28  04 46 6F 6F 64";
  expect_bytes(bread, bread_hex);
  // Each slot has its own presence byte, so an empty slot keeps its place. The closing 5 is
  // unsigned (05), unlike the 3 in the bread (06).
  expect_bytes(Inventory{{bread, std::nullopt}, 5}, "02  01 " + bread_hex + "  00  05");
  expect_bytes(Inventory{std::vector<std::optional<ItemStack>>(15), 5},
               "0F  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  05");
  expect_bytes(CharLook{}, DEFAULT_LOOK_HEX);
  expect_bytes(CharacterSummary{"Ann", "Warrior", 1, {{"MainHand", "Pickaxe_01"}}, {}},
               "03 41 6E 6E  07 57 61 72 72 69 6F 72  01  01  08 4D 61 69 6E 48 61 6E 64  "
               "0A 50 69 63 6B 61 78 65 5F 30 31  " +
                   std::string(DEFAULT_LOOK_HEX));
  // 4 for the name, 8 for the class, 1 for the level, 1 for the map count, 9 and 11 for its entry,
  // 28 for the look.
  EXPECT_EQ(encoded_size(CharacterSummary{"Ann", "Warrior", 1, {{"MainHand", "Pickaxe_01"}}, {}}), 62u);
  expect_bytes(StockEntry{"Bread", 10, true, {{"Cheese", 2}}},
               "05 42 72 65 61 64  14  01  01 06 43 68 65 65 73 65 04");
  expect_bytes(StockEntry{"Bread", 10, false, {}}, "05 42 72 65 61 64  14  00  00");
  // The inner pair costs 01 02 0C when given and a single 00 when not, as the next vector shows.
  expect_bytes(Stats{10, 8, 3, 12, {{1, 6}}, 80, 4.5f}, "14  10  06  18  01 02 0C  A0  00 00 90 40");
  expect_bytes(Stats{10, 8, 3, 12, {}, 80, 4.5f}, "14  10  06  18  00  A0  00 00 90 40");
  expect_bytes(AdminAccountInfo{"ann", false, 2}, "03 61 6E 6E  00  02");
  expect_bytes(AdminAccountInfo{"ann", true, 300}, "03 61 6E 6E  01  FB 2C 01");
  expect_bytes(BuybackEntry{"Bread", 2, -1}, "05 42 72 65 61 64  04  01");
}

TEST(WireVectors, RepeatedMapKeyKeepsTheLastValue) {
  // Decoding only, since a map can't hold the repeated key that these bytes carry.
  const DecodeResult<EquipmentMap> equipment = decode_value<EquipmentMap>(
      hex("02  08 4D 61 69 6E 48 61 6E 64 01 41  08 4D 61 69 6E 48 61 6E 64 01 42"));
  ASSERT_TRUE(equipment.ok());
  EXPECT_EQ(equipment.value(), (EquipmentMap{{"MainHand", "B"}}));

  // Two characters under the key "k": the second, whose name is "2", stays.
  const std::string character_tail =
      "01  00  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  00 00 00 00  00  00  00  00 00  00  " +
      std::string(DEFAULT_LOOK_HEX) + "  01";
  // Each entry is the map key followed by a character that starts with its own key, hence 01 6B
  // twice.
  const std::string snapshot_hex = "02  01 6B  01 6B 01 61 01 31 01 57 " + character_tail +
                                   "  01 6B  01 6B 01 61 01 32 01 57 " + character_tail +
                                   "  00 00 00 00 00 00 00 00 00 00  00 00 C0 40  00 00 40 40";
  const DecodeResult<WorldSnapshot> snapshot = decode_value<WorldSnapshot>(hex(snapshot_hex));
  ASSERT_TRUE(snapshot.ok()) << describe(snapshot.error());
  ASSERT_EQ(snapshot->characters.size(), 1u);
  EXPECT_EQ(snapshot->characters.at("k").name, "2");
}

}  // namespace
}  // namespace shared
