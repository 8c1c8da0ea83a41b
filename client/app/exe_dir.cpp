/*
 * Resolves the /proc/self/exe link, so the result does not depend on the working directory.
 */
#include "client/app/exe_dir.hpp"

#include <system_error>

namespace client {

std::filesystem::path executable_dir() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return exe.parent_path();
}

}  // namespace client
