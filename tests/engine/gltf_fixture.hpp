#pragma once

// Helpers for the asset, glTF and animation tests: a scratch asset folder, a log recorder and a small
// glTF writer, so that every fixture is made by the test that reads it.

#include <nlohmann/json.hpp>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/font/font_assets.hpp"
#include "engine/log/console.hpp"
#include "engine/log/event.hpp"
#include "engine/log/layer.hpp"
#include "engine/scene/gltf_assets.hpp"
#include "engine/shader/shader_assets.hpp"

namespace fixture {

// Larger than every loader's size limit; written as a sparse file (`resize_file`), so no byte is stored.
constexpr std::uintmax_t beyond_any_size_limit = std::uintmax_t{1} << 31;

class TempAssetDir {
 public:
  TempAssetDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("tovrane_assets_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempAssetDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempAssetDir(const TempAssetDir&) = delete;
  TempAssetDir& operator=(const TempAssetDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& relative, const std::string& text) const {
    write(relative, std::vector<uint8_t>(text.begin(), text.end()));
  }
  void write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    const auto full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path path_;
};

// Records warnings (and worse) while it lives; the console stays quiet meanwhile.
class WarningLog {
 public:
  WarningLog() : layer_(std::make_shared<Layer>()) {
    engine::log::set_console_output(false);
    engine::log::add_layer(layer_);
  }
  ~WarningLog() {
    engine::log::clear_layers();
    engine::log::set_console_output(true);
  }
  WarningLog(const WarningLog&) = delete;
  WarningLog& operator=(const WarningLog&) = delete;

  std::vector<std::string> lines() const {
    const std::lock_guard lock(layer_->mutex);
    return layer_->lines;
  }
  std::size_t count_containing(const std::string& text) const {
    std::size_t count = 0;
    for (const auto& line : lines())
      count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
  }

 private:
  struct Layer : engine::log::Layer {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
    void on_event(const engine::log::Event& event, const engine::log::SpanStack&) override {
      if (event.level < engine::log::Level::Warn) return;
      const std::lock_guard lock(mutex);
      lines.emplace_back(event.message);
    }
  };
  std::shared_ptr<Layer> layer_;
};

// An app with the asset plugin rooted at `root` and the engine's file asset types (images, glTF, shaders,
// fonts), on a manual clock of `step`.
inline void add_assets(engine::App& app, const std::filesystem::path& root) {
  app.use_manual_clock(std::chrono::milliseconds(10));
  app.add_plugin(engine::AssetPlugin(root));
  engine::add_gltf_assets(app);
  engine::add_shader_assets(app);
  engine::add_font_assets(app);
}

// Frames until every load has been handed back (loads that start more loads included).
inline void settle(engine::App& app, int frames = 3) {
  for (int i = 0; i < frames; ++i) {
    app.world().resource<engine::AssetServer>()->wait_for_workers();
    app.update();
  }
}

// Writes glTF 2.0 documents: accessors over one binary buffer, written as a .gltf with the buffer embedded
// (data URI) or beside it, or as a .glb.
class GltfBuilder {
 public:
  nlohmann::json doc = {{"asset", {{"version", "2.0"}}}};

  int floats(const std::vector<float>& values, const char* type, std::size_t components) {
    return accessor(values.data(), values.size() * 4, 5126, type, values.size() / components);
  }
  int indices16(const std::vector<uint16_t>& values) {
    return accessor(values.data(), values.size() * 2, 5123, "SCALAR", values.size());
  }
  int indices32(const std::vector<uint32_t>& values) {
    return accessor(values.data(), values.size() * 4, 5125, "SCALAR", values.size());
  }
  int joints8(const std::vector<uint8_t>& values) {
    return accessor(values.data(), values.size(), 5121, "VEC4", values.size() / 4);
  }

  int add(const char* list, nlohmann::json item) {
    doc[list].push_back(std::move(item));
    return static_cast<int>(doc[list].size()) - 1;
  }

  std::vector<uint8_t>& bin() { return bin_; }

  std::string gltf_embedded() {
    finish_buffer(data_uri());
    return doc.dump();
  }
  // The buffer goes to `bin_name`, next to the .gltf; returns the .gltf text.
  std::string gltf_external(const std::string& bin_name) {
    finish_buffer(bin_name);
    return doc.dump();
  }
  std::vector<uint8_t> glb() {
    finish_buffer({});
    std::string json = doc.dump();
    while (json.size() % 4 != 0)
      json += ' ';
    std::vector<uint8_t> body = bin_;
    while (body.size() % 4 != 0)
      body.push_back(0);
    std::vector<uint8_t> out;
    const auto put32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const uint32_t total = 12 + 8 + static_cast<uint32_t>(json.size()) +
                           (body.empty() ? 0 : 8 + static_cast<uint32_t>(body.size()));
    put32(0x46546C67);
    put32(2);
    put32(total);
    put32(static_cast<uint32_t>(json.size()));
    put32(0x4E4F534A);
    out.insert(out.end(), json.begin(), json.end());
    if (!body.empty()) {
      put32(static_cast<uint32_t>(body.size()));
      put32(0x004E4942);
      out.insert(out.end(), body.begin(), body.end());
    }
    return out;
  }

 private:
  int accessor(const void* data, std::size_t bytes, int component_type, const char* type, std::size_t count) {
    while (bin_.size() % 4 != 0)
      bin_.push_back(0);
    const std::size_t offset = bin_.size();
    const auto* p = static_cast<const uint8_t*>(data);
    bin_.insert(bin_.end(), p, p + bytes);
    const int view = add("bufferViews", {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
    return add("accessors",
               {{"bufferView", view}, {"componentType", component_type}, {"count", count}, {"type", type}});
  }

  void finish_buffer(const std::string& uri) {
    if (bin_.empty()) return;
    nlohmann::json buffer = {{"byteLength", bin_.size()}};
    if (!uri.empty()) buffer["uri"] = uri;
    doc["buffers"] = nlohmann::json::array({buffer});
  }

  std::string data_uri() const {
    static constexpr char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out = "data:application/octet-stream;base64,";
    for (std::size_t i = 0; i < bin_.size(); i += 3) {
      const uint32_t a = bin_[i];
      const uint32_t b = i + 1 < bin_.size() ? bin_[i + 1] : 0;
      const uint32_t c = i + 2 < bin_.size() ? bin_[i + 2] : 0;
      const uint32_t triple = (a << 16) | (b << 8) | c;
      out += table[(triple >> 18) & 63];
      out += table[(triple >> 12) & 63];
      out += i + 1 < bin_.size() ? table[(triple >> 6) & 63] : '=';
      out += i + 2 < bin_.size() ? table[triple & 63] : '=';
    }
    return out;
  }

  std::vector<uint8_t> bin_;
};

// The skinned two-bone column: root > (bone_a > bone_b, body). `body` is skinned to both bones. With
// `with_clips`, two clips: "bend" (bone_a rotation, linear) and "slide" (bone_b translation as STEP,
// root translation as CUBICSPLINE). `wide_indices` writes the body's index list as 32-bit.
inline GltfBuilder skinned_column(bool with_clips, bool wide_indices = false) {
  GltfBuilder b;
  const int positions =
      b.floats({-0.1f, 0, 0, 0.1f, 0, 0, -0.1f, 1, 0, 0.1f, 1, 0, -0.1f, 2, 0, 0.1f, 2, 0}, "VEC3", 3);
  const int normals = b.floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3);
  const int joints = b.joints8({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  const int weights = b.floats(
      {1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4);
  const int indices = wide_indices ? b.indices32({0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4})
                                   : b.indices16({0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4});
  // Inverse bind matrices: bone_a at the origin, bone_b one unit up.
  const int ibm = b.floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,  0, 1,  //
                            1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1},
                           "MAT4", 16);
  b.add("materials",
        {{"name", "column_paint"},
         {"pbrMetallicRoughness", {{"baseColorFactor", {0.8, 0.2, 0.1, 1.0}}, {"metallicFactor", 0.0}}}});
  b.add("meshes",
        {{"name", "column"},
         {"primitives",
          {{{"attributes",
             {{"POSITION", positions}, {"NORMAL", normals}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}},
            {"indices", indices},
            {"material", 0}}}}});
  b.add("nodes", {{"name", "root"}, {"children", {1, 3}}});
  b.add("nodes", {{"name", "bone_a"}, {"children", {2}}});
  b.add("nodes", {{"name", "bone_b"}, {"translation", {0, 1, 0}}});
  b.add("nodes", {{"name", "body"}, {"mesh", 0}, {"skin", 0}});
  b.add("skins", {{"joints", {1, 2}}, {"inverseBindMatrices", ibm}});
  b.add("scenes", {{"nodes", {0}}});
  b.doc["scene"] = 0;
  if (with_clips) {
    const int times = b.floats({0, 1}, "SCALAR", 1);
    // Quarter turn about Z over one second.
    const int turn = b.floats({0, 0, 0, 1, 0, 0, 0.70710677f, 0.70710677f}, "VEC4", 4);
    b.add("animations", {{"name", "bend"},
                         {"samplers", {{{"input", times}, {"output", turn}, {"interpolation", "LINEAR"}}}},
                         {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "rotation"}}}}}}});
    const int step_times = b.floats({0, 0.5f, 1}, "SCALAR", 1);
    const int step_values = b.floats({0, 1, 0, 0, 2, 0, 0, 3, 0}, "VEC3", 3);
    // Cubic: keys (0 -> 0) and (2 -> 4) with tangents 0 at the start and 6 at the end (per second).
    const int cubic_times = b.floats({0, 2}, "SCALAR", 1);
    const int cubic_values = b.floats({0, 0, 0, 0, 0, 0, 0, 0, 0,   // in, value, out of key 0
                                       6, 0, 0, 4, 0, 0, 0, 0, 0},  // in, value, out of key 1
                                      "VEC3", 3);
    b.add("animations",
          {{"name", "slide"},
           {"samplers",
            {{{"input", step_times}, {"output", step_values}, {"interpolation", "STEP"}},
             {{"input", cubic_times}, {"output", cubic_values}, {"interpolation", "CUBICSPLINE"}}}},
           {"channels",
            {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "translation"}}}},
             {{"sampler", 1}, {"target", {{"node", 0}, {"path", "translation"}}}}}}});
  }
  return b;
}

}  // namespace fixture
