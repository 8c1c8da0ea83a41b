/*
 * Writes field values as log text and sorts fields by kind for a visitor. Numbers and flags go
 * through fmt; a text is scanned first and is quoted and escaped just when it would be ambiguous
 * bare.
 */
#include "engine/log/field.hpp"

#include <fmt/format.h>

#include <iterator>

namespace engine::log {

namespace {

// Empty text counts too, so that a field shows as key="" and not as a key with nothing after it.
bool needs_quotes(std::string_view text) {
  if (text.empty()) return true;
  for (const char c : text) {
    // Plain char may be signed; without the cast, UTF-8 bytes above 0x7f could turn negative and
    // pass for control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f || c == '"' || c == '=' || c == '\\') return true;
  }
  return false;
}

// Escapes byte by byte and leaves UTF-8 sequences intact: a"b becomes "a\"b".
void append_quoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          // Other control bytes become two hex digits, so an escape character shows as \x1b and
          // cannot steer a terminal.
          fmt::format_to(std::back_inserter(out), "\\x{:02x}", byte);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

}  // namespace

void visit_fields(std::span<const Field> fields, FieldVisitor& visitor) {
  for (const Field& field : fields) {
    // Texts are split off here, so `value` receives just numbers and flags.
    if (const auto* text = std::get_if<std::string_view>(&field.value)) {
      visitor.text(field.key, *text);
    } else {
      visitor.value(field.key, field.value);
    }
  }
}

void append_value(std::string& out, const FieldValue& value) {
  std::visit(
      [&out](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string_view>) {
          if (needs_quotes(v)) {
            append_quoted(out, v);
          } else {
            out += v;
          }
        } else {
          fmt::format_to(std::back_inserter(out), "{}", v);
        }
      },
      value);
}

}  // namespace engine::log
