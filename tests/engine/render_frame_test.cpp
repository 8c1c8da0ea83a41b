// What the render system hands the GL half: a frame of values extracted from the world, and the pass
// times it gets back, recorded in the diagnostics store. A stand-in backend takes the renderer's place.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/store.hpp"
#include "engine/diag/diagnostics_plugin.hpp"
#include "engine/diag/diagnostics_store.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/debug_lines.hpp"
#include "engine/render/overlay.hpp"
#include "engine/render/render_frame.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/time/clock.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"
#include "engine/window/headless_window_plugin.hpp"

namespace engine {
namespace {

using namespace std::chrono_literals;

// What the stand-in backend saw of the last frame it drew.
struct Seen {
  // Starts below zero so that a frame never drawn cannot pass for one at time zero.
  float time_seconds = -1.0f;
  float exposure = 0.0f;
  std::vector<std::string> screenshots;
  std::size_t debug_vertices = 0;
  std::vector<std::string> overlay_order;
  std::vector<int> overlay_inputs;
  // Shares its index with slots: entry i of both belongs to draw i.
  std::vector<StandardMaterial> materials;  // per draw, as the frame holds them
  std::vector<uint32_t> slots;
  PassTimes times;
};
// Global because the backend is given as plain functions, which have nowhere else to leave
// results; SetUp resets it for each test.
Seen seen;

struct Counted {
  int value = 0;
};

// Copies what the tests compare out of the frame, so the checks can run after the update is over.
// The lists are cleared first, as they are filled by appending and would otherwise pile up over
// frames. The returned times live in the global, so the pointer stays valid after the call.
const PassTimes* record_frame(World&, const RenderFrame& frame) {
  seen.time_seconds = frame.time_seconds;
  seen.exposure = frame.exposure;
  seen.screenshots = frame.screenshots;
  seen.debug_vertices = frame.debug_lines.size();
  seen.overlay_order.clear();
  seen.overlay_inputs.clear();
  for (const auto& pass : frame.overlay_passes) {
    seen.overlay_order.push_back(pass.hook->name);
    // The cast is unchecked: it holds because the overlays in these tests are registered with int
    // as their input type.
    seen.overlay_inputs.push_back(static_cast<const HookValue<int>&>(*pass.input).value);
  }
  seen.materials.clear();
  seen.slots.clear();
  for (const DrawItem& item : frame.draws) {
    // A draw holds an index into the frame's materials, which several draws may share.
    seen.materials.push_back(frame.materials[item.material].standard);
    seen.slots.push_back(item.material);
  }
  seen.times = {{"fake", PassTime::Clock::Cpu, 12.0}, {"fake", PassTime::Clock::Gpu, 34.0}};
  return &seen.times;
}

std::optional<glm::uvec2> always_drawable(const World&) {
  return glm::uvec2(64, 64);
}

// Sets up an app with a manual clock, a headless window and the recording backend, plus a camera
// at the origin looking along -Z. Time moves just when a test sets a delta.
class RenderFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seen = Seen{};
    clock_ = &app_.use_manual_clock(0ns);
    app_.add_plugins(HeadlessWindowPlugin(), TransformPlugin{}, DiagnosticsPlugin{}, RenderPlugin{});
    app_.insert_resource(RenderBackend{&always_drawable, &record_frame});
    app_.world().spawn(Camera3d{}, Transform{});
  }
  // Five units in front of the camera, so the box is drawn. Each box gets a mesh of its own, while
  // the material is the caller's to share.
  Entity spawn_box(Handle<StandardMaterial> material) {
    const auto mesh = world().resource_mut<AssetStore<Mesh>>()->add(cuboid_mesh(glm::vec3(1.0f)));
    return world().spawn(from_translation({0, 0, -5}), MeshRef{mesh},
                         MaterialRef<StandardMaterial>{material});
  }
  World& world() { return app_.world(); }

  App app_;
  ManualClock* clock_ = nullptr;
};

TEST_F(RenderFrameTest, ShaderTimeIsTheAppsTimeNotTheWallClocks) {
  clock_->set_next_delta(1500ms);
  app_.update();
  EXPECT_FLOAT_EQ(seen.time_seconds, 1.5f);
  EXPECT_FLOAT_EQ(seen.exposure, CAMERA_EXPOSURE);
  // The app's clock stands still however long the wall clock runs.
  std::this_thread::sleep_for(50ms);
  // No delta was set since, so this step adds nothing: 1.5 + 0 = 1.5, and the 2 s below give 3.5.
  app_.update();
  EXPECT_FLOAT_EQ(seen.time_seconds, 1.5f);
  clock_->set_next_delta(2s);
  app_.update();
  EXPECT_FLOAT_EQ(seen.time_seconds, 3.5f);
}

TEST_F(RenderFrameTest, MaterialsAreCopiesAtStableSlotsCopiedAgainWhenChanged) {
  auto& store = *world().resource_mut<AssetStore<StandardMaterial>>();
  StandardMaterial red;
  red.base_color = {1, 0, 0, 1};
  StandardMaterial blue;
  blue.base_color = {0, 0, 1, 1};
  const auto red_handle = store.add(red);
  const auto blue_handle = store.add(blue);
  spawn_box(red_handle);
  spawn_box(blue_handle);
  // Three boxes with two materials: draws 0 and 2 must share a slot, draw 1 has another.
  spawn_box(red_handle);
  app_.update();
  ASSERT_EQ(seen.materials.size(), 3u);
  EXPECT_EQ(seen.materials[0].base_color, red.base_color);
  EXPECT_EQ(seen.materials[1].base_color, blue.base_color);
  EXPECT_EQ(seen.slots[0], seen.slots[2]);  // one copy per material
  EXPECT_NE(seen.slots[0], seen.slots[1]);
  // Copied because the next update overwrites the recorded slots.
  const std::vector<uint32_t> slots = seen.slots;

  // The change is made in the store alone; both boxes with this material must show it, with the
  // slot numbers unmoved.
  world().resource_mut<AssetStore<StandardMaterial>>()->get_mut(red_handle)->base_color = {0, 1, 0, 1};
  app_.update();
  EXPECT_EQ(seen.slots, slots);
  EXPECT_EQ(seen.materials[0].base_color, glm::vec4(0, 1, 0, 1));
  EXPECT_EQ(seen.materials[2].base_color, glm::vec4(0, 1, 0, 1));
  EXPECT_EQ(seen.materials[1].base_color, blue.base_color);
}

TEST_F(RenderFrameTest, AMaterialNoLongerDrawnGivesUpItsSlotToAnother) {
  auto& store = *world().resource_mut<AssetStore<StandardMaterial>>();
  StandardMaterial first;
  first.base_color = {1, 0, 0, 1};
  StandardMaterial second;
  second.base_color = {0, 0, 1, 1};
  const auto first_handle = store.add(first);
  const auto second_handle = store.add(second);
  const Entity box = spawn_box(first_handle);
  app_.update();
  ASSERT_EQ(seen.slots.size(), 1u);
  const uint32_t slot = seen.slots[0];
  world().despawn(box);
  // The slot is not required to be free at once; these frames draw no box and give the renderer
  // time to release it.
  for (int i = 0; i < 250; ++i)
    app_.update();
  spawn_box(second_handle);
  app_.update();
  ASSERT_EQ(seen.slots.size(), 1u);
  EXPECT_EQ(seen.slots[0], slot);
  EXPECT_EQ(seen.materials[0].base_color, second.base_color);
  // One entry shows that the slot was reused; appending would have left two.
  EXPECT_EQ(world().resource<ExtractedFrame>()->frame.materials.size(), 1u);
}

TEST_F(RenderFrameTest, HooksDrawFromWhatTheyCopiedLinesAndScreenshotsTravelInTheFrame) {
  world().insert_resource(Counted{7});
  auto& hooks = *world().resource_mut<RenderHooks>();
  // The copy step reads the world and leaves an int; the draw step is handed that int.
  const auto copy = [](const World& from, int& input) { input = from.resource<Counted>()->value; };
  const auto draw = [](const int&, const OverlayContext&) {};
  hooks.add_overlay<int>(10, "late", copy, draw);
  hooks.add_overlay<int>(
      -5, "early", [](const World&, int& input) { input = -1; }, draw);
  // Has the same order number as late, so registration order decides between them: -5 first, then
  // the two at 10 as added.
  hooks.add_overlay<int>(10, "later", copy, draw);
  world().resource_mut<DebugLines>()->line({0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1});
  world().resource_mut<Messages<ScreenshotRequest>>()->emit({"a.png"});
  world().resource_mut<Messages<ScreenshotRequest>>()->emit({"b.png"});
  app_.update();
  EXPECT_EQ(seen.overlay_order, (std::vector<std::string>{"early", "late", "later"}));
  EXPECT_EQ(seen.overlay_inputs, (std::vector<int>{-1, 7, 7}));
  // One line is two vertices.
  EXPECT_EQ(seen.debug_vertices, 2u);
  EXPECT_EQ(seen.screenshots, (std::vector<std::string>{"a.png", "b.png"}));

  // Each screenshot is asked for once; the lines are forgotten after their frame; the inputs follow the
  // world.
  world().resource_mut<Counted>()->value = 8;
  app_.update();
  EXPECT_TRUE(seen.screenshots.empty());
  EXPECT_EQ(seen.debug_vertices, 0u);
  EXPECT_EQ(seen.overlay_inputs, (std::vector<int>{-1, 8, 8}));
}

TEST_F(RenderFrameTest, PassTimesTheBackendGivesLandInTheDiagnosticsStore) {
  app_.update();
  const auto* store = world().resource<DiagnosticsStore>();
  ASSERT_NE(store->get("render/fake/elapsed_cpu"), nullptr);
  // The store path is built from the pass name and the clock. One update ran, so the average
  // equals the single value reported.
  EXPECT_DOUBLE_EQ(*store->get("render/fake/elapsed_cpu")->average(), 12.0);
  EXPECT_DOUBLE_EQ(*store->get("render/fake/elapsed_gpu")->average(), 34.0);
  EXPECT_NE(store->get("render/extract/elapsed_cpu"), nullptr);
}

}  // namespace
}  // namespace engine
