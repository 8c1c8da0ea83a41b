#pragma once
// Where the running program lives.

#include <filesystem>

namespace client {

// The folder of the running executable; empty when its path cannot be found or has no parent.
std::filesystem::path executable_dir();

}  // namespace client
