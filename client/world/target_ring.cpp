/*
 * Draws a ring under the selected target and keeps it in step with the selection. Entering the
 * game state spawns a hidden parent entity with a disc and a rim as children, so moving or hiding
 * the parent affects both. While that state lasts, each update turns the target id into a ground
 * point, then hides the ring or moves it there and recolours the two materials shared through
 * RingMats. The id parsers are strict, and an id that does not parse hides the ring.
 */
#include "client/world/target_ring.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "client/app/app_state.hpp"
#include "engine/render/light.hpp"
#include "shared/map.hpp"

namespace client {
namespace {

using shared::TargetType;

constexpr int RING_SEGMENTS = 48;
constexpr float FULL_TURN = 2.0f * std::numbers::pi_v<float>;
// One float step below 0.91: the disc stays just inside the 0.91 circle.
constexpr float INNER_RADIUS = std::bit_cast<float>(std::bit_cast<std::uint32_t>(0.91f) - 1);
constexpr float OUTER_RADIUS = 1.05f;

// Angle of rim point k: 12 of 48 gives a quarter turn, and 48 the full turn that meets point 0
// again.
float ring_angle(int k) {
  return static_cast<float>(k) / RING_SEGMENTS * FULL_TURN;
}
glm::vec3 on_circle(int k, float radius) {
  return {std::cos(ring_angle(k)) * radius, 0.0f, std::sin(ring_angle(k)) * radius};
}

// Starts in the mob colour; update_target_ring retints it for other kinds. Colours are picked in
// sRGB, while the material takes linear values.
engine::StandardMaterial ring_material(float alpha) {
  engine::StandardMaterial material;
  material.base_color = engine::linear_from_srgb(glm::vec4(ring_colour(TargetType::Mob), alpha));
  material.alpha_mode = engine::AlphaMode::Blend;
  material.unlit = true;
  material.cull_mode = engine::CullMode::None;
  return material;
}

// The whole text must be one number in T's range. from_chars stops happily at the first foreign
// character, so "12a" would give 12 without the check on end; 4294967296 fails for uint32_t
// through the error code.
template <class T>
std::optional<T> parse_digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The ground point of the target, or none to hide the ring; clears a depleted node target.
std::optional<glm::vec2> target_point(engine::Resource<CurrentTarget>& held, const DepletedNodes& depleted,
                                      const engine::Query<const EntityId, const RenderTarget>& objects) {
  // Gives the x and z of the first entity whose id matches, or none while no such entity exists.
  // It uses the synced RenderTarget position, not the eased transform of the model.
  const auto find = [&objects](auto&& matches) -> std::optional<glm::vec2> {
    for (auto [id, render_target] : objects) {
      if (matches(id)) return glm::vec2{render_target.position.x, render_target.position.z};
    }
    return std::nullopt;
  };
  const CurrentTarget& target = held.read();
  switch (target.target_type) {
    case TargetType::Node: {
      const auto tile = parse_node_id(target.target_id);
      if (!tile) return std::nullopt;
      // Clearing the selection here, and not just hiding the ring, means the node is not picked up
      // again should its tile leave the depleted set.
      if (depleted.tiles.contains(*tile)) {
        held->target_type = TargetType::None;
        held->target_id.clear();
        return std::nullopt;
      }
      // Nodes are placed by their tile alone, at its centre: tile 12,-7 gives 12.5, -6.5.
      return glm::vec2{static_cast<float>(tile->x) + 0.5f, static_cast<float>(tile->y) + 0.5f};
    }
    case TargetType::Player:
      return find([&](const EntityId& id) {
        const auto* player = std::get_if<EntityId::Player>(&id.value);
        return player && player->key == target.target_id;
      });
    case TargetType::Npc:
      return find([&](const EntityId& id) {
        const auto* npc = std::get_if<EntityId::Npc>(&id.value);
        return npc && npc->id == target.target_id;
      });
    case TargetType::Mob: {
      const auto wanted = parse_target_u32(target.target_id);
      if (!wanted) return std::nullopt;
      return find([&](const EntityId& id) {
        const auto* mob = std::get_if<EntityId::Mob>(&id.value);
        return mob && mob->id == *wanted;
      });
    }
    case TargetType::Corpse: {
      const auto wanted = parse_target_u32(target.target_id);
      if (!wanted) return std::nullopt;
      return find([&](const EntityId& id) {
        const auto* corpse = std::get_if<EntityId::Corpse>(&id.value);
        return corpse && corpse->id == *wanted;
      });
    }
    case TargetType::None:
      break;
  }
  return std::nullopt;
}

}  // namespace

engine::Mesh ring_disc_mesh() {
  engine::Mesh mesh;
  mesh.positions.emplace_back(0.0f);
  // One point more than there are segments: the last repeats the first, so the final triangle
  // needs no wrap-around index. With the centre at index 0, the circle takes 1 to 49.
  for (int k = 0; k <= RING_SEGMENTS; ++k)
    mesh.positions.push_back(on_circle(k, INNER_RADIUS));
  mesh.normals.assign(mesh.positions.size(), {0.0f, 1.0f, 0.0f});
  std::vector<uint32_t> indices;
  for (uint32_t i = 1; i <= RING_SEGMENTS; ++i) {
    // Centre, next point, current point: the angle grows from +X towards +Z, so this order makes
    // the triangle face up.
    for (const uint32_t index : {0u, i + 1, i})
      indices.push_back(index);
  }
  mesh.indices = std::move(indices);
  return mesh;
}

engine::Mesh ring_rim_mesh() {
  engine::Mesh mesh;
  for (int k = 0; k <= RING_SEGMENTS; ++k) {
    mesh.positions.push_back(on_circle(k, INNER_RADIUS));
    mesh.positions.push_back(on_circle(k, OUTER_RADIUS));
  }
  mesh.normals.assign(mesh.positions.size(), {0.0f, 1.0f, 0.0f});
  std::vector<uint32_t> indices;
  for (uint32_t k = 0; k < RING_SEGMENTS; ++k) {
    // Points come in inner and outer pairs, so K and K + 1 are this step's pair and K + 2 and K +
    // 3 the next. The last segment, k = 47, uses 94 to 97, the final points of the 98.
    const uint32_t K = 2 * k;
    for (const uint32_t index : {K, K + 2, K + 1, K + 1, K + 2, K + 3})
      indices.push_back(index);
  }
  mesh.indices = std::move(indices);
  return mesh;
}

glm::vec3 ring_colour(TargetType type) {
  switch (type) {
    case TargetType::Node:
      return {0.3f, 0.9f, 0.3f};
    case TargetType::Corpse:
      return {1.0f, 0.78f, 0.2f};
    case TargetType::Player:
    case TargetType::Npc:
      return {0.3f, 0.55f, 1.0f};
    case TargetType::Mob:
    case TargetType::None:
      break;
  }
  return {1.0f, 0.22f, 0.12f};
}

std::optional<int32_t> parse_target_i32(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    // from_chars accepts a minus itself for signed types, so without this "+-5" would pass as -5.
    if (text.starts_with('-')) return std::nullopt;
  }
  return parse_digits<int32_t>(text);
}

std::optional<uint32_t> parse_target_u32(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.starts_with('-')) return std::nullopt;
  return parse_digits<uint32_t>(text);
}

// Further commas are left in the second part, where they fail the digit check: "3,4,5" gives none,
// as does "3, 4" because of the space.
std::optional<shared::TileCoord> parse_node_id(std::string_view text) {
  const auto comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto x = parse_target_i32(text.substr(0, comma));
  const auto y = parse_target_i32(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return shared::TileCoord{*x, *y};
}

void spawn_target_ring(engine::Deferred commands, engine::Resource<engine::AssetStore<engine::Mesh>> meshes,
                       engine::Resource<engine::AssetStore<engine::StandardMaterial>> materials) {
  const RingMats mats{materials->add(ring_material(RING_EDGE_ALPHA)),
                      materials->add(ring_material(RING_FILL_ALPHA))};
  commands.insert_resource(mats);
  // Hidden until the first update finds a point, as the default transform would show it at the
  // world origin.
  const engine::Entity ring =
      commands.spawn(GameEntity{}, TargetRing{}, engine::Transform{}, engine::Visibility::Hidden);
  commands.spawn_child(ring, engine::MeshRef{meshes->add(ring_disc_mesh())},
                       engine::MaterialRef<engine::StandardMaterial>{mats.fill}, engine::Transform{},
                       engine::NotShadowCaster{});
  commands.spawn_child(ring, engine::MeshRef{meshes->add(ring_rim_mesh())},
                       engine::MaterialRef<engine::StandardMaterial>{mats.edge}, engine::Transform{},
                       engine::NotShadowCaster{});
}

void update_target_ring(engine::Resource<CurrentTarget> target,
                        engine::Resource<const DepletedNodes> depleted,
                        engine::Query<const EntityId, const RenderTarget> objects,
                        engine::Query<engine::Transform, engine::Visibility, engine::With<TargetRing>> ring,
                        engine::OptionalResource<const RingMats> mats,
                        engine::Resource<engine::AssetStore<engine::StandardMaterial>> materials) {
  const auto only = ring.single();
  // Without exactly one ring nothing below runs, so a depleted node target also stays selected.
  if (!only) return;
  auto [transform, visibility] = *only;
  const auto point = target_point(target, *depleted, objects);
  if (!point) {
    // Visibility, position and colour are each compared first and written only when they differ,
    // so an unchanged ring causes no change to react to.
    if (visibility.read() != engine::Visibility::Hidden) *visibility = engine::Visibility::Hidden;
    return;
  }
  if (visibility.read() != engine::Visibility::Inherited) *visibility = engine::Visibility::Inherited;
  // The point's second component is world z. The lift keeps the flat ring above the ground height
  // at its centre.
  const glm::vec3 at(point->x, shared::ground_height(point->x, point->y) + RING_LIFT, point->y);
  if (transform.read().translation != at) transform->translation = at;
  if (!mats) return;
  // Read after target_point, which may have cleared the target; in that case the function has
  // already returned.
  const glm::vec3 colour = ring_colour(target.read().target_type);
  const auto tint = [&](engine::Handle<engine::StandardMaterial> id, float alpha) {
    const glm::vec4 wanted = engine::linear_from_srgb(glm::vec4(colour, alpha));
    const engine::StandardMaterial* current = materials.read().get(id);
    // Skips a material that is not in the store. The exact comparison works because the same kind
    // and alpha give the same floats on each run.
    if (current && current->base_color != wanted) materials->get_mut(id)->base_color = wanted;
  };
  tint(mats->edge, RING_EDGE_ALPHA);
  tint(mats->fill, RING_FILL_ALPHA);
}

void TargetRingPlugin::build(engine::App& app) {
  app.add_systems(engine::on_enter(AppState::Game), engine::system<&spawn_target_ring>());
  app.add_systems(engine::Update,
                  engine::system<&update_target_ring>().run_if(engine::in_state(AppState::Game)));
}

}  // namespace client
