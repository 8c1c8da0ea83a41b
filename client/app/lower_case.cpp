/*
 * Lower-cases UTF-8 text in one pass. ASCII bytes are mapped directly; other code points are
 * decoded, sent through ICU as UTF-16 and encoded back as UTF-8, while malformed bytes skip ICU
 * and are copied.
 */
#include "client/app/lower_case.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>

namespace client {
namespace {

void append_utf8(std::string& out, UChar32 code_point) {
  std::array<char, U8_MAX_LENGTH> bytes{};
  int32_t count = 0;
  [[maybe_unused]] UBool overflow = false;  // cannot happen: the buffer holds the longest form
  U8_APPEND(bytes.data(), count, static_cast<int32_t>(bytes.size()), code_point, overflow);
  out.append(bytes.data(), static_cast<std::size_t>(count));
}

void append_lower(std::string& out, UChar32 code_point) {
  std::array<UChar, U16_MAX_LENGTH> source{};
  int32_t source_length = 0;
  [[maybe_unused]] UBool overflow = false;  // cannot happen: the buffer holds the longest form
  U16_APPEND(source.data(), source_length, static_cast<int32_t>(source.size()), code_point, overflow);
  // One code point at a time, so no context rule (final sigma) can apply; "" is the root locale.
  std::array<UChar, 8> lowered{};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_strToLower(lowered.data(), static_cast<int32_t>(lowered.size()), source.data(),
                                      source_length, "", &status);
  // If ICU reports an error the code point is written unchanged, so no character is lost from the
  // key.
  if (U_FAILURE(status)) {
    append_utf8(out, code_point);
    return;
  }
  // One code point can lower to several: U+0130 gives U+0069 and U+0307, which takes two turns of
  // this loop.
  for (int32_t i = 0; i < length;) {
    UChar32 lower = 0;
    U16_NEXT(lowered.data(), i, length, lower);
    append_utf8(out, lower);
  }
}

}  // namespace

std::string lower_case(std::string_view text) {
  std::string out;
  // Only a first guess, since the result can be longer: the two bytes of U+0130 become three.
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto size = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < size;) {
    if (bytes[i] < 0x80) {
      const char c = text[static_cast<std::size_t>(i++)];
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      continue;
    }
    // U8_NEXT moves `i` past what it read, so the start is kept to copy a malformed sequence,
    // reported as a negative code point, byte for byte.
    const int32_t start = i;
    UChar32 code_point = 0;
    U8_NEXT(bytes, i, size, code_point);
    if (code_point < 0) {
      out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    } else {
      append_lower(out, code_point);
    }
  }
  return out;
}

}  // namespace client
