#pragma once

#include <glm/vec2.hpp>

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "engine/assets/store.hpp"
#include "engine/render/gpu_resources.hpp"
#include "engine/render/gpu_timers.hpp"
#include "engine/render/pass_times.hpp"
#include "engine/render/render_frame.hpp"

namespace engine {

// The asset stores the renderer uploads from, read only (any may be absent).
struct RenderAssets {
  const AssetStore<Mesh>* meshes = nullptr;
  const AssetStore<Image>* images = nullptr;
  const AssetStore<Shader>* shaders = nullptr;
};

// The GL half of the renderer: executes an extracted `RenderFrame` into the window and the image
// targets, then runs the hooks' overlay passes and captures screenshots. It never sees the world. Lives
// while its context does; `context_owner` keeps that context and is handed to the hooks.
class Renderer {
 public:
  explicit Renderer(std::shared_ptr<const void> context_owner = nullptr);
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer();

  // One frame: the shadow map, the views, the overlay passes, screenshots. Gives what each pass took
  // (GPU times of earlier frames as they arrive), valid until the next call.
  const PassTimes& render(const RenderFrame& frame, const RenderAssets& assets);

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
  class Textures;

  GpuProgram* program_for(const DrawItem& item, const FrameMaterial& material,
                          const AssetStore<Shader>* shaders);
  void render_shadow(const RenderFrame& frame, const RenderAssets& assets);
  void render_view(const RenderFrame& frame, const RenderAssets& assets, const ViewPlan& view,
                   std::size_t index, RenderTextures& textures);
  void draw_items(const RenderFrame& frame, const RenderAssets& assets, const std::vector<uint32_t>& items,
                  bool transparent);
  void bind_material(GpuProgram& program, uint32_t slot, const FrameMaterial& material,
                     const RenderAssets& assets);
  void upload_view_block(const ViewBlock& block);
  void upload_joints(const RenderFrame& frame);
  GLintptr joint_byte_offset(const DrawItem& item, const RenderFrame& frame) const;
  // Uploads the item's joints (when skinned) and draws its mesh with the bound program.
  void draw_mesh(const GpuMesh& mesh, const DrawItem& item, const RenderFrame& frame);
  void draw_skybox(const RenderAssets& assets, const ViewPlan& view, bool flipped);
  void draw_lines(const RenderFrame& frame);
  void capture_screenshots(const RenderFrame& frame);

  std::shared_ptr<const void> context_owner_;
  PassTimes times_;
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
  uint64_t frame_count_ = 0;
  std::vector<std::future<void>> screenshot_writes_;
};

}  // namespace engine
