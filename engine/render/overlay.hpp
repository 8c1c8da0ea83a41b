#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

// What a hook drawing into one camera's 3-D view gets: the camera, its matrices and its viewport.
// The view's depth buffer holds the scene, depth testing is on and the GL state is the renderer's
// (blending on, face culling off); a hook leaves the state as it found it.
struct ViewDrawContext {
  Entity camera;
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::uvec2 viewport_size{0, 0};  // physical pixels
  float scale_factor = 1.0f;
  bool window_target = true;
};

// What an overlay pass gets: the window's framebuffer is bound, covering the whole window.
struct OverlayContext {
  glm::uvec2 physical_size{0, 0};
  float scale_factor = 1.0f;
};

// Drawing that the renderer does not do itself (a resource). World hooks run inside every camera's
// view after its transparent pass (world-space text labels); overlay passes run after all 3-D cameras,
// in ascending `order`, over the whole window (the UI). Each pass's CPU and GPU time is recorded under
// "render/<name>/elapsed_cpu" and ".../elapsed_gpu".
struct RenderHooks {
  struct WorldHook {
    std::string name;
    std::function<void(World&, const ViewDrawContext&)> draw;
  };
  struct OverlayPass {
    int32_t order = 0;
    std::string name;
    std::function<void(World&, const OverlayContext&)> draw;
  };

  std::vector<WorldHook> world_hooks;
  std::vector<OverlayPass> overlay_passes;

  void add_overlay(int32_t order, std::string name, std::function<void(World&, const OverlayContext&)> draw);
  void add_world_hook(std::string name, std::function<void(World&, const ViewDrawContext&)> draw);
};

}  // namespace engine
