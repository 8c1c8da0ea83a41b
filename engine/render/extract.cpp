#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/assets/store.hpp"
#include "engine/render/frustum.hpp"
#include "engine/render/material_plugin.hpp"
#include "engine/render/render_frame.hpp"
#include "engine/render/view_visibility.hpp"
#include "engine/scene/aabb.hpp"
#include "engine/scene/skin.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

namespace engine {

namespace {

constexpr float four_pi = 12.566371f;

glm::vec3 linear_rgb(glm::vec4 srgb) { return glm::vec3(linear_from_srgb(srgb)); }

bool shown(const EffectiveVisibility* visibility) { return !visibility || visibility->visible; }

void gather_views(World& world, glm::uvec2 window_size, RenderFrame& frame) {
  const auto* images = world.resource<AssetStore<Image>>();
  const auto* default_clear = world.resource<ClearColor>();
  const glm::vec4 clear_default = default_clear ? default_clear->color : ClearColor{}.color;
  for (auto [entity, camera, transform, fog, skybox, visibility] :
       world.query<Entity, const Camera3d, const WorldTransform, Optional<const DistanceFog>, Optional<const Skybox>,
                   Optional<const EffectiveVisibility>>()) {
    if (!camera.is_active || !shown(visibility)) continue;
    glm::uvec2 target = window_size;
    if (camera.target_image) {
      const Image* image = images ? images->get(*camera.target_image) : nullptr;
      if (!image) continue;
      target = {image->width, image->height};
    }
    if (target.x == 0 || target.y == 0) continue;
    ViewPlan view;
    view.camera = entity;
    view.settings = camera;
    view.target_size = target;
    view.viewport = camera.viewport.value_or(Viewport{{0, 0}, target});
    view.viewport.physical_position = glm::min(view.viewport.physical_position, target);
    view.viewport.physical_size = glm::min(view.viewport.physical_size, target - view.viewport.physical_position);
    if (view.viewport.physical_size.x == 0 || view.viewport.physical_size.y == 0) continue;
    const float aspect = static_cast<float>(view.viewport.physical_size.x) / static_cast<float>(view.viewport.physical_size.y);
    view.view = view_matrix(transform);
    view.projection = projection_matrix(camera.projection, aspect);
    view.position = translation_of(transform);
    view.clears = camera.clear.mode != CameraClear::Mode::Keep;
    view.clear_color = camera.clear.mode == CameraClear::Mode::Color ? camera.clear.color : clear_default;
    if (fog) view.fog = *fog;
    if (skybox) view.skybox = *skybox;
    frame.views.push_back(std::move(view));
  }
  // Images first, so that a window camera can show what an image camera drew this very frame. Equal
  // keys keep their query order.
  std::vector<std::size_t> order(frame.views.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto key = [&](std::size_t i) {
    const ViewPlan& view = frame.views[i];
    return std::tuple(!view.settings.target_image.has_value(), view.settings.order, i);
  };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  std::vector<ViewPlan> sorted;
  sorted.reserve(order.size());
  for (const std::size_t i : order) sorted.push_back(std::move(frame.views[i]));
  frame.views = std::move(sorted);
}

void gather_lights(World& world, RenderFrame& frame) {
  for (auto [light, transform, cascade, visibility] :
       world.query<const DirectionalLight, const WorldTransform, Optional<const CascadeShadowConfig>,
                   Optional<const EffectiveVisibility>>()) {
    if (!shown(visibility)) continue;
    DirectionalLightPlan plan;
    const glm::vec3 forward = -glm::vec3(transform.matrix[2]);
    const float length = glm::length(forward);
    plan.direction = length > 0.0f ? forward / length : glm::vec3(0, -1, 0);
    plan.radiance = linear_rgb(light.color) * light.illuminance;
    plan.shadows = light.shadows_enabled;
    plan.depth_bias = light.shadow_depth_bias;
    plan.normal_bias = light.shadow_normal_bias;
    if (cascade) plan.cascade = *cascade;
    frame.directional_lights.push_back(plan);
  }
  for (auto [light, transform, visibility] :
       world.query<const PointLight, const WorldTransform, Optional<const EffectiveVisibility>>()) {
    if (!shown(visibility)) continue;
    frame.point_lights.push_back(
        {translation_of(transform), linear_rgb(light.color) * (light.intensity / four_pi), light.range, light.radius});
  }
  const auto* ambient = world.resource<AmbientLight>();
  const AmbientLight value = ambient ? *ambient : AmbientLight{};
  frame.ambient = linear_rgb(value.color) * value.brightness;
}

struct Common {
  const WorldTransform* transform = nullptr;
  Handle<Mesh> mesh;
  const Aabb* aabb = nullptr;
  bool casts = true;
  bool receives = true;
  const SkinnedMesh* skin = nullptr;
};

// Appends the item, culls it in every view and files it into each view's list.
void add_draw(World& world, RenderFrame& frame, const std::vector<Frustum>& frustums, const Common& common,
              DrawItem item, std::vector<std::pair<Entity, bool>>& unseen) {
  item.model = common.transform->matrix;
  item.mesh = common.mesh;
  item.casts_shadows = item.casts_shadows && common.casts;
  item.receives_shadows = common.receives;
  if (common.skin) {
    item.joint_offset = static_cast<uint32_t>(frame.joint_matrices.size());
    const auto before = frame.joint_matrices.size();
    std::vector<glm::mat4> matrices;
    joint_matrices(world, *common.skin, matrices);
    frame.joint_matrices.insert(frame.joint_matrices.end(), matrices.begin(), matrices.end());
    item.joint_count = static_cast<uint32_t>(frame.joint_matrices.size() - before);
  }
  // Skinned vertices leave their bind-pose bounds, so they are never culled.
  if (common.aabb && item.joint_count == 0) item.bounds = *common.aabb;
  const auto index = static_cast<uint32_t>(frame.draws.size());
  for (std::size_t v = 0; v < frame.views.size(); ++v) {
    if (item.bounds && !frustums[v].intersects(*item.bounds, item.model)) continue;
    item.in_any_view = true;
    (item.blended ? frame.views[v].transparent : frame.views[v].opaque).push_back(index);
  }
  if (auto* flag = world.get_mut<ViewVisibility>(item.entity)) {
    if (flag->visible != item.in_any_view) flag->visible = item.in_any_view;
  } else {
    unseen.emplace_back(item.entity, item.in_any_view);
  }
  frame.draws.push_back(item);
}

template <class M>
void gather_material(World& world, RenderFrame& frame, const std::vector<Frustum>& frustums, DrawItem::Kind kind,
                     std::vector<std::pair<Entity, bool>>& unseen) {
  const auto* store = world.resource<AssetStore<M>>();
  if (!store) return;
  for (auto [entity, transform, mesh, material, visibility, aabb, no_cast, no_receive, skin] :
       world.query<Entity, const WorldTransform, const MeshRef, const MaterialRef<M>, Optional<const EffectiveVisibility>,
                   Optional<const Aabb>, Optional<const NotShadowCaster>, Optional<const NotShadowReceiver>,
                   Optional<const SkinnedMesh>>()) {
    if (!shown(visibility)) continue;
    const M* value = store->get(material.handle);
    if (!value) continue;
    DrawItem item;
    item.entity = entity;
    item.kind = kind;
    item.material_key = (uint64_t{static_cast<uint8_t>(kind)} << 40) | material.handle.id;
    if constexpr (std::is_same_v<M, StandardMaterial>) {
      item.standard = value;
      item.blended = value->alpha_mode == AlphaMode::Blend;
    } else if constexpr (std::is_same_v<M, ExtendedMaterial>) {
      item.standard = &value->base;
      item.fragment_shader = value->fragment_shader;
      item.blended = value->base.alpha_mode == AlphaMode::Blend;
    } else {
      item.custom = value;
      item.blended = value->alpha_mode == AlphaMode::Blend;
      item.casts_shadows = value->casts_shadows;
    }
    add_draw(world, frame, frustums, {&transform, mesh.handle, aabb, !no_cast, !no_receive, skin}, item, unseen);
  }
}

void gather_game_materials(World& world, RenderFrame& frame, const std::vector<Frustum>& frustums,
                           std::vector<std::pair<Entity, bool>>& unseen) {
  const auto* sources = world.resource<CustomMaterialSources>();
  if (!sources || sources->collectors.empty()) return;
  std::vector<CustomDraw> found;
  for (const auto& collect : sources->collectors) collect(world, found);
  for (const CustomDraw& draw : found) {
    const auto* transform = world.get<WorldTransform>(draw.entity);
    const auto* mesh = world.get<MeshRef>(draw.entity);
    if (!transform || !mesh || !shown(world.get<EffectiveVisibility>(draw.entity))) continue;
    DrawItem item;
    item.entity = draw.entity;
    item.kind = DrawItem::Kind::Custom;
    item.custom = draw.material;
    item.material_key = draw.material_key;
    item.blended = draw.material->alpha_mode == AlphaMode::Blend;
    item.casts_shadows = draw.material->casts_shadows;
    add_draw(world, frame, frustums,
             {transform, mesh->handle, world.get<Aabb>(draw.entity), !world.has<NotShadowCaster>(draw.entity),
              !world.has<NotShadowReceiver>(draw.entity), world.get<SkinnedMesh>(draw.entity)},
             item, unseen);
  }
}

void sort_lists(RenderFrame& frame) {
  for (ViewPlan& view : frame.views) {
    std::sort(view.opaque.begin(), view.opaque.end(), [&](uint32_t a, uint32_t b) {
      const DrawItem& x = frame.draws[a];
      const DrawItem& y = frame.draws[b];
      if (x.material_key != y.material_key) return x.material_key < y.material_key;
      return x.mesh.id < y.mesh.id;
    });
    const glm::mat4 view_matrix = view.view;
    auto depth = [&](uint32_t index) { return (view_matrix * frame.draws[index].model[3]).z; };
    // View-space z is negative in front of the eye: the farthest has the smallest z and draws first.
    std::sort(view.transparent.begin(), view.transparent.end(), [&](uint32_t a, uint32_t b) {
      const float depth_a = depth(a);
      const float depth_b = depth(b);
      return depth_a != depth_b ? depth_a < depth_b : a < b;
    });
  }
}

}  // namespace

void RenderFrame::clear() {
  draws.clear();
  views.clear();
  directional_lights.clear();
  point_lights.clear();
  joint_matrices.clear();
  ambient = glm::vec3(0.0f);
}

void extract_frame(World& world, glm::uvec2 window_size, RenderFrame& frame) {
  frame.clear();
  gather_views(world, window_size, frame);
  gather_lights(world, frame);
  std::vector<Frustum> frustums;
  frustums.reserve(frame.views.size());
  for (const ViewPlan& view : frame.views) frustums.push_back(Frustum::from_view_projection(view.projection * view.view));
  std::vector<std::pair<Entity, bool>> unseen;
  gather_material<StandardMaterial>(world, frame, frustums, DrawItem::Kind::Standard, unseen);
  gather_material<ExtendedMaterial>(world, frame, frustums, DrawItem::Kind::Extended, unseen);
  gather_material<CustomMaterial>(world, frame, frustums, DrawItem::Kind::Custom, unseen);
  gather_game_materials(world, frame, frustums, unseen);
  // Pointers into the stores stay valid: inserting a component touches no asset.
  for (const auto& [entity, visible] : unseen) world.insert(entity, ViewVisibility{visible});
  sort_lists(frame);
}

}  // namespace engine
