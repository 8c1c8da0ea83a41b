/*
 * Joins six separately loaded face pictures into one cube image and puts it on the game camera.
 * The SkyboxFaces resource carries the work from start to end: skybox_faces fills it with handles,
 * and assemble_skybox looks at them on each run until all six images are in the store. From then
 * on it makes one attempt, whose outcome is final.
 */
#include "client/world/skybox.hpp"

#include <fmt/format.h>

#include "client/app/env.hpp"
#include "client/dev/dev.hpp"
#include "engine/log/event.hpp"
#include "engine/render/environment.hpp"

namespace client {

SkyboxFaces skybox_faces(engine::AssetServer& server, const std::optional<std::string>& sky) {
  if (sky && *sky == "0") return SkyboxFaces{{}, true};
  SkyboxFaces faces;
  for (const auto name : SKYBOX_FACE_NAMES)
    faces.faces.push_back(server.load<engine::Image>(fmt::format("skybox/{}.png", name)));
  return faces;
}

SkyboxFaces skybox_faces_from_env(engine::AssetServer& server) {
  // A value that is not valid text is not "0" either: the sky stays on.
  return skybox_faces(server, env_text("TOVRANE_SKY"));
}

float sky_brightness(const std::optional<std::string>& value) {
  if (!value) return DEFAULT_SKY_BRIGHTNESS;
  return parse_decimal(*value).value_or(DEFAULT_SKY_BRIGHTNESS);
}

std::optional<engine::Image> assemble_cube(const std::array<const engine::Image*, 6>& faces) {
  const engine::Image& last = *faces.back();
  std::vector<uint8_t> pixels;
  for (const engine::Image* face : faces) {
    // Measuring against the last face still catches an odd one at any position. A face with layers
    // of its own is refused because the six faces must supply exactly the 6 layers asked for
    // below.
    if (face->width != last.width || face->height != last.height || face->format != last.format ||
        face->array_layers != 1) {
      engine::log::warn("skybox", "sky box faces differ in size or format; no sky box");
      return std::nullopt;
    }
    pixels.insert(pixels.end(), face->pixels.begin(), face->pixels.end());
  }
  auto cube = engine::make_image(last.width, last.height, 6, last.format, std::move(pixels), true);
  if (!cube) engine::log::warn("skybox", "sky box faces do not form a cube map; no sky box");
  return cube;
}

void assemble_skybox(engine::Resource<SkyboxFaces> faces,
                     engine::Resource<engine::AssetStore<engine::Image>> images, engine::Deferred commands,
                     engine::Query<engine::Entity, engine::With<GameCamera>> cameras) {
  if (faces.read().done) return;
  // Covers a resource that was never filled, and keeps the indexing below in range.
  if (faces.read().faces.size() != SKYBOX_FACE_NAMES.size()) {
    faces->done = true;
    return;
  }
  std::array<const engine::Image*, 6> loaded{};
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    loaded[i] = images.read().get(faces.read().faces[i]);
    // A face is still absent, so done stays false and the next run tries again.
    if (!loaded[i]) return;
  }
  auto cube = assemble_cube(loaded);
  // Set before the exits below, so a failed join is not repeated every frame.
  faces->done = true;
  if (!cube) return;
  const auto handle = images->add(std::move(*cube));
  // Without exactly one game camera the image is dropped and no sky shows for the rest of the process.
  const auto camera = cameras.single();
  if (!camera) {
    images->remove(handle);
    return;
  }
  const auto [entity] = *camera;
  commands.insert(entity, engine::Skybox{handle, sky_brightness(env_text("TOVRANE_SKY_BRIGHT"))});
}

}  // namespace client
