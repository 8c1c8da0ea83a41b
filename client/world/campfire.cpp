/*
 * Builds the campfire on entering the game and animates its light and embers while the game state
 * lasts. Everything is placed relative to the ground height at the fire's fixed position. Each
 * ember carries its phase, and animate_campfire advances it and derives position, size and colour
 * from it. The flame cones get no update here; their look is left to the shader.
 */
#include "client/world/campfire.hpp"

#include <cmath>
#include <numbers>

#include "client/app/app_state.hpp"
#include "client/world/entities.hpp"
#include "engine/render/material_plugin.hpp"
#include "engine/scene/scene.hpp"
#include "shared/map.hpp"

namespace client {
namespace {

constexpr int RINGS = 7;
constexpr int SEGMENTS = 12;
constexpr int EMBERS = 6;
constexpr float EMBER_EDGE = 0.05f;
constexpr float EMBER_RISE_RATE = 0.4f;  // phases per second
constexpr float LIGHT_HEIGHT = 1.1f;

float fire_ground() {
  return shared::ground_height(CAMPFIRE_X, CAMPFIRE_Z);
}

engine::Transform at(glm::vec3 translation) {
  return engine::from_translation(translation);
}

}  // namespace

// Blending lets the scene show through the flames, and they throw no shadow.
void FireMaterial::describe(engine::CustomMaterial& out) const {
  out.alpha_mode = engine::AlphaMode::Blend;
  out.casts_shadows = false;
}

// Vertices are stored ring by ring from the base up, 12 to a ring, and the index loop relies on
// that order. The result has 84 vertices and 432 indices.
engine::Mesh flame_mesh(float radius, float height) {
  engine::Mesh mesh;
  constexpr float tau = 2.0f * std::numbers::pi_v<float>;
  for (int k = 0; k < RINGS; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(RINGS - 1);
    // The power term narrows the cone to exactly zero at the tip, and the sine term bulges it in
    // between: halfway up, the ring is about 0.71 of the radius.
    const float ring = std::pow(1.0f - t, 0.7f) * radius * (1.0f + 0.15f * std::sin(3.0f * t));
    const float y = height * t;
    for (int i = 0; i < SEGMENTS; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(SEGMENTS);
      const float a = u * tau;
      mesh.positions.emplace_back(ring * std::cos(a), y, ring * std::sin(a));
      mesh.normals.emplace_back(std::cos(a), 0.4f, std::sin(a));
      mesh.uv0.emplace_back(u, t);
    }
  }
  std::vector<uint32_t> indices;
  // Each step joins a ring to the one above it, so the loop stops one ring short of the last.
  for (uint32_t k = 0; k + 1 < RINGS; ++k) {
    for (uint32_t i = 0; i < SEGMENTS; ++i) {
      const uint32_t a = SEGMENTS * k + i;
      // The modulo closes the ring: in ring 2 the last segment joins vertex 35 back to 24, with 47
      // and 36 above. Without it the quad would reach into the next ring.
      const uint32_t b = SEGMENTS * k + (i + 1) % SEGMENTS;
      const uint32_t a2 = a + SEGMENTS, b2 = b + SEGMENTS;
      for (const uint32_t index : {a, b, a2, b, b2, a2})
        indices.push_back(index);
    }
  }
  mesh.indices = std::move(indices);
  return mesh;
}

// The two sines together stay within -1 and 1, so the factor runs from 0.76 to 1 and the light
// from 21280 to 28000. Their unrelated rates keep the flicker from looking like a plain pulse.
float fire_flicker(float seconds) {
  return ((std::sin(11.0f * seconds) * 0.5f + std::sin(23.7f * seconds) * 0.5f) * 0.12f + 0.88f) *
         FIRE_LIGHT_INTENSITY;
}

// Subtracting 1 keeps the remainder, so embers hold their spacing: 0.99 plus 0.1 s gives 1.03,
// then 0.03. A single subtraction is enough for steps of up to 2.5 s.
float ember_phase_after(float phase, float delta_seconds) {
  phase += delta_seconds * EMBER_RISE_RATE;
  if (phase > 1.0f) phase -= 1.0f;
  return phase;
}

// The drift is scaled by the phase, so every ember leaves from the fire's axis, 0.35 above the
// ground, and wanders more as it climbs. At phase 1 it is 2.05 up and 0.3 of its size.
engine::Transform ember_transform(const Ember& ember, float seconds, float ground) {
  engine::Transform transform;
  transform.translation = {CAMPFIRE_X + std::sin(1.3f * seconds + ember.offset) * 0.1f * ember.phase,
                           ground + 0.35f + 1.7f * ember.phase,
                           CAMPFIRE_Z + std::cos(1.3f * ember.offset + 1.7f * seconds) * 0.08f * ember.phase};
  transform.scale = glm::vec3(1.0f - 0.7f * ember.phase);
  return transform;
}

engine::StandardMaterial ember_material() {
  engine::StandardMaterial material;
  // The first frame fades it to its phase's colour; until then it glows in the fire's deeper orange.
  material.base_color = engine::linear_from_srgb(EMBER_SPAWN_COLOUR);
  material.emissive = {4.0f, 1.2f, 0.15f};
  material.alpha_mode = engine::AlphaMode::Blend;
  material.unlit = true;
  return material;
}

// Phase 0 gives (1, 0.8, 0.1, 0.9) and phase 1 gives (1, 0.5, 0.1, 0). The alpha reaches zero at
// the top, which hides the jump back to the start.
glm::vec4 ember_colour(float phase) {
  const float f = 1.0f - phase;
  return {1.0f, 0.5f + 0.3f * f, 0.1f, 0.9f * f};
}

void spawn_campfire(engine::Deferred commands, engine::Resource<engine::AssetStore<engine::Mesh>> meshes,
                    engine::Resource<engine::AssetStore<FireMaterial>> fire_materials,
                    engine::Resource<engine::AssetStore<engine::StandardMaterial>> materials,
                    engine::Resource<const WorldAssets> assets) {
  const float gy = fire_ground();
  commands.spawn(GameEntity{}, engine::SceneInstance{assets->campfire_scene},
                 at({CAMPFIRE_X, gy, CAMPFIRE_Z}));
  commands.spawn(GameEntity{}, engine::MeshRef{meshes->add(flame_mesh(0.34f, 1.15f))},
                 engine::MaterialRef<FireMaterial>{fire_materials->add(FireMaterial{})},
                 at({CAMPFIRE_X, gy + 0.1f, CAMPFIRE_Z}));
  // The smaller flame stands inside the larger one on the same axis.
  commands.spawn(GameEntity{}, engine::MeshRef{meshes->add(flame_mesh(0.2f, 0.65f))},
                 engine::MaterialRef<FireMaterial>{fire_materials->add(FireMaterial{})},
                 at({CAMPFIRE_X, gy + 0.08f, CAMPFIRE_Z}));
  engine::PointLight light;
  light.color = {1.0f, 0.55f, 0.18f, 1.0f};
  light.intensity = FIRE_LIGHT_INTENSITY;
  light.range = 14.0f;
  light.radius = 0.4f;
  light.shadows_enabled = false;
  commands.spawn(GameEntity{}, FireLight{}, light, at({CAMPFIRE_X, gy + LIGHT_HEIGHT, CAMPFIRE_Z}));
  // The starting phases are sixths, 0 to 5/6, so the embers form a steady stream instead of rising
  // together; the differing offsets keep their drifts out of step.
  for (int i = 0; i < EMBERS; ++i) {
    // Each ember has its own material so that it fades alone.
    commands.spawn(GameEntity{}, Ember{static_cast<float>(i) / EMBERS, static_cast<float>(i) * 2.4f},
                   engine::MeshRef{meshes->add(engine::cuboid_mesh(glm::vec3(EMBER_EDGE)))},
                   engine::MaterialRef<engine::StandardMaterial>{materials->add(ember_material())},
                   at({CAMPFIRE_X, gy, CAMPFIRE_Z}));
  }
}

void animate_campfire(
    engine::Resource<const engine::Time> time,
    engine::Query<engine::PointLight, engine::With<FireLight>> lights,
    engine::Query<Ember, engine::Transform, const engine::MaterialRef<engine::StandardMaterial>> embers,
    engine::Resource<engine::AssetStore<engine::StandardMaterial>> materials) {
  const float t = time->elapsed_seconds;
  const float dt = time->delta_seconds;
  for (auto [light] : lights)
    light->intensity = fire_flicker(t);
  const float gy = fire_ground();
  for (auto [ember, transform, material] : embers) {
    // The phase moves first, so that position and colour below use the same new value. It advances
    // by the frame's delta, while drift and flicker follow the elapsed time.
    ember->phase = ember_phase_after(ember.read().phase, dt);
    *transform = ember_transform(ember.read(), t, gy);
    // If the store no longer has the material, the ember still moves and only its colour is
    // skipped.
    if (auto* colour = materials->get_mut(material.handle)) {
      colour->base_color = engine::linear_from_srgb(ember_colour(ember.read().phase));
    }
  }
}

void CampfirePlugin::build(engine::App& app) {
  app.add_plugin(engine::MaterialPlugin<FireMaterial>{});
  app.add_systems(engine::on_enter(AppState::Game), engine::system<&spawn_campfire>());
  app.add_systems(engine::Update,
                  engine::system<&animate_campfire>().run_if(engine::in_state(AppState::Game)));
}

}  // namespace client
