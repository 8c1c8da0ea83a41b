#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace engine::log {

using FieldValue = std::variant<std::string_view, std::int64_t, std::uint64_t, double, bool>;

// One key-value pair of an event or a span. It only views its key and text: a field lives for the
// call that carries it, and layers copy what they keep.
struct Field {
  std::string_view key;
  FieldValue value;

  Field(std::string_view field_key, std::string_view text) : key(field_key), value(text) {}
  Field(std::string_view field_key, const char* text) : key(field_key), value(std::string_view(text)) {}
  Field(std::string_view field_key, const std::string& text)
      : key(field_key), value(std::string_view(text)) {}
  Field(std::string_view field_key, bool flag) : key(field_key), value(flag) {}
  template <std::signed_integral I>
  Field(std::string_view field_key, I number) : key(field_key), value(static_cast<std::int64_t>(number)) {}
  template <std::unsigned_integral U>
  requires(!std::same_as<U, bool>) Field(std::string_view field_key, U number)
      : key(field_key), value(static_cast<std::uint64_t>(number)) {}
  template <std::floating_point F>
  Field(std::string_view field_key, F number) : key(field_key), value(static_cast<double>(number)) {}
};

// Walks fields by kind: most layers care about a few text fields and ignore the rest.
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void text(std::string_view key, std::string_view value) = 0;
  // Numbers and flags.
  virtual void value(std::string_view /*key*/, const FieldValue& /*value*/) {}
};

void visit_fields(std::span<const Field> fields, FieldVisitor& visitor);

// Appends the value as a log line shows it: numbers and flags plainly; texts as they are unless they
// are empty or hold blanks, quotes, '=' or control characters, which are quoted and escaped so that
// outside text can never forge a line or a field.
void append_value(std::string& out, const FieldValue& value);

}  // namespace engine::log
