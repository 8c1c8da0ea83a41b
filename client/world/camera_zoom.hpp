#pragma once
// The scale of the follow camera's offset, changed with the wheel in the game.

namespace client {

struct CameraZoom {
  float value = 1.0f;
};

}  // namespace client
