/*
 * Registers the shader asset type and a loader that yields one shader with its imports expanded.
 * The loader gives the import resolver a reader bound to the load context, so imported files are
 * read through the same context as the main one.
 */
#include "engine/shader/shader_assets.hpp"

#include "engine/assets/asset_plugin.hpp"
#include "engine/shader/shader.hpp"
#include "engine/shader/shader_imports.hpp"

namespace engine {

namespace {

// Shader sources are a few kilobytes; this leaves room for generated ones and none for anything else.
constexpr uint64_t MAX_SHADER_FILE_BYTES = uint64_t{4} << 20;

LoadOutput load_shader_file(LoadContext& context) {
  // A failed read becomes an empty optional, which the resolver reports as a missing import with
  // its path.
  const auto read_text = [&context](const std::string& path) -> std::optional<std::string> {
    Result<std::vector<uint8_t>> bytes = context.read(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
  };
  const std::string source(context.bytes.begin(), context.bytes.end());
  return single_asset(context, resolve_shader_imports(context.file, source, read_text));
}

}  // namespace

void add_shader_assets(App& app) {
  register_asset_type<Shader>(app);
  register_asset_loader(app, {"shader",
                              {type_id<Shader>},
                              {"glsl", "vert", "frag", "wesl"},
                              MAX_SHADER_FILE_BYTES,
                              false,
                              &load_shader_file});
}

}  // namespace engine
