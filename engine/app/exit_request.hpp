#pragma once

#include <optional>

namespace engine {

// Set by any system to end `App::run()` after the current frame.
struct ExitRequest {
  std::optional<int> code;

  void success() { code = 0; }
  void failure(int exit_code) { code = exit_code; }
  bool requested() const { return code.has_value(); }
};

}  // namespace engine
