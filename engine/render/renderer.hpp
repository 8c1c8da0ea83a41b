#pragma once

#include <glm/vec2.hpp>

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "engine/ecs/world.hpp"
#include "engine/render/gpu_resources.hpp"
#include "engine/render/gpu_timers.hpp"
#include "engine/render/render_frame.hpp"

namespace engine {

// The GL half of the renderer: executes a `RenderFrame` into the window and the image targets, then
// runs the overlay passes and captures screenshots. Lives while its context does.
class Renderer {
 public:
  Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer();

  // One frame: extraction, the passes, screenshots. `window_size` in physical pixels.
  void render(World& world, glm::uvec2 window_size);

  GpuImages& images() { return images_; }

 private:
  struct ProgramKey {
    uint8_t kind = 0;  // DrawItem::Kind, or one of the renderer's own programs
    AssetId shader = 0;
    uint64_t revision = 0;
    bool alpha_mask = false;
    bool skinned = false;
    friend auto operator<=>(const ProgramKey&, const ProgramKey&) = default;
  };
  struct DrawState;
  struct ViewBlock;

  GpuProgram* program_for(const DrawItem& item, const AssetStore<Shader>* shaders);
  void render_shadow(World& world, const RenderFrame& frame, DiagnosticsStore* diagnostics);
  void render_view(World& world, const RenderFrame& frame, const ViewPlan& view, glm::uvec2 window_size,
                   DiagnosticsStore* diagnostics, std::size_t index);
  void draw_items(World& world, const RenderFrame& frame, const std::vector<uint32_t>& items,
                  bool transparent);
  void upload_view_block(const ViewBlock& block);
  void upload_joints(const RenderFrame& frame);
  GLintptr joint_byte_offset(const DrawItem& item, const RenderFrame& frame) const;
  // Uploads the item's joints (when skinned) and draws its mesh with the bound program.
  void draw_mesh(const GpuMesh& mesh, const DrawItem& item, const RenderFrame& frame);
  void draw_skybox(World& world, const ViewPlan& view, bool flipped);
  void draw_lines(World& world);
  void capture_screenshots(World& world, glm::uvec2 window_size);

  RenderFrame frame_;
  GpuMeshes meshes_;
  GpuImages images_;
  GpuTimers timers_;
  std::map<ProgramKey, GpuProgram> programs_;
  GpuProgram shadow_program_;
  GpuProgram skinned_shadow_program_;
  GpuProgram skybox_program_;
  GpuProgram lines_program_;
  GlBuffer view_block_;
  GlBuffer joint_block_;
  GlTexture shadow_map_;
  GlFramebuffer shadow_framebuffer_;
  GlVertexArray empty_vertex_array_;
  GlVertexArray lines_vertex_array_;
  GlBuffer lines_buffer_;
  // The shadow map's matrix and parameters, for the views of this frame.
  std::optional<std::tuple<glm::mat4, glm::vec4>> shadow_;
  std::vector<glm::mat4> joint_upload_;
  std::vector<std::size_t> joint_offsets_;  // bytes, per draw of the frame
  std::size_t joint_alignment_ = 256;
  uint64_t screenshot_cursor_ = 0;
  uint64_t frame_count_ = 0;
  std::vector<std::future<void>> screenshot_writes_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace engine
