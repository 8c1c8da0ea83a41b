#pragma once
// What a figure wears and holds: the bones its gear hangs on, the items hung there, and the look and
// skinned parts that dress it.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "shared/equipment.hpp"
#include "shared/records.hpp"

namespace client {

// On a figure's root. A fresh one restarts the rig walk, after which every filled slot is attached anew.
struct GearAttach {
  std::unordered_map<std::string, engine::Entity> anchors;  // game rig bone name -> bone entity
  std::unordered_map<std::string, std::string> attached;    // slot key -> item; absent or empty: nothing
  uint32_t tries = 0;                                       // rig walks done
  bool ready = false;                                       // the rig walk has finished
};

// A preview figure's own equipment, used in place of the world snapshot's.
struct PreviewEquipment {
  shared::EquipmentMap equipment;  // slot key -> item catalogue name
};

// While the attached main-hand item needs both hands.
struct TwoHanded {};

struct Look {
  shared::CharLook look;
};

// Skinned parts still to spawn: model paths below the models folder, without ".glb", in order.
struct WearSet {
  std::vector<std::string> paths;
};

}  // namespace client
