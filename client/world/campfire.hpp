#pragma once
// The island's one campfire: its model, two nested flame cones with their own shader, a flickering
// orange light and six embers that rise, drift, shrink and fade in a loop. Purely visual.

#include <string_view>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "client/world/assets.hpp"
#include "engine/app/app.hpp"
#include "engine/render/custom_material.hpp"
#include "engine/render/light.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"

namespace client {

inline constexpr float CAMPFIRE_X = 160.0f;
inline constexpr float CAMPFIRE_Z = 498.0f;
inline constexpr float FIRE_LIGHT_INTENSITY = 28000.0f;
// sRGB with alpha of a freshly spawned ember, before its first frame.
inline constexpr glm::vec4 EMBER_SPAWN_COLOUR{1.0f, 0.5f, 0.1f, 0.9f};

// The flames' material: no data of its own, everything is in the shader.
struct FireMaterial {
  static std::string_view shader_path() { return "shaders/campfire.wesl"; }
  void describe(engine::CustomMaterial& out) const;
};

struct FireLight {};

struct Ember {
  float phase = 0.0f;   // 0..1 through its rise
  float offset = 0.0f;  // phase offset of its sideways drift
};

// A cone of 7 rings of 12 vertices, open at the base and closed at the tip (height h).
engine::Mesh flame_mesh(float radius, float height);

// The light's intensity at `seconds` since start-up.
float fire_flicker(float seconds);
// One frame of an ember's rise; one rise takes 2.5 s and the phase wraps below 1.
float ember_phase_after(float phase, float delta_seconds);
engine::Transform ember_transform(const Ember& ember, float seconds, float ground);
// Each ember's own material as spawned: blended, unlit, glowing.
engine::StandardMaterial ember_material();
// sRGB with alpha: from orange-yellow, opaque-ish, to red and transparent at the top.
glm::vec4 ember_colour(float phase);

void spawn_campfire(engine::Deferred commands, engine::Resource<engine::AssetStore<engine::Mesh>> meshes,
                    engine::Resource<engine::AssetStore<FireMaterial>> fire_materials,
                    engine::Resource<engine::AssetStore<engine::StandardMaterial>> materials,
                    engine::Resource<const WorldAssets> assets);

void animate_campfire(
    engine::Resource<const engine::Time> time,
    engine::Query<engine::PointLight, engine::With<FireLight>> lights,
    engine::Query<Ember, engine::Transform, const engine::MaterialRef<engine::StandardMaterial>> embers,
    engine::Resource<engine::AssetStore<engine::StandardMaterial>> materials);

struct CampfirePlugin final : engine::Plugin {
  void build(engine::App& app) override;
};

}  // namespace client
