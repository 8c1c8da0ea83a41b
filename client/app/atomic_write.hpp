#pragma once
// Replacing a file so that a crash or a full disk never leaves it half written.

#include <filesystem>
#include <functional>
#include <string_view>

#include "shared/result.hpp"

namespace client {

// Writes all of `bytes` to an open descriptor; false on any failure. A plain flag, not a result: the crash
// handler writes with it and must not allocate a text.
using ByteWriter = std::function<bool(int fd, std::string_view bytes)>;

[[nodiscard]] bool write_all(int fd, std::string_view bytes);

// Writes `bytes` to a temporary file beside `path` and renames it over `path`. On any failure `path` keeps
// its old content, the temporary file is removed and the failure names the file and the system's text.
shared::Result<> write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                       const ByteWriter& write = write_all);

}  // namespace client
