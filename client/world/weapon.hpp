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

// The item models hung on a figure's bones, each the parent of its model's scene.
struct WeaponModel {
  std::string model;  // catalogue name of the main-hand item
};
struct OffhandModel {
  std::string model;
  bool shield = false;  // the item's hand kind is Shield
};
// One copy of a worn item on one mount; each copy keeps only its mount's meshes once pruned.
struct WornPiece {
  std::string model;
  uint8_t mount = 0;    // index into MOUNTS
  bool pruned = false;  // a Whole mount's copy needs no pruning and starts pruned
};

struct Look {
  shared::CharLook look;
};

// Skinned parts still to spawn: model paths below the models folder, without ".glb", in order.
struct WearSet {
  std::vector<std::string> paths;
};

// A skinned part (outfit piece, hair, brows, beard) below its holder, still waiting to be bound to the
// holder's rig. Hidden until then.
struct SkinnedPart {
  std::string path;    // below the models folder, without ".glb"
  uint32_t tries = 0;  // frames spent waiting, for the scene and for the rig's bones alike
};

// A skinned part whose meshes follow the holder's rig.
struct WornOutfit {
  std::string path;
};

// One-time steps of a figure's look, never removed: a look that changes later is not applied again.
struct LookCosmeticsApplied {};
struct LookTintApplied {};
struct LookPartTintApplied {};  // on a WornOutfit part

}  // namespace client
