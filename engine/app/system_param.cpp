/*
 * Ends the process through `fatal`, naming the system and the resource type it lacks.
 */
#include "engine/app/system_param.hpp"

#include <fmt/format.h>

namespace engine::detail {

void missing_resource(std::string_view system, std::string_view type) {
  fatal(fmt::format("system {} needs the resource {}, which does not exist", system, type));
}

}  // namespace engine::detail
