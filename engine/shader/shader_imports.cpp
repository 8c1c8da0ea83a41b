/*
 * Expands import lines by walking the text line by line and recursing into each newly met file.
 * One resolver lives for the whole call, so the set of included paths and the import list are
 * shared by all nesting levels. The first failure ends the expansion and is passed up unchanged.
 */
#include "engine/shader/shader_imports.hpp"

#include <set>
#include <string_view>

#include "engine/assets/asset_server.hpp"
#include "engine/assets/loader.hpp"

namespace engine {

namespace {

// `#import "path"` alone on its line (leading blanks allowed); the path, or none for any other line.
std::optional<std::string_view> import_of(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::nullopt;
  line = line.substr(start);
  constexpr std::string_view directive = "#import";
  if (!line.starts_with(directive)) return std::nullopt;
  line = line.substr(directive.size());
  // Only blanks may stand before the opening quote, so a longer word such as #imports is not taken
  // for the directive.
  const std::size_t open = line.find('"');
  if (open == std::string_view::npos ||
      line.substr(0, open).find_first_not_of(" \t") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::size_t close = line.find('"', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  // Whatever follows the closing quote is not looked at, so a line ending in \r still matches.
  return line.substr(open + 1, close - open - 1);
}

struct Resolver {
  const ShaderFileReader& read;
  std::set<std::string> included;
  std::vector<std::string> imports;

  Result<std::string> expand(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      const bool last = end == std::string::npos;
      if (last) end = text.size();
      const std::string_view line(text.data() + start, end - start);
      if (const auto target = import_of(line)) {
        const std::string path(*target);
        if (!included.contains(path)) {
          if (!parse_asset_path(path)) return Failure{"import path refused: " + path};
          // Recorded before the file is expanded, so that a cycle ends: if a imports b and b
          // imports a, the second import of a is dropped.
          included.insert(path);
          imports.push_back(path);
          const auto source = read(path);
          if (!source) return Failure{"missing import: " + path};
          Result<std::string> expanded = expand(*source);
          if (!expanded) return expanded;
          out += *expanded;
          // Without this, the line after the import would join the last line of a file that lacks
          // a final newline.
          if (!out.empty() && out.back() != '\n') out += '\n';
        }
      } else {
        out += line;
        if (!last) out += '\n';
      }
      // On the last line this passes text.size(), which ends the loop.
      start = end + 1;
    }
    return out;
  }
};

}  // namespace

Result<Shader> resolve_shader_imports(const std::string& path, const std::string& source,
                                      const ShaderFileReader& read) {
  // Starting with the shader's own path makes an import of itself vanish without being listed.
  Resolver resolver{read, {path}, {}};
  Result<std::string> expanded = resolver.expand(source);
  if (!expanded) return Failure{expanded.take_error()};
  return Shader{path, std::move(*expanded), std::move(resolver.imports)};
}

}  // namespace engine
