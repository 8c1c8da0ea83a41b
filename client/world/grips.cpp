/*
 * Decides where a held or worn model sits on a bone. held_grip_on searches the grip table by model
 * and by hand kind, while worn_grip_on starts from a mount and, when the model has only a bare
 * entry to offer, carries that entry's difference from the slot's default mount over to the mount
 * at hand. Both return a Grip by value, so callers hold no pointer into a table that may change.
 * Beside them stand the built-in table, the slot-to-mount indices, a bone alias list and walks
 * over the entity hierarchy.
 */
#include "client/world/grips.hpp"

#include "shared/items.hpp"

namespace client {

// Each entry is written exactly as the tuning window copies one, so a tuned grip pastes straight in here.
// clang-format off
GripTable builtin_held_grips() {
  // Every key here names a bone, so no group gets a bare grip. "Staff@hand_r" and the two
  // "Staff@mixamorig:" keys share the group "Staff" and differ only in the bone text. The
  // constructor keeps the first of two equal keys, so a pasted entry must replace the old one:
  // added below it, it would have no effect. Each call builds a new table, which the caller can
  // alter without touching these defaults.
  return GripTable{
      {
          // Sword_04
          std::string("Sword_04@hand_r"),
          Grip{glm::vec3(-0.030f, 0.210f, 0.417f), glm::vec3(1.410f, 1.682f, -0.151f), 1.000f},
      },
      {
          // Sword_08
          std::string("Sword_08@hand_r"),
          Grip{glm::vec3(-0.030f, 0.210f, 0.417f), glm::vec3(1.410f, 1.682f, -0.151f), 1.000f},
      },
      {
          // Sword_12
          std::string("Sword_12@hand_r"),
          Grip{glm::vec3(-0.030f, 0.210f, 0.417f), glm::vec3(1.410f, 1.682f, -0.151f), 1.000f},
      },
      {
          // Sword_16
          std::string("Sword_16@hand_r"),
          Grip{glm::vec3(-0.030f, 0.210f, 0.417f), glm::vec3(1.410f, 1.682f, -0.151f), 1.000f},
      },
      {
          // Sword_20
          std::string("Sword_20@hand_r"),
          Grip{glm::vec3(-0.030f, 0.210f, 0.417f), glm::vec3(1.410f, 1.682f, -0.151f), 1.000f},
      },
      {
          // Shield_04
          std::string("Shield_04@hand_l"),
          Grip{glm::vec3(-0.050f, 0.040f, -0.020f), glm::vec3(0.000f, -1.985f, 1.571f), 0.900f},
      },
      {
          // Shield_08
          std::string("Shield_08@hand_l"),
          Grip{glm::vec3(-0.050f, 0.040f, -0.020f), glm::vec3(0.000f, -1.985f, 1.571f), 0.900f},
      },
      {
          // Shield_12
          std::string("Shield_12@hand_l"),
          Grip{glm::vec3(-0.050f, 0.040f, -0.020f), glm::vec3(0.000f, -1.985f, 1.571f), 0.900f},
      },
      {
          // Shield_16
          std::string("Shield_16@hand_l"),
          Grip{glm::vec3(-0.050f, 0.040f, -0.020f), glm::vec3(0.000f, -1.985f, 1.571f), 0.900f},
      },
      {
          // Shield_20
          std::string("Shield_20@hand_l"),
          Grip{glm::vec3(-0.050f, 0.040f, -0.020f), glm::vec3(0.000f, -1.985f, 1.571f), 0.900f},
      },
      {
          // Dagger_04
          std::string("Dagger_04@hand_r"),
          Grip{glm::vec3(-0.020f, 0.140f, 0.217f), glm::vec3(1.660f, 1.582f, -0.401f), 1.000f},
      },
      {
          // Dagger_08
          std::string("Dagger_08@hand_r"),
          Grip{glm::vec3(-0.020f, 0.140f, 0.217f), glm::vec3(1.660f, 1.582f, -0.401f), 1.000f},
      },
      {
          // Dagger_12
          std::string("Dagger_12@hand_r"),
          Grip{glm::vec3(-0.020f, 0.140f, 0.217f), glm::vec3(1.660f, 1.582f, -0.401f), 1.000f},
      },
      {
          // Dagger_16
          std::string("Dagger_16@hand_r"),
          Grip{glm::vec3(-0.020f, 0.140f, 0.217f), glm::vec3(1.660f, 1.582f, -0.401f), 1.000f},
      },
      {
          // Dagger_20
          std::string("Dagger_20@hand_r"),
          Grip{glm::vec3(-0.020f, 0.140f, 0.217f), glm::vec3(1.660f, 1.582f, -0.401f), 1.000f},
      },
      {
          // Axe_01
          std::string("Axe_01@hand_r"),
          Grip{glm::vec3(-0.006f, 0.180f, 0.260f), glm::vec3(-1.950f, -0.070f, -3.071f), 0.850f},
      },
      {
          // Pickaxe_01
          std::string("Pickaxe_01@hand_r"),
          Grip{glm::vec3(0.013f, 0.150f, 0.281f), glm::vec3(-4.926f, 0.270f, -0.134f), 0.850f},
      },
      {
          // Sword_Wood_01
          std::string("Sword_Wood_01@hand_r"),
          Grip{glm::vec3(0.180f, -0.010f, 0.477f), glm::vec3(1.559f, -0.401f, -0.772f), 1.250f},
      },
      {
          // Sword_Iron_01
          std::string("Sword_Iron_01@hand_r"),
          Grip{glm::vec3(0.180f, -0.010f, 0.477f), glm::vec3(1.559f, -0.401f, -0.772f), 1.250f},
      },
      {
          // Sword_Steel_01
          std::string("Sword_Steel_01@hand_r"),
          Grip{glm::vec3(0.180f, -0.010f, 0.477f), glm::vec3(1.559f, -0.401f, -0.772f), 1.250f},
      },
      {
          // Dagger_Wood_01
          std::string("Dagger_Wood_01@hand_r"),
          Grip{glm::vec3(0.180f, -0.010f, 0.477f), glm::vec3(1.559f, -0.401f, -0.772f), 1.250f},
      },
      {
          // Dagger_Iron_01
          std::string("Dagger_Iron_01@hand_r"),
          Grip{glm::vec3(0.180f, -0.010f, 0.477f), glm::vec3(1.559f, -0.401f, -0.772f), 1.250f},
      },
      {
          // Dagger_Steel_01
          std::string("Dagger_Steel_01@hand_r"),
          Grip{glm::vec3(0.180f, -0.010f, 0.477f), glm::vec3(1.559f, -0.401f, -0.772f), 1.250f},
      },
      {
          // Dagger_Wood_01
          std::string("Dagger_Wood_01@hand_l"),
          Grip{glm::vec3(0.059f, -0.010f, 0.013f), glm::vec3(1.551f, 1.001f, -0.787f), 0.900f},
      },
      {
          // Dagger_Iron_01
          std::string("Dagger_Iron_01@hand_l"),
          Grip{glm::vec3(0.059f, -0.010f, 0.013f), glm::vec3(1.551f, 1.001f, -0.787f), 0.900f},
      },
      {
          // Dagger_Steel_01
          std::string("Dagger_Steel_01@hand_l"),
          Grip{glm::vec3(0.059f, -0.010f, 0.013f), glm::vec3(1.551f, 1.001f, -0.787f), 0.900f},
      },
      {
          // Staff
          std::string("Staff@hand_r"),
          Grip{glm::vec3(0.000f, 0.000f, 0.000f), glm::vec3(0.272f, -0.377f, -0.862f), 1.000f},
      },
      {
          // Staff
          std::string("Staff@mixamorig:RightHand"),
          Grip{glm::vec3(0.000f, 0.050f, 0.000f), glm::vec3(1.571f, 0.000f, 0.000f), 1.000f},
      },
      {
          // Sword
          std::string("Sword@mixamorig:RightHand"),
          Grip{glm::vec3(0.000f, 0.460f, 0.000f), glm::vec3(0.000f, 0.000f, 0.000f), 1.000f},
      },
      {
          // Dagger
          std::string("Dagger@mixamorig:RightHand"),
          Grip{glm::vec3(0.000f, 0.300f, 0.000f), glm::vec3(0.000f, 0.000f, 0.000f), 1.000f},
      },
      {
          // Sword
          std::string("Sword@mixamorig:LeftHand"),
          Grip{glm::vec3(0.000f, 0.460f, 0.000f), glm::vec3(0.000f, 0.000f, 0.000f), 1.000f},
      },
      {
          // Dagger
          std::string("Dagger@mixamorig:LeftHand"),
          Grip{glm::vec3(0.000f, 0.300f, 0.000f), glm::vec3(0.000f, 0.000f, 0.000f), 1.000f},
      },
      {
          // Staff
          std::string("Staff@mixamorig:LeftHand"),
          Grip{glm::vec3(0.000f, 0.050f, 0.000f), glm::vec3(1.571f, 0.000f, 0.000f), 1.000f},
      },
  };
}
// clang-format on

std::string_view mount_side_name(MountSide side) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point here
  // when a side is added.
  switch (side) {
    case MountSide::Whole:
      return "Whole";
    case MountSide::Left:
      return "Left";
    case MountSide::Right:
      return "Right";
    case MountSide::Unmarked:
      return "Unmarked";
  }
  // Reached only by a value that no case names.
  return "Whole";
}

std::optional<std::size_t> default_mount(shared::EquipSlot slot) {
  using shared::EquipSlot;
  // The numbers are positions in MOUNTS, so inserting or reordering mounts there means changing
  // them here. A stale number would still compile and silently pick another slot's mount as the
  // reference for tuned grips.
  switch (slot) {
    case EquipSlot::Head:
      return 0;
    case EquipSlot::Chest:
      return 1;
    case EquipSlot::Back:
      return 4;
    case EquipSlot::Legs:
      return 5;
    case EquipSlot::Feet:
      return 10;
    case EquipSlot::Hands:
      return 12;
    case EquipSlot::Wrists:
      return 14;
    // Slots not listed have no default mount; worn_grip_on then measures against the mount it was
    // given.
    default:
      return std::nullopt;
  }
}

// Copies the grip of the slot's default mount: Legs gives index 5 and so MOUNTS[5].grip. A slot
// without a default mount gives nothing rather than an identity grip, so the caller can tell the
// two apart.
std::optional<Grip> mount_default_grip(shared::EquipSlot slot) {
  const auto index = default_mount(slot);
  if (!index) return std::nullopt;
  return MOUNTS[*index].grip;
}

namespace {

// Pairs a node name as it appears in one rig with the bone name used for the same place in the
// other.
struct BoneAlias {
  std::string_view node;
  std::string_view bone;
};

// The views point at string literals, so a bone name returned from this table stays valid for the
// whole run. The size is written out: when a pair is added it must grow too, and a size larger
// than the list would leave empty pairs that match an empty node name.
constexpr std::array<BoneAlias, 15> BONE_ALIASES{{
    {"mixamorig:Hips", "hips"},
    {"mixamorig:Neck", "neck"},
    {"mixamorig:Spine1", "spine_pivot"},
    {"mixamorig:LeftArm", "arm_l"},
    {"mixamorig:RightArm", "arm_r"},
    {"mixamorig:LeftForeArm", "fore_l"},
    {"mixamorig:RightForeArm", "fore_r"},
    {"mixamorig:LeftHand", "hand_l"},
    {"mixamorig:RightHand", "hand_r"},
    {"mixamorig:LeftUpLeg", "leg_l_pivot"},
    {"mixamorig:RightUpLeg", "leg_r_pivot"},
    {"mixamorig:LeftLeg", "shin_l"},
    {"mixamorig:RightLeg", "shin_r"},
    {"mixamorig:LeftFoot", "foot_l"},
    {"mixamorig:RightFoot", "foot_r"},
}};

// The second name under which a held model can be looked up. Empty for a model that is no known
// item and for an item without a hand kind; the caller then has only the model's own keys.
std::optional<std::string_view> hand_kind_of(std::string_view model) {
  const shared::ItemDef* item = shared::item_by_name(model);
  if (!item || !item->hand) return std::nullopt;
  return shared::hand_kind_text(*item->hand);
}

// "hand_r" and "hand_l" pair, as do "leg_r_pivot" and "leg_l_pivot": equal once every "_l" and "_r" reads
// "_*".
bool same_bone_but_side(std::string_view a, std::string_view b) {
  // A side mark is two characters in either form, so names that differ only in side have equal
  // length.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The bound on i + 1 keeps a trailing underscore from reading past the end; it then counts as
    // an ordinary character.
    const bool side_a = a[i] == '_' && i + 1 < a.size() && (a[i + 1] == 'l' || a[i + 1] == 'r');
    const bool side_b = b[i] == '_' && i + 1 < b.size() && (b[i + 1] == 'l' || b[i + 1] == 'r');
    // A mark in one name must face a mark in the other, otherwise the names differ in more than
    // side.
    if (side_a != side_b) return false;
    if (side_a) {
      // Steps over the side letter, and the loop's own increment then passes it. For "hand_r" and
      // "hand_l" the marks meet at index 4, index 5 is never compared, and the result is true.
      // Identical names also pass.
      ++i;
      continue;
    }
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

// Matches the whole node name, prefix included: "mixamorig:LeftFoot" gives "foot_l", while
// "LeftFoot" gives nothing. The scan is linear over a short list.
std::optional<std::string_view> bone_alias(std::string_view node_name) {
  for (const BoneAlias& alias : BONE_ALIASES)
    if (alias.node == node_name) return alias.bone;
  return std::nullopt;
}

// Tries the keys from most to least preferred and returns the first hit: the model on the other
// bone, its kind on the other bone, the model on the given bone, the bare model, the kind on the
// given bone, then the fallback. Grips are not combined; a hit replaces the fallback entirely,
// scale included.
Grip held_grip_on(const HeldGrips& grips, std::string_view model, std::string_view bone,
                  std::optional<std::string_view> other_bone, const Grip& fallback) {
  const GripTable& table = grips.grips;
  // One probe finds every key of the model; most models on the game rig have none.
  const GripTable::Group* own = table.group(model);
  // The catalogue is asked only once a model key has missed.
  std::optional<const GripTable::Group*> kind;
  // Looks up the kind's group at most once per call. The outer optional says whether the question
  // was asked, and the pointer inside may be null, so a model without a kind is remembered as well
  // and not asked about again.
  const auto kind_keys = [&]() -> const GripTable::Group* {
    if (!kind) {
      const auto hand = hand_kind_of(model);
      kind = hand ? table.group(*hand) : nullptr;
    }
    return *kind;
  };
  // Both lookups on the other bone come before any on the given bone, so even a kind's grip for
  // the other bone beats the model's own grip for the given one.
  if (other_bone) {
    if (own)
      if (const Grip* grip = own->on(*other_bone)) return *grip;
    if (const auto* hand = kind_keys())
      if (const Grip* grip = hand->on(*other_bone)) return *grip;
  }
  if (own) {
    if (const Grip* grip = own->on(bone)) return *grip;
    // A bare entry holds for any bone, so it comes after the exact bone, yet before the kind,
    // because it is specific to this model.
    if (own->bare) return *own->bare;
  }
  // Last resort in the table: the keys shared by all models of the kind. If the first block
  // already asked for the kind, this reuses the answer.
  if (const auto* hand = kind_keys())
    if (const Grip* grip = hand->on(bone)) return *grip;
  return fallback;
}

// The plain case with one bone name; the two lookups on another bone are skipped.
Grip held_grip(const HeldGrips& grips, std::string_view model, std::string_view bone, const Grip& fallback) {
  return held_grip_on(grips, model, bone, std::nullopt, fallback);
}

// A key that names a bone is taken as it stands, the other bone first. A bare key was tuned on the
// slot's default mount, so on other mounts only its difference from that mount's grip can be
// applied. Hand kinds play no part for worn models.
Grip worn_grip_on(const WornGrips& grips, std::string_view model, const Mount& mount,
                  std::optional<std::string_view> other_bone) {
  const GripTable::Group* own = grips.grips.group(model);
  // Most calls can end here: without any key for the model, the mount's own grip is the answer.
  if (!own) return mount.grip;
  if (other_bone)
    if (const Grip* grip = own->on(*other_bone)) return *grip;
  if (const Grip* grip = own->on(mount.bone)) return *grip;
  if (!own->bare) return mount.grip;
  const Grip* tuned = &*own->bare;

  const auto index = default_mount(mount.slot);
  // For a slot without a default mount the mount serves as its own base, so the bone test below
  // passes.
  const Mount& base = index ? MOUNTS[*index] : mount;
  const bool mirrored = mount.side == MountSide::Right;
  // The tuned difference carries over only to the base's own bone or, from a left base, to the
  // matching right bone. With a base on "foot_l", a right mount on "foot_r" takes part, while one
  // on "shin_r" keeps its own grip, since an offset measured in one bone's space means little in
  // that of an unrelated bone.
  const bool carries = mount.bone == base.bone || (base.side == MountSide::Left && mirrored &&
                                                   same_bone_but_side(mount.bone, base.bone));
  if (!carries) return mount.grip;

  // Starts from the mount's grip and adds what tuning changed. On an unmirrored mount that is the
  // base itself, the sums lead back to the tuned grip, apart from rounding.
  Grip out = mount.grip;
  const glm::vec3 offset = tuned->t - base.grip.t;
  // Left and right mirror across X, so only that part of the offset changes sign: a base x of 0.10
  // tuned to 0.13 moves the right side by -0.03.
  out.t += glm::vec3(mirrored ? -offset.x : offset.x, offset.y, offset.z);
  out.r += tuned->r - base.grip.r;
  // Scale carries over as a ratio, not a difference: tuned 1.2 over base 0.8 is 1.5, which turns a
  // mount scale of 0.6 into 0.9. The base scale must not be zero.
  out.s = tuned->s / base.grip.s * mount.grip.s;
  return out;
}

// In stored order, so that popping from the back visits the later children first.
void push_children(std::vector<engine::Entity>& stack, const ChildrenQuery& children, engine::Entity entity) {
  // An entity without a child list adds nothing, which is how the walks end at the leaves.
  if (const auto list = children.get(entity)) {
    const auto& entities = std::get<0>(*list).entities;
    stack.insert(stack.end(), entities.begin(), entities.end());
  }
}

std::vector<engine::Entity> collect_descendants(engine::Entity root, const ChildrenQuery& children,
                                                bool skip_listed,
                                                const std::unordered_set<engine::Entity>& listed) {
  std::vector<engine::Entity> out;
  std::vector<engine::Entity> stack;
  // The listed set is consulted only when skip_listed is true; otherwise the predicate is false
  // for every entity and the set's contents do not matter.
  descendants_into(
      root, children, [&](engine::Entity entity) { return skip_listed && listed.contains(entity); }, out,
      stack);
  return out;
}

// Walks down from the root until the target turns up, so a miss costs a visit to the whole
// subtree. If the parent were always at hand, climbing from the target would be shorter, but this
// query offers only child lists.
bool is_descendant(engine::Entity root, engine::Entity target, const ChildrenQuery& children) {
  std::vector<engine::Entity> stack;
  // Seeding with the children leaves the root itself out, so an entity does not count as its own
  // descendant.
  push_children(stack, children, root);
  while (!stack.empty()) {
    const engine::Entity entity = stack.back();
    stack.pop_back();
    if (entity == target) return true;
    // Nothing records visited entities, so the walk relies on the hierarchy being a tree; a cycle
    // without the target in it would never end.
    push_children(stack, children, entity);
  }
  return false;
}

}  // namespace client
