#pragma once
// Environment variables as the client reads them: a value that is not valid UTF-8 counts as absent.

#include <optional>
#include <string>
#include <string_view>

namespace client {

std::optional<std::string> env_text(const char* name);

bool is_valid_utf8(std::string_view text);

}  // namespace client
