#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/world.hpp"
#include "engine/image/image.hpp"

namespace engine {

// How drawing outside the renderer reaches the renderer's GPU copies of images.
class RenderTextures {
 public:
  // The GL texture (a GL_TEXTURE_2D name) showing an image: uploaded from the image store on first use
  // and again when the image changes; a camera's target image is the texture it draws into, top row
  // first like every loaded image. The reserved default image, a null handle or an image still loading
  // give a white texture.
  virtual uint32_t texture(Handle<Image> image) = 0;
  // Whether sampling the image's texture gives linear values of sRGB-encoded pixels.
  virtual bool decodes_srgb(Handle<Image> image) const = 0;

 protected:
  ~RenderTextures() = default;
};

// What a hook drawing into one camera's 3-D view gets: the camera, its matrices and its viewport.
// The view's depth buffer holds the scene, depth testing is on and the GL state is the renderer's
// (blending on, face culling off); a hook leaves the state as it found it. A hook that keeps GL objects
// from frame to frame keeps `context_owner` with them, so that the context outlives them.
struct ViewDrawContext {
  Entity camera;
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::uvec2 viewport_size{0, 0};  // physical pixels
  float scale_factor = 1.0f;
  bool window_target = true;
  RenderTextures& textures;
  std::shared_ptr<const void> context_owner;
};

// What an overlay pass gets: the window's framebuffer is bound, covering the whole window.
struct OverlayContext {
  glm::uvec2 physical_size{0, 0};
  float scale_factor = 1.0f;
  RenderTextures& textures;
  std::shared_ptr<const void> context_owner;
};

// What a hook copied from the world for one frame; the GL side draws from it alone.
struct HookInput {
  virtual ~HookInput() = default;
};
template <class T>
struct HookValue final : HookInput {
  T value{};
};

// Drawing that the renderer does not do itself (a resource). Every hook has an input type: the
// extraction copies what the hook needs from the world into it (the same value each frame, so that its
// storage is kept), and the drawing gets only that input. World hooks run inside every camera's view
// after its transparent pass (world-space text labels); overlay passes run after all 3-D cameras, in
// ascending `order`, over the whole window (the UI). Each pass's CPU and GPU time is recorded under
// "render/<name>/elapsed_cpu" and ".../elapsed_gpu".
struct RenderHooks {
  struct WorldHook {
    std::string name;
    std::function<std::unique_ptr<HookInput>()> make_input;
    std::function<void(const World&, HookInput&)> extract;
    std::function<void(const HookInput&, const ViewDrawContext&)> draw;
  };
  struct OverlayPass {
    int32_t order = 0;
    std::string name;
    std::function<std::unique_ptr<HookInput>()> make_input;
    std::function<void(const World&, HookInput&)> extract;
    std::function<void(const HookInput&, const OverlayContext&)> draw;
  };

  std::vector<std::shared_ptr<const WorldHook>> world_hooks;
  std::vector<std::shared_ptr<const OverlayPass>> overlay_passes;

  // `extract(const World&, Input&)` and `draw(const Input&, const OverlayContext&)`.
  template <class Input, class Extract, class Draw>
  void add_overlay(int32_t order, std::string name, Extract extract, Draw draw) {
    insert_overlay(
        OverlayPass{order, std::move(name), &make_input_of<Input>, extract_of<Input>(std::move(extract)),
                    [draw = std::move(draw)](const HookInput& input, const OverlayContext& context) {
                      draw(static_cast<const HookValue<Input>&>(input).value, context);
                    }});
  }
  // `extract(const World&, Input&)` and `draw(const Input&, const ViewDrawContext&)`.
  template <class Input, class Extract, class Draw>
  void add_world_hook(std::string name, Extract extract, Draw draw) {
    world_hooks.push_back(std::make_shared<const WorldHook>(
        WorldHook{std::move(name), &make_input_of<Input>, extract_of<Input>(std::move(extract)),
                  [draw = std::move(draw)](const HookInput& input, const ViewDrawContext& context) {
                    draw(static_cast<const HookValue<Input>&>(input).value, context);
                  }}));
  }

 private:
  template <class Input>
  static std::unique_ptr<HookInput> make_input_of() {
    return std::make_unique<HookValue<Input>>();
  }
  template <class Input, class Extract>
  static std::function<void(const World&, HookInput&)> extract_of(Extract extract) {
    return [extract = std::move(extract)](const World& world, HookInput& input) {
      extract(world, static_cast<HookValue<Input>&>(input).value);
    };
  }
  void insert_overlay(OverlayPass pass);
};

}  // namespace engine
