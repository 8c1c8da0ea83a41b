// What a full world snapshot of a busy island costs the main thread: cutting its frame off the receive
// buffer, decoding it and merging it into the world state, replacing the snapshot held from the tick before.

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "bench/shared/world_frame.hpp"
#include "client/dispatch.hpp"

namespace {

// Every resource one dispatch step writes, as the game holds them.
struct DispatchWorld {
  client::NetClient net;
  client::Session session;
  client::WorldState world;
  client::PlayerData player;
  client::ChatLog chat;
  client::ChatExtras extras;
  engine::Messages<client::FxEvent> fx;
  client::GatherProgress gather;
  client::DepletedNodes depleted;
  engine::StateRequest<client::AppState> next_state;
  client::TextFocus focus;
  client::HudFlags hud;
  client::AdminAccounts admin_accounts;
  client::VendorShop shop;
  client::CorpseLootState corpse_loot;
  client::HouseChestState house_chest;

  bool receive(const std::vector<uint8_t>& frame) {
    net.inbuf.insert(net.inbuf.end(), frame.begin(), frame.end());
    shared::FrameBatch<shared::ServerMessage> batch = shared::decode_frames<shared::ServerMessage>(net.inbuf);
    if (batch.error) return false;
    for (auto& message : batch.messages)
      net.inbox.push_back(std::move(message));
    engine::Emit<client::FxEvent> emit(fx);
    client::DispatchTargets targets{net,
                                    session,
                                    world,
                                    player,
                                    chat,
                                    extras,
                                    emit,
                                    gather,
                                    depleted,
                                    next_state,
                                    client::AppState::Game,
                                    focus,
                                    hud,
                                    admin_accounts,
                                    shop,
                                    corpse_loot,
                                    house_chest};
    client::dispatch_step(targets);
    return world.received;
  }
};

void BM_DispatchFullSnapshot(benchmark::State& state) {
  const std::vector<uint8_t>& frame = bench_frames::busy_island_frame();
  DispatchWorld game;
  game.net.inbuf.reserve(frame.size());
  if (!game.receive(frame)) state.SkipWithError("the snapshot was not taken");
  for (auto _ : state) {
    if (!game.receive(frame)) state.SkipWithError("the snapshot was not taken");
    benchmark::DoNotOptimize(game.world.snapshot.characters.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(BM_DispatchFullSnapshot)->Unit(benchmark::kMicrosecond);

}  // namespace
