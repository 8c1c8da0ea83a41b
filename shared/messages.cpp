/*
 * Reads the static name of whichever struct the message holds; a valueless variant makes
 * std::visit throw std::bad_variant_access.
 */
#include "shared/messages.hpp"

namespace shared {

std::string_view message_name(const ClientMessage& message) {
  return std::visit([](const auto& variant) { return std::decay_t<decltype(variant)>::name; }, message);
}

std::string_view message_name(const ServerMessage& message) {
  return std::visit([](const auto& variant) { return std::decay_t<decltype(variant)>::name; }, message);
}

}  // namespace shared
