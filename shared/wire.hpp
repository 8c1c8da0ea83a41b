#pragma once
// The byte encoding of every value inside a frame: no names, tags, alignment or record counts, just each
// value in the form of its type, one after the other. Multi-byte numbers are little-endian; unsigned
// integers, lengths and counts are variable-length (one byte up to 250, else a marker 0xFB/0xFC/0xFD and 2, 4
// or 8 bytes); signed integers are zig-zag mapped first.
//
// Writing sizes a value first (`wire_size`, which settles fixed-size records without looking at them), then
// fills memory of exactly that size through a bare cursor (`write_value`), so that a frame is allocated once;
// reading goes through a `Reader` over the payload and stops at the first failure, which the reader keeps.
// Records are read and written through their static `fields` (shared/fields.hpp).

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "shared/fields.hpp"
#include "shared/flat_map.hpp"
#include "shared/result.hpp"
#include "shared/text.hpp"

namespace shared {

// A list or map count is never trusted with more up-front memory than this.
inline constexpr size_t RESERVE_LIMIT_BYTES = 1'048'576;

enum class DecodeErrorKind : uint8_t {
  UnexpectedEnd,
  InvalidBool,
  InvalidOptionalTag,
  InvalidUtf8,
  IntegerTooWide,
  InvalidVariant,
};

struct DecodeError {
  DecodeErrorKind kind = DecodeErrorKind::UnexpectedEnd;
  // UnexpectedEnd: further bytes the value needed.
  uint64_t bytes_needed = 0;
  // InvalidBool: the byte; InvalidOptionalTag: the tag; IntegerTooWide: the marker byte.
  uint8_t byte = 0;
  // InvalidVariant: the index found; valid indices are 0 <= i < variant_count.
  uint64_t index = 0;
  uint64_t variant_count = 0;
  // InvalidUtf8: how many bytes of the text were valid, and the length of the bad sequence after them (0 when
  // the text ends inside a character).
  uint64_t valid_up_to = 0;
  uint8_t bad_sequence_length = 0;

  bool operator==(const DecodeError&) const = default;
};

// A short description naming the failure's kind and details, e.g. "unexpected end: 2 further bytes needed".
std::string describe(const DecodeError& error);

struct Utf8Check {
  bool valid = true;
  size_t valid_up_to = 0;
  uint8_t bad_sequence_length = 0;  // 0: the text ends inside a character
};
Utf8Check check_utf8(std::span<const uint8_t> text);

namespace wire_detail {

// Most texts on the wire are short names in plain ASCII: settle those without a call.
[[gnu::always_inline]] inline bool short_ascii(std::span<const uint8_t> text) {
  const uint8_t* const data = text.data();
  const size_t size = text.size();
  if (size > 32) return false;
  const auto word = [data](size_t at) {
    uint64_t value;
    std::memcpy(&value, data + at, sizeof(value));
    return value;
  };
  uint64_t high_bits = 0;
  if (size >= 8) {
    // Whole words, the last one overlapping the one before.
    for (size_t at = 0; at + 8 < size; at += 8)
      high_bits |= word(at);
    high_bits |= word(size - 8);
  } else if (size >= 4) {
    uint32_t first, last;
    std::memcpy(&first, data, 4);
    std::memcpy(&last, data + size - 4, 4);
    high_bits = first | last;
  } else if (size > 0) {
    high_bits = data[0] | data[size / 2] | data[size - 1];
  }
  return (high_bits & 0x8080'8080'8080'8080ULL) == 0;
}

}  // namespace wire_detail

struct Reader {
  std::span<const uint8_t> bytes;
  size_t position = 0;
  DecodeError failure{};  // meaningful once a read has returned false
  TextPool texts{};       // the long texts of everything read through this reader

  size_t remaining() const { return bytes.size() - position; }
};

// A base for variants that carry no fields.
struct NoFields {
  static constexpr auto fields(auto&, auto&& visit) { return visit(); }
};

template <class T>
[[nodiscard]] bool read_value(Reader& reader, T& out);

namespace wire_detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class K, class V, class H, class E, class A>
struct IsMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};
template <class K, class V, class S>
struct IsMap<FlatMap<K, V, S>> : std::true_type {};
template <class T>
struct IsFlatMap : std::false_type {};
template <class K, class V, class S>
struct IsFlatMap<FlatMap<K, V, S>> : std::true_type {};

template <class T>
struct IsArray : std::false_type {};
template <class T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};

template <class T>
concept NamedEnum = std::is_enum_v<T> && requires(T value) {
  variant_names(value);
};

// The values every record is built from; they are sized and written inline wherever they occur, and
// everything else is made of them.
template <class T>
concept Scalar = std::is_same_v<T, bool> || std::is_same_v<T, uint32_t> || std::is_same_v<T, uint64_t> ||
    std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> || std::is_same_v<T, float> ||
    std::is_same_v<T, double> || std::is_same_v<T, Text> || std::is_same_v<T, std::string> || NamedEnum<T>;

inline constexpr uint8_t MAX_SINGLE_BYTE = 250;
inline constexpr uint8_t MARKER_U16 = 0xFB;
inline constexpr uint8_t MARKER_U32 = 0xFC;
inline constexpr uint8_t MARKER_U64 = 0xFD;

}  // namespace wire_detail

template <class T>
size_t wire_size(const T& value) requires(!wire_detail::Scalar<T>);
template <class T>
uint8_t* write_value(uint8_t* at, const uint8_t* end, const T& value) requires(!wire_detail::Scalar<T>);

namespace wire_detail {

template <class U>
U load_le(const uint8_t* data) {
  U value;
  std::memcpy(&value, data, sizeof(U));
  if constexpr (std::endian::native == std::endian::big) {
    U swapped = 0;
    for (size_t i = 0; i < sizeof(U); ++i)
      swapped |= static_cast<U>(data[i]) << (8 * i);
    value = swapped;
  }
  return value;
}

template <class U>
[[gnu::always_inline]] inline uint8_t* put_le(uint8_t* at, U value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &value, sizeof(U));
  } else {
    for (size_t i = 0; i < sizeof(U); ++i)
      at[i] = static_cast<uint8_t>(value >> (8 * i));
  }
  return at + sizeof(U);
}

constexpr size_t varint_size(uint64_t value) {
  if (value <= MAX_SINGLE_BYTE) return 1;
  if (value <= 0xFFFF) return 3;
  if (value <= 0xFFFF'FFFF) return 5;
  return 9;
}

[[gnu::noinline]] inline uint8_t* put_wide_varint(uint8_t* at, uint64_t value) {
  if (value <= 0xFFFF) {
    *at = MARKER_U16;
    return put_le(at + 1, static_cast<uint16_t>(value));
  }
  if (value <= 0xFFFF'FFFF) {
    *at = MARKER_U32;
    return put_le(at + 1, static_cast<uint32_t>(value));
  }
  *at = MARKER_U64;
  return put_le(at + 1, value);
}

// Nearly every count, length and small number is one byte: that case stays inline.
[[gnu::always_inline]] inline uint8_t* put_varint(uint8_t* at, uint64_t value) {
  if (value <= MAX_SINGLE_BYTE) [[likely]] {
    *at = static_cast<uint8_t>(value);
    return at + 1;
  }
  return put_wide_varint(at, value);
}

[[gnu::noinline]] inline uint8_t* put_text(uint8_t* at, std::string_view text) {
  at = put_varint(at, text.size());
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

inline bool fail(Reader& reader, DecodeError error) {
  reader.failure = error;
  return false;
}

inline bool fail_end(Reader& reader, uint64_t bytes_needed) {
  return fail(reader, DecodeError{.kind = DecodeErrorKind::UnexpectedEnd, .bytes_needed = bytes_needed});
}

// Makes sure `count` more bytes are there.
inline bool need(Reader& reader, uint64_t count) {
  const size_t remaining = reader.remaining();
  return count <= remaining || fail_end(reader, count - remaining);
}

// Longer forms than needed are accepted; the 8-byte form only where the target is 64-bit.
template <class U>
[[gnu::noinline]] bool read_wide_varint(Reader& reader, U& out);

// Nearly every count, length and small number is one byte: that case stays inline.
template <class U>
[[gnu::always_inline]] inline bool read_varint(Reader& reader, U& out) {
  static_assert(std::is_same_v<U, uint32_t> || std::is_same_v<U, uint64_t>);
  if (reader.position < reader.bytes.size()) {
    const uint8_t marker = reader.bytes[reader.position];
    if (marker <= MAX_SINGLE_BYTE) {
      out = marker;
      ++reader.position;
      return true;
    }
  }
  return read_wide_varint(reader, out);
}

template <class U>
bool read_wide_varint(Reader& reader, U& out) {
  if (!need(reader, 1)) return false;
  const uint8_t marker = reader.bytes[reader.position];
  size_t width = 0;
  if (marker == MARKER_U16) {
    width = 2;
  } else if (marker == MARKER_U32) {
    width = 4;
  } else if (marker == MARKER_U64 && sizeof(U) == 8) {
    width = 8;
  } else {
    return fail(reader, DecodeError{.kind = DecodeErrorKind::IntegerTooWide, .byte = marker});
  }
  ++reader.position;
  if (!need(reader, width)) return false;
  const uint8_t* data = reader.bytes.data() + reader.position;
  reader.position += width;
  if (width == 2) {
    out = load_le<uint16_t>(data);
  } else if (width == 4) {
    out = load_le<uint32_t>(data);
  } else {
    out = static_cast<U>(load_le<uint64_t>(data));
  }
  return true;
}

template <class S>
constexpr std::make_unsigned_t<S> zigzag(S value) {
  using U = std::make_unsigned_t<S>;
  return value < 0 ? ~(static_cast<U>(value) << 1) : static_cast<U>(value) << 1;
}

template <class S>
constexpr S unzigzag(std::make_unsigned_t<S> value) {
  using U = std::make_unsigned_t<S>;
  return static_cast<S>((value >> 1) ^ (U{0} - (value & 1)));
}

inline bool read_count(Reader& reader, uint64_t& count) {
  return read_varint(reader, count);
}

inline bool read_variant_index(Reader& reader, uint64_t variant_count, uint32_t& index) {
  if (!read_varint(reader, index)) return false;
  if (index < variant_count) return true;
  return fail(
      reader,
      DecodeError{.kind = DecodeErrorKind::InvalidVariant, .index = index, .variant_count = variant_count});
}

// The fewest bytes a value of the type can take on the wire.
template <class T>
constexpr size_t min_wire_size() {
  if constexpr (std::is_same_v<T, float>) {
    return 4;
  } else if constexpr (std::is_same_v<T, double>) {
    return 8;
  } else if constexpr (IsArray<T>::value) {
    return std::tuple_size_v<T> * min_wire_size<typename T::value_type>();
  } else if constexpr (IsPair<T>::value) {
    return min_wire_size<typename T::first_type>() + min_wire_size<typename T::second_type>();
  } else if constexpr (Record<T> && !detail::IsVariant<T>::value) {
    using Sum = decltype(T::fields(std::declval<T&>(), [](auto&... fields) {
      return std::integral_constant<size_t,
                                    (min_wire_size<std::remove_cvref_t<decltype(fields)>>() + ... + 0)>{};
    }));
    return Sum::value;
  } else {
    return 1;  // a count, tag, index, byte or one-byte integer
  }
}

// The size every value of the type takes on the wire when that never varies (floats, and arrays, pairs and
// records of them), else 0: those values are sized without looking at them.
template <class T>
constexpr size_t fixed_wire_size() {
  if constexpr (std::is_same_v<T, bool>) {
    return 1;
  } else if constexpr (std::is_same_v<T, float>) {
    return 4;
  } else if constexpr (std::is_same_v<T, double>) {
    return 8;
  } else if constexpr (IsArray<T>::value) {
    return std::tuple_size_v<T> * fixed_wire_size<typename T::value_type>();
  } else if constexpr (IsPair<T>::value) {
    constexpr size_t first = fixed_wire_size<typename T::first_type>();
    constexpr size_t second = fixed_wire_size<typename T::second_type>();
    return first != 0 && second != 0 ? first + second : 0;
  } else if constexpr (Record<T> && !detail::IsVariant<T>::value) {
    using Sum = decltype(T::fields(std::declval<T&>(), [](auto&... fields) {
      constexpr size_t sizes[] = {fixed_wire_size<std::remove_cvref_t<decltype(fields)>>()..., 0};
      constexpr bool all_fixed =
          std::find(sizes, sizes + sizeof...(fields), size_t{0}) == sizes + sizeof...(fields);
      return std::integral_constant < size_t,
             all_fixed ? (fixed_wire_size<std::remove_cvref_t<decltype(fields)>>() + ... + 0) : 0 > {};
    }));
    return Sum::value;
  } else {
    return 0;
  }
}

// How many elements of a list or map are worth room: never more than the rest of the payload can hold, and up
// front never more than fits in RESERVE_LIMIT_BYTES, however large the announced count. Once the elements
// read have filled their room it grows in one step to what the rest of the payload can still hold, but never
// past eight times the elements actually read: a snapshot near the frame cap grows its lists once, and a
// count that lies buys little memory.
template <class Element>
size_t trusted_reserve(uint64_t count, size_t bytes_left, size_t min_element_bytes) {
  constexpr uint64_t limit = std::max<uint64_t>(1, RESERVE_LIMIT_BYTES / sizeof(Element));
  return static_cast<size_t>(std::min({count, limit, uint64_t{bytes_left / min_element_bytes}}));
}

template <class Container>
void make_room(Container& out, uint64_t count, size_t bytes_left, size_t min_element_bytes) {
  if (out.size() < out.capacity()) return;
  constexpr uint64_t MAX_GROWTH = 8;
  const uint64_t size = out.size();
  out.reserve(static_cast<size_t>(std::min(
      {count, size + bytes_left / min_element_bytes + 1, std::max<uint64_t>(MAX_GROWTH * size, 1)})));
}

// Checks a text's bytes and moves the reader past them.
[[gnu::always_inline]] inline bool read_text_bytes(Reader& reader, std::string_view& out) {
  uint64_t length = 0;
  if (!read_count(reader, length) || !need(reader, length)) return false;
  const std::span<const uint8_t> text = reader.bytes.subspan(reader.position, static_cast<size_t>(length));
  if (!short_ascii(text)) {
    const Utf8Check check = check_utf8(text);
    if (!check.valid) {
      return fail(reader, DecodeError{.kind = DecodeErrorKind::InvalidUtf8,
                                      .valid_up_to = check.valid_up_to,
                                      .bad_sequence_length = check.bad_sequence_length});
    }
  }
  out = std::string_view(reinterpret_cast<const char*>(text.data()), text.size());
  reader.position += text.size();
  return true;
}

[[gnu::noinline]] inline bool read_long_text(Reader& reader, Text& out) {
  const size_t left = reader.remaining();
  std::string_view text;
  if (!read_text_bytes(reader, text)) return false;
  out = reader.texts.make(text, left);
  return true;
}

template <class V, size_t... I>
bool read_alternative(Reader& reader, V& out, uint32_t index, std::index_sequence<I...>) {
  using Read = bool (*)(Reader&, V&);
  static constexpr Read readers[] = {
      [](Reader& r, V& v) { return read_value(r, v.template emplace<I>()); }...,
  };
  return readers[index](reader, out);
}

}  // namespace wire_detail

template <class T>
[[gnu::always_inline]] inline size_t wire_size(const T& value) requires wire_detail::Scalar<T> {
  using namespace wire_detail;
  if constexpr (std::is_same_v<T, bool> || std::is_floating_point_v<T>) {
    return fixed_wire_size<T>();
  } else if constexpr (std::is_same_v<T, uint32_t> || std::is_same_v<T, uint64_t>) {
    return varint_size(value);
  } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
    return varint_size(zigzag(value));
  } else if constexpr (std::is_same_v<T, Text>) {
    const std::string_view text = value.view();
    if (value.is_inline()) return 1 + text.size();
    return varint_size(text.size()) + text.size();
  } else if constexpr (std::is_same_v<T, std::string>) {
    return varint_size(value.size()) + value.size();
  } else {
    return varint_size(static_cast<uint32_t>(value));
  }
}

template <class T>
size_t wire_size(const T& value) requires(!wire_detail::Scalar<T>) {
  using namespace wire_detail;
  if constexpr (fixed_wire_size<T>() != 0) {
    return fixed_wire_size<T>();
  } else if constexpr (IsOptional<T>::value) {
    return value ? 1 + wire_size(*value) : 1;
  } else if constexpr (IsVector<T>::value) {
    const size_t size = varint_size(value.size());
    if constexpr (constexpr size_t element = fixed_wire_size<typename T::value_type>(); element != 0) {
      return size + value.size() * element;
    } else {
      size_t elements = 0;
      for (const auto& element : value)
        elements += wire_size(element);
      return size + elements;
    }
  } else if constexpr (IsMap<T>::value) {
    const size_t size = varint_size(value.size());
    constexpr size_t key = fixed_wire_size<typename T::key_type>();
    constexpr size_t mapped = fixed_wire_size<typename T::mapped_type>();
    if constexpr (key != 0 && mapped != 0) {
      return size + value.size() * (key + mapped);
    } else {
      size_t entries = 0;
      for (const auto& [k, v] : value)
        entries += wire_size(k) + wire_size(v);
      return size + entries;
    }
  } else if constexpr (IsArray<T>::value || IsPair<T>::value) {
    return std::apply([](const auto&... elements) { return (wire_size(elements) + ... + 0); }, value);
  } else if constexpr (detail::IsVariant<T>::value) {
    return varint_size(value.index()) +
           std::visit([](const auto& alternative) { return wire_size(alternative); }, value);
  } else if constexpr (Record<T>) {
    return T::fields(value, [](const auto&... fields) { return (wire_size(fields) + ... + 0); });
  } else {
    static_assert(sizeof(T) == 0, "no wire form for this type");
    return 0;
  }
}

// Writes the value at `at`, into memory that was sized with `wire_size` and ends at `end`, and returns where
// it ends; checks no bounds. A short text is copied as one fixed-size piece, whose excess the next values
// overwrite, wherever that stays inside the memory.
template <class T>
[[gnu::always_inline]] inline uint8_t* write_value(uint8_t* at, const uint8_t* end,
                                                   const T& value) requires wire_detail::Scalar<T> {
  using namespace wire_detail;
  if constexpr (std::is_same_v<T, bool>) {
    *at = value ? 1 : 0;
    return at + 1;
  } else if constexpr (std::is_same_v<T, uint32_t> || std::is_same_v<T, uint64_t>) {
    return put_varint(at, value);
  } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
    return put_varint(at, zigzag(value));
  } else if constexpr (std::is_same_v<T, float>) {
    return put_le(at, std::bit_cast<uint32_t>(value));
  } else if constexpr (std::is_same_v<T, double>) {
    return put_le(at, std::bit_cast<uint64_t>(value));
  } else if constexpr (std::is_same_v<T, Text>) {
    const std::string_view text = value.view();
    if (!value.is_inline()) [[unlikely]]
      return put_text(at, text);
    *at++ = static_cast<uint8_t>(text.size());
    if (static_cast<size_t>(end - at) >= Text::INLINE_CAPACITY) [[likely]] {
      std::memcpy(at, text.data(), Text::INLINE_CAPACITY);
    } else if (!text.empty()) {
      std::memcpy(at, text.data(), text.size());
    }
    return at + text.size();
  } else if constexpr (std::is_same_v<T, std::string>) {
    return put_text(at, value);
  } else {
    return put_varint(at, static_cast<uint32_t>(value));
  }
}

namespace wire_detail {

// The values one after the other. The cursor is passed on by value, so that it stays in a register rather
// than going through memory between every two fields.
template <class... Ts>
[[gnu::always_inline]] inline uint8_t* write_each(uint8_t* at, [[maybe_unused]] const uint8_t* end,
                                                  const Ts&... values) {
  ((at = write_value(at, end, values)), ...);
  return at;
}

}  // namespace wire_detail

template <class T>
uint8_t* write_value(uint8_t* at, const uint8_t* end, const T& value) requires(!wire_detail::Scalar<T>) {
  using namespace wire_detail;
  if constexpr (IsOptional<T>::value) {
    *at = value.has_value() ? 1 : 0;
    return value ? write_value(at + 1, end, *value) : at + 1;
  } else if constexpr (IsVector<T>::value) {
    at = put_varint(at, value.size());
    for (const auto& element : value)
      at = write_value(at, end, element);
    return at;
  } else if constexpr (IsMap<T>::value) {
    at = put_varint(at, value.size());
    for (const auto& [key, mapped] : value)
      at = write_value(write_value(at, end, key), end, mapped);
    return at;
  } else if constexpr (IsArray<T>::value || IsPair<T>::value) {
    return std::apply([at, end](const auto&... elements) { return write_each(at, end, elements...); }, value);
  } else if constexpr (detail::IsVariant<T>::value) {
    at = put_varint(at, value.index());
    return std::visit([at, end](const auto& alternative) { return write_value(at, end, alternative); },
                      value);
  } else if constexpr (Record<T>) {
    return T::fields(value, [at, end](const auto&... fields) { return write_each(at, end, fields...); });
  } else {
    static_assert(sizeof(T) == 0, "no wire form for this type");
    return at;
  }
}

// Reading assigns the whole value: containers are emptied first, so `out` may hold anything before.
template <class T>
bool read_value(Reader& reader, T& out) {
  using namespace wire_detail;
  if constexpr (std::is_same_v<T, bool>) {
    if (!need(reader, 1)) return false;
    const uint8_t byte = reader.bytes[reader.position];
    if (byte > 1) return fail(reader, DecodeError{.kind = DecodeErrorKind::InvalidBool, .byte = byte});
    ++reader.position;
    out = byte == 1;
    return true;
  } else if constexpr (std::is_same_v<T, uint32_t> || std::is_same_v<T, uint64_t>) {
    return read_varint(reader, out);
  } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
    std::make_unsigned_t<T> raw = 0;
    if (!read_varint(reader, raw)) return false;
    out = unzigzag<T>(raw);
    return true;
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    using Bits = std::conditional_t<std::is_same_v<T, float>, uint32_t, uint64_t>;
    if (!need(reader, sizeof(Bits))) return false;
    out = std::bit_cast<T>(load_le<Bits>(reader.bytes.data() + reader.position));
    reader.position += sizeof(Bits);
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    std::string_view text;
    if (!read_text_bytes(reader, text)) return false;
    out.assign(text);
    return true;
  } else if constexpr (std::is_same_v<T, Text>) {
    // Most texts are short names in plain ASCII with more payload after them: one length byte, a fixed-size
    // copy, and no call.
    const size_t left = reader.remaining();
    const uint8_t* const at = reader.bytes.data() + reader.position;
    if (left > Text::INLINE_CAPACITY && at[0] <= Text::INLINE_CAPACITY &&
        short_ascii(std::span<const uint8_t>(at + 1, at[0]))) {
      out.assign_short_padded(reinterpret_cast<const char*>(at + 1), at[0]);
      reader.position += 1 + size_t{at[0]};
      return true;
    }
    return read_long_text(reader, out);
  } else if constexpr (NamedEnum<T>) {
    uint32_t index = 0;
    if (!read_variant_index(reader, variant_names(T{}).size(), index)) return false;
    out = static_cast<T>(index);
    return true;
  } else if constexpr (IsOptional<T>::value) {
    if (!need(reader, 1)) return false;
    const uint8_t tag = reader.bytes[reader.position];
    if (tag > 1) return fail(reader, DecodeError{.kind = DecodeErrorKind::InvalidOptionalTag, .byte = tag});
    ++reader.position;
    if (tag == 0) {
      out.reset();
      return true;
    }
    return read_value(reader, out.emplace());
  } else if constexpr (IsVector<T>::value) {
    uint64_t count = 0;
    if (!read_count(reader, count)) return false;
    out.clear();
    constexpr size_t min_bytes = min_wire_size<typename T::value_type>();
    out.reserve(trusted_reserve<typename T::value_type>(count, reader.remaining(), min_bytes));
    for (uint64_t i = 0; i < count; ++i) {
      make_room(out, count, reader.remaining(), min_bytes);
      if (!read_value(reader, out.emplace_back())) return false;
    }
    return true;
  } else if constexpr (IsMap<T>::value) {
    uint64_t count = 0;
    if (!read_count(reader, count)) return false;
    out.clear();
    constexpr size_t min_bytes =
        min_wire_size<typename T::key_type>() + min_wire_size<typename T::mapped_type>();
    if constexpr (requires { out.reserve(size_t{}); }) {
      out.reserve(trusted_reserve<typename T::value_type>(count, reader.remaining(), min_bytes));
    }
    for (uint64_t i = 0; i < count; ++i) {
      if constexpr (requires { out.capacity(); }) make_room(out, count, reader.remaining(), min_bytes);
      typename T::key_type key{};
      if (!read_value(reader, key)) return false;
      // A repeated key is read again into the same entry, so the last one wins. Keys written from an ordered
      // map arrive sorted, which makes appending at the end the common case.
      auto& value = [&]() -> auto& {
        if constexpr (IsFlatMap<T>::value) {
          return out.try_emplace(std::move(key)).first->second;
        } else {
          return out.try_emplace(out.end(), std::move(key))->second;
        }
      }
      ();
      if (!read_value(reader, value)) return false;
    }
    return true;
  } else if constexpr (IsArray<T>::value || IsPair<T>::value) {
    return std::apply([&reader](auto&... elements) { return (read_value(reader, elements) && ...); }, out);
  } else if constexpr (detail::IsVariant<T>::value) {
    uint32_t index = 0;
    if (!read_variant_index(reader, std::variant_size_v<T>, index)) return false;
    return read_alternative(reader, out, index, std::make_index_sequence<std::variant_size_v<T>>{});
  } else if constexpr (Record<T>) {
    return T::fields(out, [&reader](auto&... fields) { return (read_value(reader, fields) && ...); });
  } else {
    static_assert(sizeof(T) == 0, "no wire form for this type");
    return false;
  }
}

template <class T>
void append_encoded(std::vector<uint8_t>& bytes, const T& value) {
  const size_t start = bytes.size();
  bytes.resize(start + wire_size(value));
  write_value(bytes.data() + start, bytes.data() + bytes.size(), value);
}

template <class T>
std::vector<uint8_t> encode_value(const T& value) {
  std::vector<uint8_t> bytes;
  append_encoded(bytes, value);
  return bytes;
}

template <class T>
size_t encoded_size(const T& value) {
  return wire_size(value);
}

// A value read from the start of `bytes`, or why it cannot be; bytes after it are not looked at.
template <class T>
using DecodeResult = Result<T, DecodeError>;

template <class T>
DecodeResult<T> decode_value(std::span<const uint8_t> bytes) {
  Reader reader{bytes};
  T value{};
  if (!read_value(reader, value)) return reader.failure;
  return value;
}

}  // namespace shared
