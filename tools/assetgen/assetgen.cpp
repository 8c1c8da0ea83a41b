#include "tools/assetgen/assetgen.hpp"

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace assetgen {

namespace {

std::vector<std::string> previous_manifest(const std::filesystem::path& root) {
  std::ifstream file(root / "manifest.txt");
  std::vector<std::string> paths;
  for (std::string line; std::getline(file, line);)
    paths.push_back(line);
  return paths;
}

// Files an earlier run made and this one did not are removed, so the folder holds exactly what the manifest
// lists. Only plain relative paths from our own manifest are touched.
void remove_stale(const Output& out, const std::vector<std::string>& previous) {
  for (const std::string& path : previous) {
    const std::filesystem::path relative(path);
    if (path.empty() || relative.is_absolute() || path.find("..") != std::string::npos) continue;
    if (out.written().count(path) == 0) {
      std::error_code error;
      std::filesystem::remove(out.root() / relative, error);
    }
  }
}

}  // namespace

bool generate_all(Output& out, const Sources& sources) {
  const std::vector<std::string> previous = previous_manifest(out.root());
  generate_heroes(out);
  generate_wearables(out);
  generate_mobs(out);
  generate_world_models(out);
  generate_ybot(out);
  generate_items(out);
  generate_textures(out);
  generate_icons(out);
  if (sources.font) out.copy(*sources.font, "fonts/DejaVuSans.ttf");
  if (sources.shaders) {
    std::error_code error;
    std::vector<std::filesystem::path> shaders;
    for (const auto& entry : std::filesystem::directory_iterator(*sources.shaders, error)) {
      if (entry.is_regular_file() && entry.path().extension() == ".wesl") shaders.push_back(entry.path());
    }
    // Sorted, so that the copies and the manifest do not depend on the directory's order.
    std::sort(shaders.begin(), shaders.end());
    for (const auto& shader : shaders)
      out.copy(shader, "shaders/" + shader.filename().string());
  }
  remove_stale(out, previous);
  return out.write_manifest();
}

}  // namespace assetgen
