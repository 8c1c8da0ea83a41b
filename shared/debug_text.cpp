/*
 * Turns a client or server message into one line of readable text. Both public overloads go
 * through one template, which writes the name of the held alternative and hands its fields to
 * append_value. That function picks a format from the static type and calls itself for nested
 * values, with all output appended to the same string.
 */
#include "shared/debug_text.hpp"

#include <fmt/format.h>

#include <iterator>
#include <type_traits>

namespace shared {

namespace {

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      // The cast below matters where char is signed: bytes from 0x80 up would be negative and be
      // escaped as control characters. As it is, UTF-8 text passes unchanged and a newline becomes
      // \x0a.
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      fmt::format_to(std::back_inserter(out), "\\x{:02x}", static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  out += '"';
}

// Declared ahead because append_elements and append_value call each other.
template <class T>
void append_value(std::string& out, const T& value);

template <class Range>
void append_elements(std::string& out, const Range& range) {
  bool first = true;
  for (const auto& element : range) {
    if (!first) out += ", ";
    first = false;
    append_value(out, element);
  }
}

template <class T>
void append_value(std::string& out, const T& value) {
  using namespace wire_detail;
  // Tested before all other types, so no later branch can print the content.
  if constexpr (std::is_same_v<T, Secret>) {
    out += "***";
  } else if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_arithmetic_v<T>) {
    fmt::format_to(std::back_inserter(out), "{}", value);
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Text>) {
    append_quoted(out, value);
  } else if constexpr (NamedEnum<T>) {
    const std::string_view name = kind_name(value);
    // A value without a name is still shown, by number: 7 prints as #7.
    if (name.empty()) {
      fmt::format_to(std::back_inserter(out), "#{}", static_cast<uint32_t>(value));
    } else {
      out += name;
    }
  } else if constexpr (IsOptional<T>::value) {
    if (value) {
      append_value(out, *value);
    } else {
      out += "none";
    }
  } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
    out += '[';
    append_elements(out, value);
    out += ']';
  } else if constexpr (IsMap<T>::value) {
    out += '{';
    bool first = true;
    for (const auto& [key, mapped] : value) {
      if (!first) out += ", ";
      first = false;
      append_value(out, key);
      out += ": ";
      append_value(out, mapped);
    }
    out += '}';
  } else if constexpr (IsPair<T>::value) {
    out += '(';
    append_value(out, value.first);
    out += ", ";
    append_value(out, value.second);
    out += ')';
  } else if constexpr (Record<T>) {
    out += '{';
    // The fold runs left to right, keeping the order of the field list. Two fields give "{ a, b
    // }", and none gives "{}".
    T::fields(value, [&out](const auto&... fields) {
      bool first = true;
      ((out += first ? " " : ", ", first = false, append_value(out, fields)), ...);
      if (!first) out += ' ';
    });
    out += '}';
  } else {
    // The condition depends on T, so it fails only for a type that reaches this branch. A new kind
    // of field needs a branch above.
    static_assert(sizeof(T) == 0, "no debug text for this type");
  }
}

template <class V>
std::string message_text(const V& message) {
  return std::visit(
      [](const auto& variant) {
        using T = std::decay_t<decltype(variant)>;
        std::string out(T::name);
        // Messages derived from NoFields print as the bare name, without braces.
        if constexpr (!std::is_base_of_v<NoFields, T>) {
          out += ' ';
          append_value(out, variant);
        }
        return out;
      },
      message);
}

}  // namespace

std::string to_debug_text(const ClientMessage& message) {
  return message_text(message);
}
std::string to_debug_text(const ServerMessage& message) {
  return message_text(message);
}

}  // namespace shared
