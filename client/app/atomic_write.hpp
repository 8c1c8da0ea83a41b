#pragma once
// Replacing a file so that a crash or a full disk never leaves it half written.

#include <filesystem>
#include <functional>
#include <string_view>

namespace client {

// Writes all of `bytes` to an open descriptor; false on any failure.
using ByteWriter = std::function<bool(int fd, std::string_view bytes)>;

[[nodiscard]] bool write_all(int fd, std::string_view bytes);

// Writes `bytes` to a temporary file beside `path` and renames it over `path`. On any failure `path` keeps
// its old content and the temporary file is removed.
[[nodiscard]] bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                         const ByteWriter& write = write_all);

}  // namespace client
