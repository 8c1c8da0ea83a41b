/*
 * Turns attack, heal and experience events into short-lived entities and ages them until they
 * vanish. init_effects has to store the arc mesh before spawn_fx takes any event; spawn_fx then
 * creates a swing for each attack and a text node for each event that yields a number. Every such
 * entity carries its remaining life, and update_fx takes the frame time off it, derives rotation,
 * fade and height from what is left, and removes the entity at zero.
 */
#include "client/fx/combat_effects.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "client/world/entities.hpp"
#include "shared/map.hpp"

namespace client {
namespace {

constexpr int ARC_SEGMENTS = 24;
constexpr float ARC_SPAN = 2.0f * std::numbers::pi_v<float> / 3.0f;
constexpr float ARC_HALF_SPAN = std::numbers::pi_v<float> / 3.0f;
// One float step above 0.7: the arc's inner edge sits just outside the 0.7 circle.
constexpr float ARC_INNER = std::bit_cast<float>(std::bit_cast<std::uint32_t>(0.7f) + 1);
constexpr float ARC_OUTER = 1.6f;
constexpr float SWING_HEIGHT = 0.9f;
constexpr float SWING_ALPHA = 0.55f;
constexpr float DEGREES = std::numbers::pi_v<float> / 180.0f;
constexpr glm::vec3 SWING_SRGB{1.0f, 0.95f, 0.6f};

// Runs from 0 at birth to 1 at the end: a life of 0.15 out of 0.3 gives 0.5. The clamp matters
// because update_fx subtracts the frame time before asking, so the last life can be below zero.
float swing_progress(float life) {
  return 1.0f - std::clamp(life / SWING_LIFE, 0.0f, 1.0f);
}
// Works without a division only because NUMBER_LIFE is 1.0; another lifetime would need one, as in
// swing_progress.
float number_progress(float life) {
  return 1.0f - std::clamp(life, 0.0f, 1.0f);
}

// A positive turn about +y carries +x towards -z, while yaw is measured from +x towards +z, so
// callers pass the negated yaw.
glm::quat about_y(float angle) {
  return glm::angleAxis(angle, glm::vec3{0.0f, 1.0f, 0.0f});
}

glm::vec3 above(shared::Vec2 ground, float height) {
  return {ground.x, shared::ground_height(ground.x, ground.y) + height, ground.y};
}

// The arc's triangles face down, away from the game camera; drawing it double-sided shows it from above.
engine::StandardMaterial swing_material() {
  engine::StandardMaterial material;
  material.base_color = engine::linear_from_srgb(swing_colour(SWING_LIFE));
  material.alpha_mode = engine::AlphaMode::Blend;
  material.unlit = true;
  material.cull_mode = engine::CullMode::None;
  material.double_sided = true;
  return material;
}

void spawn_number(engine::Deferred& commands, NumberStyle style) {
  engine::UiNode node;
  node.position_type = engine::PositionType::Absolute;
  engine::UiText text;
  text.text = std::move(style.text);
  text.font_size = style.font_size;
  text.color = style.colour;
  commands.spawn(GameEntity{}, FloatingNumber{style.anchor, NUMBER_LIFE}, std::move(text), node);
}

}  // namespace

engine::Mesh swing_arc_mesh() {
  engine::Mesh mesh;
  for (int k = 0; k <= ARC_SEGMENTS; ++k) {
    // Runs from -60 degrees at k = 0 through 0 at k = 12 to +60 at k = 24, so the band is centred
    // on +x, the direction of yaw 0.
    const float theta = static_cast<float>(k) / ARC_SEGMENTS * ARC_SPAN - ARC_HALF_SPAN;
    mesh.positions.emplace_back(std::cos(theta) * ARC_INNER, 0.0f, std::sin(theta) * ARC_INNER);
    mesh.positions.emplace_back(std::cos(theta) * ARC_OUTER, 0.0f, std::sin(theta) * ARC_OUTER);
  }
  mesh.normals.assign(mesh.positions.size(), {0.0f, 1.0f, 0.0f});
  mesh.colors.assign(mesh.positions.size(), glm::vec4{1.0f});
  std::vector<uint32_t> indices;
  for (uint32_t k = 0; k < ARC_SEGMENTS; ++k) {
    // Segment k joins vertex pairs k and k + 1: for k = 0 the triangles are 0, 1, 2 and 1, 3, 2.
    // The last segment ends at vertex 49, which is why the loop above makes 25 pairs for 24
    // segments.
    const uint32_t c = 2 * k;
    for (const uint32_t index : {c, c + 1, c + 2, c + 1, c + 3, c + 2})
      indices.push_back(index);
  }
  mesh.indices = std::move(indices);
  return mesh;
}

glm::vec4 swing_colour(float life) {
  return {SWING_SRGB, (1.0f - swing_progress(life)) * SWING_ALPHA};
}

glm::quat swing_rotation(float yaw, float life) {
  // At life 0.3 the offset is -60 degrees, at 0.15 it is 0 and the arc faces the target, at 0 it
  // is +60.
  const float sweep = (swing_progress(life) * 120.0f - 60.0f) * DEGREES;
  return about_y(-(yaw + sweep));
}

std::optional<NumberStyle> number_for(const FxEvent& event) {
  if (const auto* attack = std::get_if<FxEvent::Attack>(&event.value)) {
    // An attack without damage shows no number, though spawn_fx still draws its swing.
    if (attack->damage <= 0) return std::nullopt;
    return NumberStyle{
        fmt::format("{}", attack->damage), 20.0f, {1.0f, 1.0f, 1.0f, 1.0f}, above(attack->target_pos, 1.6f)};
  }
  if (const auto* heal = std::get_if<FxEvent::Heal>(&event.value)) {
    return NumberStyle{
        fmt::format("+{}", heal->amount), 18.0f, {0.2f, 0.9f, 0.2f, 1.0f}, above(heal->target_pos, 1.6f)};
  }
  // Only Xp is left once both tests above fail; a further alternative without its own branch would
  // make this std::get throw.
  const auto& xp = std::get<FxEvent::Xp>(event.value);
  return NumberStyle{
      fmt::format("+{} XP", xp.amount), 18.0f, {0.8f, 0.3f, 1.0f, 1.0f}, above(xp.target_pos, 2.0f)};
}

// With a life of 0.25 left, the number stands 0.75 * 1.2 = 0.9 above its anchor and number_alpha
// gives 0.25.
float number_lift(float life) {
  return number_progress(life) * NUMBER_RISE;
}
float number_alpha(float life) {
  return 1.0f - number_progress(life);
}

void init_effects(engine::Deferred commands, engine::Resource<engine::AssetStore<engine::Mesh>> meshes) {
  commands.insert_resource(SwingMesh{meshes->add(swing_arc_mesh())});
}

void spawn_fx(engine::Deferred commands, engine::Receive<FxEvent> events,
              engine::OptionalResource<const SwingMesh> swing,
              engine::Resource<engine::AssetStore<engine::StandardMaterial>> materials) {
  if (!swing) return;  // the events wait until the arc mesh exists
  for (const FxEvent& event : events.read()) {
    if (const auto* attack = std::get_if<FxEvent::Attack>(&event.value)) {
      // Equal positions give atan2(0, 0), which is 0, so the swing then points along +x.
      const float yaw = std::atan2(attack->target_pos.y - attack->attacker_pos.y,
                                   attack->target_pos.x - attack->attacker_pos.x);
      engine::Transform transform = engine::from_translation(above(attack->attacker_pos, SWING_HEIGHT));
      transform.rotation = about_y(-yaw);
      // Each swing gets a material of its own because update_fx fades its alpha separately from
      // other swings, while the mesh is shared.
      commands.spawn(GameEntity{}, SwordSwing{SWING_LIFE, yaw}, engine::MeshRef{swing->mesh},
                     engine::MaterialRef<engine::StandardMaterial>{materials->add(swing_material())},
                     transform);
    }
    if (auto style = number_for(event)) spawn_number(commands, std::move(*style));
  }
}

void update_fx(
    engine::Deferred commands, engine::Resource<const engine::Time> time,
    engine::Query<engine::Entity, SwordSwing, engine::Transform,
                  const engine::MaterialRef<engine::StandardMaterial>>
        swings,
    engine::Resource<engine::AssetStore<engine::StandardMaterial>> materials,
    engine::Query<engine::Entity, FloatingNumber, engine::UiNode, engine::UiText> numbers,
    engine::Query<const engine::Camera3d, const engine::WorldTransform, engine::With<GameCamera>> cameras,
    engine::OptionalResource<const engine::Window> window) {
  const float dt = time->delta_seconds;
  for (auto [entity, swing, transform, material] : swings) {
    swing->life -= dt;
    transform->rotation = swing_rotation(swing.read().yaw, swing.read().life);
    if (auto* value = materials->get_mut(material.handle)) {
      value->base_color = engine::linear_from_srgb(swing_colour(swing.read().life));
    }
    if (swing.read().life <= 0.0f) {
      materials->remove(material.handle);
      commands.despawn_recursive(entity);
    }
  }

  // Without exactly one game camera the numbers wait, neither ageing nor moving.
  const auto camera = cameras.single();
  if (!camera) return;
  const auto& [camera3d, camera_transform] = *camera;
  const glm::vec2 viewport =
      window ? glm::vec2{window->resolution.width(), window->resolution.height()} : glm::vec2{0.0f};
  for (auto [entity, number, node, text] : numbers) {
    number->life -= dt;
    const float life = number.read().life;
    const glm::vec3 point = number.read().anchor + glm::vec3{0.0f, number_lift(life), 0.0f};
    const auto projected = engine::world_to_viewport(camera3d, camera_transform, viewport, point);
    if (!projected) {
      // A point that cannot be projected moves the text out of view sideways; its life still runs
      // down, and the next successful projection sets both offsets again.
      node->left = engine::Val::px(OFF_SCREEN);
    } else {
      node->left = engine::Val::px(projected->x / HUD_SCALE);
      node->top = engine::Val::px(projected->y / HUD_SCALE);
      text->color.a = number_alpha(life);
    }
    if (life <= 0.0f) commands.despawn_recursive(entity);
  }
}

}  // namespace client
