// What a full world snapshot of a busy island costs the main thread: cutting its frame off the receive
// buffer, decoding it and merging it into the world state, replacing the snapshot held from the tick before.

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "bench/shared/world_frame.hpp"
#include "client/net/dispatch.hpp"
#include "engine/app/schedule.hpp"

namespace {

// The dispatcher as the game runs it: its system in a schedule over every resource it may write.
struct DispatchWorld {
  DispatchWorld() {
    ecs.insert_resource(client::NetClient{});
    ecs.insert_resource(client::Session{});
    ecs.insert_resource(client::WorldState{});
    ecs.insert_resource(client::PlayerData{});
    ecs.insert_resource(client::ChatLog{});
    ecs.insert_resource(client::ChatExtras{});
    ecs.insert_resource(engine::Messages<client::FxEvent>{});
    ecs.insert_resource(client::GatherProgress{});
    ecs.insert_resource(client::DepletedNodes{});
    ecs.insert_resource(engine::StateRequest<client::AppState>{});
    ecs.insert_resource(engine::CurrentState<client::AppState>{client::AppState::Game});
    ecs.insert_resource(client::TextFocus{});
    ecs.insert_resource(client::HudFlags{});
    ecs.insert_resource(client::AdminAccounts{});
    ecs.insert_resource(client::VendorShop{});
    ecs.insert_resource(client::CorpseLootState{});
    ecs.insert_resource(client::HouseChestState{});
    ecs.insert_resource(engine::Time{});
    schedule.add(engine::system<&client::dispatch_net>());
  }

  // Receives one frame as the network client does (cut and decoded), then runs one dispatch step.
  bool receive(const std::vector<uint8_t>& frame) {
    inbuf.insert(inbuf.end(), frame.begin(), frame.end());
    shared::FrameBatch<shared::ServerMessage> batch = shared::decode_frames<shared::ServerMessage>(inbuf);
    if (!batch.ok()) return false;
    client::NetClient& net = *ecs.resource_mut<client::NetClient>();
    for (auto& message : batch.value())
      net.inbox().push_back(std::move(message));
    schedule.run(ecs);
    return world().received;
  }
  const client::WorldState& world() const { return *ecs.resource<client::WorldState>(); }

  engine::World ecs;
  engine::Schedule schedule{"dispatch"};
  std::vector<uint8_t> inbuf;  // received bytes not yet cut into frames
};

void BM_DispatchFullSnapshot(benchmark::State& state) {
  const std::vector<uint8_t>& frame = bench_frames::busy_island_frame();
  DispatchWorld game;
  game.inbuf.reserve(frame.size());
  if (!game.receive(frame)) state.SkipWithError("the snapshot was not taken");
  for (auto _ : state) {
    if (!game.receive(frame)) state.SkipWithError("the snapshot was not taken");
    benchmark::DoNotOptimize(game.world().snapshot.characters.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(BM_DispatchFullSnapshot)->Unit(benchmark::kMicrosecond);

}  // namespace
