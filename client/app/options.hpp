#pragma once
// The player's persisted settings, kept as pretty-printed JSON in the working directory.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "client/app/atomic_write.hpp"

namespace client {

inline constexpr std::string_view OPTIONS_FILE = "options.json";

struct Options {
  bool fullscreen = false;
  bool vsync = false;
  uint32_t frame_limit = 240;  // frames per second; 0 is treated as 1 by the frame limiter
  bool remember_name = false;
  std::string saved_name;

  // Never fails: a file that cannot be used in full gives the defaults.
  static Options load(const std::filesystem::path& path = OPTIONS_FILE);
  // Failures are silent; the file is replaced whole or not at all.
  void save(const std::filesystem::path& path = OPTIONS_FILE, const ByteWriter& write = write_all) const;

  bool operator==(const Options&) const = default;
};

// The strict reader behind `load`: a failure for anything the file format does not allow.
shared::Result<Options> parse_options(std::string_view text);
// The written form: two-space indent, keys in field order, raw UTF-8, no line break at the end.
std::string options_json(const Options& options);

}  // namespace client
