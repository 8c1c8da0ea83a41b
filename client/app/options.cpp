#include "client/app/options.hpp"

#include <array>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

namespace client {
namespace {

using Json = nlohmann::json;

enum class Field : uint8_t { Fullscreen, Vsync, FrameLimit, RememberName, SavedName, Unknown };

constexpr std::array<std::string_view, 5> FIELD_NAMES{"fullscreen", "vsync", "frame_limit", "remember_name",
                                                      "saved_name"};
constexpr std::size_t REQUIRED_FIELDS = 3;  // fullscreen, vsync and frame_limit
constexpr std::size_t MAX_DEPTH = 128;

// Reads one object (keys by name) or one array (fields by position) into `Options`, refusing anything the
// format does not allow. Values of unknown keys are skipped whatever they hold, nesting limit aside.
class OptionsReader final : public nlohmann::json_sax<Json> {
 public:
  bool complete() const { return finished_; }
  const Options& options() const { return options_; }

  bool null() override { return scalar(Kind::Other); }
  bool boolean(bool value) override {
    boolean_ = value;
    return scalar(Kind::Boolean);
  }
  bool number_integer(number_integer_t) override { return scalar(Kind::Other); }  // only negatives land here
  bool number_unsigned(number_unsigned_t value) override {
    unsigned_ = value;
    return scalar(Kind::Unsigned);
  }
  bool number_float(number_float_t, const string_t&) override { return scalar(Kind::Other); }
  bool string(string_t& value) override {
    string_ = &value;
    return scalar(Kind::String);
  }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return open(Form::Object); }
  bool start_array(std::size_t) override { return open(Form::Array); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& name) override {
    if (depth_ != 1) return true;
    field_ = Field::Unknown;
    for (std::size_t i = 0; i < FIELD_NAMES.size(); ++i) {
      if (name == FIELD_NAMES[i]) field_ = static_cast<Field>(i);
    }
    if (field_ == Field::Unknown) return true;
    const auto index = static_cast<std::size_t>(field_);
    if (seen_[index]) return false;
    seen_[index] = true;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  enum class Form : uint8_t { Object, Array };
  enum class Kind : uint8_t { Boolean, Unsigned, String, Container, Other };

  bool open(Form form) {
    if (depth_ == 0) {
      form_ = form;
    } else if (depth_ == 1 && !value_slot_accepts(Kind::Container)) {
      return false;
    }
    return ++depth_ <= MAX_DEPTH;
  }

  bool close() {
    --depth_;
    if (depth_ != 0) return true;
    if (form_ == Form::Array) {
      finished_ = elements_ >= REQUIRED_FIELDS;
    } else {
      finished_ = seen_[0] && seen_[1] && seen_[2];
    }
    return finished_;
  }

  bool scalar(Kind kind) {
    if (depth_ == 0) return false;  // the file must hold an object or an array
    if (depth_ > 1) return true;
    return value_slot_accepts(kind);
  }

  // A value at the top level of the object or array: checks its kind and stores it.
  bool value_slot_accepts(Kind kind) {
    Field field = field_;
    if (form_ == Form::Array) {
      if (elements_ == FIELD_NAMES.size()) return false;
      field = static_cast<Field>(elements_++);
    }
    switch (field) {
      case Field::Fullscreen:
        return store_flag(kind, options_.fullscreen);
      case Field::Vsync:
        return store_flag(kind, options_.vsync);
      case Field::RememberName:
        return store_flag(kind, options_.remember_name);
      case Field::FrameLimit:
        if (kind != Kind::Unsigned || unsigned_ > UINT32_MAX) return false;
        options_.frame_limit = static_cast<uint32_t>(unsigned_);
        return true;
      case Field::SavedName:
        if (kind != Kind::String) return false;
        options_.saved_name = std::move(*string_);
        return true;
      case Field::Unknown:
        return true;
    }
    return false;
  }

  bool store_flag(Kind kind, bool& flag) const {
    if (kind != Kind::Boolean) return false;
    flag = boolean_;
    return true;
  }

  Options options_;
  Form form_ = Form::Object;
  Field field_ = Field::Unknown;
  std::array<bool, 5> seen_{};
  std::size_t elements_ = 0;
  std::size_t depth_ = 0;
  bool finished_ = false;
  bool boolean_ = false;
  uint64_t unsigned_ = 0;
  string_t* string_ = nullptr;
};

}  // namespace

shared::Result<Options> parse_options(std::string_view text) {
  // The parser would skip a byte-order mark; the format has none.
  if (text.starts_with("\xEF\xBB\xBF")) return shared::Failure{"starts with a byte-order mark"};
  OptionsReader reader;
  // Strict mode refuses anything but whitespace after the value.
  const bool parsed = Json::sax_parse(text, &reader, Json::input_format_t::json, true, false);
  if (!parsed) return shared::Failure{"not one JSON object of known options"};
  if (!reader.complete()) return shared::Failure{"an option is missing"};
  return reader.options();
}

std::string options_json(const Options& options) {
  nlohmann::ordered_json json;
  json["fullscreen"] = options.fullscreen;
  json["vsync"] = options.vsync;
  json["frame_limit"] = options.frame_limit;
  json["remember_name"] = options.remember_name;
  json["saved_name"] = options.saved_name;
  // A name that is not UTF-8 is written with replacement characters rather than failing the save.
  return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Options Options::load(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return {};
  return parse_options(text).value_or(Options{});
}

void Options::save(const std::filesystem::path& path, const ByteWriter& write) const {
  // A failed save is silent: the old file stays as it was.
  static_cast<void>(write_file_atomically(path, options_json(*this), write));
}

}  // namespace client
