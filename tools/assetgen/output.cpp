/*
 * Writes files below one root folder and remembers which succeeded. Both write and copy end in the
 * same path, and a failure raises a counter that is not reset, so ok() stays false afterwards. The
 * manifest lists the paths recorded so far, so it has to be written last.
 */
#include "tools/assetgen/output.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

namespace assetgen {

bool Output::write(const std::string& relative, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path path = root_ / relative;
  // With an error code the call does not throw; a folder that could not be made shows up when the
  // file fails to open.
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  // Tested after close, so failures to open, write or flush are all caught here.
  if (!file) {
    ++failures_;
    return false;
  }
  written_.insert(relative);
  return true;
}

bool Output::copy(const std::filesystem::path& source, const std::string& relative) {
  std::ifstream file(source, std::ios::binary);
  if (!file) {
    ++failures_;
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return write(relative, bytes);
}

bool Output::write_manifest() {
  std::string text;
  for (const std::string& path : written_)
    text += path + "\n";
  const std::filesystem::path path = root_ / "manifest.txt";
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  // Also false when an earlier file failed, even if the manifest itself was written.
  return static_cast<bool>(file) && ok();
}

}  // namespace assetgen
