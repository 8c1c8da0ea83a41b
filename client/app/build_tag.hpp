#pragma once
// The build tag and platform words shown in the window title and the start-up banner.

#include <string>
#include <string_view>

namespace client {

inline constexpr std::string_view VERSION = "0.0.146";

// What the client was built for, as the start-up banner names it.
#if defined(_WIN32)
inline constexpr std::string_view TARGET_OS = "windows";
#elif defined(__APPLE__)
inline constexpr std::string_view TARGET_OS = "macos";
#else
inline constexpr std::string_view TARGET_OS = "linux";
#endif
#if defined(__x86_64__) || defined(_M_X64)
inline constexpr std::string_view TARGET_ARCH = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
inline constexpr std::string_view TARGET_ARCH = "aarch64";
#else
inline constexpr std::string_view TARGET_ARCH = "unknown";
#endif

// "C" + the client's build number + "S" + the shared library's: C146S62.
std::string build_tag();

}  // namespace client
