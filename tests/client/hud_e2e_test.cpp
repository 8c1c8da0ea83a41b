// The headless client against a scripted test server: into the world, then a gather on a tree shows the bar
// until the server ends it.

#include <fmt/format.h>

#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "client/app/state.hpp"
#include "client/net/net.hpp"
#include "client/ui/hud/hud_tree.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "shared/map.hpp"
#include "temp_dir.hpp"
#include "test_server_process.hpp"

namespace client {
namespace {

#ifdef TOVRANE_TESTSERVER_BINARY

// Searches row by row and returns the first tree, so the same map gives the same tile on every
// run. A map without trees gives nullopt.
std::optional<shared::TileCoord> a_tree() {
  for (int32_t y = 0; y < shared::MAP_HEIGHT; ++y) {
    for (int32_t x = 0; x < shared::MAP_WIDTH; ++x) {
      if (shared::prop_at(x, y) == shared::PropKind::Tree) return shared::TileCoord{x, y};
    }
  }
  return std::nullopt;
}

// Plays the server's part from a script, whose expect lines fix the order of the client's
// messages: Login first, then SelectCharacter. The client steps below have to keep that order.
TEST(HudEndToEnd, AGatherOnATreeShowsTheBarUntilTheServerEndsIt) {
  namespace cm = shared::client_message;
  const auto tree = a_tree();
  ASSERT_TRUE(tree);
  TempDir dir;
  const auto script = dir.path() / "gather.script";
  // The stream is a temporary, so the file is written out and closed at the end of this statement,
  // before the server is started with it. The long last sleep keeps the script going after
  // GatherEnd, while the client is still being checked.
  std::ofstream(script) << fmt::format(R"(send ConnectOk protocol_version=0.19.0 account_creation_open=false
expect Login
send LoginOk characters=[] is_admin=false max_characters=3
expect SelectCharacter
send SelectCharacterOk
sleep 300
send GatherStart tx={} ty={} duration_secs=4
sleep 1500
send GatherEnd item=none amount=0
sleep 10000
)",
                                       tree->x, tree->y);
  // Declared after the temporary folder, so the server is destroyed before the folder that holds
  // its script.
  TestServerProcess server({"--script", script.string()});
  ASSERT_TRUE(server.listening()) << "the test server did not start";

  HeadlessClient client(generated_assets_config());
  NetClient& net = client.get<NetClient>();
  Session& session = client.get<Session>();
  ASSERT_TRUE(client.update_until([&] { return client.state() == AppState::Intro; }));
  net.connect(server.address);
  ASSERT_TRUE(client.update_until([&] { return net.connected(); })) << session.notice;
  // The login screen is requested only once the connection stands, because the Login message needs
  // it.
  client.request(AppState::Login);
  ASSERT_TRUE(client.update_until([&] { return client.state() == AppState::Login; }));
  session.account_name = "ann";
  net.send(cm::Login{"ann", {"a password"}});
  ASSERT_TRUE(client.update_until([&] { return client.state() == AppState::Characters; })) << session.notice;
  session.character_name = "Bob";
  net.send(cm::SelectCharacter{"Bob"});
  ASSERT_TRUE(client.update_until([&] { return client.state() == AppState::Game; })) << session.notice;

  engine::World& world = client.app.world();
  // single() yields nothing unless exactly one bar exists, so a missing bar reads as hidden.
  const auto bar_shown = [&] {
    const auto bar = world.query<const engine::UiNode, engine::With<GatherBar>>().single();
    return bar && std::get<0>(*bar).display == engine::Display::Flex;
  };
  const auto label = [&] {
    const auto text = world.query<const engine::UiText, engine::With<GatherBarLabel>>().single();
    return text ? std::get<0>(*text).text : std::string();
  };
  EXPECT_FALSE(bar_shown());
  ASSERT_TRUE(client.update_until(bar_shown)) << "no gather bar";
  // Only the start of the label is compared, since more text follows it. The ellipsis is one
  // character, not three dots.
  EXPECT_EQ(label().rfind("Chopping\u2026 ", 0), 0u) << label();
  ASSERT_TRUE(client.update_until([&] { return !bar_shown(); })) << "the bar stayed after the gather ended";
  // The bar's node and the progress behind it are separate state, so both have to be cleared.
  EXPECT_FALSE(client.get<GatherProgress>().running.has_value());
  EXPECT_EQ(client.state(), AppState::Game);
}

#endif

}  // namespace
}  // namespace client
