#pragma once
// Unicode lower-casing for keys that must match the server's.

#include <string>
#include <string_view>

namespace client {

// Full lower-case mapping of each code point on its own, without context or locale rules: a final capital
// sigma becomes σ, "İ" becomes "i̇". Bytes that are not UTF-8 are kept as they are.
std::string lower_case(std::string_view text);

}  // namespace client
