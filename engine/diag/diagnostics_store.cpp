/*
 * Keeps diagnostics in a map whose entries stay at their address as others are added, so returned
 * references and pointers hold.
 */
#include "engine/diag/diagnostics_store.hpp"

#include <utility>

namespace engine {

Diagnostic& DiagnosticsStore::add(Diagnostic diagnostic) {
  // Copied first, as the diagnostic that owns the path is moved from in the same call.
  std::string path = diagnostic.path();
  return diagnostics_.try_emplace(std::move(path), std::move(diagnostic)).first->second;
}

void DiagnosticsStore::record(std::string_view path, double value) {
  auto found = diagnostics_.find(path);
  if (found == diagnostics_.end()) {
    found = diagnostics_.try_emplace(std::string(path), Diagnostic(std::string(path))).first;
  }
  found->second.add(value);
}

const Diagnostic* DiagnosticsStore::get(std::string_view path) const {
  const auto found = diagnostics_.find(path);
  return found == diagnostics_.end() ? nullptr : &found->second;
}

}  // namespace engine
