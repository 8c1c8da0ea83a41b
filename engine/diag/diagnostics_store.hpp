#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "engine/diag/diagnostic.hpp"

namespace engine {

// Every diagnostic of the run, by path ("fps", "render/shadow/elapsed_cpu"), in path order.
class DiagnosticsStore {
 public:
  // Registers a diagnostic unless one with its path exists; returns the one kept.
  Diagnostic& add(Diagnostic diagnostic);
  // Adds a value to the diagnostic at `path`, registering it with the default history first.
  void record(std::string_view path, double value);

  const Diagnostic* get(std::string_view path) const;
  const std::map<std::string, Diagnostic, std::less<>>& all() const { return diagnostics_; }

 private:
  std::map<std::string, Diagnostic, std::less<>> diagnostics_;
};

}  // namespace engine
