// Cutting frames off a receive buffer: partial frames wait, the cap is enforced on the header alone, and an
// error drops everything decoded in the same call.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shared/proto.hpp"
#include "tests/shared/wire_samples.hpp"

namespace shared {
namespace {

using testing::hex;
namespace sm = server_message;

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> bytes;
  for (const auto& part : parts)
    bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

// Builds the four-byte length prefix, most significant byte first; the casts keep the low eight
// bits of each shift. For example, 70'006 becomes 00 01 11 76.
std::vector<uint8_t> header(uint32_t length) {
  return {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
          static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
}

// An incomplete header is not an error: the batch is ok but empty, and the bytes must remain for
// the next call to complete.
TEST(DecodeFrames, FewerThanFourBytesYieldNothingAndStay) {
  for (const std::vector<uint8_t>& start : {hex(""), hex("00"), hex("00 00"), hex("00 00 00")}) {
    std::vector<uint8_t> buffer = start;
    const FrameBatch<ServerMessage> batch = decode_frames<ServerMessage>(buffer);
    EXPECT_TRUE(batch.ok());
    EXPECT_TRUE(batch.value().empty());
    EXPECT_EQ(buffer, start);
  }
}

// The cap is inclusive, so this length is accepted. The three payload bytes present must not be
// decoded early, nor removed from the buffer.
TEST(DecodeFrames, HeaderAtTheCapWaitsForItsPayload) {
  std::vector<uint8_t> buffer = concat({header(FRAME_CAP), hex("12 00 00")});
  const std::vector<uint8_t> before = buffer;
  const FrameBatch<ServerMessage> batch = decode_frames<ServerMessage>(buffer);
  EXPECT_TRUE(batch.ok());
  EXPECT_TRUE(batch.value().empty());
  EXPECT_EQ(buffer, before);
}

// One byte above the cap fails with only the header received, so the receiver never has to collect
// an oversized payload. The header is left in the buffer.
TEST(DecodeFrames, HeaderOverCapFailsBeforePayload) {
  std::vector<uint8_t> buffer = header(FRAME_CAP + 1);
  const FrameBatch<ServerMessage> batch = decode_frames<ServerMessage>(buffer);
  ASSERT_FALSE(batch.ok());
  EXPECT_EQ(batch.error(), frame_err("frame length over cap"));
  EXPECT_EQ(batch.error().kind, IoErrorKind::InvalidData);
  EXPECT_EQ(buffer, header(FRAME_CAP + 1));
}

TEST(DecodeFrames, FrameOfExactlyTheCapDecodes) {
  // A chat line whose text fills the payload up to the cap.
  sm::Chat chat{"s", std::string(FRAME_CAP - 1 - 2 - 5 - 1 - 1, 'x'), 0, false};
  // The subtractions in the text length stand for the other payload bytes: 1 for the variant
  // index, 2 for the sender \"s\" with its length, 5 for the text's length, 1 for the time and 1
  // for the flag. The payload is then exactly FRAME_CAP.
  const std::vector<uint8_t> frame = encode(ServerMessage{chat});
  // The read cap equals the four header bytes plus the largest payload, so a receive buffer filled
  // to that cap has room for any permitted frame in full.
  ASSERT_EQ(frame.size(), READ_BUFFER_CAP);
  std::vector<uint8_t> buffer = frame;
  const FrameBatch<ServerMessage> batch = decode_frames<ServerMessage>(buffer);
  ASSERT_TRUE(batch.ok()) << batch.error().message;
  ASSERT_EQ(batch.value().size(), 1u);
  EXPECT_TRUE(same_value(batch.value()[0], ServerMessage{chat}));
  EXPECT_TRUE(buffer.empty());
}

TEST(DecodeFrames, TwoFramesAndAPartialLeaveThePartial) {
  std::vector<uint8_t> buffer = concat({encode(ServerMessage{sm::AdminStatus{true}}),
                                        encode(ServerMessage{sm::LoginFail{"no"}}), hex("00 00")});
  const FrameBatch<ServerMessage> batch = decode_frames<ServerMessage>(buffer);
  ASSERT_TRUE(batch.ok());
  ASSERT_EQ(batch.value().size(), 2u);
  EXPECT_TRUE(same_value(batch.value()[0], ServerMessage{sm::AdminStatus{true}}));
  EXPECT_TRUE(same_value(batch.value()[1], ServerMessage{sm::LoginFail{"no"}}));
  EXPECT_EQ(buffer, hex("00 00"));

  // The rest of the third frame arrives later.
  const std::vector<uint8_t> third = encode(ServerMessage{sm::PasswordChangeOk{}});
  // The two zero bytes already waiting are the start of this frame's big-endian length, so only
  // the bytes after them are appended.
  buffer.insert(buffer.end(), third.begin() + 2, third.end());
  const FrameBatch<ServerMessage> later = decode_frames<ServerMessage>(buffer);
  ASSERT_EQ(later.value().size(), 1u);
  // The message has no fields to compare, so its position in the variant, counted from zero,
  // identifies it.
  EXPECT_EQ(later.value()[0].index(), 7u);
  EXPECT_TRUE(buffer.empty());
}

// The second frame announces 2 bytes: 06 selects AdminStatus and 02 is not a valid boolean. The
// good frame has already been cut off when this fails, and the result holds only the error, so the
// first message can be recovered from neither the batch nor the buffer.
TEST(DecodeFrames, BadFrameAfterGoodOneDropsBoth) {
  const std::vector<uint8_t> bad = hex("00 00 00 02 06 02");
  std::vector<uint8_t> buffer = concat({encode(ServerMessage{sm::AdminStatus{true}}), bad});
  const FrameBatch<ServerMessage> batch = decode_frames<ServerMessage>(buffer);
  ASSERT_FALSE(batch.ok());
  EXPECT_EQ(batch.error().kind, IoErrorKind::InvalidData);
  EXPECT_EQ(batch.error().message,
            "undecodable frame (2 B): invalid boolean value: expected 0 or 1, found 2");
  EXPECT_EQ(buffer, bad);  // the failed frame stays at the front
}

TEST(DecodeFrames, OverCapHeaderAfterGoodFrameDropsBoth) {
  std::vector<uint8_t> buffer = concat({encode(ServerMessage{sm::AdminStatus{true}}), header(FRAME_CAP + 1)});
  const FrameBatch<ServerMessage> batch = decode_frames<ServerMessage>(buffer);
  ASSERT_FALSE(batch.ok());
  EXPECT_EQ(batch.error().message, "frame length over cap");
}

TEST(DecodeFrames, UndecodableFrameNamesItsLengthAndFailure) {
  // The size in the text counts the payload without its header. In order: no variant index at all;
  // a text claiming 3 bytes with 1 present, so 2 are needed; index 0x22 = 34, one past the last;
  // and an optional value whose tag is neither 0 nor 1.
  const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases{
      {hex("00 00 00 00"), "undecodable frame (0 B): unexpected end: 1 further byte needed"},
      {hex("00 00 00 03 01 03 68"), "undecodable frame (3 B): unexpected end: 2 further bytes needed"},
      {hex("00 00 00 01 22"),
       "undecodable frame (1 B): invalid value: variant index 34, expected 0 <= i < 34"},
      {hex("00 00 00 02 1C 02"),
       "undecodable frame (2 B): unexpected variant of an optional value: expected a tag in 0..=1, found 2"},
  };
  for (const auto& [frame, text] : cases) {
    std::vector<uint8_t> buffer = frame;
    const FrameBatch<ServerMessage> batch = decode_frames<ServerMessage>(buffer);
    ASSERT_FALSE(batch.ok()) << text;
    EXPECT_EQ(batch.error().message, text);
  }
}

TEST(DecodeFrames, ReadingNeverLooksPastThePayload) {
  // The text claims 3 bytes; the next frame's bytes must not complete it.
  std::vector<uint8_t> buffer = concat({hex("00 00 00 03 01 03 68"), hex("69 69 69 69")});
  // If reading ran on into the following bytes, 68 69 69 would form a complete text and no error
  // would appear.
  const FrameBatch<ServerMessage> batch = decode_frames<ServerMessage>(buffer);
  ASSERT_FALSE(batch.ok());
  EXPECT_EQ(batch.error().message, "undecodable frame (3 B): unexpected end: 2 further bytes needed");
}

// The next frame begins where the header's length says, not where decoding stopped. Here 06 01 is
// a whole message and AA BB CC is skipped; otherwise those bytes would be taken for the next
// header.
TEST(DecodeFrames, ExtraPayloadBytesAreDroppedWithTheFrame) {
  std::vector<uint8_t> buffer =
      concat({hex("00 00 00 05 06 01 AA BB CC"), encode(ServerMessage{sm::Xp{50, {}}})});
  const FrameBatch<ServerMessage> batch = decode_frames<ServerMessage>(buffer);
  ASSERT_TRUE(batch.ok());
  ASSERT_EQ(batch.value().size(), 2u);
  EXPECT_TRUE(same_value(batch.value()[0], ServerMessage{sm::AdminStatus{true}}));
  EXPECT_TRUE(same_value(batch.value()[1], ServerMessage{sm::Xp{50, {}}}));
  EXPECT_TRUE(buffer.empty());
}

TEST(DecodeFrames, ServerSideReadsClientRequests) {
  // 0C is variant 12, a chat with a 2-byte text, 68 69. 28 is variant 40, whose payload is the
  // index alone.
  std::vector<uint8_t> buffer = hex("00 00 00 04 0C 02 68 69  00 00 00 01 28");
  const FrameBatch<ClientMessage> batch = decode_frames<ClientMessage>(buffer);
  ASSERT_TRUE(batch.ok());
  ASSERT_EQ(batch.value().size(), 2u);
  EXPECT_EQ(std::get<client_message::Chat>(batch.value()[0]).text, "hi");
  EXPECT_TRUE(std::holds_alternative<client_message::Disconnect>(batch.value()[1]));
}

// The text is long enough to need a five-byte length, so the payload is 1 + 5 + 70'000 = 70'006
// bytes and the frame is four more.
TEST(Encode, AllocatesTheExactFrameSize) {
  const ClientMessage message = client_message::Chat{std::string(70'000, 'a')};
  const std::vector<uint8_t> frame = encode(message);
  EXPECT_EQ(frame.size(), 4u + 1u + 5u + 70'000u);
  // Equal capacity and size mean that the buffer was not left with spare room from growing while
  // it was written.
  EXPECT_EQ(frame.capacity(), frame.size());
  // The length in the header does not include the header itself.
  EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 4), header(70'006));
}

}  // namespace
}  // namespace shared
