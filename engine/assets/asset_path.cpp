#include <fstream>
#include <iterator>

#include "engine/assets/asset_server.hpp"
#include "engine/assets/loader.hpp"

namespace engine {

namespace {

// Every step must be a plain name: no empty step (which also refuses a leading '/'), no "." or "..".
bool plain_relative(std::string_view file) {
  if (file.empty() || file.find('\\') != std::string_view::npos || file.find(':') != std::string_view::npos) {
    return false;
  }
  std::size_t start = 0;
  while (start <= file.size()) {
    const std::size_t end = std::min(file.find('/', start), file.size());
    const std::string_view step = file.substr(start, end - start);
    if (step.empty() || step == "." || step == "..") return false;
    start = end + 1;
  }
  return file.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<AssetPath> parse_asset_path(std::string_view text) {
  const std::size_t hash = text.find('#');
  AssetPath path;
  path.file = std::string(text.substr(0, hash));
  if (hash != std::string_view::npos) path.label = std::string(text.substr(hash + 1));
  if (!plain_relative(path.file)) return std::nullopt;
  return path;
}

std::optional<std::string> resolve_relative(std::string_view from_file, std::string_view reference) {
  const std::size_t slash = from_file.rfind('/');
  std::string joined = slash == std::string_view::npos ? std::string() : std::string(from_file.substr(0, slash + 1));
  joined += reference;
  // Refuse rather than normalise: a model that points outside its folder tree is not ours to follow.
  if (!parse_asset_path(joined) || joined.find('#') != std::string::npos) return std::nullopt;
  return joined;
}

std::optional<std::vector<uint8_t>> read_asset_file(const std::filesystem::path& root, std::string_view relative,
                                                    std::string& error) {
  if (!parse_asset_path(relative)) {
    error = "path refused";
    return std::nullopt;
  }
  std::ifstream in(root / std::filesystem::path(std::string(relative)), std::ios::binary);
  if (!in) {
    error = "file not found";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "read error";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace engine
