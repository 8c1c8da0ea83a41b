/*
 * Writes bytes to a descriptor in full and builds on that to replace a whole file through a synced
 * temporary and a rename.
 */
#include "client/app/atomic_write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

namespace client {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part: if 4 of 10 bytes went out, the next round offers the remaining
    // 6.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

shared::Result<> write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                       const ByteWriter& write) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return shared::Failure{fmt::format("{}: {}", temp.string(), std::strerror(errno))};
  // The data must be on disk before the rename makes it the file, or a crash could leave an empty file.
  errno = 0;
  bool ok = write(fd, bytes) && ::fsync(fd) == 0;
  // close() stands first so that the descriptor is released even when writing failed.
  ok = ::close(fd) == 0 && ok;
  // Saved before later calls can change errno; zero means the writer failed without a system
  // error.
  const int write_errno = errno;
  std::error_code error;
  if (ok) std::filesystem::rename(temp, path, error);
  if (!ok || error) {
    const std::string reason =
        !ok ? (write_errno != 0 ? std::strerror(write_errno) : "not written in full") : error.message();
    std::filesystem::remove(temp, error);
    return shared::Failure{fmt::format("{}: {}", (ok ? path : temp).string(), reason)};
  }
  return {};
}

}  // namespace client
