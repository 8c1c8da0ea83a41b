#pragma once
// The asset folder: chosen once at start-up, the root of every asset path.

#include <filesystem>

namespace client {

// The first of exe_dir/assets, exe_dir/../../client/assets, client/assets and assets (the last two relative
// to the working directory) that holds an entry named `models` of any kind; else "assets".
std::filesystem::path asset_dir();

// The same rule with the executable folder given and relative candidates tested under `work_dir`; the result
// keeps the relative form.
std::filesystem::path choose_asset_dir(const std::filesystem::path& exe_dir,
                                       const std::filesystem::path& work_dir);

}  // namespace client
