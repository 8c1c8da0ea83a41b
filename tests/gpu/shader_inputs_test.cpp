// The named shader inputs through the real window and renderer (under Xvfb): a material whose colour
// is its time and exposure shows the app's clock, which here is a manual one, whatever the wall clock
// does meanwhile.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "engine/app/app.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/assets/store.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/custom_material.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/shader/shader.hpp"
#include "engine/time/clock.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"
#include "engine/window/sdl_window_plugin.hpp"
#include "engine/window/window.hpp"
#include "tests/gpu/capture.hpp"
#include "tests/gpu/shot.hpp"

namespace engine {
namespace {

using namespace std::chrono_literals;

// Covers the whole window whatever the camera; red is the time in eighths of a cycle of 8 s, green the
// exposure times 100, both written as they are.
constexpr const char* INPUTS_SHADER = R"(
#ifdef VERTEX
void main() { gl_Position = vec4(a_position.xy, 0.0, 1.0); }
#endif
#ifdef FRAGMENT
void main() { frag_color = vec4(fract(seconds() / 8.0), exposure() * 100.0, 0.0, 1.0); }
#endif
)";

class ShaderInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("tovrane_shader_inputs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_);
    std::ofstream(root_ / "inputs.glsl") << INPUTS_SHADER;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::filesystem::path root_;
};

TEST_F(ShaderInputs, TimeFollowsTheAppClockNotTheWallClockAndExposureIsTheCameras) {
  App app;
  ManualClock& clock = app.use_manual_clock(0ns);
  Window window;
  window.title = "shader inputs";
  window.resolution.physical_width = 64;
  window.resolution.physical_height = 64;
  window.present_mode = PresentMode::AutoNoVsync;
  app.add_plugins(SdlWindowPlugin(window), AssetPlugin(root_), TransformPlugin{}, RenderPlugin{});
  World& world = app.world();
  world.spawn(Camera3d{}, Transform{});
  const Handle<Shader> shader = world.resource_mut<AssetServer>()->load<Shader>("inputs.glsl");
  CustomMaterial material;
  material.shader = shader;
  material.cull_mode = CullMode::None;
  const auto handle = world.resource_mut<AssetStore<CustomMaterial>>()->add(material);
  const auto mesh = world.resource_mut<AssetStore<Mesh>>()->add(cuboid_mesh(glm::vec3(2.0f)));
  world.spawn(Transform{}, MeshRef{mesh}, MaterialRef<CustomMaterial>{handle});

  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!app.world().resource<AssetStore<Shader>>()->get(shader) &&
         std::chrono::steady_clock::now() < deadline) {
    app.update();
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_NE(app.world().resource<AssetStore<Shader>>()->get(shader), nullptr) << "the shader never loaded";

  const std::filesystem::path shot_path = std::filesystem::temp_directory_path() /
                                          ("tovrane_shader_inputs_" + std::to_string(::getpid()) + ".png");
  const auto centre = [&] {
    const gpu_test::Shot shot(shot_path);
    EXPECT_TRUE(shot.loaded());
    return shot.loaded() ? shot.at(32, 32) : gpu_test::Rgb{-1, -1, -1};
  };
  struct Step {
    std::chrono::nanoseconds app_delta;
    std::chrono::milliseconds wall_pause;
    int red;  // 255 * fract(elapsed / 8 s)
  };
  // The app's clock stands still through the wall-clock pause, then jumps ahead.
  const Step steps[] = {{2s, 0ms, 64}, {0s, 400ms, 64}, {4s, 0ms, 191}};
  for (const Step& step : steps) {
    std::this_thread::sleep_for(step.wall_pause);
    clock.set_next_delta(step.app_delta);
    ASSERT_TRUE(gpu_test::capture(app, shot_path));
    const gpu_test::Rgb got = centre();
    EXPECT_NEAR(got.r, step.red, 2) << "app time " << app.world().resource<Time>()->elapsed_seconds << " s";
    EXPECT_NEAR(got.g, 64, 2);  // the exposure, 1/400, times 100
    EXPECT_EQ(got.b, 0);
  }
  std::filesystem::remove(shot_path);
}

}  // namespace
}  // namespace engine
