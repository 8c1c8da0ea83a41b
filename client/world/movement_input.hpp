#pragma once
// The player steers the own character with the keyboard; the server moves it. A direction is sent only
// when it changes, and Ctrl toggles between running and walking.

#include <vector>

#include <glm/vec3.hpp>

#include "client/net/net.hpp"
#include "client/world/camera.hpp"
#include "client/world/input_state.hpp"
#include "engine/app/system_param.hpp"
#include "engine/input/input_state.hpp"
#include "engine/input/key_code.hpp"
#include "shared/messages.hpp"

namespace client {

// One frame of steering: updates `move` and gives the requests to send, in order. `blocked` while
// another owner has the keyboard or the character view shows, which stops the character. Movement is
// oriented by the camera offset's ground part: forward points from the camera to the character.
std::vector<shared::ClientMessage> steer(MoveInput& move, const engine::InputState<engine::KeyCode>& keys,
                                         bool blocked, glm::vec3 camera_offset);

void movement_input(engine::Resource<const engine::InputState<engine::KeyCode>> keys,
                    engine::Resource<MoveInput> move, engine::Resource<const KeyboardCaptured> captured,
                    engine::Resource<const CharView> view, engine::Resource<NetClient> net);

// On entering the game, so that client and server agree on running before the first Ctrl press.
void announce_running(engine::Resource<const MoveInput> move, engine::Resource<NetClient> net);

}  // namespace client
