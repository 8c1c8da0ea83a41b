// Each way a payload can fail to decode, with the details its description must name.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "shared/proto.hpp"
#include "tests/shared/wire_samples.hpp"

namespace shared {
namespace {

using testing::hex;

// One broken payload and the failure it must give. The payload has no frame header: its first byte
// is the message's variant index, and the fields follow in wire order.
struct FailureCase {
  std::string_view label;
  std::string_view payload_hex;
  DecodeError error;
  // A part of the expected text is enough, since it is searched for within the full description.
  std::string_view description;
};

// Counts the bytes still missing, not the full size of the value: "01 05 68 69" announces 5 bytes
// of text and holds 2, so 3 are needed.
DecodeError end(uint64_t needed) {
  return {.kind = DecodeErrorKind::UnexpectedEnd, .bytes_needed = needed};
}
DecodeError bad_bool(uint8_t byte) {
  return {.kind = DecodeErrorKind::InvalidBool, .byte = byte};
}
DecodeError bad_tag(uint8_t tag) {
  return {.kind = DecodeErrorKind::InvalidOptionalTag, .byte = tag};
}
// The marker alone decides this error: a corpse id of 1 sent in the 8-byte form is refused
// although the number itself would fit a narrower one.
DecodeError too_wide(uint8_t marker) {
  return {.kind = DecodeErrorKind::IntegerTooWide, .byte = marker};
}
// Valid indexes stop at count - 1, so an index equal to the count, such as 34 of 34, is the
// smallest one that must fail.
DecodeError bad_index(uint64_t index, uint64_t count) {
  return {.kind = DecodeErrorKind::InvalidVariant, .index = index, .variant_count = count};
}
// The first argument counts the good bytes before the fault, the second the bytes of the broken
// sequence. In "61 E2 82 28" one byte is valid and E2 82 is a broken start of 2 bytes, because 28
// can't continue it. A length of 0 means that the text ended before the character was complete.
DecodeError bad_utf8(uint64_t valid, uint8_t length) {
  return {.kind = DecodeErrorKind::InvalidUtf8, .valid_up_to = valid, .bad_sequence_length = length};
}

// M can't be deduced from the arguments, so callers name the message type whose decoder is tested.
template <class M>
void expect_failures(const std::vector<FailureCase>& cases) {
  for (const FailureCase& failure : cases) {
    SCOPED_TRACE(failure.label);
    const DecodeResult<M> result = decode_message<M>(hex(failure.payload_hex));
    // The assertion leaves the function, skipping the remaining cases, because reading the error
    // below needs a failed result. The later expectations let the loop go on.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), failure.error);
    EXPECT_NE(describe(result.error()).find(failure.description), std::string::npos)
        << describe(result.error());
  }
}

// The empty snapshot cut right after its run speed.
const std::string_view SNAPSHOT_UP_TO_RUN_SPEED = "12  00 00 00 00 00 00 00 00 00 00 00  00 00 C0 40";

TEST(DecodeFailures, ServerMessagesNameKindAndDetails) {
  // Most payloads are valid up to the byte under test, so an earlier field can't cause the
  // failure. For example, "0B 00 FB 01" passes the variant index and one count, then FB announces
  // a 2-byte integer of which one byte is present, so 1 more is needed. Adding a field or a
  // variant to a message shifts these bytes and the expected counts.
  const std::vector<FailureCase> cases{
      {"empty payload", "", end(1), "unexpected end: 1 further byte needed"},
      {"AdminStatus without its flag", "06", end(1), "1 further byte needed"},
      {"AdminStatus flag 2", "06 02", bad_bool(2), "invalid boolean value: expected 0 or 1, found 2"},
      {"ConnectOk open flag 7", "00 00 07", bad_bool(7), "found 7"},
      {"Chat private flag 2", "13 00 00 00 02", bad_bool(2), "invalid boolean value"},
      {"GatherEnd item tag 2", "1C 02", bad_tag(2),
       "unexpected variant of an optional value: expected a tag in 0..=1, found 2"},
      {"index 34", "22", bad_index(34, 34), "invalid value: variant index 34, expected 0 <= i < 34"},
      {"index 250", "FA", bad_index(250, 34), "variant index 250, expected 0 <= i < 34"},
      {"index in the 8-byte form", "FD 00 00 00 00 00 00 00 00", too_wide(0xFD),
       "integer form too wide: the marker 0xFD announces a 64-bit integer"},
      {"coins in the 16-byte form", "1E 00 00 FE", too_wide(0xFE), "128-bit"},
      {"coins with the reserved marker", "1E 00 00 FF", too_wide(0xFF), "0xFF is reserved"},
      {"corpse id in the 8-byte form", "1E FD 01 00 00 00 00 00 00 00", too_wide(0xFD),
       "integer form too wide"},
      {"max_characters cut inside its 2-byte form", "0B 00 FB 01", end(1), "1 further byte needed"},
      {"text cut short", "01 05 68 69", end(3), "3 further bytes needed"},
      {"reason with a lone continuation byte", "01 03 61 80 62", bad_utf8(1, 1),
       "invalid UTF-8: 1 bytes valid, then an invalid sequence of 1 byte"},
      {"reason with an overlong form", "01 02 C0 AF", bad_utf8(0, 1), "invalid sequence of 1 byte"},
      {"reason with a surrogate", "01 04 61 ED A0 80", bad_utf8(1, 1), "invalid sequence"},
      {"reason with a broken 3-byte character", "01 04 61 E2 82 28", bad_utf8(1, 2),
       "invalid sequence of 2 bytes"},
      {"reason ending inside a character", "01 03 61 E2 82", bad_utf8(1, 0),
       "invalid UTF-8: 1 bytes valid, then the text ends inside a character"},
      {"snapshot cut after the run speed", SNAPSHOT_UP_TO_RUN_SPEED, end(4), "4 further bytes needed"},
      {"seated flag 2",
       "12 01 01 6B  01 6B 01 61 01 31 01 57 01 00  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  "
       "00 00 00 00  00 00 00  02",
       bad_bool(2), "invalid boolean value: expected 0 or 1, found 2"},
      {"attacker kind 6", "14 06", bad_index(6, 6), "variant index 6, expected 0 <= i < 6"},
      {"mob kind 12", "12 00 01 00 01 00 0C", bad_index(12, 12), "expected 0 <= i < 12"},
      {"corpse items count with no items", "1E 01 05 01", end(1), "unexpected end"},
      {"inventory slot tag 2", "17 01 02", bad_tag(2), "optional value"},
      {"character summary cut after its level", "02 01 01 41 01 57 01", end(1), "unexpected end"},
      {"stock entry buyable 3", "1D 00 01 00 00 03", bad_bool(3), "found 3"},
  };
  expect_failures<ServerMessage>(cases);
}

TEST(DecodeFailures, ClientMessagesNameKindAndDetails) {
  // A bad value is reported before the next field is read: "18 00 00 03" stops right after the
  // house kind, yet expects the invalid index 3 and not an unexpected end.
  const std::vector<FailureCase> cases{
      {"index 41", "29", bad_index(41, 41), "variant index 41, expected 0 <= i < 41"},
      {"house facing 2", "18 00 00 00 02", bad_index(2, 2), "expected 0 <= i < 2"},
      {"house kind 3", "18 00 00 03", bad_index(3, 3), "expected 0 <= i < 3"},
      {"target type 6", "0D 06", bad_index(6, 6), "expected 0 <= i < 6"},
      {"chat text two bytes short", "0C 03 68", end(2), "2 further bytes needed"},
      {"loot corpse id in the 8-byte form", "1F FD 07 00 00 00 00 00 00 00", too_wide(0xFD), "64-bit"},
      {"running flag 2", "26 02", bad_bool(2), "found 2"},
      {"move speed cut inside a float", "27 00 00 C0 40 00 00", end(2), "2 further bytes needed"},
      {"look cut inside its colours", "07 00 00 00 00 00 00 00 00 80 3F 00 00", end(2),
       "2 further bytes needed"},
  };
  expect_failures<ClientMessage>(cases);
}

TEST(DecodeFailures, ValidTextsOfEveryWidthPass) {
  for (const std::string_view text : {"", "ascii only, longer than eight bytes", "é", "✓", "𝄞", "a𝄞b✓cé"}) {
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    EXPECT_TRUE(check_utf8(bytes).valid) << text;
  }
  // Just outside the valid ranges.
  for (const std::string_view bad : {"F4 90 80 80", "F5 80 80 80", "E0 9F BF", "C1 BF", "FF"}) {
    // F4 90 80 80 would be U+110000, one past the last code point. E0 9F BF and C1 BF are overlong
    // forms of U+07FF and U+007F, and F5 and FF can't start a character.
    EXPECT_FALSE(check_utf8(hex(bad)).valid) << bad;
  }
}

}  // namespace
}  // namespace shared
