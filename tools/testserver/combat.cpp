/*
 * Runs fights tick by tick: each player swings and heals, then the mobs strike, so a mob killed in
 * the first pass no longer hits back in that tick. The two sides are linked by the player's target
 * and by the mob's foe, which holds the connection of the player who hit it first. Damage, drops
 * and coins draw on the world's one random state, so adding or reordering a draw changes the
 * results after it. Target requests also touch gathering, because a player's work ends when
 * another target is picked.
 */
#include "tools/testserver/combat.hpp"

#include <algorithm>
#include <string>

#include "shared/prices.hpp"
#include "shared/rules.hpp"
#include "shared/wyrand.hpp"
#include "tools/testserver/gathering.hpp"
#include "tools/testserver/mobs.hpp"
#include "tools/testserver/numbers.hpp"
#include "tools/testserver/reach.hpp"

namespace testserver {

namespace cm = shared::client_message;
namespace sm = shared::server_message;

namespace {

// Each die adds 1 to its number of sides, as wyrand_below starts at 0: damage 3 with two six-sided
// dice gives 5 to 15. Dice without sides are skipped and draw nothing.
int32_t roll(const shared::AttackStats& attack, uint64_t& random) {
  int32_t total = attack.damage;
  for (const auto& [count, sides] : attack.dice) {
    for (int32_t i = 0; i < count && sides > 0; ++i)
      total += 1 + static_cast<int32_t>(shared::wyrand_below(random, static_cast<uint32_t>(sides)));
  }
  return total;
}

// Draws one of a million steps: a probability of 0.25 passes for the draws 0 to 249,999. 0 never
// passes and 1 always does.
bool chance(float probability, uint64_t& random) {
  return static_cast<float>(shared::wyrand_below(random, 1'000'000)) < probability * 1'000'000.0f;
}

void stop_fighting(Player& player) {
  player.auto_attack = false;
  player.target_type = shared::TargetType::None;
  player.target_id.clear();
}

Corpse corpse_of(const Mob& mob, const Player& killer, uint64_t& random) {
  Corpse corpse;
  corpse.shown.kind = mob.shown.kind;
  corpse.shown.name = mob.shown.name;
  corpse.shown.position = mob.shown.position;
  corpse.shown.killer = killer.name;
  corpse.remaining = CORPSE_SECONDS;
  for (const shared::LootDrop& drop : shared::mob_kind_loot(mob.shown.kind)) {
    if (!chance(drop.chance, random)) continue;
    // Both ends count: min 5 and max 8 give a spread of 4, so 0 to 3 is added to 5. A max below
    // min still leaves a spread of 1, which yields exactly min.
    const auto spread = static_cast<uint32_t>(std::max(drop.max - drop.min + 1, 1));
    corpse.shown.coins += drop.min + static_cast<int32_t>(shared::wyrand_below(random, spread));
    // A drop that passed its chance gives one item besides its coins, picked evenly from the pool
    // for the mob's level.
    const std::vector<const shared::ItemDef*> pool = shared::drop_pool(mob.shown.level);
    if (!pool.empty()) {
      const shared::ItemDef* item = pool[shared::wyrand_below(random, static_cast<uint32_t>(pool.size()))];
      if (auto stack = shared::ItemStack::make(item->name, 1))
        corpse.shown.items.push_back(std::move(*stack));
    }
  }
  return corpse;
}

void gain_experience(Player& player, int32_t amount, shared::Vec2 where, uint64_t connection, Outbox& out) {
  out.push_back(Outgoing{connection, sm::Xp{amount, where}});
  player.xp += static_cast<uint32_t>(amount);
  // One award can cross several levels: 450 experience at level 1 pays 100 for level 2 and 300 for
  // level 3, and the 50 left fall short of the 600 that level 3 asks.
  while (player.xp >= experience_for_next(player.level)) {
    player.xp -= experience_for_next(player.level);
    ++player.level;
    player.health = max_health_of(player);
  }
}

void player_swings(World& world, uint64_t connection, Player& player, float seconds, Outbox& out) {
  // The wait runs down even while the player is not attacking, but stops at 0, so idle time cannot
  // be saved up for extra swings.
  player.swing_wait = std::max(0.0f, player.swing_wait - seconds);
  if (!player.auto_attack || player.target_type != shared::TargetType::Mob) return;
  const std::optional<uint32_t> id = parse_number<uint32_t>(player.target_id);
  const auto found = id ? world.mobs().find(*id) : world.mobs().end();
  // A target id that is no number ends the fight just as a missing or dead mob does.
  if (found == world.mobs().end() || !found->second.alive()) {
    stop_fighting(player);
    return;
  }
  Mob& mob = found->second;
  // Out of reach, the target and auto-attack stay as they are, so the swing lands as soon as the
  // player is close enough again.
  if (player.swing_wait > 0.0f || !within_reach(player.position, mob.shown.position, MELEE_REACH)) return;

  const int32_t damage = roll(shared::attack_stats(STRENGTH, player.equipment), world.random());
  player.swing_wait = shared::weapon_attack_speed(player.equipment);
  broadcast(world,
            sm::Attack{shared::TargetType::Player, player.key, shared::TargetType::Mob, player.target_id,
                       damage, std::string(shared::main_hand_weapon_image(player.equipment)), player.position,
                       mob.shown.position},
            out);
  mob.shown.health -= damage;
  // Later attackers do not draw the mob away from its first foe. The wait starts full so that the
  // mob does not strike back at the very moment it is hit.
  if (!mob.foe) {
    mob.foe = connection;
    mob.swing_wait = MOB_SWING_SECONDS;
  }
  if (mob.shown.health > 0) return;

  mob.shown.health = 0;
  // The corpse copies the mob's kind, name and position, and the attack was announced with the
  // player's target id, so both come before stop_fighting clears that target.
  world.add_corpse(corpse_of(mob, player, world.random()));
  mob.respawn_in = RESPAWN_SECONDS;
  mob.foe.reset();
  stop_fighting(player);
  gain_experience(player, mob.experience, mob.shown.position, connection, out);
}

void fall(Player& player) {
  player.position = SPAWN_POSITION;
  player.direction = shared::Vec2{0.0f, 0.0f};
  player.health = max_health_of(player);
  player.food_buff_end.reset();
  player.gathering.reset();
  stop_fighting(player);
}

void mob_swings(World& world, Mob& mob, float seconds, Outbox& out) {
  if (!mob.alive() || !mob.foe) return;
  Player* foe = world.find(*mob.foe);
  // A foe who is gone or out of reach is dropped at once; the next player to hit the mob becomes
  // its foe, with a fresh wait.
  if (foe == nullptr || !within_reach(foe->position, mob.shown.position, MELEE_REACH)) {
    mob.foe.reset();
    return;
  }
  mob.swing_wait -= seconds;
  if (mob.swing_wait > 0.0f) return;
  mob.swing_wait = MOB_SWING_SECONDS;
  const int32_t damage = shared::mob_kind_damage(mob.shown.kind, world.random());
  // Announced before the damage is applied, because a fall moves the player to the spawn and the
  // message must show where the hit landed.
  broadcast(world,
            sm::Attack{shared::TargetType::Mob, std::to_string(mob.shown.id), shared::TargetType::Player,
                       foe->key, damage, "", mob.shown.position, foe->position},
            out);
  foe->health -= damage;
  foe->food_buff_end.reset();  // a hit ends the meal's healing
  if (foe->health > 0) return;
  fall(*foe);
  for (auto& [id, other] : world.mobs()) {
    if (other.foe == mob.foe) other.foe.reset();
  }
}

void heal(World& world, Player& player, float seconds, Outbox& out) {
  // Without a running buff the partial second is dropped, so a new meal starts counting from zero.
  if (!player.food_buff_end || *player.food_buff_end <= world.now()) {
    player.heal_wait = 0.0f;
    return;
  }
  player.heal_wait += seconds;
  // Heals once per full second and keeps the rest: 2.5 seconds give two heals and leave 0.5 for
  // the next tick.
  while (player.heal_wait >= 1.0f) {
    player.heal_wait -= 1.0f;
    // The last heal is cut to the health that is missing; at full health the second passes without
    // a message.
    const int32_t amount = std::min(player.food_heal, max_health_of(player) - player.health);
    if (amount <= 0) continue;
    player.health += amount;
    broadcast(world, sm::Heal{shared::TargetType::Player, player.key, amount, player.position}, out);
  }
}

}  // namespace

uint32_t experience_for_next(uint32_t level) {
  return level * (level + 1) * 100 / 2;
}

void broadcast(const World& world, const shared::ServerMessage& message, Outbox& out) {
  for (const auto& [connection, player] : world.players())
    out.push_back(Outgoing{connection, message});
}

Answers answer(World& world, Player& player, const cm::SetTarget& request) {
  Answers answers;
  // The comparison is by tile. An id that does not parse equals no tile and so counts as a
  // different target.
  const bool same_node =
      request.target_type == shared::TargetType::Node && player.gathering &&
      node_tile(request.target_id) == std::pair{player.gathering->tx, player.gathering->ty};
  // Comes before start_gathering, so that the client hears of the old work's end before the new
  // work's start.
  if (player.gathering && !same_node) {
    player.gathering.reset();
    answers.push_back(sm::GatherEnd{std::nullopt, 0});
  }
  player.target_type = request.target_type;
  player.target_id = request.target_id;
  // Outside these two cases auto-attack keeps its state, so a request without attack does not
  // switch it off when it names another target.
  if (request.target_type == shared::TargetType::None) player.auto_attack = false;
  if (request.attack) player.auto_attack = true;
  // Asking again for the tile being worked goes on with the work.
  if (request.target_type == shared::TargetType::Node && !same_node)
    start_gathering(world, player, request.target_id, answers);
  return answers;
}

Answers answer(World&, Player& player, const cm::ToggleAutoAttack&) {
  player.auto_attack = !player.auto_attack;
  return {};
}

void step_combat(World& world, float seconds, Outbox& out) {
  // Players in connection order, then mobs in id order: the order every run takes, so a seed replays.
  for (auto& [connection, player] : world.players()) {
    player_swings(world, connection, player, seconds, out);
    heal(world, player, seconds, out);
  }
  for (auto& [id, mob] : world.mobs())
    mob_swings(world, mob, seconds, out);
}

}  // namespace testserver
