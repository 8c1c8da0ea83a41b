/*
 * Builds the snapshot from loop indices alone, without randomness or a clock, so that every run
 * works on the same data. One function dresses a character by class, another fills the whole
 * snapshot with its help, and a third encodes that snapshot once and hands out the stored bytes.
 */
#pragma once
// A full world snapshot of a busy island, close to the frame cap: 3,600 characters, each wearing six pieces
// and a look, 300 mobs and a chat log of 100 lines. The decoding and dispatch benchmarks share it.

#include <cstdint>
#include <string>
#include <utility>

#include "shared/proto.hpp"

namespace bench_frames {

// The index must be 0, 1 or 2 and is not checked. Its order matches the class names in
// busy_island: 1 is a Rogue, who gets Leather and Dagger_04.
inline shared::EquipmentMap outfit(int class_index) {
  const char* const armour[] = {"Plate", "Leather", "Cloth"};
  const char* const weapon[] = {"Sword_04", "Dagger_04", "Staff_04"};
  const std::string kind = armour[class_index];
  return shared::EquipmentMap{{"MainHand", weapon[class_index]}, {"Head", kind + "_Head_04"},
                              {"Chest", kind + "_Chest_04"},     {"Legs", kind + "_Legs_04"},
                              {"Hands", kind + "_Hands_04"},     {"Feet", kind + "_Feet_04"}};
}

inline shared::WorldSnapshot busy_island() {
  using namespace shared;
  WorldSnapshot snapshot;
  const char* const classes[] = {"Warrior", "Rogue", "Priest"};
  for (int i = 0; i < 3'600; ++i) {
    // Counting from 10,000 gives every number five digits, 10000 to 13599, so all names and keys
    // have equal length and none repeats.
    const std::string number = std::to_string(10'000 + i);
    CharacterSnapshot character;
    character.account = "acct_" + number;
    character.name = "Hero" + number;
    character.key = "acct_" + number + ":hero" + number;
    character.class_name = classes[i % 3];
    character.level = static_cast<uint32_t>(1 + i % 40);
    character.xp = i * 37;
    // A grid 200 wide and 18 deep; the last character stands at 299, 317.
    character.position = {100.0f + static_cast<float>(i % 200), 300.0f + static_cast<float>(i / 200)};
    character.direction = {0.6f, 0.8f};
    character.facing = 1.25f;
    character.health = 80 + i % 50;
    character.max_health = 130;
    // One character in four, 900 in all, has this field set, so both cases are encoded.
    if (i % 4 == 0) character.food_buff_end = 1'700'000'000.5 + i;
    character.near_campfire = i % 7 == 0;
    character.equipment = outfit(i % 3);
    character.look = CharLook{i % 2 ? "m" : "f",       "hair_02",           "brows_01",
                              i % 2 ? "beard_03" : "", {0.9f, 0.75f, 0.6f}, {0.2f, 0.15f, 0.1f}};
    // std::move is only a cast, so the key is still intact when it is passed as the first
    // argument.
    snapshot.characters.emplace(character.key, std::move(character));
  }
  // Kinds repeat every 12 mobs and positions every 30, so several mobs share a spot.
  for (uint32_t id = 0; id < 300; ++id) {
    snapshot.mobs.emplace(id, MobSnapshot{id,
                                          "Skeleton Warrior",
                                          static_cast<MobKind>(id % 12),
                                          {140.5f + static_cast<float>(id % 30), 470.5f},
                                          0.5f,
                                          40,
                                          40,
                                          static_cast<int32_t>(id % 20)});
  }
  for (int i = 0; i < 100; ++i) {
    snapshot.chat_log.push_back(ChatEntry{"Hero" + std::to_string(i),
                                          "a line of chat about the island, number " + std::to_string(i),
                                          1'700'000'000 + i});
  }
  snapshot.full = true;
  snapshot.move_run_speed = 6.0f;
  snapshot.move_walk_speed = 3.0f;
  return snapshot;
}

// The frame of `busy_island` as the server sends it, header included.
inline const std::vector<uint8_t>& busy_island_frame() {
  // Encoded on the first call and kept until the program exits, so callers may hold the reference
  // but must copy the bytes to change them.
  static const std::vector<uint8_t> frame =
      shared::encode(shared::ServerMessage{shared::server_message::WorldState{busy_island()}});
  return frame;
}

}  // namespace bench_frames
