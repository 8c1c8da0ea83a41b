/*
 * Turns the held movement keys and the camera's offset into requests for the server. steer decides
 * on plain values and edits the MoveInput it is given; movement_input runs it on a copy, stores
 * the copy only when there is something to send, then sends the requests in order.
 * announce_running sends the stored running flag by itself.
 */
#include "client/world/movement_input.hpp"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <cmath>

#include "client/world/camera_offset.hpp"

namespace client {
namespace {

using engine::KeyCode;

glm::vec2 held_direction(const engine::InputState<KeyCode>& keys, glm::vec3 camera_offset) {
  float h = 0.0f;
  float v = 0.0f;
  if (keys.any_pressed({KeyCode::A, KeyCode::ArrowLeft})) h -= 1.0f;
  if (keys.any_pressed({KeyCode::D, KeyCode::ArrowRight})) h += 1.0f;
  if (keys.any_pressed({KeyCode::W, KeyCode::ArrowUp})) v -= 1.0f;
  if (keys.any_pressed({KeyCode::S, KeyCode::ArrowDown})) v += 1.0f;
  const glm::vec2 forward = glm::normalize(glm::vec2{-camera_offset.x, -camera_offset.z});
  // With the camera at +Z of the character, forward is (0, -1) and right is (1, 0), so D gives (1,
  // 0) and W, through v = -1, gives forward itself.
  const glm::vec2 right{-forward.y, forward.x};
  const glm::vec2 d = h * right - v * forward;
  const float length_sq = glm::dot(d, d);
  // W with D sums to a squared length of 2 and is scaled back to length 1; opposite keys cancel to
  // zero, which must not be divided.
  return length_sq > 0.0f ? d / std::sqrt(length_sq) : glm::vec2{0.0f};
}

shared::ClientMessage move_message(glm::vec2 dir) {
  return shared::client_message::Move{.direction = {dir.x, dir.y}};
}

}  // namespace

std::vector<shared::ClientMessage> steer(MoveInput& move, const engine::InputState<KeyCode>& keys,
                                         bool blocked, glm::vec3 camera_offset) {
  std::vector<shared::ClientMessage> out;
  // Returns before the Ctrl check, so a blocked frame cannot toggle running. The stop is sent
  // once, since the stored direction is zero afterwards.
  if (blocked) {
    if (move.dir != glm::vec2{0.0f}) {
      move.dir = {0.0f, 0.0f};
      out.push_back(move_message(move.dir));
    }
    return out;
  }
  if (keys.just_pressed(KeyCode::ControlLeft) || keys.just_pressed(KeyCode::ControlRight)) {
    move.running = !move.running;
    out.push_back(shared::client_message::SetRunning{.running = move.running});
  }
  const glm::vec2 d = held_direction(keys, camera_offset);
  // Turning the camera with a key held also changes the direction, and so sends again.
  if (d != move.dir) {
    move.dir = d;
    out.push_back(move_message(d));
  }
  return out;
}

void movement_input(engine::Resource<const engine::InputState<KeyCode>> keys,
                    engine::Resource<MoveInput> move, engine::Resource<const KeyboardCaptured> captured,
                    engine::Resource<const CharView> view, engine::Resource<NetClient> net) {
  // Decided on a copy, so that a frame without a change leaves the resource unmarked.
  MoveInput next = move.read();
  const auto requests = steer(next, *keys, captured->value || view->active, cam_offset());
  if (requests.empty()) return;
  *move = next;
  // Not connected, they are dropped; the input state moves on regardless.
  for (const shared::ClientMessage& request : requests)
    net->send(request);
}

void announce_running(engine::Resource<const MoveInput> move, engine::Resource<NetClient> net) {
  net->send(shared::client_message::SetRunning{.running = move->running});
}

}  // namespace client
