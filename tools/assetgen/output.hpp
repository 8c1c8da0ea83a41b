#pragma once
// The asset folder being written: every file goes through here, so the manifest lists exactly what was made.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace assetgen {

class Output {
 public:
  explicit Output(std::filesystem::path root) : root_(std::move(root)) {}

  // `relative` uses forward slashes; missing folders are created. False when the file cannot be written.
  bool write(const std::string& relative, const std::vector<uint8_t>& bytes);
  bool copy(const std::filesystem::path& source, const std::string& relative);
  // Writes manifest.txt: one relative path a line, sorted.
  bool write_manifest();

  const std::filesystem::path& root() const { return root_; }
  const std::set<std::string>& written() const { return written_; }
  bool ok() const { return failures_ == 0; }

 private:
  std::filesystem::path root_;
  std::set<std::string> written_;
  int failures_ = 0;
};

}  // namespace assetgen
