#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/app/result.hpp"
#include "engine/shader/shader.hpp"

namespace engine {

// Reads an imported file's text by asset path; none when it does not exist.
using ShaderFileReader = std::function<std::optional<std::string>(const std::string& path)>;

// Replaces every `#import "path"` line with that file's expanded text, each file once (a file already
// included, the shader itself among them, is skipped). A missing or refused import fails, naming it.
Result<Shader> resolve_shader_imports(const std::string& path, const std::string& source,
                                      const ShaderFileReader& read);

}  // namespace engine
