#pragma once
// The menu screens on a headless app of their own: window, input and UI of the engine, the client's state
// resources and every screen, in a fresh working folder (the screens save the options file there).
// Clicks go through the real pointer picking on the laid-out nodes.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "client/app/app_state.hpp"
#include "client/app/assembly.hpp"
#include "client/app/options.hpp"
#include "client/app/state.hpp"
#include "client/fx/effects.hpp"
#include "client/net/dispatch.hpp"
#include "client/net/net.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/screens/screens_plugin.hpp"
#include "client/ui/widgets/text_focus.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/layout_box.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "engine/window/headless_window_plugin.hpp"
#include "engine/window/input_script.hpp"
#include "engine/window/window.hpp"
#include "loopback.hpp"
#include "shared/proto.hpp"
#include "temp_dir.hpp"

namespace client {

// Moves into a fresh folder for the life of a test.
class InTempDir {
 public:
  InTempDir() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.path()); }
  ~InTempDir() { std::filesystem::current_path(previous_); }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::filesystem::path previous_;
};

struct ScreensApp {
  // `with_network` adds the poll and the dispatcher, for runs against a real server.
  explicit ScreensApp(AppState initial = AppState::Intro, const Options& options = {},
                      bool with_network = false) {
    engine::Window window;
    window.resolution = engine::WindowResolution::logical(1920, 1080);
    app.use_manual_clock(std::chrono::milliseconds(16));
    app.add_plugin(engine::HeadlessWindowPlugin{window});
    app.add_plugin(engine::InputPlugin{});
    engine::UiPlugin ui;
#ifdef TOVRANE_ASSET_DIR
    ui.font_candidates = ui_font_candidates(TOVRANE_ASSET_DIR);
#else
    ui.font_candidates = ui_font_candidates("assets");
#endif
    app.add_plugin(std::move(ui));
    app.init_state(initial);
    app.add_message<FxEvent>();
    app.insert_resource(NetClient{});
    app.insert_resource(Session{});
    app.insert_resource(SettingsReturn{});
    app.insert_resource(TextFocus{});
    app.insert_resource(options);
    app.insert_resource(HudFlags{});
    app.insert_resource(WorldState{});
    app.insert_resource(PlayerData{});
    app.insert_resource(GatherProgress{});
    app.insert_resource(DepletedNodes{});
    app.insert_resource(ChatLog{});
    app.insert_resource(ChatExtras{});
    app.insert_resource(VendorShop{});
    app.insert_resource(CorpseLootState{});
    app.insert_resource(HouseChestState{});
    app.add_plugin(ScreensPlugin{});
    if (with_network) {
      app.add_systems(engine::Update, engine::chain(engine::system<&net_poll_system>().in_set<NetPollSet>(),
                                                    engine::system<&dispatch_net>().in_set<DispatchSet>()));
    }
  }

  template <class T>
  T& get() {
    return *app.world().resource_mut<T>();
  }
  engine::World& world() {
    return app.world();
  }
  engine::InputScript& script() {
    return get<engine::InputScript>();
  }
  AppState state() {
    return get<engine::CurrentState<AppState>>().value;
  }
  void request(AppState next) {
    get<engine::StateRequest<AppState>>().set(next);
  }

  void frame(int count = 1) {
    for (int i = 0; i < count; ++i)
      app.update();
  }
  // Runs frames until `done` holds (checked after each frame) or the time is up.
  template <class Pred>
  bool update_until(Pred done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      app.update();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Enters a state and runs two frames so that its screen is built and laid out.
  void enter(AppState next) {
    request(next);
    frame(2);
  }

  // Every displayed text, in no particular order.
  std::vector<std::string> texts() {
    std::vector<std::string> all;
    for (const auto& [text] : world().query<const engine::UiText>())
      all.push_back(text.text);
    return all;
  }
  bool has_text(std::string_view wanted) {
    for (const std::string& text : texts()) {
      if (text == wanted) return true;
    }
    return false;
  }
  // The text node showing exactly `wanted`.
  std::optional<engine::Entity> text_node(std::string_view wanted) {
    for (const auto& [entity, text] : world().query<engine::Entity, const engine::UiText>()) {
      if (text.text == wanted) return entity;
    }
    return std::nullopt;
  }
  // The nearest node at or above `node` that takes pointer states.
  engine::Entity interactive(engine::Entity node) {
    engine::Entity at = node;
    while (!world().has<engine::PointerState>(at)) {
      const auto* parent = world().get<engine::Parent>(at);
      if (!parent) return node;
      at = parent->entity;
    }
    return at;
  }

  // Presses the left button over the node's centre for one frame, then releases it in the next.
  void click(engine::Entity node) {
    const auto* box = world().get<engine::LayoutBox>(node);
    ASSERT_NE(box, nullptr) << "the node was never laid out";
    const glm::vec2 centre = box->position + box->size * 0.5f;
    script()
        .cursor_to(centre)
        .press(engine::MouseButton::Left)
        .next_frame()
        .release(engine::MouseButton::Left);
    frame(2);
  }
  // Clicks the button (or row, or field) that shows `caption`; a title with the same text is passed over.
  void click_text(std::string_view caption) {
    std::optional<engine::Entity> target;
    for (const auto& [entity, text] : world().query<engine::Entity, const engine::UiText>()) {
      if (text.text != caption) continue;
      const engine::Entity at = interactive(entity);
      if (!target || world().has<engine::PointerState>(at)) target = at;
    }
    ASSERT_TRUE(target.has_value()) << "no text \"" << caption << "\"";
    click(*target);
  }
  void type(std::string_view text) {
    for (const char c : text)
      script().press(engine::KeyCode::Unidentified, std::string(1, c));
    script().next_frame();
    frame();
  }
  void press_key(engine::KeyCode key) {
    script().press(key).next_frame().release(key);
    frame(2);
  }

  engine::App app;
};

// A listener that the screens' NetClient is connected to, reading what the client sends.
struct Peer {
  explicit Peer(NetClient& net) {
    net.connect(listener.address());
    for (int i = 0; i < 5000 && !net.connected(); ++i) {
      net.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(net.connected());
    peer = listener.accept();
    EXPECT_TRUE(peer.has_value());
  }

  // Every message that arrived within a short wait.
  std::vector<shared::ClientMessage> received() {
    return read_client_messages(*peer, buffer, std::chrono::milliseconds(150));
  }

  LoopbackListener listener;
  std::optional<LoopbackPeer> peer;
  std::vector<uint8_t> buffer;
};

}  // namespace client
