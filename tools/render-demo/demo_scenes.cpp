#include "demo_scenes.hpp"

#include <glm/ext/quaternion_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

#include "engine/assets/asset_server.hpp"
#include "engine/assets/store.hpp"
#include "engine/image/image.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/custom_material.hpp"
#include "engine/render/debug_lines.hpp"
#include "engine/render/environment.hpp"
#include "engine/render/light.hpp"
#include "engine/scene/aabb.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/scene/skin.hpp"
#include "engine/shader/shader.hpp"
#include "engine/transform/transform.hpp"

namespace render_demo {

namespace {

using namespace engine;

Transform looking_at(glm::vec3 eye, glm::vec3 target, glm::vec3 up = {0, 1, 0}) {
  Transform transform = from_translation(eye);
  transform.rotation = glm::quatLookAtRH(glm::normalize(target - eye), up);
  return transform;
}

Handle<Mesh> add_mesh(World& world, Mesh mesh) {
  return world.resource_mut<AssetStore<Mesh>>()->add(std::move(mesh));
}

Handle<StandardMaterial> add_material(World& world, StandardMaterial material) {
  return world.resource_mut<AssetStore<StandardMaterial>>()->add(std::move(material));
}

StandardMaterial colored(glm::vec4 srgb) {
  StandardMaterial material;
  material.base_color = linear_from_srgb(srgb);
  material.perceptual_roughness = 1.0f;
  return material;
}

template <class M>
Entity spawn_mesh(World& world, Mesh mesh, Handle<M> material, Transform transform) {
  const auto bounds = compute_aabb(mesh).value_or(Aabb{});
  return world.spawn(transform, MeshRef{add_mesh(world, std::move(mesh))}, MaterialRef<M>{material}, bounds,
                     DemoEntity{});
}

Entity spawn_camera(World& world, Transform transform, CameraClear clear = {}) {
  Camera3d camera;
  camera.clear = clear;
  return world.spawn(camera, transform, DemoEntity{});
}

void set_lighting(World& world, glm::vec4 ambient_color, float brightness) {
  world.insert_resource(AmbientLight{ambient_color, brightness});
}

void spawn_sun(World& world, glm::vec3 toward, float lux, bool shadows) {
  DirectionalLight sun;
  sun.color = {1.0f, 0.95f, 0.9f, 1.0f};
  sun.illuminance = lux;
  sun.shadows_enabled = shadows;
  Transform transform;
  transform.rotation = glm::quatLookAtRH(
      glm::normalize(toward), std::abs(toward.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0));
  world.spawn(sun, CascadeShadowConfig{0.1f, 40.0f, 0.2f}, transform, DemoEntity{});
}

// A plain colour for the camera to clear to, nothing else.
void clear_scene(World& world) {
  set_lighting(world, {1, 1, 1, 1}, 0.0f);
  spawn_camera(world, looking_at({0, 0, 5}, {0, 0, 0}), CameraClear::with_color({0.2f, 0.4f, 0.6f, 1.0f}));
}

// Daylight: a cube on the ground under a shadowing sun, with the game's ambient light.
void shadow_scene(World& world) {
  set_lighting(world, {0.3f, 0.36f, 0.48f, 1.0f}, 70.0f);
  spawn_camera(world, looking_at({0, 4, 8}, {0, 0.5f, 0}), CameraClear::with_color({0.5f, 0.7f, 0.9f, 1.0f}));
  spawn_sun(world, {0.6f, -1.0f, -0.2f}, 5500.0f, true);
  spawn_mesh(world, plane_mesh(20.0f), add_material(world, colored({0.8f, 0.8f, 0.8f, 1.0f})), Transform{});
  spawn_mesh(world, cuboid_mesh({1.5f, 1.5f, 1.5f}), add_material(world, colored({0.8f, 0.3f, 0.2f, 1.0f})),
             from_translation({0, 0.75f, 0}));
}

// A wall lit by one bulb in front of its left half.
void point_light_scene(World& world) {
  set_lighting(world, {1, 1, 1, 1}, 0.0f);
  spawn_camera(world, looking_at({0, 0, 6}, {0, 0, 0}), CameraClear::with_color({0, 0, 0, 1}));
  Transform wall;
  wall.rotation = glm::angleAxis(1.5707964f, glm::vec3(1, 0, 0));
  spawn_mesh(world, plane_mesh(12.0f), add_material(world, colored({0.9f, 0.9f, 0.9f, 1.0f})), wall);
  PointLight bulb;
  bulb.intensity = 20000.0f;
  bulb.range = 5.0f;
  world.spawn(bulb, from_translation({-3.0f, 0.0f, 1.0f}), DemoEntity{});
}

// A half-transparent blue quad in front of an opaque red one.
void blend_scene(World& world) {
  set_lighting(world, {1, 1, 1, 1}, 0.0f);
  spawn_camera(world, looking_at({0, 0, 5}, {0, 0, 0}), CameraClear::with_color({0, 0, 0, 1}));
  Transform facing;
  facing.rotation = glm::angleAxis(1.5707964f, glm::vec3(1, 0, 0));
  StandardMaterial red;
  red.base_color = {1, 0, 0, 1};
  red.unlit = true;
  spawn_mesh(world, plane_mesh(4.0f), add_material(world, red), facing);
  StandardMaterial blue;
  blue.base_color = {0, 0, 1, 0.5f};
  blue.unlit = true;
  blue.alpha_mode = AlphaMode::Blend;
  blue.cull_mode = CullMode::None;
  Transform front = facing;
  front.translation = {0.5f, 0, 1};
  spawn_mesh(world, plane_mesh(2.0f), add_material(world, blue), front);
}

// Glowing without any light in the scene.
void unlit_scene(World& world) {
  set_lighting(world, {1, 1, 1, 1}, 0.0f);
  spawn_camera(world, looking_at({0, 0, 5}, {0, 0, 0}), CameraClear::with_color({0, 0, 0, 1}));
  StandardMaterial glow;
  glow.base_color = {0, 0, 0, 1};
  glow.emissive = {0.0f, 1.0f, 0.0f};
  glow.unlit = true;
  spawn_mesh(world, sphere_mesh(1.2f), add_material(world, glow), Transform{});
}

// A custom material: its own shader file (with an import), a uniform and a texture.
void custom_scene(World& world) {
  set_lighting(world, {1, 1, 1, 1}, 0.0f);
  spawn_camera(world, looking_at({0, 0, 5}, {0, 0, 0}), CameraClear::with_color({0, 0, 0, 1}));
  auto* server = world.resource_mut<AssetServer>();
  CustomMaterial material;
  material.shader = server->load<Shader>("shaders/demo_custom.glsl");
  material.uniforms.push_back({"u_tint", glm::vec4(0.2f, 0.1f, 0.8f, 1.0f)});
  const auto pattern = world.resource_mut<AssetStore<Image>>()->add(solid_image(255, 255, 0, 255));
  material.textures.push_back({"u_pattern", pattern});
  const auto handle = world.resource_mut<AssetStore<CustomMaterial>>()->add(std::move(material));
  Transform facing;
  facing.rotation = glm::angleAxis(1.5707964f, glm::vec3(1, 0, 0));
  spawn_mesh(world, plane_mesh(3.0f), handle, facing);
}

// The standard material with its fragment stage replaced (cel bands).
void extension_scene(World& world) {
  set_lighting(world, {1, 1, 1, 1}, 70.0f);
  spawn_camera(world, looking_at({0, 0, 5}, {0, 0, 0}), CameraClear::with_color({0, 0, 0, 1}));
  spawn_sun(world, {0, 0, -1}, 5500.0f, false);
  ExtendedMaterial toon;
  toon.base.base_color = {1, 0, 1, 1};
  toon.fragment_shader = world.resource_mut<AssetServer>()->load<Shader>("shaders/demo_toon.glsl");
  const auto handle = world.resource_mut<AssetStore<ExtendedMaterial>>()->add(std::move(toon));
  spawn_mesh(world, cuboid_mesh({2, 2, 2}), handle, Transform{});
}

// A long floor fading into red fog.
void fog_scene(World& world) {
  set_lighting(world, {1, 1, 1, 1}, 2000.0f);
  const Entity camera =
      spawn_camera(world, looking_at({0, 1, 0}, {0, 1, -10}), CameraClear::with_color({0.8f, 0.2f, 0.2f, 1}));
  world.insert(camera, DistanceFog{{0.8f, 0.2f, 0.2f, 1.0f}, 2.0f, 30.0f});
  spawn_mesh(world, plane_mesh(200.0f), add_material(world, colored({0.2f, 0.6f, 0.2f, 1.0f})), Transform{});
}

// Six single-colour faces: what the camera sees behind everything.
void skybox_scene(World& world) {
  set_lighting(world, {1, 1, 1, 1}, 0.0f);
  const Entity camera =
      spawn_camera(world, looking_at({0, 0, 0}, {0, 0, -1}), CameraClear::with_color({0, 0, 0, 1}));
  const uint8_t faces[6][3] = {{255, 0, 0},   {0, 255, 255}, {0, 255, 0},
                               {255, 0, 255}, {255, 255, 0}, {0, 0, 255}};
  constexpr uint32_t size = 8;
  std::vector<uint8_t> pixels;
  for (const auto& face : faces) {
    for (uint32_t i = 0; i < size * size; ++i)
      pixels.insert(pixels.end(), {face[0], face[1], face[2], 255});
  }
  auto image = make_image(size, size, 6, ImageFormat::Rgba8Srgb, std::move(pixels), true);
  const auto handle = world.resource_mut<AssetStore<Image>>()->add(std::move(*image));
  world.insert(camera, Skybox{handle, 1000.0f, glm::quat(1, 0, 0, 0)});
  // Something in front, so that the sky shows behind geometry and not over it.
  StandardMaterial white;
  white.unlit = true;
  spawn_mesh(world, cuboid_mesh({0.5f, 0.5f, 0.5f}), add_material(world, white),
             from_translation({1.5f, 0, -4}));
}

// A second camera draws a cube into an image; the window's camera shows that image on a quad.
void render_to_image_scene(World& world) {
  set_lighting(world, {1, 1, 1, 1}, 0.0f);
  auto& images = *world.resource_mut<AssetStore<Image>>();
  auto target = make_image(128, 128, 1, ImageFormat::Rgba8Srgb, std::vector<uint8_t>(128 * 128 * 4, 0));
  const auto target_handle = images.add(std::move(*target));
  Camera3d image_camera;
  image_camera.target_image = target_handle;
  image_camera.clear = CameraClear::with_color({1.0f, 1.0f, 0.0f, 1.0f});
  world.spawn(image_camera, looking_at({100, 0, 5}, {100, 0, 0}), DemoEntity{});
  StandardMaterial green;
  green.base_color = {0, 1, 0, 1};
  green.unlit = true;
  // The cube's top left corner only, so that the picture's orientation can be seen.
  spawn_mesh(world, cuboid_mesh({1, 1, 1}), add_material(world, green), from_translation({99.0f, 0.8f, 0}));

  spawn_camera(world, looking_at({0, 0, 5}, {0, 0, 0}), CameraClear::with_color({0, 0, 0, 1}));
  StandardMaterial screen;
  screen.unlit = true;
  screen.base_color_texture = target_handle;
  Transform facing;
  facing.rotation = glm::angleAxis(1.5707964f, glm::vec3(1, 0, 0));
  spawn_mesh(world, plane_mesh(3.0f), add_material(world, screen), facing);
}

// The character preview's stage: one 400,000 lm bulb about ten units from the model.
void stage_scene(World& world) {
  set_lighting(world, {1, 1, 1, 1}, 0.0f);
  spawn_camera(world, looking_at({0, 1.8f, 3.4f}, {0, 0.85f, 0}),
               CameraClear::with_color({0.15f, 0.15f, 0.18f, 1.0f}));
  PointLight bulb;
  bulb.intensity = 400000.0f;
  bulb.range = 80.0f;
  world.spawn(bulb, from_translation({4.0f, 8.0f, 6.0f}), DemoEntity{});
  spawn_mesh(world, cuboid_mesh({0.6f, 1.7f, 0.4f}), add_material(world, colored({0.7f, 0.6f, 0.5f, 1.0f})),
             from_translation({0, 0.85f, 0}));
}

// Debug lines: a wire sphere and an axis cross, redrawn every frame by the demo's update.
void lines_scene(World& world) {
  set_lighting(world, {1, 1, 1, 1}, 0.0f);
  spawn_camera(world, looking_at({0, 0, 4}, {0, 0, 0}), CameraClear::with_color({0, 0, 0, 1}));
}

// GPU skinning: a bar bound wholly to one joint follows that joint, not its own entity.
void skinned_scene(World& world) {
  set_lighting(world, {1, 1, 1, 1}, 0.0f);
  spawn_camera(world, looking_at({0, 0, 5}, {0, 0, 0}), CameraClear::with_color({0, 0, 0, 1}));
  const Entity joint = world.spawn(from_translation({1.5f, 0, 0}), DemoEntity{});
  Mesh bar = cuboid_mesh({0.4f, 2.0f, 0.4f});
  bar.joints.assign(bar.positions.size(), JointIndices{0, 0, 0, 0});
  bar.weights.assign(bar.positions.size(), glm::vec4(1, 0, 0, 0));
  StandardMaterial orange;
  orange.base_color = {1.0f, 0.5f, 0.0f, 1.0f};
  orange.unlit = true;
  const Entity skinned = spawn_mesh(world, std::move(bar), add_material(world, orange), Transform{});
  world.insert(skinned,
               SkinnedMesh{.joints = {joint}, .inverse_bind_matrices = {glm::mat4(1.0f)}, .skin = {}});
}

// Overlay passes draw over the 3-D scene (the demo's overlay pass fills a corner while this shows).
void overlay_scene(World& world) {
  set_lighting(world, {1, 1, 1, 1}, 0.0f);
  spawn_camera(world, looking_at({0, 0, 5}, {0, 0, 0}), CameraClear::with_color({0.2f, 0.2f, 0.2f, 1}));
}

// Shadow markers, seen from above: on the left a caster and a cube that casts nothing, on the right a
// caster over ground that shows no shadow.
void shadow_markers_scene(World& world) {
  set_lighting(world, {1, 1, 1, 1}, 100.0f);
  spawn_camera(world, looking_at({0, 12, 0}, {0, 0, 0}, {0, 0, -1}), CameraClear::with_color({0, 0, 0, 1}));
  spawn_sun(world, {0.5f, -1.0f, 0.0f}, 5500.0f, true);
  const auto gray = add_material(world, colored({0.8f, 0.8f, 0.8f, 1.0f}));
  spawn_mesh(world, plane_mesh(4.0f), gray, from_translation({-3, 0, 0}));
  const Entity no_receiver = spawn_mesh(world, plane_mesh(4.0f), gray, from_translation({3, 0, 0}));
  world.insert(no_receiver, NotShadowReceiver{});
  const auto red = add_material(world, colored({0.8f, 0.2f, 0.2f, 1.0f}));
  spawn_mesh(world, cuboid_mesh({1, 1, 1}), red, from_translation({-3.5f, 2, 1}));
  const Entity no_caster =
      spawn_mesh(world, cuboid_mesh({1, 1, 1}), red, from_translation({-3.5f, 2, -1.5f}));
  world.insert(no_caster, NotShadowCaster{});
  spawn_mesh(world, cuboid_mesh({1, 1, 1}), red, from_translation({2.5f, 2, 0}));
}

}  // namespace

const std::vector<DemoScene>& demo_scenes() {
  static const std::vector<DemoScene> scenes = {
      {"clear", clear_scene},           {"shadow", shadow_scene},   {"point", point_light_scene},
      {"blend", blend_scene},           {"unlit", unlit_scene},     {"custom", custom_scene},
      {"extension", extension_scene},   {"fog", fog_scene},         {"skybox", skybox_scene},
      {"image", render_to_image_scene}, {"stage", stage_scene},     {"lines", lines_scene},
      {"skinned", skinned_scene},       {"overlay", overlay_scene}, {"markers", shadow_markers_scene},
  };
  return scenes;
}

}  // namespace render_demo
