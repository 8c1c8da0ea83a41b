// One tick of the live world with 50 players walking in it and 100 mobs wandering: the world steps and every
// player gets its snapshot, as the server's loop does ten times a second. The second benchmark also encodes
// every frame, the whole work of a tick before the sockets.

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "shared/proto.hpp"
#include "tools/testserver/live.hpp"

namespace {

namespace cm = shared::client_message;
using testserver::LiveGame;
using testserver::Outbox;

constexpr int PLAYERS = 50;
constexpr uint32_t MOBS = 100;
constexpr float TICK_SECONDS = 0.1f;

// Every player in the world and walking, the mobs of the world copied to 100 homes around the spawn; the
// first full snapshots are already sent.
void fill(LiveGame& game) {
  std::map<uint32_t, testserver::Mob>& mobs = game.world().mobs();
  const std::vector<testserver::Mob> kinds = [&] {
    std::vector<testserver::Mob> all;
    for (const auto& [id, mob] : mobs)
      all.push_back(mob);
    return all;
  }();
  mobs.clear();
  for (uint32_t id = 1; mobs.size() < MOBS; ++id) {
    testserver::Mob mob = kinds[id % kinds.size()];
    mob.shown.id = id;
    mob.home = shared::Vec2{145.5f + static_cast<float>(id % 30), 488.5f + static_cast<float>(id / 30 % 16)};
    if (!testserver::on_land(mob.home.x, mob.home.y)) continue;
    mob.shown.position = mob.home;
    mob.heading = mob.home;
    mobs.emplace(id, std::move(mob));
  }
  Outbox out;
  for (uint64_t connection = 1; connection <= PLAYERS; ++connection) {
    const std::string name = "Walker" + std::to_string(connection);
    game.connected(connection, out);
    game.request(connection, cm::CreateAccount{"account" + std::to_string(connection), {"pw"}}, out);
    game.request(connection, cm::CreateCharacter{name, "Warrior", {}}, out);
    game.request(connection, cm::SelectCharacter{name}, out);
    const float turn = static_cast<float>(connection) * 0.7f;
    game.request(connection, cm::Move{shared::Vec2{std::cos(turn), std::sin(turn)}}, out);
    game.request(connection, cm::Chat{"hello from " + name}, out);
  }
  game.tick(TICK_SECONDS, out);
}

void BM_Tick(benchmark::State& state) {
  LiveGame game{testserver::ServerOptions{}};
  fill(game);
  Outbox out;
  for (auto _ : state) {
    out.clear();
    game.tick(TICK_SECONDS, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["snapshots"] = static_cast<double>(out.size());
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);

void BM_TickEncoded(benchmark::State& state) {
  LiveGame game{testserver::ServerOptions{}};
  fill(game);
  Outbox out;
  size_t bytes = 0;
  for (auto _ : state) {
    out.clear();
    game.tick(TICK_SECONDS, out);
    bytes = 0;
    for (const testserver::Outgoing& sent : out)
      bytes += shared::encode(sent.message).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TickEncoded)->Unit(benchmark::kMicrosecond);

}  // namespace
