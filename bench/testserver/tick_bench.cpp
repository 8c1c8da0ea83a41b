// One tick of the live world with 50 players walking in it: the world steps and every player gets its
// snapshot, as the server's loop does ten times a second. The second benchmark also encodes every frame, the
// whole work of a tick before the sockets.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "shared/proto.hpp"
#include "tools/testserver/live.hpp"

namespace {

namespace cm = shared::client_message;
using testserver::LiveGame;
using testserver::Outbox;

constexpr int PLAYERS = 50;
constexpr float TICK_SECONDS = 0.1f;

// Every player in the world and walking; the first full snapshots are already sent.
void fill(LiveGame& game) {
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
