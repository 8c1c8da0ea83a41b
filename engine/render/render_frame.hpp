#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/world.hpp"
#include "engine/image/image.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/custom_material.hpp"
#include "engine/render/environment.hpp"
#include "engine/render/frustum.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material_plugin.hpp"
#include "engine/scene/aabb.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/scene/skin.hpp"
#include "engine/shader/shader.hpp"

namespace engine {

// The CPU half of a frame: what every camera draws, culled and sorted, gathered from the world without
// touching the GPU. The GL half only executes it.
struct DrawItem {
  enum class Kind : uint8_t { Standard, Extended, Custom };

  Entity entity;
  glm::mat4 model{1.0f};
  Handle<Mesh> mesh;
  Kind kind = Kind::Standard;
  const StandardMaterial* standard = nullptr;  // standard and extended
  const CustomMaterial* custom = nullptr;
  Handle<Shader> fragment_shader;  // extended
  uint64_t material_key = 0;
  bool blended = false;
  bool casts_shadows = true;
  bool receives_shadows = true;
  bool in_any_view = false;
  // Local bounds for culling (views and the shadow map); none draws everywhere.
  std::optional<Aabb> bounds;
  // Into `RenderFrame::joint_matrices`; count 0 when not skinned.
  uint32_t joint_offset = 0;
  uint32_t joint_count = 0;
};

struct ViewPlan {
  Entity camera;
  Camera3d settings;
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 position{0.0f};
  glm::uvec2 target_size{0, 0};  // physical pixels
  Viewport viewport;
  glm::vec4 clear_color{0.0f};  // sRGB
  bool clears = true;
  std::optional<DistanceFog> fog;
  std::optional<Skybox> skybox;
  // Indices into `RenderFrame::draws`: opaque and masked ones grouped by material and mesh, blended
  // ones from far to near.
  std::vector<uint32_t> opaque;
  std::vector<uint32_t> transparent;
};

struct DirectionalLightPlan {
  glm::vec3 direction{0.0f, -1.0f, 0.0f};  // where the light travels
  glm::vec3 radiance{0.0f};                // linear colour times illuminance
  bool shadows = false;
  float depth_bias = 0.0f;
  float normal_bias = 0.0f;
  CascadeShadowConfig cascade;
};

struct PointLightPlan {
  glm::vec3 position{0.0f};
  glm::vec3 intensity{0.0f};  // linear colour times candela
  float range = 0.0f;
  float radius = 0.0f;
};

struct RenderFrame {
  std::vector<DrawItem> draws;
  std::vector<ViewPlan> views;  // in drawing order
  std::vector<DirectionalLightPlan> directional_lights;
  std::vector<PointLightPlan> point_lights;
  glm::vec3 ambient{0.0f};  // linear colour times brightness
  std::vector<glm::mat4> joint_matrices;

  // Working storage of the extraction, kept so that a frame allocates nothing once it has warmed up.
  struct SortKey {
    uint64_t material = 0;
    uint64_t mesh = 0;
    float depth = 0.0f;
    uint32_t index = 0;
  };
  std::vector<Frustum> frustums;  // one per view
  std::vector<std::pair<Entity, bool>> unseen;
  std::vector<CustomDraw> custom_draws;
  std::vector<SortKey> sort_keys;
  const SkinnedMesh* last_skin = nullptr;  // the skin whose matrices were written last, this frame
  uint32_t last_joint_offset = 0;

  // Empties the lists for the next frame, keeping their storage (views are refilled in place).
  void clear();
};

// Gathers the frame: cameras (window size in physical pixels for window targets; image sizes from the
// image store), lights, drawable entities with their materials, per-view culling on `Aabb` (which
// also writes every drawable's `ViewVisibility`), and the sorted draw lists.
void extract_frame(World& world, glm::uvec2 window_size, RenderFrame& frame);
// What a frame that draws nothing needs: the views and every drawable's `ViewVisibility`; no draw
// lists, joint matrices or lights.
void cull_frame(World& world, glm::uvec2 window_size, RenderFrame& frame);

}  // namespace engine
