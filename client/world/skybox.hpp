#pragma once
// The sky behind the world: six face pictures joined once into a cube map on the game camera.
// `TOVRANE_SKY=0` switches it off; `TOVRANE_SKY_BRIGHT` sets its brightness.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/world/camera.hpp"
#include "engine/app/system_param.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/assets/store.hpp"
#include "engine/image/image.hpp"

namespace client {

// The cube sides +X, -X, +Y, -Y, +Z, -Z.
inline constexpr std::array<std::string_view, 6> SKYBOX_FACE_NAMES{"px", "nx", "py", "ny", "pz", "nz"};
inline constexpr float DEFAULT_SKY_BRIGHTNESS = 1000.0f;

struct SkyboxFaces {
  std::vector<engine::Handle<engine::Image>> faces;  // empty when the sky box is off
  bool done = false;                                 // assembled, or off from the start
};

// The default value: starts the six face loads unless `sky` (the switch's value) is exactly "0".
SkyboxFaces skybox_faces(engine::AssetServer& server, const std::optional<std::string>& sky);
// From `TOVRANE_SKY`.
SkyboxFaces skybox_faces_from_env(engine::AssetServer& server);

// The brightness a `TOVRANE_SKY_BRIGHT` value gives: the whole value as a number, else the default.
float sky_brightness(const std::optional<std::string>& value);

// The six faces as one cube-map image, in face order; none (with a warning) when they differ in size or
// format.
std::optional<engine::Image> assemble_cube(const std::array<const engine::Image*, 6>& faces);

// Every frame in every state until done.
void assemble_skybox(engine::Resource<SkyboxFaces> faces,
                     engine::Resource<engine::AssetStore<engine::Image>> images, engine::Deferred commands,
                     engine::Query<engine::Entity, engine::With<GameCamera>> cameras);

}  // namespace client
