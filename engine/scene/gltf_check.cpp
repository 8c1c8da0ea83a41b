#include "engine/scene/gltf_check.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <span>

namespace engine {

namespace {

// The glTF reader drops a property of the wrong JSON type without a word, which leaves an empty mesh or a
// lost texture; so every property the converter relies on is described here with its type and checked first,
// on the text itself: the reader builds its own document afterwards, and a second one here would cost as
// much.
enum class Kind : uint8_t { Object, Array, String, Integer, Number, Boolean };

struct Shape;

struct Member {
  std::string_view name;
  const Shape& shape;
};

struct Shape {
  Kind kind;
  std::span<const Member> members = {};  // of an object: the members that are read
  const Shape* items = nullptr;  // of an array: every element; of an object: every member (a name map)
};

constexpr Shape integer{Kind::Integer};
constexpr Shape number{Kind::Number};
constexpr Shape string{Kind::String};
constexpr Shape boolean{Kind::Boolean};
constexpr Shape any_object{Kind::Object};
constexpr Shape integers{Kind::Array, {}, &integer};
constexpr Shape numbers{Kind::Array, {}, &number};
constexpr Shape strings{Kind::Array, {}, &string};
constexpr Shape named_integers{Kind::Object, {}, &integer};

constexpr Member asset_members[] = {{"version", string}, {"minVersion", string}};
constexpr Shape asset{Kind::Object, asset_members};

constexpr Member scene_members[] = {{"name", string}, {"nodes", integers}};
constexpr Shape scene{Kind::Object, scene_members};

constexpr Member node_members[] = {{"name", string},         {"children", integers}, {"mesh", integer},
                                   {"skin", integer},        {"camera", integer},    {"matrix", numbers},
                                   {"translation", numbers}, {"rotation", numbers},  {"scale", numbers},
                                   {"weights", numbers}};
constexpr Shape node{Kind::Object, node_members};

constexpr Shape morph_targets{Kind::Array, {}, &named_integers};
constexpr Member primitive_members[] = {{"attributes", named_integers},
                                        {"indices", integer},
                                        {"material", integer},
                                        {"mode", integer},
                                        {"targets", morph_targets}};
constexpr Shape primitive{Kind::Object, primitive_members};
constexpr Shape primitive_list{Kind::Array, {}, &primitive};
constexpr Member mesh_members[] = {{"name", string}, {"primitives", primitive_list}, {"weights", numbers}};
constexpr Shape mesh{Kind::Object, mesh_members};

constexpr Member texture_info_members[] = {{"index", integer}, {"texCoord", integer}};
constexpr Shape texture_info{Kind::Object, texture_info_members};
constexpr Member pbr_members[] = {{"baseColorFactor", numbers},
                                  {"baseColorTexture", texture_info},
                                  {"metallicFactor", number},
                                  {"roughnessFactor", number},
                                  {"metallicRoughnessTexture", texture_info}};
constexpr Shape pbr{Kind::Object, pbr_members};
constexpr Member material_members[] = {{"name", string},
                                       {"pbrMetallicRoughness", pbr},
                                       {"normalTexture", texture_info},
                                       {"occlusionTexture", texture_info},
                                       {"emissiveTexture", texture_info},
                                       {"emissiveFactor", numbers},
                                       {"alphaMode", string},
                                       {"alphaCutoff", number},
                                       {"doubleSided", boolean},
                                       {"extensions", any_object}};
constexpr Shape material{Kind::Object, material_members};

constexpr Member texture_members[] = {{"source", integer}, {"sampler", integer}};
constexpr Shape texture{Kind::Object, texture_members};
constexpr Member image_members[] = {{"uri", string}, {"bufferView", integer}, {"mimeType", string}};
constexpr Shape image{Kind::Object, image_members};
constexpr Member sampler_members[] = {
    {"magFilter", integer}, {"minFilter", integer}, {"wrapS", integer}, {"wrapT", integer}};
constexpr Shape sampler{Kind::Object, sampler_members};

constexpr Member accessor_members[] = {
    {"bufferView", integer}, {"byteOffset", integer}, {"componentType", integer},
    {"normalized", boolean}, {"count", integer},      {"type", string},
    {"sparse", any_object},  {"min", numbers},        {"max", numbers}};
constexpr Shape accessor{Kind::Object, accessor_members};
constexpr Member buffer_view_members[] = {{"buffer", integer},
                                          {"byteOffset", integer},
                                          {"byteLength", integer},
                                          {"byteStride", integer},
                                          {"target", integer}};
constexpr Shape buffer_view{Kind::Object, buffer_view_members};
constexpr Member buffer_members[] = {{"uri", string}, {"byteLength", integer}};
constexpr Shape buffer{Kind::Object, buffer_members};

constexpr Member skin_members[] = {
    {"joints", integers}, {"inverseBindMatrices", integer}, {"skeleton", integer}};
constexpr Shape skin{Kind::Object, skin_members};

constexpr Member target_members[] = {{"node", integer}, {"path", string}};
constexpr Shape target{Kind::Object, target_members};
constexpr Member channel_members[] = {{"sampler", integer}, {"target", target}};
constexpr Shape channel{Kind::Object, channel_members};
constexpr Member animation_sampler_members[] = {
    {"input", integer}, {"output", integer}, {"interpolation", string}};
constexpr Shape animation_sampler{Kind::Object, animation_sampler_members};
constexpr Shape channel_list{Kind::Array, {}, &channel};
constexpr Shape animation_sampler_list{Kind::Array, {}, &animation_sampler};
constexpr Member animation_members[] = {
    {"name", string}, {"channels", channel_list}, {"samplers", animation_sampler_list}};
constexpr Shape animation{Kind::Object, animation_members};

constexpr Shape scene_list{Kind::Array, {}, &scene};
constexpr Shape node_list{Kind::Array, {}, &node};
constexpr Shape mesh_list{Kind::Array, {}, &mesh};
constexpr Shape material_list{Kind::Array, {}, &material};
constexpr Shape texture_list{Kind::Array, {}, &texture};
constexpr Shape image_list{Kind::Array, {}, &image};
constexpr Shape sampler_list{Kind::Array, {}, &sampler};
constexpr Shape accessor_list{Kind::Array, {}, &accessor};
constexpr Shape buffer_view_list{Kind::Array, {}, &buffer_view};
constexpr Shape buffer_list{Kind::Array, {}, &buffer};
constexpr Shape skin_list{Kind::Array, {}, &skin};
constexpr Shape animation_list{Kind::Array, {}, &animation};
constexpr Shape camera_list{Kind::Array, {}, &any_object};

constexpr Member document_members[] = {{"asset", asset},
                                       {"scene", integer},
                                       {"scenes", scene_list},
                                       {"nodes", node_list},
                                       {"meshes", mesh_list},
                                       {"materials", material_list},
                                       {"textures", texture_list},
                                       {"images", image_list},
                                       {"samplers", sampler_list},
                                       {"accessors", accessor_list},
                                       {"bufferViews", buffer_view_list},
                                       {"buffers", buffer_list},
                                       {"skins", skin_list},
                                       {"animations", animation_list},
                                       {"cameras", camera_list},
                                       {"extensionsUsed", strings},
                                       {"extensionsRequired", strings}};
constexpr Shape document{Kind::Object, document_members};

// What one JSON value is, as far as the check needs to know.
enum class Token : uint8_t { Object, Array, String, Integer, Float, Boolean, Null };

struct ValueInfo {
  Token token = Token::Null;
  bool negative = false;        // of an integer
  uint64_t unsigned_value = 0;  // of a non-negative integer
  std::string_view raw;         // the value's text as written
  std::size_t count = 0;        // of an array: its elements
};

bool is_kind(const ValueInfo& value, Kind kind) {
  switch (kind) {
    case Kind::Object:
      return value.token == Token::Object;
    case Kind::Array:
      return value.token == Token::Array;
    case Kind::String:
      return value.token == Token::String;
    case Kind::Integer:
      return value.token == Token::Integer;
    case Kind::Number:
      return value.token == Token::Integer || value.token == Token::Float;
    case Kind::Boolean:
      return value.token == Token::Boolean;
  }
  return false;
}

std::string_view kind_text(Kind kind) {
  switch (kind) {
    case Kind::Object:
      return "an object";
    case Kind::Array:
      return "an array";
    case Kind::String:
      return "a string";
    case Kind::Integer:
      return "an integer";
    case Kind::Number:
      return "a number";
    case Kind::Boolean:
      return "true or false";
  }
  return "";
}

// Where a value stands in the document, as a chain of steps on the stack; written out only for a fault,
// since most files have none and the path of every element would cost more than the check itself.
struct PathStep {
  const PathStep* parent = nullptr;
  std::string_view name;  // a member's name, or empty for an array element
  std::size_t index = 0;
};

std::string path_text(const PathStep* step) {
  if (!step) return {};
  std::string text = path_text(step->parent);
  if (step->name.empty()) return text + fmt::format("[{}]", step->index);
  return text.empty() ? std::string(step->name) : text + "." + std::string(step->name);
}

// What the checks after the types need of the document's top level; a member written twice counts as the
// glTF reader counts it, by its last value.
struct TopLevel {
  std::optional<ValueInfo> asset;
  std::optional<ValueInfo> scene;
  std::optional<ValueInfo> scenes;
  std::optional<ValueInfo> extensions_required;
};

// Deeper text is not judged here; the loader refuses nesting far shallower than this before it asks.
constexpr int MAX_CHECK_DEPTH = 256;

// Reads JSON text value by value, without building anything, and notes the first value whose type differs
// from its shape. Text that is not JSON stops it (`broken`): the glTF reader then reports it.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  std::optional<std::string> first_fault;
  bool broken = false;
  TopLevel top;  // of the text that `document` read

  // The one value the text holds, checked against `shape` (none: not checked).
  std::optional<ValueInfo> document(const Shape* shape) {
    if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
    auto info = value(shape, nullptr, 0);
    skip_space();
    if (!info || at_ != text_.size()) return fail();
    return info;
  }

  // Calls `each(name, info)` for every member of the object `raw` (the text of one object value).
  template <class Each>
  static void members(std::string_view raw, Each&& each) {
    Scanner scanner(raw);
    scanner.skip_space();
    if (!scanner.take('{')) return;
    scanner.skip_space();
    if (scanner.take('}')) return;
    for (;;) {
      scanner.skip_space();
      const auto name = scanner.string_body();
      scanner.skip_space();
      if (!name || !scanner.take(':')) return;
      const auto info = scanner.value(nullptr, nullptr, 0);
      if (!info) return;
      each(*name, *info);
      scanner.skip_space();
      if (!scanner.take(',')) return;
    }
  }

  // Calls `each(info)` for every element of the array `raw`.
  template <class Each>
  static void elements(std::string_view raw, Each&& each) {
    Scanner scanner(raw);
    scanner.skip_space();
    if (!scanner.take('[')) return;
    scanner.skip_space();
    if (scanner.take(']')) return;
    for (;;) {
      const auto info = scanner.value(nullptr, nullptr, 0);
      if (!info) return;
      each(*info);
      scanner.skip_space();
      if (!scanner.take(',')) return;
    }
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;

  std::nullopt_t fail() {
    broken = true;
    return std::nullopt;
  }

  void skip_space() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++at_;
    }
  }

  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  bool take_word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  static bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

  // A string from its opening quote; the answer is its text between the quotes, escapes as written.
  std::optional<std::string_view> string_body() {
    if (!take('"')) return std::nullopt;
    const std::size_t start = at_;
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') return text_.substr(start, at_++ - start);
      if (c < 0x20) return std::nullopt;
      if (c == '\\') {
        if (++at_ >= text_.size()) return std::nullopt;
        const char e = text_[at_];
        if (e == 'u') {
          for (int k = 1; k <= 4; ++k) {
            if (at_ + k >= text_.size() || !is_hex(text_[at_ + k])) return std::nullopt;
          }
          at_ += 4;
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return std::nullopt;
        }
      }
      ++at_;
    }
    return std::nullopt;
  }

  // A number as the JSON reader sees it: an integer when written without fraction or exponent and small
  // enough for 64 bits, otherwise a float.
  bool number(ValueInfo& info) {
    const std::size_t start = at_;
    info.negative = take('-');
    const std::size_t digits = at_;
    if (take('0')) {
    } else if (at_ < text_.size() && is_digit(text_[at_])) {
      while (at_ < text_.size() && is_digit(text_[at_]))
        ++at_;
    } else {
      return false;
    }
    const std::size_t digits_end = at_;
    bool whole = true;
    if (take('.')) {
      whole = false;
      if (at_ >= text_.size() || !is_digit(text_[at_])) return false;
      while (at_ < text_.size() && is_digit(text_[at_]))
        ++at_;
    }
    if (take('e') || take('E')) {
      whole = false;
      if (!take('+')) take('-');
      if (at_ >= text_.size() || !is_digit(text_[at_])) return false;
      while (at_ < text_.size() && is_digit(text_[at_]))
        ++at_;
    }
    info.token = Token::Float;
    if (whole) {
      const char* first = text_.data() + (info.negative ? start : digits);
      const char* last = text_.data() + digits_end;
      if (info.negative) {
        int64_t v = 0;
        if (std::from_chars(first, last, v).ec == std::errc{}) info.token = Token::Integer;
      } else if (std::from_chars(first, last, info.unsigned_value).ec == std::errc{}) {
        info.token = Token::Integer;
      }
    }
    return true;
  }

  // One value, checked against `shape` where there is one; none once the text stops being JSON.
  std::optional<ValueInfo> value(const Shape* shape, const PathStep* path, int depth) {
    skip_space();
    if (at_ >= text_.size() || depth > MAX_CHECK_DEPTH) return fail();
    ValueInfo info;
    const std::size_t start = at_;
    const char c = text_[at_];
    if (c == '{') {
      info.token = Token::Object;
    } else if (c == '[') {
      info.token = Token::Array;
    } else if (c == '"') {
      info.token = Token::String;
      if (!string_body()) return fail();
    } else if (take_word("true") || take_word("false")) {
      info.token = Token::Boolean;
    } else if (take_word("null")) {
      info.token = Token::Null;
    } else if (!number(info)) {
      return fail();
    }
    if (shape && !is_kind(info, shape->kind)) {
      if (!first_fault) first_fault = fmt::format("{} is not {}", path_text(path), kind_text(shape->kind));
      shape = nullptr;
    }
    if (info.token == Token::Object && !object(shape, path, depth)) return fail();
    if (info.token == Token::Array && !array(shape, path, depth, info.count)) return fail();
    info.raw = text_.substr(start, at_ - start);
    return info;
  }

  void note_top_level(std::string_view name, const ValueInfo& info) {
    if (name == "asset") top.asset = info;
    if (name == "scene") top.scene = info;
    if (name == "scenes") top.scenes = info;
    if (name == "extensionsRequired") top.extensions_required = info;
  }

  bool object(const Shape* shape, const PathStep* path, int depth) {
    take('{');
    skip_space();
    if (take('}')) return true;
    for (;;) {
      skip_space();
      const auto name = string_body();
      skip_space();
      if (!name || !take(':')) return false;
      const Shape* member = nullptr;
      if (shape) {
        const auto listed = std::find_if(shape->members.begin(), shape->members.end(),
                                         [&](const Member& m) { return m.name == *name; });
        member = listed != shape->members.end() ? &listed->shape : shape->items;
      }
      const PathStep step{path, *name};
      const auto info = value(member, &step, depth + 1);
      if (!info) return false;
      if (depth == 0) note_top_level(*name, *info);
      skip_space();
      if (take('}')) return true;
      if (!take(',')) return false;
    }
  }

  bool array(const Shape* shape, const PathStep* path, int depth, std::size_t& count) {
    take('[');
    skip_space();
    if (take(']')) return true;
    for (;;) {
      const PathStep step{path, {}, count};
      if (!value(shape ? shape->items : nullptr, &step, depth + 1)) return false;
      ++count;
      skip_space();
      if (take(']')) return true;
      if (!take(',')) return false;
    }
  }
};

// Only 2.x is read: a 1.0 file has other shapes throughout and would otherwise load as an empty model.
std::optional<std::string> version_fault(const TopLevel& top) {
  std::optional<ValueInfo> version;
  if (top.asset && top.asset->token == Token::Object) {
    Scanner::members(top.asset->raw, [&](std::string_view name, const ValueInfo& info) {
      if (name == "version") version = info;
    });
  }
  if (!version) return std::string("has no asset.version; only glTF version 2.x is read");
  if (version->token != Token::String)
    return std::string("asset.version is not a string; only glTF version 2.x is read");
  const std::string_view text = version->raw.substr(1, version->raw.size() - 2);
  const bool two = text.size() > 2 && text.starts_with("2.") &&
                   std::all_of(text.begin() + 2, text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!two) return fmt::format("glTF version \"{}\" is not supported; only version 2.x is read", text);
  return std::nullopt;
}

std::optional<std::string> required_extension_fault(const TopLevel& top) {
  if (!top.extensions_required) return std::nullopt;
  std::optional<std::string> fault;
  Scanner::elements(top.extensions_required->raw, [&](const ValueInfo& item) {
    const std::string_view text = item.raw.substr(1, item.raw.size() - 2);
    if (!fault && std::find(SUPPORTED_GLTF_EXTENSIONS.begin(), SUPPORTED_GLTF_EXTENSIONS.end(), text) ==
                      SUPPORTED_GLTF_EXTENSIONS.end()) {
      fault = fmt::format("requires the unsupported extension {}", text);
    }
  });
  return fault;
}

// The value as it would be written compactly: its text without the blanks between tokens.
std::string compact(std::string_view raw) {
  std::string text;
  bool in_string = false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (in_string) {
      text += c;
      if (c == '\\' && i + 1 < raw.size()) {
        text += raw[++i];
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
      text += c;
      in_string = c == '"';
    }
  }
  return text;
}

std::optional<std::string> default_scene_fault(const TopLevel& top) {
  if (!top.scene) return std::nullopt;
  const std::size_t count = top.scenes ? top.scenes->count : 0;
  const ValueInfo& chosen = *top.scene;
  if (chosen.token == Token::Integer && !chosen.negative && chosen.unsigned_value < count)
    return std::nullopt;
  return fmt::format("the default scene {} does not exist (the file has {} scenes)", compact(chosen.raw),
                     count);
}

}  // namespace

std::optional<std::string> gltf_json_fault(std::string_view json_text) {
  Scanner scanner(json_text);
  const auto root = scanner.document(&document);
  if (scanner.broken || !root) return std::nullopt;
  if (root->token != Token::Object) return std::string("the document is not a JSON object");
  const TopLevel& top = scanner.top;
  if (auto fault = version_fault(top)) return fault;
  if (scanner.first_fault) return scanner.first_fault;
  if (auto fault = required_extension_fault(top)) return fault;
  return default_scene_fault(top);
}

}  // namespace engine
