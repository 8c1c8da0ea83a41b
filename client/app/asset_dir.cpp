#include "client/app/asset_dir.hpp"

#include <array>
#include <system_error>

#include "client/app/exe_dir.hpp"

namespace client {

std::filesystem::path choose_asset_dir(const std::filesystem::path& exe_dir,
                                       const std::filesystem::path& work_dir) {
  const std::array<std::filesystem::path, 4> candidates{
      exe_dir / "assets",
      exe_dir / "../../client/assets",
      "client/assets",
      "assets",
  };
  for (const auto& candidate : candidates) {
    // Only that the entry's metadata can be read counts; a plain file named models qualifies too.
    std::error_code error;
    const auto where = candidate.is_relative() ? work_dir / candidate : candidate;
    const auto status = std::filesystem::status(where / "models", error);
    if (!error && std::filesystem::exists(status)) return candidate;
  }
  return "assets";
}

std::filesystem::path asset_dir() {
  return choose_asset_dir(executable_dir(), ".");
}

}  // namespace client
