#pragma once
// The crowded island that the actor and gear benchmarks share: 500 characters, 100 mobs, the 11 dressed
// NPCs, 50 corpses and 20 houses around the spawn.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "client/app/app_state.hpp"
#include "client/app/assembly.hpp"
#include "client/app/state.hpp"
#include "client/world/assets.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/app/task_pool.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/scene.hpp"
#include "shared/snapshot.hpp"

namespace bench_crowd {

constexpr std::array<const char*, 11> NPC_IDS{
    "vendor_weapons", "quessel",       "brakenholt",   "vendor_cloth", "vendor_leather", "vendor_studded",
    "vendor_chain",   "vendor_splint", "vendor_plate", "vendor_cloak", "vendor_shield"};
constexpr std::array<const char*, 3> CLASSES{"Warrior", "Rogue", "Priest"};

inline shared::WorldSnapshot crowd() {
  shared::WorldSnapshot snapshot;
  for (int i = 0; i < 500; ++i) {
    shared::CharacterSnapshot c;
    c.key = "acc" + std::to_string(i) + ":hero";
    c.class_name = CLASSES[i % 3];
    c.look.body = i % 2 ? "f" : "m";
    c.position = {140.0f + static_cast<float>(i % 25) * 1.5f, 485.0f + static_cast<float>(i / 25) * 1.5f};
    c.facing = static_cast<float>(i % 8) * 0.785f;
    snapshot.characters.emplace(c.key, c);
  }
  for (uint32_t id = 1; id <= 100; ++id) {
    shared::MobSnapshot m;
    m.id = id;
    m.kind = static_cast<shared::MobKind>(id % client::MOB_KIND_COUNT);
    m.position = {120.0f + static_cast<float>(id % 10) * 3.0f, 440.0f + static_cast<float>(id / 10) * 3.0f};
    snapshot.mobs.emplace(id, m);
  }
  for (std::size_t i = 0; i < NPC_IDS.size(); ++i) {
    shared::NpcSnapshot n;
    n.id = NPC_IDS[i];
    n.position = {150.0f + static_cast<float>(i) * 2.0f, 480.0f};
    snapshot.npcs.emplace(n.id, n);
  }
  for (uint32_t id = 1; id <= 50; ++id) {
    shared::CorpseSnapshot k;
    k.id = id;
    k.kind = static_cast<shared::MobKind>(id % client::MOB_KIND_COUNT);
    k.position = {180.0f + static_cast<float>(id % 10) * 2.0f, 440.0f + static_cast<float>(id / 10) * 2.0f};
    snapshot.corpses.emplace(id, k);
  }
  for (int32_t i = 0; i < 20; ++i) {
    shared::HouseSnapshot h;
    h.tx = 100 + (i % 5) * 9;
    h.ty = 540 + (i / 5) * 9;
    h.kind = static_cast<shared::HouseKind>(i % 3);
    h.facing = i % 2 ? shared::HouseFacing::East : shared::HouseFacing::South;
    snapshot.houses.push_back(h);
  }
  return snapshot;
}

// The frame's big loops on `threads` threads (the benchmark's argument; 1 runs them serially).
inline void use_threads(engine::World& world, int64_t threads) {
  auto* pool = world.resource<engine::TaskPool>();
  if (!pool || pool->threads() != static_cast<std::size_t>(threads))
    world.insert_resource(engine::TaskPool(static_cast<std::size_t>(threads)));
}

// Every model of the crowd loaded and instanced.
inline bool models_ready(engine::World& world) {
  const auto* server = world.resource<engine::AssetServer>();
  return server && server->idle() &&
         world.query<const engine::SceneInstance, engine::Without<engine::SceneInstanceReady>>().empty();
}

#ifdef TOVRANE_ASSET_DIR
// A headless client on the generated assets, in the game, with `snapshot` as the world the server sent.
inline void enter_game(engine::App& app, shared::WorldSnapshot snapshot) {
  client::AppConfig config;
  config.backend = client::WindowBackend::Headless;
  config.build_tag = "C146S62";
  config.asset_dir = TOVRANE_ASSET_DIR;
  config.options.frame_limit = 100000;
  client::build_app(app, config);
  app.world().resource_mut<engine::StateRequest<client::AppState>>()->set(client::AppState::Game);
  client::WorldState& state = *app.world().resource_mut<client::WorldState>();
  state.snapshot = std::move(snapshot);
  state.received = true;
}
#endif

// Frames until `done` and every model loaded have held for five frames in a row; false when `budget` ran out.
template <class Done>
bool settle(engine::App& app, std::chrono::seconds budget, Done&& done) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  int settled = 0;
  while (settled < 5 && std::chrono::steady_clock::now() < deadline) {
    if (auto* server = app.world().resource<engine::AssetServer>()) server->wait_for_workers();
    app.update();
    settled = done() && models_ready(app.world()) ? settled + 1 : 0;
  }
  return settled >= 5;
}

}  // namespace bench_crowd
