#include "tools/testserver/mobs.hpp"

#include <cmath>
#include <numbers>

#include "shared/wyrand.hpp"

namespace testserver {

namespace {

struct KindStats {
  int32_t health;
  int32_t experience;
};

// By `MobKind`, in its order.
constexpr KindStats KIND_STATS[] = {
    {35, 20},   {70, 50},   {100, 90},  {140, 130}, {185, 180}, {235, 240},
    {290, 310}, {350, 390}, {415, 480}, {485, 580}, {560, 690}, {640, 810},
};

struct MobPlace {
  uint32_t id;
  const char* name;
  shared::MobKind kind;
  shared::Vec2 home;
  int32_t level;
};

constexpr MobPlace MOB_PLACES[] = {
    {1, "Skeleton", shared::MobKind::Skeleton, {150.5f, 485.5f}, 1},
    {2, "Goblin", shared::MobKind::Goblin, {168.5f, 486.5f}, 2},
    {3, "Orc", shared::MobKind::Orc, {140.5f, 476.5f}, 3},
};

// A fraction in [0, 1) with a thousandth's steps: enough for pauses and wandering places.
float fraction(uint64_t& random) {
  return static_cast<float>(shared::wyrand_below(random, 1000)) / 1000.0f;
}

void pick_place(Mob& mob, uint64_t& random) {
  const float angle = fraction(random) * 2.0f * std::numbers::pi_v<float>;
  const float distance = fraction(random) * WANDER_RADIUS;
  const shared::Vec2 place{mob.home.x + std::cos(angle) * distance, mob.home.y + std::sin(angle) * distance};
  // A place on water is given up for a rest at the spot it stands on.
  mob.heading = on_land(place.x, place.y) ? place : mob.shown.position;
  mob.rest = 1.0f + 3.0f * fraction(random);
}

void wander(Mob& mob, float seconds, uint64_t& random) {
  if (mob.rest > 0.0f) {
    mob.rest -= seconds;
    return;
  }
  const float dx = mob.heading.x - mob.shown.position.x;
  const float dy = mob.heading.y - mob.shown.position.y;
  const float distance = std::hypot(dx, dy);
  const float step = MOB_SPEED * seconds;
  if (distance <= step) {
    mob.shown.position = mob.heading;
    pick_place(mob, random);
    return;
  }
  // Both ends lie within the home's circle, so every point between them does too; only water can stop it.
  const shared::Vec2 next{mob.shown.position.x + dx / distance * step,
                          mob.shown.position.y + dy / distance * step};
  if (!on_land(next.x, next.y)) {
    pick_place(mob, random);
    return;
  }
  mob.shown.position = next;
  mob.shown.facing = std::atan2(dx, dy);
}

}  // namespace

int32_t mob_health(shared::MobKind kind) {
  return KIND_STATS[static_cast<size_t>(kind)].health;
}

int32_t mob_experience(shared::MobKind kind) {
  return KIND_STATS[static_cast<size_t>(kind)].experience;
}

std::map<uint32_t, Mob> starting_mobs() {
  std::map<uint32_t, Mob> mobs;
  for (const MobPlace& place : MOB_PLACES) {
    Mob mob;
    mob.shown.id = place.id;
    mob.shown.name = place.name;
    mob.shown.kind = place.kind;
    mob.shown.position = place.home;
    mob.shown.health = mob_health(place.kind);
    mob.shown.max_health = mob.shown.health;
    mob.shown.level = place.level;
    mob.home = place.home;
    mob.heading = place.home;
    mob.experience = mob_experience(place.kind);
    mobs.emplace(place.id, std::move(mob));
  }
  return mobs;
}

void step_mobs(World& world, float seconds) {
  for (auto& [id, mob] : world.mobs()) {
    if (mob.alive()) {
      // A mob in a fight stands its ground.
      if (!mob.foe) wander(mob, seconds, world.random());
      continue;
    }
    mob.respawn_in -= seconds;
    if (mob.alive()) {
      mob.shown.position = mob.home;
      mob.heading = mob.home;
      mob.shown.health = mob.shown.max_health;
      mob.rest = 0.0f;
      mob.foe.reset();
    }
  }
}

}  // namespace testserver
