#pragma once
// The real client standing in the game on the headless backend, its network client connected to a peer that
// reads what it sends, with keys, text and clicks played through the input script.

#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "client/net/net.hpp"
#include "engine/ecs/query.hpp"
#include "engine/input/key_code.hpp"
#include "engine/ui/layout_box.hpp"
#include "engine/window/input_script.hpp"
#include "screens_fixture.hpp"
#include "shared/messages.hpp"

namespace client {

struct HudGame : HeadlessClient {
  explicit HudGame(bool connect = true) : HeadlessClient(generated_assets_config()) {
    app.use_manual_clock(std::chrono::milliseconds(1));
    app.update();
    if (connect) peer.emplace(get<NetClient>());
  }

  void enter_game() {
    request(AppState::Game);
    frame(2);  // built, then laid out
    EXPECT_EQ(state(), AppState::Game);
  }
  void frame(int count = 1) {
    for (int i = 0; i < count; ++i)
      app.update();
  }
  engine::InputScript& script() { return get<engine::InputScript>(); }

  // A press in one frame and its release in the next.
  void tap(engine::KeyCode key) {
    script().press(key).next_frame().release(key);
    frame(2);
  }
  // Every character as its own key press, all in one frame.
  void type(std::string_view text) {
    for (const char c : text) {
      if (c == ' ') {
        script().press(engine::KeyCode::Space);
      } else {
        script().press(engine::KeyCode::Unidentified, std::string(1, c));
      }
    }
    script().next_frame();
    frame();
  }
  glm::vec2 centre_of(engine::Entity node) {
    const auto* box = app.world().get<engine::LayoutBox>(node);
    EXPECT_NE(box, nullptr) << "the node was never laid out";
    return box ? box->position + box->size * 0.5f : glm::vec2(0.0f);
  }
  // Presses the left button over the node's centre for one frame, then releases it in the next.
  void click(engine::Entity node) {
    script()
        .cursor_to(centre_of(node))
        .press(engine::MouseButton::Left)
        .next_frame()
        .release(engine::MouseButton::Left);
    frame(2);
  }

  template <class Marker>
  std::size_t count() {
    return app.world().query<engine::Entity, engine::With<Marker>>().count();
  }
  template <class Marker>
  engine::Entity one() {
    const auto found = app.world().query<engine::Entity, engine::With<Marker>>().single();
    EXPECT_TRUE(found.has_value()) << engine::type_name<Marker>();
    return found ? std::get<0>(*found) : engine::Entity{};
  }

  std::vector<shared::ClientMessage> sent() {
    return peer ? peer->received() : std::vector<shared::ClientMessage>{};
  }
  template <class M>
  std::size_t sent_count(const std::vector<shared::ClientMessage>& messages) {
    std::size_t n = 0;
    for (const shared::ClientMessage& message : messages)
      n += std::holds_alternative<M>(message) ? 1 : 0;
    return n;
  }

  std::optional<Peer> peer;
};

}  // namespace client
