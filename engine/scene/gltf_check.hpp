#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app/result.hpp"

namespace engine {

// The glTF extensions the converter understands; a file that requires any other is refused.
constexpr std::array<std::string_view, 1> SUPPORTED_GLTF_EXTENSIONS = {"KHR_materials_unlit"};

// Checks a glTF document's JSON before anything of it is converted: a 2.x asset version, every property the
// converter reads of its JSON type, no required extension that is not supported, and a default scene that
// exists. The answer is the first fault, naming the property by its path ("meshes[0].primitives is not an
// array"). Text that is not JSON at all passes: the glTF reader reports it with its own words.
Result<> gltf_json_check(std::string_view json_text);

}  // namespace engine
