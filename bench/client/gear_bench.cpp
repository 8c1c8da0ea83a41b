// The crowded island of the actor benchmark with every one of its 500 characters dressed like a starting
// Warrior (sword, shield, robe and shoes: 3,500 item models on their bones) and wearing hair, brows and
// (the men) a beard in tinted colours: the gear attachment on its own in steady state, with its heap
// allocations, the whole group of gear and look systems once every figure is dressed, the whole headless
// frame, and the time the group takes while the crowd arrives at once until every skinned part is bound.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "bench/client/actor_crowd.hpp"
#include "bench/common/counting_new.hpp"
#include "client/app/app_state.hpp"
#include "client/app/assembly.hpp"
#include "client/world/assets.hpp"
#include "client/world/look_tint.hpp"
#include "client/world/skinned_attach.hpp"
#include "client/world/weapon_attach.hpp"
#include "client/world/worn_set.hpp"
#include "engine/app/app.hpp"
#include "engine/app/schedule.hpp"
#include "engine/app/state.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/log/layer.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/scene/scene.hpp"

namespace {

constexpr int CHARACTERS = 500;
constexpr std::size_t ITEM_MODELS = 7 * CHARACTERS;

// The actor case's crowd with every character a Warrior in its starting gear and a look of its own.
shared::WorldSnapshot dressed_crowd() {
  shared::WorldSnapshot snapshot = bench_crowd::crowd();
  for (int i = 0; i < CHARACTERS; ++i) {
    auto found = snapshot.characters.find("acc" + std::to_string(i) + ":hero");
    if (found == snapshot.characters.end()) continue;
    shared::CharacterSnapshot& c = found->second;
    c.class_name = "Warrior";
    c.look.hair = i % 2 ? "hair_long" : "hair_buzzed";
    c.look.brows = i % 2 ? "brows_female" : "brows_regular";
    if (i % 2 == 0) c.look.beard = "beard";
    c.look.skin = {0.9f, 0.75f, 0.6f};
    c.look.hair_color = {0.3f + static_cast<float>(i % 5) * 0.1f, 0.2f, 0.1f};
    c.equipment["MainHand"] = "Sword_04";
    c.equipment["OffHand"] = "Shield_04";
    c.equipment["Chest"] = "Cloth_Chest_04";
    c.equipment["Feet"] = "Cloth_Feet_04";
  }
  return snapshot;
}

std::size_t item_models(engine::World& world) {
  return world.query<const client::WeaponModel>().count() +
         world.query<const client::OffhandModel>().count() + world.query<const client::WornPiece>().count();
}

// Every look applied, every skinned part bound and every worn copy pruned.
bool looks_done(engine::World& world) {
  for (auto [piece] : world.query<const client::WornPiece>())
    if (!piece.pruned) return false;
  return world.query<const client::SkinnedPart>().empty() && world.query<const client::WearSet>().empty() &&
         world.query<const client::Look, engine::Without<client::LookTintApplied>>().empty() &&
         world.query<const client::WornOutfit, engine::Without<client::LookPartTintApplied>>().empty();
}

void start_crowd(engine::App& app) {
#ifdef TOVRANE_ASSET_DIR
  bench_crowd::enter_game(app, dressed_crowd());
#endif
}

// Frames until the crowd is dressed and has stayed so for a few frames; false when time ran out.
bool settle(engine::App& app) {
  return bench_crowd::settle(app, std::chrono::seconds(180), [&] {
    return item_models(app.world()) == ITEM_MODELS && looks_done(app.world());
  });
}

// The client in Game with the dressed crowd spawned, every item hung, every model instanced and every look
// applied.
struct DressedCrowd {
  engine::App app;
  bool ready = false;

  DressedCrowd() {
#ifdef TOVRANE_ASSET_DIR
    start_crowd(app);
    ready = settle(app);
#endif
  }
};

DressedCrowd& dressed_crowd_app() {
  static DressedCrowd loaded;
  return loaded;
}

template <class T>
engine::Resource<const T> read_only(engine::World& world, engine::SystemTicks ticks, bool edited = false) {
  engine::ChangeTicks stamps = *world.resource_ticks<T>();
  if (edited) stamps.changed = ticks.this_run;
  return engine::Resource<const T>(*world.resource<T>(), stamps, ticks);
}

template <class Q>
Q news(engine::World& world, engine::SystemTicks ticks) {
  return Q(world, ticks);
}

// Runs the gear attachment on the app's world by itself, as the schedule would.
// With `grips_edited`, every grip table reads as edited since the last run, so that every model is looked up.
void attach_once(engine::World& world, engine::CommandQueue& queue, client::GearScratch& scratch,
                 bool grips_edited = false) {
  const engine::SystemTicks ticks{world.change_tick(), world.change_tick() + 1};
  // Nothing is loaded in steady state, so the server's stamp can stay local.
  engine::Tick server_stamp = 0;
  client::weapon_attach_system(
      engine::Deferred(world, queue), read_only<client::WorldState>(world, ticks),
      world.query<const engine::Name>(ticks), world.query<const engine::Children>(ticks),
      world.query<const engine::Parent>(ticks),
      engine::Resource<engine::AssetServer>(*world.resource_mut<engine::AssetServer>(),
                                            *world.resource_ticks<engine::AssetServer>(), ticks,
                                            server_stamp),
      read_only<client::WeaponGrip>(world, ticks, grips_edited),
      read_only<client::ShieldGrip>(world, ticks, grips_edited),
      read_only<client::DaggerGrip>(world, ticks, grips_edited),
      read_only<client::HeldGrips>(world, ticks, grips_edited),
      read_only<client::WornGrips>(world, ticks, grips_edited),
      world.query<engine::Entity, engine::Optional<const client::EntityId>,
                  engine::Optional<const client::PreviewEquipment>, client::GearAttach>(ticks),
      world.query<engine::Entity, const client::WeaponModel, engine::Transform>(ticks),
      world.query<engine::Entity, const client::OffhandModel, engine::Transform>(ticks),
      world.query<engine::Entity, const client::WornPiece, engine::Transform>(ticks),
      news<client::MovedModels<client::WeaponModel>>(world, ticks),
      news<client::MovedModels<client::OffhandModel>>(world, ticks),
      news<client::MovedModels<client::WornPiece>>(world, ticks),
      news<client::RehungModels<client::WeaponModel>>(world, ticks),
      news<client::RehungModels<client::OffhandModel>>(world, ticks),
      news<client::RehungModels<client::WornPiece>>(world, ticks), news<client::GearInputNews>(world, ticks),
      news<client::CharacterNews>(world, ticks), news<client::PreviewNews>(world, ticks),
      engine::Removed<client::EntityId>(&world.watch_removals<client::EntityId>(), ticks),
      engine::Removed<client::PreviewEquipment>(&world.watch_removals<client::PreviewEquipment>(), ticks),
      engine::SystemLocal<client::GearScratch>(scratch));
  queue.apply(world);
}

void attach(benchmark::State& state, bool grips_edited) {
  DressedCrowd& crowd = dressed_crowd_app();
  if (!crowd.ready) {
    state.SkipWithError("the dressed crowd did not load");
    return;
  }
  engine::World& world = crowd.app.world();
  engine::CommandQueue queue;
  client::GearScratch scratch;
  attach_once(world, queue, scratch, grips_edited);
  state.counters["item_models"] = static_cast<double>(item_models(world));
  const uint64_t before = bench_alloc::heap_allocations();
  for (auto _ : state)
    attach_once(world, queue, scratch, grips_edited);
  const uint64_t made = bench_alloc::heap_allocations() - before;
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations()));
}

// Every figure's slots compared with its equipment; no grip edited, no model moved.
void BM_GearAttachSteady(benchmark::State& state) {
  attach(state, false);
}
// A frame in which a tuning window edited the grips: every model looked up again.
void BM_GearAttachGripsEdited(benchmark::State& state) {
  attach(state, true);
}

void BM_GearCrowdFrameStill(benchmark::State& state) {
  DressedCrowd& crowd = dressed_crowd_app();
  if (!crowd.ready) {
    state.SkipWithError("the dressed crowd did not load");
    return;
  }
  // The meshes the renderer gathers each frame, the items' among them.
  state.counters["meshes"] = static_cast<double>(crowd.app.world().query<const engine::MeshRef>().count());
  bench_crowd::use_threads(crowd.app.world(), state.range(0));
  for (auto _ : state)
    crowd.app.update();
}

// The group of gear and look systems by itself, as the world plugin registers it.
// Without `attach`, only the six that dress figures in skinned parts and tints.
engine::Schedule gear_systems(bool attach) {
  engine::Schedule schedule("gear");
  if (attach) schedule.add(engine::system<&client::weapon_attach_system>());
  schedule.add(engine::system<&client::wear_spawn_system>());
  schedule.add(engine::system<&client::worn_prune_system>());
  schedule.add(engine::system<&client::skinned_attach_system>());
  schedule.add(engine::system<&client::look_cosmetics_system>());
  schedule.add(engine::system<&client::look_tint_system>());
  schedule.add(engine::system<&client::look_part_tint_system>());
  return schedule;
}

// Every figure bound, pruned and tinted: the markers keep them out of the look systems' queries.
void gear_systems_dressed(benchmark::State& state, bool attach) {
  DressedCrowd& crowd = dressed_crowd_app();
  if (!crowd.ready) {
    state.SkipWithError("the dressed crowd did not load");
    return;
  }
  engine::World& world = crowd.app.world();
  engine::Schedule schedule = gear_systems(attach);
  schedule.run(world);
  state.counters["bound_parts"] = static_cast<double>(world.query<const client::WornOutfit>().count());
  for (auto _ : state)
    schedule.run(world);
}

void BM_GearSystemsDressed(benchmark::State& state) {
  gear_systems_dressed(state, true);
}
void BM_WearSystemsDressed(benchmark::State& state) {
  gear_systems_dressed(state, false);
}

// Sums the time spent in the gear and look systems and in applying their commands, from their spans.
struct GearTimer final : engine::log::Layer {
  void on_new_span(const engine::log::SpanRecord& span) override {
    if (span.name != "system" && span.name != "system_commands") return;
    for (const auto& field : span.fields) {
      const auto* text = std::get_if<std::string_view>(&field.value);
      if (field.key != "name" || !text) continue;
      // The span's own text lives only as long as the span: the table's copy is kept.
      const auto known = GEAR.find(*text);
      if (known == GEAR.end()) continue;
      const std::lock_guard lock(mutex);
      timed[span.id] = {*known, span.name == "system_commands", {}};
    }
  }
  void on_enter(engine::log::SpanId id) override {
    const std::lock_guard lock(mutex);
    if (const auto it = timed.find(id); it != timed.end())
      it->second.since = std::chrono::steady_clock::now();
  }
  void on_exit(engine::log::SpanId id) override {
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard lock(mutex);
    if (const auto it = timed.find(id); it != timed.end())
      (it->second.commands ? commands_by_system : by_system)[it->second.system] += now - it->second.since;
  }
  void on_close(engine::log::SpanId id) override {
    const std::lock_guard lock(mutex);
    timed.erase(id);
  }
  // All of the group's systems and their commands, or those whose name ends as given.
  double milliseconds(std::string_view ending = "", bool runs = true, bool commands = true) {
    const std::lock_guard lock(mutex);
    std::chrono::steady_clock::duration total{};
    for (const auto& [system, time] : by_system)
      if (runs && system.ends_with(ending)) total += time;
    for (const auto& [system, time] : commands_by_system)
      if (commands && system.ends_with(ending)) total += time;
    return std::chrono::duration<double, std::milli>(total).count();
  }

  inline static const std::set<std::string_view> GEAR{
      "client::weapon_attach_system",  "client::wear_spawn_system",     "client::worn_prune_system",
      "client::skinned_attach_system", "client::look_cosmetics_system", "client::look_tint_system",
      "client::look_part_tint_system"};
  std::mutex mutex;
  struct Open {
    std::string_view system;
    bool commands = false;
    std::chrono::steady_clock::time_point since;
  };
  std::unordered_map<engine::log::SpanId, Open> timed;
  std::unordered_map<std::string_view, std::chrono::steady_clock::duration> by_system;
  std::unordered_map<std::string_view, std::chrono::steady_clock::duration> commands_by_system;
};

// The whole crowd arriving in one snapshot: the group's time over every frame until the last of its
// skinned parts is bound and tinted, reported as the iteration's time.
void BM_GearSystemsCrowdArriving(benchmark::State& state) {
#ifdef TOVRANE_ASSET_DIR
  for (auto _ : state) {
    engine::App app;
    const auto timer = std::make_shared<GearTimer>();
    engine::log::add_layer(timer);
    start_crowd(app);
    const bool done = settle(app);
    engine::log::clear_layers();
    if (!done) {
      state.SkipWithError("the crowd did not dress");
      return;
    }
    state.SetIterationTime(timer->milliseconds() / 1000.0);
    state.counters["bound_parts"] =
        static_cast<double>(app.world().query<const client::WornOutfit>().count());
    for (const std::string_view system : GearTimer::GEAR) {
      const std::string name(system.substr(system.find_last_of(':') + 1));
      state.counters[name + "_ms"] = timer->milliseconds(system, true, false);
      state.counters[name + "_commands_ms"] = timer->milliseconds(system, false, true);
    }
  }
#else
  state.SkipWithError("no generated assets");
#endif
}

BENCHMARK(BM_GearAttachSteady)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GearSystemsDressed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WearSystemsDressed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GearSystemsCrowdArriving)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_GearAttachGripsEdited)->Unit(benchmark::kMicrosecond);
// On the engine's default threads and on one.
BENCHMARK(BM_GearCrowdFrameStill)->Unit(benchmark::kMicrosecond)->ArgName("threads")->Arg(4)->Arg(1);

}  // namespace
