#include "client/world/sync_entities.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <numbers>
#include <optional>
#include <vector>

#include "client/world/actor_index.hpp"
#include "client/world/anim.hpp"
#include "client/world/npc_dressing.hpp"
#include "client/world/weapon.hpp"
#include "engine/scene/scene.hpp"
#include "shared/houses.hpp"
#include "shared/map.hpp"

namespace client {
namespace {

// Moves of a millimetre or less are the server's rounding, not a step.
constexpr float MOVED_SQ = 0.000001f;
// An actor keeps walking this long after its last step, and while its model is still this far off.
constexpr float WALK_HOLD_SECS = 0.18f;
constexpr float EASED_OFF_SQ = 0.004f;
// A mob that vanished this close to a new corpse is that corpse: it tips over instead of lying down.
constexpr float FELL_HERE_SQ = 9.0f;

constexpr float HALF_PI = std::numbers::pi_v<float> / 2.0f;

glm::vec3 on_ground(shared::Vec2 at) {
  return {at.x, shared::ground_height(at.x, at.y), at.y};
}

glm::quat yawed(float yaw) {
  return glm::angleAxis(yaw, glm::vec3{0.0f, 1.0f, 0.0f});
}

engine::Transform placed(glm::vec3 at, glm::quat rotation, float scale) {
  return engine::Transform{at, rotation, glm::vec3{scale}};
}

// Where a character, mob or NPC of the snapshot stands now; refreshed on every run.
struct Motion {
  glm::vec3 target;
  float yaw = 0.0f;
  std::optional<bool> seated;   // characters only
  std::optional<bool> running;  // characters only
};

// The walking state of an actor heading for `target` from the target it held.
void walk(Moving& m, glm::vec3 target, glm::vec3 held, const engine::Transform& transform, float dt,
          std::optional<bool> running) {
  const glm::vec3 step = target - held;
  if (glm::dot(step, step) > MOVED_SQ) {
    m.still_secs = 0.0f;
    m.moving = true;
  } else {
    m.still_secs += dt;
    const glm::vec3 off = held - transform.translation;
    m.moving = m.still_secs < WALK_HOLD_SECS || glm::dot(off, off) > EASED_OFF_SQ;
  }
  if (running) m.running = *running;
}

// What an actor is made of; read only when it is spawned.
struct ActorModel {
  engine::Handle<engine::Scene> scene;
  AnimClips clips;
  float scale = 1.0f;
  const shared::CharLook* look = nullptr;
  std::vector<std::string> wear;  // skinned parts to put on; NPCs only
};

class SyncRun {
 public:
  // `refreshed` is refilled by item with what a later frame without news needs to age the actors alone.
  // With `same_keys` the actors carry the keys of the last run in the same order, and the memo's index of
  // them still holds.
  SyncRun(engine::Deferred& commands, const ActorQuery& actors, std::size_t expected, std::string own_key,
          float dt, SyncMemo& memo, bool same_keys)
      : commands_(commands),
        own_key_(std::move(own_key)),
        dt_(dt),
        items_(collect(actors, expected)),
        index_(memo.index),
        seen_(items_.size(), false),
        refreshed_(memo.actors),
        shared_keys_(memo.shared_keys) {
    if (!same_keys) {
      index_ = ActorIndex(items_.size());
      shared_keys_ = false;
    }
    refreshed_.resize(items_.size());
    for (uint32_t i = 0; i < items_.size(); ++i) {
      refreshed_[i] = {std::get<0>(items_[i]), false, std::nullopt};
      // With two entities on one key, the later one is the key's actor; both go when the key does.
      if (!same_keys && index_.insert(std::get<1>(items_[i]), i) != ActorIndex::NONE) shared_keys_ = true;
    }
  }

  // True when the key has its actor already, which then heads for the new motion.
  bool refresh(const EntityId& id, const Motion& motion) {
    const uint32_t item = mark_seen(id);
    if (item == ActorIndex::NONE) return false;
    update(items_[item], motion);
    refreshed_[item].refreshed = true;
    refreshed_[item].running = motion.running;
    return true;
  }

  void spawn(EntityId id, const Motion& motion, ActorModel model) {
    const bool hero =
        std::holds_alternative<EntityId::Player>(id.value) || std::holds_alternative<EntityId::Npc>(id.value);
    const auto* player = std::get_if<EntityId::Player>(&id.value);
    const bool own = player && player->key == own_key_;
    const engine::Entity e = commands_.spawn(
        std::move(id), RenderTarget{motion.target}, YawTarget{motion.yaw}, GameEntity{},
        engine::SceneInstance{model.scene}, placed(motion.target, yawed(motion.yaw), model.scale));
    // One insert each, in this order, as the systems that pick them up expect them.
    commands_.insert(e, std::move(model.clips));
    commands_.insert(e, AnimCtl{});
    commands_.insert(e, Moving{});
    if (motion.seated) commands_.insert(e, Seated{*motion.seated});
    if (hero) commands_.insert(e, GearAttach{});
    if (model.look) commands_.insert(e, Look{*model.look});
    if (!model.wear.empty()) commands_.insert(e, WearSet{std::move(model.wear)});
    if (own) commands_.insert(e, LocalPlayer{});
  }

  void corpse(uint32_t id, const shared::CorpseSnapshot& corpse, const WorldAssets& assets) {
    EntityId key{EntityId::Corpse{id}};
    if (mark_seen(key) != ActorIndex::NONE) return;  // a corpse, once down, stays as it lies
    const glm::vec3 at = on_ground(corpse.position);
    const float yaw = static_cast<float>(id % 4) * HALF_PI;
    const bool falls = mob_vanished_near(at);
    const engine::Entity e =
        commands_.spawn(std::move(key), RenderTarget{at}, YawTarget{yaw}, GameEntity{}, CorpseGround{at.y},
                        engine::SceneInstance{assets.mob_scene_for(corpse.kind)},
                        placed(at, falls ? yawed(yaw) : lying_rotation(yaw), CORPSE_SCALE));
    if (falls) commands_.insert(e, CorpseTumble{0.0f});
  }

  void house(const shared::HouseSnapshot& house, const WorldAssets& assets) {
    EntityId key{EntityId::House{house.tx, house.ty}};
    if (mark_seen(key) != ActorIndex::NONE) return;  // houses never move
    const shared::HouseSize size = shared::house_size(house.kind, house.facing);
    const float x = static_cast<float>(house.tx) + static_cast<float>(size.w) * 0.5f;
    const float z = static_cast<float>(house.ty) + static_cast<float>(size.h) * 0.5f;
    const glm::vec3 at{x, shared::ground_height(x, z), z};
    const float yaw = house.facing == shared::HouseFacing::East ? HALF_PI : 0.0f;
    commands_.spawn(std::move(key), RenderTarget{at}, YawTarget{yaw}, GameEntity{},
                    engine::SceneInstance{house_scene(assets, house.kind)},
                    placed(at, yawed(yaw), HOUSE_SCALE));
  }

  // Every actor whose key this run's snapshot did not hold goes, with its model and gear.
  void remove_unseen() {
    for (uint32_t i = 0; i < items_.size(); ++i) {
      if (!seen_[key_owner(i)]) commands_.despawn_recursive(std::get<0>(items_[i]));
    }
  }

 private:
  static std::vector<ActorQuery::Item> collect(const ActorQuery& actors, std::size_t expected) {
    std::vector<ActorQuery::Item> items;
    items.reserve(expected);
    for (auto item : actors)
      items.push_back(item);
    return items;
  }

  // The item that stands for item i's key: itself, unless a later entity carries the same key.
  uint32_t key_owner(uint32_t i) const { return shared_keys_ ? index_.find(std::get<1>(items_[i])) : i; }

  uint32_t mark_seen(const EntityId& id) {
    const uint32_t item = index_.find(id);
    if (item != ActorIndex::NONE) seen_[item] = true;
    return item;
  }

  // Mobs are synced before corpses, so an unseen mob key here is one that left with this snapshot.
  bool mob_vanished_near(glm::vec3 at) const {
    for (uint32_t i = 0; i < items_.size(); ++i) {
      const auto& [entity, id, target, yaw, transform, moving, seated] = items_[i];
      if (seen_[i] || !std::holds_alternative<EntityId::Mob>(id.value) || key_owner(i) != i) continue;
      const glm::vec3 d = transform.translation - at;
      if (glm::dot(d, d) < FELL_HERE_SQ) return true;
    }
    return false;
  }

  void update(const ActorQuery::Item& item, const Motion& motion) const {
    const auto& [entity, id, target, yaw, transform, moving, seated] = item;
    const glm::vec3 held = target.read().position;
    if (moving) walk(moving.write(), motion.target, held, transform, dt_, motion.running);
    if (motion.seated && seated && seated.read().seated != *motion.seated)
      seated.write().seated = *motion.seated;
    // Written only on a real change, so that a change filter on the targets means a new server position.
    if (held != motion.target) target.write().position = motion.target;
    if (yaw.read().yaw != motion.yaw) yaw.write().yaw = motion.yaw;
  }

  static engine::Handle<engine::Scene> house_scene(const WorldAssets& assets, shared::HouseKind kind) {
    switch (kind) {
      case shared::HouseKind::Chapel:
        return assets.chapel_scene;
      case shared::HouseKind::Tavern:
        return assets.tavern_scene;
      case shared::HouseKind::House:
        break;
    }
    return assets.house_scene;
  }

  engine::Deferred& commands_;
  std::string own_key_;
  float dt_;
  std::vector<ActorQuery::Item> items_;  // in query order
  ActorIndex& index_;
  std::vector<bool> seen_;  // by item: its key is in this run's snapshot
  std::vector<SyncMemo::Actor>& refreshed_;
  bool& shared_keys_;
};

}  // namespace

glm::quat lying_rotation(float yaw) {
  return yawed(yaw) * glm::angleAxis(-HALF_PI, glm::vec3{1.0f, 0.0f, 0.0f});
}

void sync_entities(engine::Deferred commands, engine::Resource<const WorldState> world,
                   engine::Resource<const Session> session,
                   engine::OptionalResource<const WorldAssets> assets,
                   engine::Resource<const engine::Time> time, ActorQuery actors, ActorIdNews id_news,
                   ActorTargetNews target_news, ActorYawNews yaw_news, ActorSeatNews seat_news,
                   engine::Query<const engine::Transform> transforms, engine::SystemLocal<SyncMemo> memo) {
  const bool same_layouts =
      memo->id_layout == id_news.layout() && memo->target_layout == target_news.layout() &&
      memo->yaw_layout == yaw_news.layout() && memo->transform_layout == transforms.layout();
  const bool same_keys = memo->keyed && same_layouts && id_news.empty();
  // Without news the snapshot would give every actor the targets it holds, and spawn and despawn nothing.
  if (memo->valid && assets && same_keys && !world.is_changed() && !session.is_changed() &&
      !assets.is_changed() && id_news.empty() && target_news.empty() && yaw_news.empty() &&
      seat_news.empty()) {
    const float dt = time->delta_seconds;
    uint32_t i = 0;
    for (auto [entity, id, target, yaw, transform, moving, seated] : actors) {
      if (i == memo->actors.size()) break;
      const SyncMemo::Actor& seen = memo->actors[i++];
      if (!seen.refreshed || !moving || seen.entity != entity) continue;
      const glm::vec3 held = target.read().position;
      walk(moving.write(), held, held, transform, dt, seen.running);
    }
    return;
  }
  memo->valid = false;
  if (!assets) return;
  const shared::WorldSnapshot& snapshot = world->snapshot;
  const std::size_t expected = snapshot.characters.size() + snapshot.mobs.size() + snapshot.npcs.size() +
                               snapshot.corpses.size() + snapshot.houses.size();
  SyncRun run(commands, actors, expected, session->char_key(), time->delta_seconds, *memo, same_keys);
  memo->keyed = true;
  memo->id_layout = id_news.layout();
  memo->target_layout = target_news.layout();
  memo->yaw_layout = yaw_news.layout();
  memo->transform_layout = transforms.layout();
  // A reset world (a new connection) shows no actors until its first snapshot brings the new ones.
  if (!world->received) {
    run.remove_unseen();
    return;
  }
  for (const auto& [key, c] : snapshot.characters) {
    EntityId id{EntityId::Player{key.str()}};
    const Motion motion{on_ground(c.position), c.facing, c.seated, c.running};
    if (run.refresh(id, motion)) continue;
    HeroModel hero = assets->hero_for(c.class_name, c.look.body);
    run.spawn(std::move(id), motion, {hero.scene, full_clip_set(hero.clips), HERO_SCALE, &c.look, {}});
  }
  for (const auto& [mob_id, m] : snapshot.mobs) {
    EntityId id{EntityId::Mob{mob_id}};
    const Motion motion{on_ground(m.position), m.facing, std::nullopt, std::nullopt};
    if (run.refresh(id, motion)) continue;
    const auto kind = static_cast<std::size_t>(m.kind);
    const auto& clips = assets->mob_clips[kind < MOB_KIND_COUNT ? kind : 0];
    run.spawn(std::move(id), motion,
              {assets->mob_scene_for(m.kind), mob_clip_set(clips), MOB_SCALE, nullptr, {}});
  }
  for (const auto& [npc_id, n] : snapshot.npcs) {
    EntityId id{EntityId::Npc{npc_id.str()}};
    const Motion motion{on_ground(n.position), n.facing, std::nullopt, std::nullopt};
    if (run.refresh(id, motion)) continue;
    NpcDressing dress = npc_dressing(npc_id);
    HeroModel hero = assets->hero_for("Priest", dress.look.body);
    run.spawn(std::move(id), motion,
              {hero.scene, full_clip_set(hero.clips), HERO_SCALE, &dress.look, std::move(dress.parts)});
  }
  for (const auto& [id, k] : snapshot.corpses)
    run.corpse(id, k, *assets);
  for (const shared::HouseSnapshot& house : snapshot.houses)
    run.house(house, *assets);
  run.remove_unseen();
  memo->valid = true;
}

}  // namespace client
