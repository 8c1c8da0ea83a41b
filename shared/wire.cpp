#include "shared/wire.hpp"

#include <fmt/format.h>

namespace shared {

namespace {

std::string integer_width_text(uint8_t marker) {
  switch (marker) {
    case 0xFD:
      return "the marker 0xFD announces a 64-bit integer where a 32-bit one was expected";
    case 0xFE:
      return "the marker 0xFE announces a 128-bit integer";
    default:
      return fmt::format("the marker 0x{:02X} is reserved", marker);
  }
}

// Bytes 0x80..0xBF continue a multi-byte character.
bool is_continuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

std::string describe(const DecodeError& error) {
  switch (error.kind) {
    case DecodeErrorKind::UnexpectedEnd:
      return fmt::format("unexpected end: {} further byte{} needed", error.bytes_needed,
                         error.bytes_needed == 1 ? "" : "s");
    case DecodeErrorKind::InvalidBool:
      return fmt::format("invalid boolean value: expected 0 or 1, found {}", error.byte);
    case DecodeErrorKind::InvalidOptionalTag:
      return fmt::format("unexpected variant of an optional value: expected a tag in 0..=1, found {}",
                         error.byte);
    case DecodeErrorKind::InvalidUtf8:
      if (error.bad_sequence_length == 0) {
        return fmt::format("invalid UTF-8: {} bytes valid, then the text ends inside a character",
                           error.valid_up_to);
      }
      return fmt::format("invalid UTF-8: {} bytes valid, then an invalid sequence of {} byte{}",
                         error.valid_up_to, error.bad_sequence_length,
                         error.bad_sequence_length == 1 ? "" : "s");
    case DecodeErrorKind::IntegerTooWide:
      return "integer form too wide: " + integer_width_text(error.byte);
    case DecodeErrorKind::InvalidVariant:
      return fmt::format("invalid value: variant index {}, expected 0 <= i < {}", error.index,
                         error.variant_count);
  }
  return "unknown decoding failure";
}

// The bad sequence's length is the longest prefix that could still have begun a valid character (at least 1),
// so that a reader can skip exactly past it.
Utf8Check check_utf8(std::span<const uint8_t> text) {
  const uint8_t* const data = text.data();
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    // Runs of ASCII are the common case: take them eight bytes at a time.
    while (i + 8 <= size) {
      uint64_t chunk;
      std::memcpy(&chunk, data + i, 8);
      if ((chunk & 0x8080808080808080ULL) != 0) break;
      i += 8;
    }
    if (i >= size) break;
    const uint8_t lead = data[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t width = 0;
    uint8_t second_low = 0x80, second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      width = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      width = 3;
      if (lead == 0xE0) second_low = 0xA0;   // no overlong forms
      if (lead == 0xED) second_high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      width = 4;
      if (lead == 0xF0) second_low = 0x90;   // no overlong forms
      if (lead == 0xF4) second_high = 0x8F;  // nothing above U+10FFFF
    } else {
      return {false, i, 1};
    }
    // How much of the sequence is well formed.
    size_t good = 1;
    if (i + 1 < size && data[i + 1] >= second_low && data[i + 1] <= second_high) {
      good = 2;
      while (good < width && i + good < size && is_continuation(data[i + good]))
        ++good;
    }
    if (good == width) {
      i += width;
      continue;
    }
    if (i + good == size) return {false, i, 0};
    return {false, i, static_cast<uint8_t>(good)};
  }
  return {true, size, 0};
}

}  // namespace shared
