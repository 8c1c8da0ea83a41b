#pragma once
// Debug text of a message for logs and test failures: the variant's name and its field values in wire order,
// "SetTarget { Mob, \"17\", true }". Passwords (every `Secret`) always print as ***.

#include <string>

#include "shared/messages.hpp"

namespace shared {

std::string to_debug_text(const ClientMessage& message);
std::string to_debug_text(const ServerMessage& message);

}  // namespace shared
