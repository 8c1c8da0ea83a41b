#pragma once

#include <cstdint>
#include <string_view>

namespace engine::log {

// Ordered from the most talkative to the most serious, so a filter is one comparison.
enum class Level : std::uint8_t { Trace, Debug, Info, Warn, Error };

// "TRACE", "DEBUG", "INFO", "WARN", "ERROR".
std::string_view level_name(Level level) noexcept;

}  // namespace engine::log
