#pragma once
// The Game Info screen's off-screen stage around (600, 0, 600): a light, a camera rendering into an image
// that the content panel shows, and the picked entry's model. It exists only while the screen is shown.

#include <glm/vec3.hpp>

#include <optional>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/image/image.hpp"

namespace client {

// Far from the island (x 0..320, z 0..576) and from the menus' preview stages.
inline constexpr glm::vec3 INFO_STAGE_CENTRE{600.0f, 0.0f, 600.0f};

struct InfoStage {
  std::optional<engine::Handle<engine::Image>> image;  // what the stage camera renders into
  std::optional<engine::Entity> subject;               // the model standing on the stage
};

// On every entity of the stage (light, camera, subject), so that leaving the screen finds them all.
struct InfoStageEntity {};

}  // namespace client
