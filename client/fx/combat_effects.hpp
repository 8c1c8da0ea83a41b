#pragma once
// What the server reports about fights: a pale sword-swing arc in front of every attacker, a floating
// damage number over the target, and floating heal and experience numbers.

#include <optional>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "client/fx/effects.hpp"
#include "client/ui/hud/hud_scale.hpp"
#include "client/world/camera.hpp"
#include "engine/app/system_param.hpp"
#include "engine/assets/store.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/window/window.hpp"

namespace client {

inline constexpr float SWING_LIFE = 0.3f;
inline constexpr float NUMBER_LIFE = 1.0f;
inline constexpr float NUMBER_RISE = 1.2f;
inline constexpr float OFF_SCREEN = -10000.0f;

// The one arc mesh every swing shares.
struct SwingMesh {
  engine::Handle<engine::Mesh> mesh;
};

struct SwordSwing {
  float life = SWING_LIFE;  // seconds left
  float yaw = 0.0f;         // attack direction on the ground plane, from +x towards +z
};

struct FloatingNumber {
  glm::vec3 anchor{0.0f};
  float life = NUMBER_LIFE;
};

// 120 degrees of a flat band between radius 0.7 and 1.6, with white vertex colours.
engine::Mesh swing_arc_mesh();

// sRGB (1.0, 0.95, 0.6) fading from alpha 0.55 as the swing ages.
glm::vec4 swing_colour(float life);
// The arc's middle turns from 60 degrees on one side of the attack direction to 60 on the other.
glm::quat swing_rotation(float yaw, float life);

struct NumberStyle {
  std::string text;
  float font_size = 0.0f;
  glm::vec4 colour{1.0f};  // sRGB
  glm::vec3 anchor{0.0f};
};
// The number an event shows, if any: damage above 0, every heal and every experience gain.
std::optional<NumberStyle> number_for(const FxEvent& event);

// Where a number of the given life stands above its anchor, and its alpha.
float number_lift(float life);
float number_alpha(float life);

void init_effects(engine::Deferred commands, engine::Resource<engine::AssetStore<engine::Mesh>> meshes);

void spawn_fx(engine::Deferred commands, engine::Receive<FxEvent> events,
              engine::OptionalResource<const SwingMesh> swing,
              engine::Resource<engine::AssetStore<engine::StandardMaterial>> materials);

void update_fx(
    engine::Deferred commands, engine::Resource<const engine::Time> time,
    engine::Query<engine::Entity, SwordSwing, engine::Transform,
                  const engine::MaterialRef<engine::StandardMaterial>>
        swings,
    engine::Resource<engine::AssetStore<engine::StandardMaterial>> materials,
    engine::Query<engine::Entity, FloatingNumber, engine::UiNode, engine::UiText> numbers,
    engine::Query<const engine::Camera3d, const engine::WorldTransform, engine::With<GameCamera>> cameras,
    engine::OptionalResource<const engine::Window> window);

}  // namespace client
