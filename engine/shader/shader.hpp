#pragma once

#include <string>
#include <vector>

namespace engine {

// GLSL source with every `#import "path"` replaced by that file's text (each file once, the first time
// it is imported). `imports` lists the imported asset paths in the order they were first met.
struct Shader {
  std::string path;
  std::string source;
  std::vector<std::string> imports;
};

}  // namespace engine
