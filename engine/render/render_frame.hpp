#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/world.hpp"
#include "engine/image/image.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/custom_material.hpp"
#include "engine/render/debug_lines.hpp"
#include "engine/render/environment.hpp"
#include "engine/render/frustum.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material_plugin.hpp"
#include "engine/render/overlay.hpp"
#include "engine/scene/aabb.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/scene/skin.hpp"
#include "engine/shader/shader.hpp"

namespace engine {

// The CPU half of a frame: what every camera draws, culled and sorted, gathered from the world without
// touching the GPU, as values. The GL half only executes it; it never sees the world.
enum class MaterialKind : uint8_t { Standard, Extended, Custom };

// A material as the frame draws it: a copy of the asset, made again when the asset changes, kept at a
// slot that stays the same from frame to frame for as long as the material is drawn.
struct FrameMaterial {
  uint64_t key = 0;  // kind and asset; 0 while the slot is free
  uint64_t revision = 0;
  MaterialKind kind = MaterialKind::Standard;
  StandardMaterial standard;  // standard and extended
  CustomMaterial custom;
  Handle<Shader> shader;    // extended: the fragment stage; custom: both stages
  uint64_t last_drawn = 0;  // `RenderFrame::number`
};

struct DrawItem {
  using Kind = MaterialKind;

  Entity entity;
  glm::mat4 model{1.0f};
  Handle<Mesh> mesh;
  Kind kind = Kind::Standard;
  uint32_t material = 0;  // into `RenderFrame::materials`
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

// A hook of `RenderHooks` with what it copied from the world for this frame.
template <class Hook>
struct FrameHook {
  std::shared_ptr<const Hook> hook;
  std::unique_ptr<HookInput> input;
};

struct RenderFrame {
  uint64_t number = 0;           // counts the extracted frames
  glm::uvec2 window_size{0, 0};  // physical pixels
  std::vector<DrawItem> draws;
  std::vector<ViewPlan> views;  // in drawing order
  std::vector<DirectionalLightPlan> directional_lights;
  std::vector<PointLightPlan> point_lights;
  glm::vec3 ambient{0.0f};  // linear colour times brightness
  std::vector<glm::mat4> joint_matrices;
  // Slots stay put while their material is drawn; one undrawn for a while is freed for another.
  std::vector<FrameMaterial> materials;
  glm::vec4 clear_color{0.0f};  // sRGB, shown when no camera draws into the window
  float scale_factor = 1.0f;    // the window's
  // The shader inputs: the app's `Time` (seconds since start) and the lights' exposure.
  float time_seconds = 0.0f;
  float exposure = CAMERA_EXPOSURE;
  std::vector<DebugLines::Vertex> debug_lines;
  std::vector<std::string> screenshots;  // files to write from this frame
  std::shared_ptr<std::atomic<uint32_t>> screenshots_in_flight;
  std::vector<FrameHook<RenderHooks::WorldHook>> world_hooks;       // in registration order
  std::vector<FrameHook<RenderHooks::OverlayPass>> overlay_passes;  // in ascending order

  // Working storage of the extraction, kept so that a frame allocates nothing once it has warmed up.
  struct SortKey {
    uint64_t material = 0;
    uint64_t mesh = 0;
    float depth = 0.0f;
    uint32_t index = 0;
  };
  std::vector<Frustum> frustums;                // one per view
  std::vector<std::pair<Entity, bool>> unseen;  // drawables still without a `ViewVisibility`
  // What one piece of a culling loop split over threads keeps to itself until the pieces are merged.
  struct alignas(64) CullShare {  // a cache line of its own: threads write their shares side by side
    std::vector<std::pair<Entity, bool>> unseen;
    Entity flipped;   // one entity whose `ViewVisibility` it rewrote
    Tick latest = 0;  // its note of the pool's latest change
  };
  std::vector<CullShare> cull_shares;
  // Where each mesh of a cull-only pass, by its place in the pool that drives the loop, has its
  // placement, visibility and skin (`ComponentPool::absent` without), found again once `epoch` moves on
  // with any of the four pools' layouts: a crowd that only moves reads them without a lookup.
  struct CullPlaces {
    struct Entry {
      uint32_t world = UINT32_MAX, effective = UINT32_MAX, skin = UINT32_MAX;
      uint32_t epoch = 0;
    };
    std::array<uint64_t, 4> layouts{};
    uint32_t epoch = 0;
    std::vector<Entry> by_place;
  };
  std::array<CullPlaces, 3> cull_places;  // by `MaterialKind`
  // Which ids of one material store hold a value, indexed by id, noted under the store's presence stamp
  // so that it is made again only when a material appears or goes; `by_id` false when the ids are too
  // far apart for a table (the store is then asked).
  struct LoadedIds {
    uint64_t stamp = 0;
    bool by_id = false;
    std::vector<uint8_t> loaded;
  };
  std::array<LoadedIds, 3> loaded_materials;  // by `MaterialKind`
  std::vector<CustomDraw> custom_draws;
  std::vector<SortKey> sort_keys;
  const SkinnedMesh* last_skin = nullptr;  // the skin whose matrices were written last, this frame
  uint32_t last_joint_offset = 0;
  std::unordered_map<uint64_t, uint32_t> material_slots;  // by key
  uint64_t last_material_key = 0;
  uint32_t last_material_slot = 0;
  std::vector<uint32_t> free_material_slots;
  uint64_t screenshot_cursor = 0;

  // Empties the lists for the next frame, keeping their storage (views are refilled in place).
  void clear();
};

// Gathers the frame: cameras (window size in physical pixels for window targets; image sizes from the
// image store), lights, drawable entities with their materials, per-view culling on `Aabb` (which
// also writes every drawable's `ViewVisibility`), the sorted draw lists, and what else the GL half
// draws: the clear colour, debug lines, screenshot requests and each hook's input.
void extract_frame(World& world, glm::uvec2 window_size, RenderFrame& frame);
// What a frame that draws nothing needs: the views and every drawable's `ViewVisibility`; no draw
// lists, joint matrices or lights.
void cull_frame(World& world, glm::uvec2 window_size, RenderFrame& frame);

}  // namespace engine
