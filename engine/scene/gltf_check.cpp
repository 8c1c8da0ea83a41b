#include "engine/scene/gltf_check.hpp"

#include <nlohmann/json.hpp>

#include <fmt/format.h>
#include <algorithm>
#include <cstdint>
#include <span>

namespace engine {

namespace {

using nlohmann::json;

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

bool is_kind(const json& value, Kind kind) {
  switch (kind) {
    case Kind::Object:
      return value.is_object();
    case Kind::Array:
      return value.is_array();
    case Kind::String:
      return value.is_string();
    case Kind::Integer:
      return value.is_number_integer();
    case Kind::Number:
      return value.is_number();
    case Kind::Boolean:
      return value.is_boolean();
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

std::optional<std::string> shape_fault(const json& value, const Shape& shape, const PathStep* path) {
  if (!is_kind(value, shape.kind)) return fmt::format("{} is not {}", path_text(path), kind_text(shape.kind));
  if (shape.kind == Kind::Array && shape.items) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      const PathStep step{path, {}, i};
      if (auto fault = shape_fault(value[i], *shape.items, &step)) return fault;
    }
  }
  if (shape.kind == Kind::Object) {
    for (const Member& member : shape.members) {
      const auto found = value.find(member.name);
      if (found == value.end()) continue;
      const PathStep step{path, member.name};
      if (auto fault = shape_fault(*found, member.shape, &step)) return fault;
    }
    if (shape.items) {
      for (const auto& [name, item] : value.items()) {
        const PathStep step{path, name};
        if (auto fault = shape_fault(item, *shape.items, &step)) return fault;
      }
    }
  }
  return std::nullopt;
}

// Only 2.x is read: a 1.0 file has other shapes throughout and would otherwise load as an empty model.
std::optional<std::string> version_fault(const json& root) {
  const auto asset_member = root.find("asset");
  if (asset_member == root.end() || !asset_member->is_object() || !asset_member->contains("version")) {
    return std::string("has no asset.version; only glTF version 2.x is read");
  }
  const json& version = (*asset_member)["version"];
  if (!version.is_string())
    return std::string("asset.version is not a string; only glTF version 2.x is read");
  const auto& text = version.get_ref<const std::string&>();
  const bool two = text.size() > 2 && text.starts_with("2.") &&
                   std::all_of(text.begin() + 2, text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!two) return fmt::format("glTF version \"{}\" is not supported; only version 2.x is read", text);
  return std::nullopt;
}

std::optional<std::string> required_extension_fault(const json& root) {
  const auto required = root.find("extensionsRequired");
  if (required == root.end()) return std::nullopt;
  for (const auto& name : *required) {
    const auto& text = name.get_ref<const std::string&>();
    if (std::find(SUPPORTED_GLTF_EXTENSIONS.begin(), SUPPORTED_GLTF_EXTENSIONS.end(), text) ==
        SUPPORTED_GLTF_EXTENSIONS.end()) {
      return fmt::format("requires the unsupported extension {}", text);
    }
  }
  return std::nullopt;
}

std::optional<std::string> default_scene_fault(const json& root) {
  const auto chosen = root.find("scene");
  if (chosen == root.end()) return std::nullopt;
  const auto scenes = root.find("scenes");
  const std::size_t count = scenes == root.end() ? 0 : scenes->size();
  if (chosen->is_number_unsigned() && chosen->get<uint64_t>() < count) return std::nullopt;
  return fmt::format("the default scene {} does not exist (the file has {} scenes)", chosen->dump(), count);
}

}  // namespace

std::optional<std::string> gltf_json_fault(std::string_view json_text) {
  const json root = json::parse(json_text.begin(), json_text.end(), nullptr, false);
  if (root.is_discarded()) return std::nullopt;
  if (!root.is_object()) return std::string("the document is not a JSON object");
  if (auto fault = version_fault(root)) return fault;
  if (auto fault = shape_fault(root, document, nullptr)) return fault;
  if (auto fault = required_extension_fault(root)) return fault;
  return default_scene_fault(root);
}

}  // namespace engine
