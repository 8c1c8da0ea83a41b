#pragma once
// One log file per run in a `logs` folder, so that a player can hand in what happened before a crash: the
// start-up banner, every log line and the report of a fatal error with its backtrace.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/net/socket.hpp"
#include "shared/result.hpp"

namespace client::crashlog {

inline constexpr std::string_view GAME_LOG_PREFIX = "tovranegame";
inline constexpr std::size_t KEPT_LOGS = 25;  // the new file included

// Opens logs/tovranegame_{stamp}.log under the first root that takes it, prunes the older files and installs
// the fatal-error handlers. Fails when no root works; the client then logs to the console only.
shared::Result<std::filesystem::path> init();

// `init` with the candidate roots, the file name's prefix and the time stamp given.
shared::Result<std::filesystem::path> init(std::span<const std::filesystem::path> roots,
                                           std::string_view prefix, std::string_view stamp);

// The executable's folder (when known), the working directory (when known), ".".
std::vector<std::filesystem::path> default_roots();

// Local time as 2026-03-07_18-05-09; UTC with a trailing Z when the local offset cannot be found.
std::string time_stamp();

// Writes the text and a line break to the log file; nothing without a file.
void banner(std::string_view text);

// Deletes the oldest {prefix}_*.log files of `folder` until KEPT_LOGS remain; `keep` always stays.
void prune_logs(const std::filesystem::path& folder, std::string_view prefix,
                const std::filesystem::path& keep);

// "\n===== PANIC =====\n{description}\n===== BACKTRACE =====\n{backtrace}\n"
std::string crash_report(std::string_view description, std::string_view backtrace);

// The log file's own handle for the file log layer, taken once; none without a file or when already taken.
[[nodiscard]] std::optional<shared::net::Descriptor> take_layer_file();

}  // namespace client::crashlog
