#include "client/world/camera.hpp"

#include <glm/gtc/quaternion.hpp>

#include "engine/render/camera.hpp"
#include "engine/transform/transform.hpp"

namespace client {

void setup_camera(engine::Deferred commands) {
  engine::Transform transform = engine::from_translation(CAMERA_START);
  transform.rotation =
      glm::quatLookAtRH(glm::normalize(CAMERA_START_FOCUS - CAMERA_START), glm::vec3{0.0f, 1.0f, 0.0f});
  commands.spawn(GameCamera{}, engine::Camera3d{}, transform);
}

}  // namespace client
