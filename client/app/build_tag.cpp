/*
 * Joins the client's and the shared library's build numbers into one tag.
 */
#include "client/app/build_tag.hpp"

#include <fmt/format.h>

#include "shared/version.hpp"

namespace client {

std::string build_tag() {
  return fmt::format("C{}S{}", shared::build_num(VERSION), shared::build_num(shared::VERSION));
}

}  // namespace client
