/*
 * Checks that #import lines in shader sources are replaced by the text of the named files. The
 * first test resolves imports from a map in memory, the second loads real files through the asset
 * server. In both, a file's text goes in once, at its first import, and an import that cannot be
 * read fails the whole shader with a message naming it.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/shader/shader.hpp"
#include "engine/shader/shader_imports.hpp"
#include "gltf_fixture.hpp"

namespace {

using namespace engine;

TEST(AssetsShader, ImportsResolveNestedOnceEachAndFailOnAMissingFile) {
  const std::map<std::string, std::string> files = {
      {"shaders/common.glsl", "float common_value;"},
      {"shaders/light.glsl", "#import \"shaders/common.glsl\"\nvec3 light();"},
      {"shaders/fog.glsl", "  #import \"shaders/common.glsl\"\nfloat fog();\n"},
      {"shaders/loop.glsl", "#import \"shaders/main.frag\"\nint loop;"},
  };
  // An empty optional is how a reader reports a missing file; the resolver turns it into the error
  // that names the path.
  const ShaderFileReader read = [&](const std::string& path) -> std::optional<std::string> {
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  };
  // In the repeated case light.glsl brings in common.glsl first, so the later imports of it, one
  // of them indented, vanish without leaving an empty line.
  struct Row {
    const char* what;
    const char* source;
    const char* expected;  // nullptr: fails
    const char* error;
  } rows[] = {
      {"no imports", "#version 330 core\nvoid main() {}", "#version 330 core\nvoid main() {}", ""},
      {"nested", "#version 330 core\n#import \"shaders/light.glsl\"\nvoid main() {}",
       "#version 330 core\nfloat common_value;\nvec3 light();\nvoid main() {}", ""},
      {"repeated, also through another file",
       "#import \"shaders/light.glsl\"\n#import \"shaders/fog.glsl\"\n#import \"shaders/common.glsl\"\nx",
       "float common_value;\nvec3 light();\nfloat fog();\nx", ""},
      {"a loop back to the shader itself", "#import \"shaders/loop.glsl\"\ny", "int loop;\ny", ""},
      {"missing", "#import \"shaders/light.glsl\"\n#import \"shaders/nowhere.glsl\"\n", nullptr,
       "shaders/nowhere.glsl"},
      {"refused", "#import \"../outside.glsl\"\n", nullptr, "../outside.glsl"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The shader's own path counts as already imported. That is what ends the loop case: loop.glsl
    // imports main.frag again, and the line is dropped instead of recursing.
    const auto shader = resolve_shader_imports("shaders/main.frag", row.source, read);
    if (!row.expected) {
      ASSERT_FALSE(shader);
      EXPECT_NE(shader.error().find(row.error), std::string::npos) << shader.error();
      continue;
    }
    ASSERT_TRUE(shader) << shader.error();
    EXPECT_EQ(shader->source, row.expected);
  }
}

TEST(AssetsShader, ServerLoadsShadersWithImportsAndNamesAMissingOne) {
  fixture::TempAssetDir dir;
  dir.write("shaders/water.frag",
            std::string("#version 330 core\n#import \"shaders/lib/waves.glsl\"\nvoid main() {}\n"));
  dir.write("shaders/lib/waves.glsl", std::string("float waves(float t) { return sin(t); }\n"));
  // The file imported here is not written to the directory, so this shader must fail while
  // water.frag loads normally.
  dir.write("shaders/fire.frag", std::string("#import \"shaders/lib/embers.glsl\"\n"));
  fixture::WarningLog log;
  App app;
  fixture::add_assets(app, dir.path());
  auto& server = *app.world().resource_mut<AssetServer>();
  const auto water = server.load<Shader>("shaders/water.frag");
  const auto fire = server.load<Shader>("shaders/fire.frag");
  fixture::settle(app);
  const Shader* shader = app.world().resource<AssetStore<Shader>>()->get(water);
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->source, "#version 330 core\nfloat waves(float t) { return sin(t); }\nvoid main() {}\n");
  EXPECT_EQ(shader->imports, (std::vector<std::string>{"shaders/lib/waves.glsl"}));
  EXPECT_EQ(server.load_state(fire), LoadState::Failed);
  // One line must name both files: the shader that was asked for and the import it lacks.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("shaders/fire.frag"), std::string::npos);
  EXPECT_NE(log.lines()[0].find("shaders/lib/embers.glsl"), std::string::npos);
}

}  // namespace
