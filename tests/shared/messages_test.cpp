// Every variant of both message types survives a trip through a frame, with values at the extremes of every
// field type, and each debug text keeps passwords out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/debug_text.hpp"
#include "shared/proto.hpp"
#include "tests/shared/wire_samples.hpp"

namespace shared {
namespace {

namespace cm = client_message;
namespace sm = server_message;

// Enough variations that every field meets each entry of its type's extremes (see SampleMaker).
constexpr uint32_t VARIATIONS = 42;

// Walks the alternatives of a message variant by index, so a new message is covered as soon as it
// joins the variant. Each sample is encoded, decoded and compared with the original.
template <class M>
void expect_every_variant_round_trips() {
  for (size_t index = 0; index < std::variant_size_v<M>; ++index) {
    for (uint32_t variation = 0; variation < VARIATIONS; ++variation) {
      const M message = testing::sample_variant<M>(index, variation);
      // Adds the message's text to any failure in this pass of the loop, which is otherwise hard
      // to place among so many samples.
      SCOPED_TRACE(to_debug_text(message));
      std::vector<uint8_t> buffer = encode(message);
      // The smallest frame is 5 bytes: a four-byte length and the tag. The check also guards the
      // read of buffer[4] on the next line.
      ASSERT_GE(buffer.size(), 5u);
      EXPECT_EQ(buffer[4], index) << "the first payload byte is the wire tag";
      FrameBatch<M> batch = decode_frames<M>(buffer);
      ASSERT_TRUE(batch.ok()) << batch.error().message;
      ASSERT_EQ(batch.value().size(), 1u);
      // The samples include NaN, which == would call unequal to itself, so the values go through
      // same_value.
      EXPECT_TRUE(same_value(batch.value()[0], message)) << to_debug_text(batch.value()[0]);
      // Decoding takes the finished frame out of the buffer, so nothing may be left over.
      EXPECT_TRUE(buffer.empty());
    }
  }
}

TEST(Messages, EveryClientVariantRoundTrips) {
  expect_every_variant_round_trips<ClientMessage>();
}

TEST(Messages, EveryServerVariantRoundTrips) {
  expect_every_variant_round_trips<ServerMessage>();
}

TEST(Messages, SamplesReachTheExtremes) {
  // Guards the generator itself: the variations above must really produce these values.
  bool saw_nan = false, saw_negative_zero = false, saw_min = false, saw_max = false, saw_multibyte = false;
  bool saw_absent = false, saw_present = false;
  for (uint32_t variation = 0; variation < VARIATIONS; ++variation) {
    // The numbers 30, 18 and 28 are positions in ServerMessage. If the order of the variant
    // changes, std::get throws here and these indices have to follow.
    const auto message = std::get<sm::CorpseLoot>(testing::sample_variant<ServerMessage>(30, variation));
    saw_min = saw_min || message.coins == INT64_MIN;
    saw_max = saw_max || message.coins == INT64_MAX;
    const auto snapshot =
        std::get<sm::WorldState>(testing::sample_variant<ServerMessage>(18, variation)).data;
    saw_nan = saw_nan || std::isnan(snapshot.move_run_speed);
    saw_negative_zero = saw_negative_zero || std::signbit(snapshot.move_walk_speed);
    const auto gather = std::get<sm::GatherEnd>(testing::sample_variant<ServerMessage>(28, variation));
    saw_absent = saw_absent || !gather.item;
    saw_present = saw_present || gather.item;
    // The character takes four bytes in UTF-8, the longest form, so it shows that text lengths are
    // counted in bytes throughout.
    saw_multibyte = saw_multibyte || (gather.item && gather.item->find("𝄞") != std::string::npos);
  }
  EXPECT_TRUE(saw_nan && saw_negative_zero && saw_min && saw_max && saw_absent && saw_present &&
              saw_multibyte);
}

TEST(Messages, NamesFollowTheWireOrder) {
  EXPECT_EQ(message_name(ClientMessage{cm::Login{}}), "Login");
  EXPECT_EQ(message_name(ClientMessage{cm::Disconnect{}}), "Disconnect");
  EXPECT_EQ(message_name(ServerMessage{sm::Chat{}}), "Chat");
  EXPECT_EQ(message_name(ServerMessage{sm::HouseChestFail{}}), "HouseChestFail");
  // The index of an alternative is also its tag on the wire, so inserting a message in the middle
  // renumbers all that come after it.
  EXPECT_EQ(ClientMessage{cm::Chat{}}.index(), 12u);
  EXPECT_EQ(ServerMessage{sm::Chat{}}.index(), 19u);
  EXPECT_EQ(ServerMessage{sm::WorldState{}}.index(), 18u);
}

TEST(DebugText, PasswordsNeverAppear) {
  const std::vector<ClientMessage> secrets{
      cm::Login{"ann", {"hunter2"}},
      cm::CreateAccount{"ann", {"hunter2"}},
      cm::ChangePassword{{"hunter2"}, {"hunter3"}},
      cm::AdminCreateAccount{"bob", {"hunter2"}},
  };
  for (const ClientMessage& message : secrets) {
    const std::string text = to_debug_text(message);
    // Searching for the common stem catches both hunter2 and hunter3, so old and new passwords are
    // covered together.
    EXPECT_EQ(text.find("hunter"), std::string::npos) << text;
    EXPECT_NE(text.find("***"), std::string::npos) << text;
  }
  // Only the password is masked; the account name stays readable.
  EXPECT_EQ(to_debug_text(secrets[0]), "Login { \"ann\", *** }");
  EXPECT_EQ(to_debug_text(secrets[2]), "ChangePassword { ***, *** }");
}

TEST(DebugText, ShowsVariantNameAndValues) {
  EXPECT_EQ(to_debug_text(ClientMessage{cm::SetTarget{TargetType::Mob, "17", true}}),
            "SetTarget { Mob, \"17\", true }");
  EXPECT_EQ(to_debug_text(ClientMessage{cm::Disconnect{}}), "Disconnect");
  // The sign of a negative zero is kept in the text.
  EXPECT_EQ(to_debug_text(ClientMessage{cm::Move{{1.5f, -0.0f}}}), "Move { { 1.5, -0 } }");
  EXPECT_EQ(to_debug_text(ServerMessage{sm::GatherEnd{std::nullopt, 0}}), "GatherEnd { none, 0 }");
  // Quotes inside a string are escaped, so the end of the string stays clear.
  EXPECT_EQ(to_debug_text(ServerMessage{sm::Chat{"Bo", "say \"hi\"", 5, true}}),
            "Chat { \"Bo\", \"say \\\"hi\\\"\", 5, true }");
  // Fields that are not set here print as 0. The expected text also fixes the forms used for
  // nesting: braces for structs and maps, square brackets for lists, parentheses for pairs and
  // none for an empty slot.
  sm::PlayerData data;
  data.equipment = {{"MainHand", "Axe_01"}};
  data.inventory.slots = {std::nullopt, ItemStack{"Bread", 2, 20, "Food"}};
  data.stats.dice = {{1, 6}};
  EXPECT_EQ(to_debug_text(ServerMessage{data}),
            "PlayerData { { [none, { \"Bread\", 2, 20, \"Food\" }], 0 }, {\"MainHand\": \"Axe_01\"}, "
            "{ 0, 0, 0, 0, [(1, 6)], 0, 0 }, 0 }");
}

}  // namespace
}  // namespace shared
