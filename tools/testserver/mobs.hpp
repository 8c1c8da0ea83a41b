#pragma once
// The mobs: where they live, how strong they are, and how they wander near their homes while alive and come
// back home a while after they died.

#include <map>

#include "tools/testserver/world.hpp"

namespace testserver {

// The client eases mobs at this speed, so they never walk faster.
inline constexpr float MOB_SPEED = 1.0f;
inline constexpr float WANDER_RADIUS = 3.0f;
inline constexpr float RESPAWN_SECONDS = 60.0f;

int32_t mob_health(shared::MobKind kind);
int32_t mob_experience(shared::MobKind kind);

std::map<uint32_t, Mob> starting_mobs();

// Moves every living mob a step towards its chosen place, on land and within the radius of its home, and
// brings dead ones back at home once their time is up.
void step_mobs(World& world, float seconds);

}  // namespace testserver
