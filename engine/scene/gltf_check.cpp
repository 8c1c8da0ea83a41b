#include "engine/scene/gltf_check.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// The glTF reader drops a property of the wrong JSON type without a word, which leaves an empty mesh or a
// lost texture; so every property the converter relies on is described here with its type and checked first.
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

bool is_kind(Token token, Kind kind) {
  switch (kind) {
    case Kind::Object:
      return token == Token::Object;
    case Kind::Array:
      return token == Token::Array;
    case Kind::String:
      return token == Token::String;
    case Kind::Integer:
      return token == Token::Integer;
    case Kind::Number:
      return token == Token::Integer || token == Token::Float;
    case Kind::Boolean:
      return token == Token::Boolean;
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

// One open object or array that is checked, and where in it the reader stands. Values inside an unchecked
// value get no level at all: they are only counted until it closes.
struct Level {
  const Shape* shape = nullptr;
  bool object = false;
  std::size_t count = 0;          // of an array: the elements begun so far
  const Shape* member = nullptr;  // of an object: the shape of the value after the last name, if checked
  std::string_view listed;        // the last name as the shape lists it; empty for any other name
  std::string key;                // the last name of a name map, kept since the reader reuses its buffer

  std::string_view name() const { return listed.empty() ? std::string_view(key) : listed; }
};

// Deeper text is not judged here; the loader refuses nesting far shallower than this before it asks.
constexpr std::size_t MAX_CHECK_DEPTH = 256;

enum class Version : uint8_t { Missing, NotString, Written };

// An integer default scene, as written: the JSON reader hands negatives (and "-0") apart from the rest.
struct DefaultScene {
  bool negative = false;
  uint64_t magnitude = 0;
};

// Follows the JSON reader's events with the shape each value is expected to have, and notes the first value
// of another type plus what the checks after the types need of the top level. A member written twice counts
// as the glTF reader counts it, by its last value. It builds no document: the glTF reader builds its own
// afterwards, and a second one here would cost as much.
class ShapeChecker final : public nlohmann::json_sax<nlohmann::json> {
 public:
  ShapeChecker() { levels_.reserve(16); }

  bool root_is_object = false;
  std::optional<std::string> first_fault;
  Version version = Version::Missing;
  std::string version_text;
  std::optional<DefaultScene> default_scene;
  std::size_t scene_count = 0;
  std::optional<std::string> required_extension_fault;

  bool null() override { return scalar(Token::Null); }
  bool boolean(bool) override { return scalar(Token::Boolean); }
  bool number_integer(number_integer_t value) override {
    if (at_top("scene")) default_scene = DefaultScene{true, 0 - static_cast<uint64_t>(value)};
    return scalar(Token::Integer);
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (at_top("scene")) default_scene = DefaultScene{false, value};
    return scalar(Token::Integer);
  }
  bool number_float(number_float_t, const string_t&) override { return scalar(Token::Float); }
  bool string(string_t& value) override {
    if (in_top("asset", "version")) version_text.assign(value);
    if (in_top("extensionsRequired") && !required_extension_fault &&
        std::find(SUPPORTED_GLTF_EXTENSIONS.begin(), SUPPORTED_GLTF_EXTENSIONS.end(), value) ==
            SUPPORTED_GLTF_EXTENSIONS.end()) {
      required_extension_fault = fmt::format("requires the unsupported extension {}", value);
    }
    return scalar(Token::String);
  }
  bool binary(binary_t&) override { return false; }  // JSON text holds none

  bool start_object(std::size_t) override { return open(Token::Object); }
  bool start_array(std::size_t) override { return open(Token::Array); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& name) override {
    if (unchecked_depth_ > 0) return true;
    Level& level = levels_[depth_ - 1];
    const auto listed = std::find_if(level.shape->members.begin(), level.shape->members.end(),
                                     [&](const Member& m) { return m.name == name; });
    if (listed != level.shape->members.end()) {
      level.listed = listed->name;
      level.member = &listed->shape;
    } else {
      level.listed = {};
      level.member = level.shape->items;
      if (level.member) level.key.assign(name);
    }
    if (depth_ == 1) {
      if (level.listed == "asset") version = Version::Missing;
      if (level.listed == "scenes") scene_count = 0;
      if (level.listed == "extensionsRequired") required_extension_fault.reset();
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  std::vector<Level> levels_;  // grown, never shrunk, so that each level's name buffer is reused
  std::size_t depth_ = 0;      // the checked levels open now
  std::size_t unchecked_depth_ = 0;

  // Whether the value about to be read is the top-level member `name`.
  bool at_top(std::string_view name) const {
    return unchecked_depth_ == 0 && depth_ == 1 && levels_[0].listed == name;
  }

  // Whether the value about to be read stands directly in the top-level member `outer` (as its member
  // `inner`, when given).
  bool in_top(std::string_view outer, std::string_view inner = {}) const {
    if (unchecked_depth_ > 0 || depth_ != 2 || levels_[0].listed != outer) return false;
    return inner.empty() || (levels_[1].object && levels_[1].listed == inner);
  }

  // The shape the value about to be read is expected to have; none where nothing is checked.
  const Shape* expected() {
    if (unchecked_depth_ > 0) return nullptr;
    if (depth_ == 0) return &document;  // the one value of the text: the reader takes no more
    Level& level = levels_[depth_ - 1];
    if (level.object) return level.member;
    ++level.count;
    return level.shape->items;
  }

  // Where the value about to be read stands; written out only for a fault, since most files have none.
  std::string path_text() const {
    std::string text;
    for (std::size_t d = 0; d < depth_; ++d) {
      const Level& level = levels_[d];
      if (!level.object) {
        fmt::format_to(std::back_inserter(text), "[{}]", level.count - 1);
      } else {
        if (!text.empty()) text += '.';
        text += level.name();
      }
    }
    return text;
  }

  // Checks the value about to be read against its expected shape; the answer is the shape its contents
  // are checked against, none once it differs.
  const Shape* check(Token token) {
    if (in_top("asset", "version") && token != Token::String) version = Version::NotString;
    if (in_top("asset", "version") && token == Token::String) version = Version::Written;
    if (at_top("scene") && token != Token::Integer) default_scene.reset();
    const Shape* shape = expected();
    if (!shape || is_kind(token, shape->kind)) return shape;
    if (!first_fault) first_fault = fmt::format("{} is not {}", path_text(), kind_text(shape->kind));
    return nullptr;
  }

  bool scalar(Token token) {
    check(token);
    return true;
  }

  bool open(Token token) {
    if (depth_ + unchecked_depth_ >= MAX_CHECK_DEPTH) return false;
    if (depth_ == 0 && unchecked_depth_ == 0) root_is_object = token == Token::Object;
    const Shape* shape = check(token);
    if (!shape) {
      ++unchecked_depth_;
      return true;
    }
    if (depth_ == levels_.size()) levels_.emplace_back();
    Level& level = levels_[depth_++];
    level.shape = shape;
    level.object = token == Token::Object;
    level.count = 0;
    level.member = nullptr;
    level.listed = {};
    return true;
  }

  bool close() {
    if (unchecked_depth_ > 0) {
      --unchecked_depth_;
      return true;
    }
    const Level& level = levels_[--depth_];
    if (at_top("scenes") && !level.object) scene_count = level.count;
    return true;
  }
};

// Only 2.x is read: a 1.0 file has other shapes throughout and would otherwise load as an empty model.
std::optional<std::string> version_fault(const ShapeChecker& checker) {
  if (checker.version == Version::Missing)
    return std::string("has no asset.version; only glTF version 2.x is read");
  if (checker.version == Version::NotString)
    return std::string("asset.version is not a string; only glTF version 2.x is read");
  const std::string_view text = checker.version_text;
  const bool two = text.size() > 2 && text.starts_with("2.") &&
                   std::all_of(text.begin() + 2, text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!two) return fmt::format("glTF version \"{}\" is not supported; only version 2.x is read", text);
  return std::nullopt;
}

// A default scene of another type than an integer has been refused as a type fault already.
std::optional<std::string> default_scene_fault(const ShapeChecker& checker) {
  if (!checker.default_scene) return std::nullopt;
  const DefaultScene& chosen = *checker.default_scene;
  if (!chosen.negative && chosen.magnitude < checker.scene_count) return std::nullopt;
  return fmt::format("the default scene {}{} does not exist (the file has {} scenes)",
                     chosen.negative ? "-" : "", chosen.magnitude, checker.scene_count);
}

}  // namespace

Result<> gltf_json_check(std::string_view json_text) {
  ShapeChecker checker;
  if (!nlohmann::json::sax_parse(json_text.begin(), json_text.end(), &checker)) return {};
  if (!checker.root_is_object) return Failure{"the document is not a JSON object"};
  if (auto fault = version_fault(checker)) return Failure{std::move(*fault)};
  if (checker.first_fault) return Failure{*checker.first_fault};
  if (checker.required_extension_fault) return Failure{*checker.required_extension_fault};
  if (auto fault = default_scene_fault(checker)) return Failure{std::move(*fault)};
  return {};
}

}  // namespace engine
