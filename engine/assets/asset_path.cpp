#include <fmt/format.h>
#include <fstream>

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
  std::string joined =
      slash == std::string_view::npos ? std::string() : std::string(from_file.substr(0, slash + 1));
  joined += reference;
  // Refuse rather than normalise: a model that points outside its folder tree is not ours to follow.
  if (!parse_asset_path(joined) || joined.find('#') != std::string::npos) return std::nullopt;
  return joined;
}

Result<std::vector<uint8_t>> read_asset_file(const std::filesystem::path& root, std::string_view relative,
                                             uint64_t max_bytes) {
  if (!parse_asset_path(relative)) return Failure{"path refused"};
  const std::filesystem::path path = root / std::filesystem::path(std::string(relative));
  // Sized before it is opened: a huge file must not be read only to be thrown away, and a pipe or device
  // has no size and might never end.
  std::error_code status_error;
  const auto status = std::filesystem::status(path, status_error);
  if (!std::filesystem::exists(status)) return Failure{"file not found"};
  if (!std::filesystem::is_regular_file(status)) return Failure{"not a regular file"};
  const uint64_t size = std::filesystem::file_size(path, status_error);
  if (status_error) return Failure{"read error"};
  if (size > max_bytes)
    return Failure{fmt::format("file too large ({} bytes; the limit is {})", size, max_bytes)};
  std::ifstream in(path, std::ios::binary);
  if (!in) return Failure{"file not found"};
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  // A file that grows meanwhile is read only as far as it was sized; one that shrank fails.
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  if (static_cast<uint64_t>(in.gcount()) != size) return Failure{"read error"};
  return bytes;
}

Result<std::vector<uint8_t>> LoadContext::read(std::string_view relative) const {
  return read_asset_file(root, relative, max_file_bytes);
}

}  // namespace engine
