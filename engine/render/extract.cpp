#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <tuple>

#include "engine/app/task_pool.hpp"
#include "engine/assets/store.hpp"
#include "engine/assets/store_lookup.hpp"
#include "engine/ecs/kept_places.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/render/frustum.hpp"
#include "engine/render/material_plugin.hpp"
#include "engine/render/render_frame.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/render/view_visibility.hpp"
#include "engine/scene/aabb.hpp"
#include "engine/scene/skin.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"
#include "engine/window/window.hpp"

namespace engine {

namespace {

constexpr float FOUR_PI = 4.0f * std::numbers::pi_v<float>;
// A material slot no item has drawn with for this many frames is freed.
constexpr uint64_t MATERIAL_SLOT_IDLE_FRAMES = 120;

glm::vec3 linear_rgb(glm::vec4 srgb) {
  return glm::vec3(linear_from_srgb(srgb));
}

bool shown(const EffectiveVisibility* visibility) {
  return !visibility || visibility->visible;
}

// Fills `frame.views` in drawing order, reusing last frame's plans (and their lists' storage).
void gather_views(World& world, glm::uvec2 window_size, RenderFrame& frame) {
  const auto* images = world.resource<AssetStore<Image>>();
  const auto* default_clear = world.resource<ClearColor>();
  const glm::vec4 clear_default = default_clear ? default_clear->color : ClearColor{}.color;
  std::size_t count = 0;
  for (auto [entity, camera, transform, fog, skybox, visibility] :
       world.query<Entity, const Camera3d, const WorldTransform, Optional<const DistanceFog>,
                   Optional<const Skybox>, Optional<const EffectiveVisibility>>()) {
    if (!camera.is_active || !shown(visibility)) continue;
    glm::uvec2 target = window_size;
    if (camera.target_image) {
      const Image* image = images ? images->get(*camera.target_image) : nullptr;
      if (!image) continue;
      target = {image->width, image->height};
    }
    if (target.x == 0 || target.y == 0) continue;
    Viewport viewport = camera.viewport.value_or(Viewport{{0, 0}, target});
    viewport.physical_position = glm::min(viewport.physical_position, target);
    viewport.physical_size = glm::min(viewport.physical_size, target - viewport.physical_position);
    if (viewport.physical_size.x == 0 || viewport.physical_size.y == 0) continue;
    if (count == frame.views.size()) frame.views.emplace_back();
    ViewPlan& view = frame.views[count++];
    view.camera = entity;
    view.settings = camera;
    view.target_size = target;
    view.viewport = viewport;
    const float aspect =
        static_cast<float>(viewport.physical_size.x) / static_cast<float>(viewport.physical_size.y);
    view.view = view_matrix(transform);
    view.projection = projection_matrix(camera.projection, aspect);
    view.position = translation_of(transform);
    view.clears = camera.clear.mode != CameraClear::Mode::Keep;
    view.clear_color = camera.clear.mode == CameraClear::Mode::Color ? camera.clear.color : clear_default;
    view.fog = fog ? std::optional(*fog) : std::nullopt;
    view.skybox = skybox ? std::optional(*skybox) : std::nullopt;
    view.opaque.clear();
    view.transparent.clear();
  }
  frame.views.resize(count);
  // Images first, so that a window camera can show what an image camera drew this very frame. Equal
  // keys keep their query order.
  std::stable_sort(frame.views.begin(), frame.views.end(), [](const ViewPlan& a, const ViewPlan& b) {
    return std::tuple(!a.settings.target_image.has_value(), a.settings.order) <
           std::tuple(!b.settings.target_image.has_value(), b.settings.order);
  });
  frame.frustums.clear();
  for (const ViewPlan& view : frame.views)
    frame.frustums.push_back(Frustum::from_view_projection(view.projection * view.view));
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
    frame.point_lights.push_back({translation_of(transform),
                                  linear_rgb(light.color) * (light.intensity / FOUR_PI), light.range,
                                  light.radius});
  }
  const auto* ambient = world.resource<AmbientLight>();
  const AmbientLight value = ambient ? *ambient : AmbientLight{};
  frame.ambient = linear_rgb(value.color) * value.brightness;
}

// What every drawable brings besides its material, and what the pass wants from it.
struct Common {
  Entity entity;
  const WorldTransform* transform = nullptr;
  Handle<Mesh> mesh;
  const Aabb* aabb = nullptr;
  bool casts = true;
  bool receives = true;
  const SkinnedMesh* skin = nullptr;
};

enum class Pass : uint8_t { CullOnly, Full };

bool skinned(const SkinnedMesh* skin) {
  return skin && !skin->inverse_bind_matrices.empty();
}

// The parts of one skinned mesh carry the same skin and the same joints, and come one after another.
bool same_skin(const SkinnedMesh& a, const SkinnedMesh& b) {
  return !a.skin.is_null() && a.skin == b.skin && a.joints.size() == b.joints.size() &&
         std::equal(a.joints.begin(), a.joints.end(), b.joints.begin());
}

// Whether any view may see it; skinned vertices leave their bind-pose bounds, so those are never culled.
bool seen_by_any(const RenderFrame& frame, const Common& common) {
  if (frame.views.empty()) return false;
  if (!common.aabb || skinned(common.skin)) return true;
  for (const Frustum& frustum : frame.frustums) {
    if (frustum.intersects(*common.aabb, common.transform->matrix)) return true;
  }
  return false;
}

// Writes the flag when it changes, or files the entity among those still without one; true when it wrote.
bool flag(std::vector<std::pair<Entity, bool>>& unseen, Entity entity, const Mut<ViewVisibility>& flag,
          bool visible) {
  if (!flag) {
    unseen.emplace_back(entity, visible);
  } else if (flag.read().visible != visible) {
    flag->visible = visible;
    return true;
  }
  return false;
}

// Appends the item (made in place by `fill`), culls it in every view and files it into each view's list.
// Joint matrices go straight into the frame's buffer, and only for skinned items some view draws: a
// skinned item no view draws is left out, as nothing else may draw it unposed.
template <class Fill>
void add_draw(const World& world, RenderFrame& frame, const Common& common, Mut<ViewVisibility> visibility,
              Fill&& fill) {
  const bool in_any_view = seen_by_any(frame, common);
  flag(frame.unseen, common.entity, visibility, in_any_view);
  const bool deformed = skinned(common.skin);
  if (deformed && !in_any_view) return;
  const auto index = static_cast<uint32_t>(frame.draws.size());
  DrawItem& item = frame.draws.emplace_back();
  item.entity = common.entity;
  fill(item);
  item.model = common.transform->matrix;
  item.mesh = common.mesh;
  item.casts_shadows = item.casts_shadows && common.casts;
  item.receives_shadows = common.receives;
  item.in_any_view = in_any_view;
  if (deformed) {
    const SkinnedMesh& skin = *common.skin;
    item.joint_count = static_cast<uint32_t>(skin.inverse_bind_matrices.size());
    if (frame.last_skin && same_skin(*frame.last_skin, skin)) {
      item.joint_offset = frame.last_joint_offset;
    } else {
      item.joint_offset = static_cast<uint32_t>(frame.joint_matrices.size());
      frame.joint_matrices.resize(frame.joint_matrices.size() + item.joint_count);
      write_joint_matrices(world, skin,
                           std::span(frame.joint_matrices).subspan(item.joint_offset, item.joint_count));
      frame.last_skin = &skin;
      frame.last_joint_offset = item.joint_offset;
    }
  } else if (common.aabb) {
    item.bounds = *common.aabb;
  }
  if (!in_any_view) return;
  for (std::size_t v = 0; v < frame.views.size(); ++v) {
    if (item.bounds && !frame.frustums[v].intersects(*item.bounds, item.model)) continue;
    (item.blended ? frame.views[v].transparent : frame.views[v].opaque).push_back(index);
  }
}

// The slot of the frame's copy of a material, copied again when the asset's revision moved on. Items
// of one material mostly come one after another, so the last answer is tried first.
template <class Copy>
uint32_t material_slot(RenderFrame& frame, uint64_t key, uint64_t revision, MaterialKind kind, Copy&& copy) {
  if (frame.last_material_key == key) return frame.last_material_slot;
  auto [found, added] = frame.material_slots.try_emplace(key, 0);
  if (added) {
    if (frame.free_material_slots.empty()) {
      found->second = static_cast<uint32_t>(frame.materials.size());
      frame.materials.emplace_back();
    } else {
      found->second = frame.free_material_slots.back();
      frame.free_material_slots.pop_back();
      frame.materials[found->second] = FrameMaterial{};
    }
  }
  FrameMaterial& material = frame.materials[found->second];
  if (added || material.revision != revision) {
    material.key = key;
    material.revision = revision;
    material.kind = kind;
    copy(material);
  }
  material.last_drawn = frame.number;
  frame.last_material_key = key;
  frame.last_material_slot = found->second;
  return found->second;
}

void free_idle_materials(RenderFrame& frame) {
  if (frame.number % MATERIAL_SLOT_IDLE_FRAMES != 0) return;
  for (uint32_t slot = 0; slot < frame.materials.size(); ++slot) {
    FrameMaterial& material = frame.materials[slot];
    if (material.key == 0 || material.last_drawn + MATERIAL_SLOT_IDLE_FRAMES >= frame.number) continue;
    frame.material_slots.erase(material.key);
    material = FrameMaterial{};
    frame.free_material_slots.push_back(slot);
  }
}

// How many meshes ahead the cull-only pass asks for placements.
constexpr uint32_t CULL_READ_AHEAD = 6;

// Beyond this id, or with ids this sparse, the table would cost more than it saves.
constexpr AssetId LOADED_TABLE_MAX_ID = 1u << 20;

template <class M>
void note_loaded(RenderFrame::LoadedIds& ids, const AssetStore<M>& store) {
  ids.stamp = store.presence_stamp();
  AssetId top = 0;
  store.for_each([&](Handle<M> handle, const M&) { top = std::max(top, handle.id); });
  ids.by_id = top < LOADED_TABLE_MAX_ID;
  ids.loaded.assign(ids.by_id ? std::size_t{top} + 1 : 0, 0);
  if (!ids.by_id) return;
  store.for_each([&](Handle<M> handle, const M&) { ids.loaded[handle.id] = 1; });
}

// A frame that draws nothing looks only at what culling needs. The loop is cut into pieces over the
// engine's threads: each piece reads the world and its own store lookup, and keeps its new entities
// and its note of the flags' latest change to itself until they are merged in piece order below.
template <class M>
void cull_material(World& world, RenderFrame& frame, MaterialKind kind) {
  const auto* store = world.resource<AssetStore<M>>();
  if (!store) return;
  RenderFrame::LoadedIds& ids = frame.loaded_materials[static_cast<std::size_t>(kind)];
  if (ids.stamp != store->presence_stamp()) note_loaded(ids, *store);
  // The store is asked (through a memo, made only then) when the table could not be made.
  const auto loaded = [&ids](Handle<M> handle, std::optional<StoreLookup<M>>& materials) {
    if (materials) return materials->get(handle) != nullptr;
    return handle.id < ids.loaded.size() && ids.loaded[handle.id] != 0;
  };
  const auto query = world.query<Entity, With<MeshRef>, const MaterialRef<M>, Optional<const Aabb>,
                                 Optional<ViewVisibility>>();
  // Propagation adds placements and visibility in tree order, so their pools do not line up with the
  // meshes'; their places are kept (see `CullPlaces`).
  const auto placements = world.query<const WorldTransform>();
  const auto visibilities = world.query<const EffectiveVisibility>();
  const auto skins = world.query<const SkinnedMesh>();
  RenderFrame::CullPlaces& places = frame.cull_places[static_cast<std::size_t>(kind)];
  const std::array<uint64_t, 4> layouts{query.layout(), placements.layout(), visibilities.layout(),
                                        skins.layout()};
  if (places.layouts != layouts) {
    places.layouts = layouts;
    next_epoch(places.epoch, places.by_place);
  }
  const uint32_t size = query.driver_size();
  places.by_place.resize(size);
  const TaskPool* tasks = world.resource<TaskPool>();
  const std::size_t pieces = pieces_for(tasks, size);
  if (frame.cull_shares.size() < pieces) frame.cull_shares.resize(pieces);
  const auto cull_piece = [&](std::size_t piece) {
    RenderFrame::CullShare& share = frame.cull_shares[piece];
    share.unseen.clear();
    share.flipped = Entity{};
    share.latest = 0;
    std::optional<StoreLookup<M>> materials;
    if (!ids.by_id) materials.emplace(store);
    const auto from = static_cast<uint32_t>(size * piece / pieces);
    const auto to = static_cast<uint32_t>(size * (piece + 1) / pieces);
    const auto range = query.range(from, to);
    for (auto it = range.begin(); it != range.end(); ++it) {
      const uint32_t place = it.place();
      // Placements are scattered over their pool: asking for those a few meshes ahead hides the wait.
      if (place + CULL_READ_AHEAD < to) {
        const RenderFrame::CullPlaces::Entry& ahead = places.by_place[place + CULL_READ_AHEAD];
        if (ahead.epoch == places.epoch && ahead.world != ComponentPool::absent)
          __builtin_prefetch(&std::get<0>(placements.at(ahead.world)));
      }
      const auto [entity, material, aabb, flag_value] = *it;
      RenderFrame::CullPlaces::Entry& found = places.by_place[place];
      if (found.epoch != places.epoch)
        found = {placements.place_of(entity), visibilities.place_of(entity), skins.place_of(entity),
                 places.epoch};
      if (found.world == ComponentPool::absent) continue;
      const EffectiveVisibility* visibility =
          found.effective == ComponentPool::absent ? nullptr : &std::get<0>(visibilities.at(found.effective));
      if (!shown(visibility) || !loaded(material.handle, materials)) continue;
      const SkinnedMesh* skin =
          found.skin == ComponentPool::absent ? nullptr : &std::get<0>(skins.at(found.skin));
      const Common common{entity, &std::get<0>(placements.at(found.world)), {}, aabb, true, true, skin};
      if (flag(share.unseen, entity, flag_value.noting_latest_in(&share.latest), seen_by_any(frame, common)))
        share.flipped = entity;
    }
  };
  run_pieces(tasks, pieces, cull_piece);
  for (std::size_t piece = 0; piece < pieces; ++piece) {
    const RenderFrame::CullShare& share = frame.cull_shares[piece];
    frame.unseen.insert(frame.unseen.end(), share.unseen.begin(), share.unseen.end());
    // Stamped again with the same tick, through the pool's own note.
    if (!share.flipped.is_null()) world.get_mut<ViewVisibility>(share.flipped);
  }
}

template <class M>
void gather_material(World& world, RenderFrame& frame, Pass pass, DrawItem::Kind kind) {
  if (pass == Pass::CullOnly) {
    cull_material<M>(world, frame, kind);
    return;
  }
  const auto* store = world.resource<AssetStore<M>>();
  if (!store) return;
  StoreLookup<M> materials(store);
  for (auto [entity, transform, mesh, material, visibility, aabb, no_cast, no_receive, skin, flag_value] :
       world.query<Entity, const WorldTransform, const MeshRef, const MaterialRef<M>,
                   Optional<const EffectiveVisibility>, Optional<const Aabb>, Optional<const NotShadowCaster>,
                   Optional<const NotShadowReceiver>, Optional<const SkinnedMesh>,
                   Optional<ViewVisibility>>()) {
    if (!shown(visibility)) continue;
    const M* value = materials.get(material.handle);
    if (!value) continue;
    const Common common{entity, &transform, mesh.handle, aabb, !no_cast, !no_receive, skin};
    add_draw(world, frame, common, flag_value, [&](DrawItem& item) {
      item.kind = kind;
      item.material_key = (uint64_t{static_cast<uint8_t>(kind)} << 40) | material.handle.id;
      item.material = material_slot(frame, item.material_key, materials.revision(material.handle), kind,
                                    [&](FrameMaterial& copy) {
                                      if constexpr (std::is_same_v<M, StandardMaterial>) {
                                        copy.standard = *value;
                                      } else if constexpr (std::is_same_v<M, ExtendedMaterial>) {
                                        copy.standard = value->base;
                                        copy.shader = value->fragment_shader;
                                      } else {
                                        copy.custom = *value;
                                        copy.shader = value->shader;
                                      }
                                    });
      if constexpr (std::is_same_v<M, StandardMaterial>) {
        item.blended = value->alpha_mode == AlphaMode::Blend;
      } else if constexpr (std::is_same_v<M, ExtendedMaterial>) {
        item.blended = value->base.alpha_mode == AlphaMode::Blend;
      } else {
        item.blended = value->alpha_mode == AlphaMode::Blend;
        item.casts_shadows = value->casts_shadows;
      }
    });
  }
}

void gather_game_materials(World& world, RenderFrame& frame, Pass pass) {
  const auto* sources = world.resource<CustomMaterialSources>();
  if (!sources || sources->collectors.empty()) return;
  auto& found = frame.custom_draws;
  found.clear();
  for (const auto& collect : sources->collectors)
    collect(world, found);
  frame.last_skin = nullptr;  // the collectors may have moved components
  for (const CustomDraw& draw : found) {
    const auto* transform = world.get<WorldTransform>(draw.entity);
    const auto* mesh = world.get<MeshRef>(draw.entity);
    if (!transform || !mesh || !shown(world.get<EffectiveVisibility>(draw.entity))) continue;
    const Common common{draw.entity,
                        transform,
                        mesh->handle,
                        world.get<Aabb>(draw.entity),
                        !world.has<NotShadowCaster>(draw.entity),
                        !world.has<NotShadowReceiver>(draw.entity),
                        world.get<SkinnedMesh>(draw.entity)};
    auto* pool = world.pool_of<ViewVisibility>();
    const uint32_t at = pool ? pool->find(draw.entity) : ComponentPool::absent;
    const Mut<ViewVisibility> flag_value =
        at == ComponentPool::absent ? Mut<ViewVisibility>()
                                    : Mut<ViewVisibility>(&pool->value(at), &pool->changed_data()[at],
                                                          world.change_tick(), pool->latest_change_data());
    if (pass == Pass::CullOnly) {
      flag(frame.unseen, draw.entity, flag_value, seen_by_any(frame, common));
      continue;
    }
    add_draw(world, frame, common, flag_value, [&](DrawItem& item) {
      item.kind = DrawItem::Kind::Custom;
      item.material_key = draw.material_key;
      item.material =
          material_slot(frame, draw.material_key, draw.revision, item.kind, [&](FrameMaterial& copy) {
            copy.custom = *draw.material;
            copy.shader = draw.material->shader;
          });
      item.blended = draw.material->alpha_mode == AlphaMode::Blend;
      item.casts_shadows = draw.material->casts_shadows;
    });
  }
}

// Opaque lists by material and mesh (ties in gathering order), blended ones from far to near; the
// keys are taken once per item rather than in every comparison.
void sort_lists(RenderFrame& frame) {
  auto& keys = frame.sort_keys;
  for (ViewPlan& view : frame.views) {
    keys.clear();
    for (const uint32_t index : view.opaque) {
      const DrawItem& item = frame.draws[index];
      keys.push_back({item.material_key, item.mesh.id, 0.0f, index});
    }
    std::sort(keys.begin(), keys.end(), [](const RenderFrame::SortKey& a, const RenderFrame::SortKey& b) {
      return std::tie(a.material, a.mesh, a.index) < std::tie(b.material, b.mesh, b.index);
    });
    for (std::size_t i = 0; i < keys.size(); ++i)
      view.opaque[i] = keys[i].index;

    keys.clear();
    // View-space z is negative in front of the eye: the farthest has the smallest z and draws first.
    for (const uint32_t index : view.transparent)
      keys.push_back({0, 0, (view.view * frame.draws[index].model[3]).z, index});
    std::sort(keys.begin(), keys.end(), [](const RenderFrame::SortKey& a, const RenderFrame::SortKey& b) {
      return a.depth != b.depth ? a.depth < b.depth : a.index < b.index;
    });
    for (std::size_t i = 0; i < keys.size(); ++i)
      view.transparent[i] = keys[i].index;
  }
}

void gather_drawables(World& world, RenderFrame& frame, Pass pass) {
  frame.unseen.clear();
  frame.last_skin = nullptr;
  frame.last_material_key = 0;
  gather_material<StandardMaterial>(world, frame, pass, DrawItem::Kind::Standard);
  gather_material<ExtendedMaterial>(world, frame, pass, DrawItem::Kind::Extended);
  gather_material<CustomMaterial>(world, frame, pass, DrawItem::Kind::Custom);
  gather_game_materials(world, frame, pass);
  // Pointers into the stores stay valid: inserting a component touches no asset.
  for (const auto& [entity, visible] : frame.unseen)
    world.insert(entity, ViewVisibility{visible});
}

// Each hook's input, made again when the hook at its place is another one, then filled from the world.
template <class Hook>
void gather_hooks(const World& world, const std::vector<std::shared_ptr<const Hook>>& hooks,
                  std::vector<FrameHook<Hook>>& out) {
  out.resize(hooks.size());
  for (std::size_t i = 0; i < hooks.size(); ++i) {
    if (out[i].hook != hooks[i]) {
      out[i].hook = hooks[i];
      out[i].input = hooks[i]->make_input();
    }
    if (out[i].hook->extract) out[i].hook->extract(world, *out[i].input);
  }
}

// What the GL half needs besides the scene: the window's look, the shader inputs, the lines, the
// screenshots asked for since the last frame and the hooks' inputs.
void gather_rest(const World& world, RenderFrame& frame) {
  const auto* clear = world.resource<ClearColor>();
  frame.clear_color = clear ? clear->color : ClearColor{}.color;
  const auto* record = world.resource<Window>();
  frame.scale_factor = record ? record->resolution.scale() : 1.0f;
  const auto* time = world.resource<Time>();
  frame.time_seconds = time ? time->elapsed_seconds : 0.0f;
  frame.exposure = CAMERA_EXPOSURE;
  const auto* lines = world.resource<DebugLines>();
  if (lines) frame.debug_lines.assign(lines->vertices().begin(), lines->vertices().end());
  if (const auto* requests = world.resource<Messages<ScreenshotRequest>>()) {
    for (const ScreenshotRequest& request : requests->since(frame.screenshot_cursor))
      frame.screenshots.push_back(request.path);
    frame.screenshot_cursor = requests->end_id();
  }
  const auto* in_flight = world.resource<ScreenshotsInFlight>();
  frame.screenshots_in_flight = in_flight ? in_flight->count : std::make_shared<std::atomic<uint32_t>>(0);
  if (const auto* hooks = world.resource<RenderHooks>()) {
    gather_hooks(world, hooks->world_hooks, frame.world_hooks);
    gather_hooks(world, hooks->overlay_passes, frame.overlay_passes);
  } else {
    frame.world_hooks.clear();
    frame.overlay_passes.clear();
  }
}

}  // namespace

void RenderFrame::clear() {
  draws.clear();
  directional_lights.clear();
  point_lights.clear();
  joint_matrices.clear();
  debug_lines.clear();
  screenshots.clear();
  ambient = glm::vec3(0.0f);
}

void extract_frame(World& world, glm::uvec2 window_size, RenderFrame& frame) {
  frame.clear();
  ++frame.number;
  frame.window_size = window_size;
  gather_views(world, window_size, frame);
  gather_lights(world, frame);
  gather_drawables(world, frame, Pass::Full);
  sort_lists(frame);
  gather_rest(world, frame);
  free_idle_materials(frame);
}

void cull_frame(World& world, glm::uvec2 window_size, RenderFrame& frame) {
  frame.clear();
  frame.window_size = window_size;
  gather_views(world, window_size, frame);
  gather_drawables(world, frame, Pass::CullOnly);
}

}  // namespace engine
