/*
 * Checks the grip tables, the mounts and the hierarchy walks directly, without an app or a
 * rendered scene. A held grip is looked up from specific to general: exact entries for a model on
 * a bone, then broader ones, then the fallback the caller passes in. A worn grip starts from the
 * mount's own grip, which entries in the table replace or shift. The cases build small tables of
 * their own or edit the built-in one, so they share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_set>

#include <glm/gtc/quaternion.hpp>

#include "client/world/grips.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/world.hpp"

namespace client {
namespace {

using shared::EquipSlot;

// For grips that are calculated, such as mirrored ones, where rounding may differ in the last
// digits. Grips copied unchanged from a table are compared exactly instead.
void expect_near(const Grip& got, const Grip& want) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(got.t[i], want.t[i], 1e-5f) << "t" << i;
    EXPECT_NEAR(got.r[i], want.r[i], 1e-5f) << "r" << i;
  }
  EXPECT_NEAR(got.s, want.s, 1e-5f);
}

// A grip unlike the real ones, so that getting it back proves which entry or fallback was used.
const Grip ODD{{9.0f, 8.0f, 7.0f}, {6.0f, 5.0f, 4.0f}, 3.0f};

// The fourth argument of the lookup is the node's real name. In the second case its entry for the
// kind, "Sword@mixamorig:RightHand", beats the model's entry on hand_r. Staff_04 has no entry of
// its own and falls to the kind, "Staff@hand_r". Keys are case-sensitive, so sword_04 gets the
// fallback.
TEST(HeldGrips, LookupOrderAndFallbacks) {
  const HeldGrips held;
  const GripTable& table = held.grips;
  EXPECT_EQ(table.size(), 33u);
  struct Case {
    const char* model;
    const char* bone;
    std::optional<std::string_view> other;
    const char* key;  // nullptr: the fallback
  };
  const Case cases[] = {
      {"Sword_04", "hand_r", "hand_r", "Sword_04@hand_r"},
      {"Sword_04", "hand_r", "mixamorig:RightHand", "Sword@mixamorig:RightHand"},
      {"Staff_04", "hand_r", "hand_r", "Staff@hand_r"},
      {"Staff_04", "hand_r", std::nullopt, "Staff@hand_r"},
      {"Dagger_Wood_01", "hand_l", std::nullopt, "Dagger_Wood_01@hand_l"},
      {"Dagger_Wood_01", "hand_r", std::nullopt, "Dagger_Wood_01@hand_r"},
      {"No_Such_Model", "hand_r", "mixamorig:RightHand", nullptr},
      {"sword_04", "hand_r", "hand_r", nullptr},
  };
  for (const Case& c : cases) {
    const Grip got = held_grip_on(held, c.model, c.bone, c.other, ODD);
    EXPECT_EQ(got, c.key ? table.at(c.key) : ODD) << c.model << " on " << c.bone;
  }
  EXPECT_EQ(table.at("Sword@mixamorig:RightHand").t.y, 0.46f);
  EXPECT_EQ(held_grip(held, "Sword_04", "hand_r", ODD), table.at("Sword_04@hand_r"));

  // A bare model entry comes before the hand kind's, and a lower-case key never matches.
  HeldGrips tuned;
  // The bare key applies on whichever bone is asked for, and here it wins over the built-in
  // "Staff@hand_r".
  tuned.grips.emplace("Staff_04", ODD);
  tuned.grips.emplace("sword_04@hand_r", Grip{});
  EXPECT_EQ(held_grip(tuned, "Staff_04", "hand_r", Grip{}), ODD);
  EXPECT_EQ(held_grip(tuned, "Sword_04", "hand_r", ODD), table.at("Sword_04@hand_r"));
}

TEST(HeldGrips, BuiltInEntriesKeepTheirOddValues) {
  const GripTable table = builtin_held_grips();
  EXPECT_EQ(table.at("Sword_Wood_01@hand_r"),
            (Grip{{0.18f, -0.01f, 0.477f}, {1.559f, -0.401f, -0.772f}, 1.25f}));
  EXPECT_EQ(table.at("Dagger_Steel_01@hand_l"),
            (Grip{{0.059f, -0.01f, 0.013f}, {1.551f, 1.001f, -0.787f}, 0.9f}));
  // Angles are kept as entered: -4.926 lies outside the range from -pi to pi and must not be
  // wrapped.
  EXPECT_EQ(table.at("Pickaxe_01@hand_r"), (Grip{{0.013f, 0.15f, 0.281f}, {-4.926f, 0.27f, -0.134f}, 0.85f}));
  EXPECT_EQ(table.at("Sword_20@hand_r").s, 1.0f);
}

// The Tune window edits the live tables by key; each edit shows in the next lookup.
TEST(GripTable, EditsByKeyShowInTheLookups) {
  HeldGrips held;
  const Grip builtin = held.grips.at("Staff@hand_r");
  EXPECT_EQ(held_grip(held, "Staff_04", "hand_r", ODD), builtin);

  // Emplace adds but does not overwrite: the second call returns false and the first grip stays.
  // The table goes from 33 to 34 entries.
  EXPECT_TRUE(held.grips.emplace("Staff_04@hand_r", ODD));
  EXPECT_FALSE(held.grips.emplace("Staff_04@hand_r", Grip{}));
  EXPECT_EQ(held.grips.size(), 34u);
  EXPECT_EQ(held_grip(held, "Staff_04", "hand_r", Grip{}), ODD);
  // The pointer from find leads to the stored grip itself, so writing through it edits the table.
  held.grips.find("Staff_04@hand_r")->s = 0.5f;
  EXPECT_EQ(held_grip(held, "Staff_04", "hand_r", Grip{}).s, 0.5f);
  held.grips.insert_or_assign("Staff@hand_r", ODD);
  EXPECT_EQ(held.grips.size(), 34u);

  EXPECT_TRUE(held.grips.erase("Staff_04@hand_r"));
  EXPECT_FALSE(held.grips.erase("Staff_04@hand_r"));
  // The bare key and the key with a bone are separate entries, so erasing the one does not find
  // the other. Once its last entry is gone, the model's group disappears too.
  EXPECT_FALSE(held.grips.erase("Staff_04"));
  EXPECT_FALSE(held.grips.group("Staff_04"));
  // With the model's entry erased, the kind's entry shows again, and it holds ODD since the
  // assignment above. Erasing that as well leaves the fallback, and 34 minus 2 makes 32 entries.
  EXPECT_EQ(held_grip(held, "Staff_04", "hand_r", Grip{}), ODD);
  EXPECT_TRUE(held.grips.erase("Staff@hand_r"));
  EXPECT_EQ(held_grip(held, "Staff_04", "hand_r", Grip{}), Grip{});
  EXPECT_EQ(held.grips.size(), 32u);
  EXPECT_EQ(held.grips.entries().size(), 32u);
  EXPECT_THROW(held.grips.at("Staff@hand_r"), std::out_of_range);

  // Only the first at sign splits: a bone name may hold another.
  GripTable table;
  // Splits into the model "Gloves" and the bone "rig@hand_l". The bare "Gloves" beside it shares
  // the model but keeps its own grip.
  table.emplace("Gloves@rig@hand_l", ODD);
  table.emplace("Gloves", Grip{});
  EXPECT_EQ(table.at("Gloves@rig@hand_l"), ODD);
  EXPECT_FALSE(table.contains("Gloves@rig"));
  std::vector<std::string> keys;
  for (const auto& [key, grip] : table.entries())
    keys.push_back(key);
  // Sorted because the order of entries() is not relied on.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"Gloves", "Gloves@rig@hand_l"}));
  EXPECT_EQ(table.find("Gloves@rig@hand_l"), &table.at("Gloves@rig@hand_l"));
}

TEST(WornGrips, EmptyTableGivesEachMountItsOwnGrip) {
  const WornGrips worn;
  for (const Mount& mount : MOUNTS)
    EXPECT_EQ(worn_grip_on(worn, "Gloves_01", mount, mount.bone), mount.grip);
}

// A bare entry replaces the grip of the slot's default mount and reaches the mirrored mount as the
// same change seen from the other side. Further mounts of the slot keep their own grips, since a
// value tuned for one bone would not fit them.
TEST(WornGrips, BareEntryCarriesToTheDefaultMountAndItsMirrorOnly) {
  const Grip tuned{{0.01f, 0.2f, 0.03f}, {0.1f, 0.2f, 1.3f}, 0.4f};
  WornGrips worn;
  worn.grips.emplace("Gloves", tuned);
  worn.grips.emplace("Pants", tuned);
  worn.grips.emplace("Plate", tuned);

  expect_near(worn_grip_on(worn, "Gloves", MOUNTS[12], std::nullopt), tuned);
  // For the second hand x changes sign and the roll shifts by the difference between the two
  // mounts' own grips: 0.01 becomes -0.01, and 1.3 becomes 1.3 - 3.142 = -1.842.
  expect_near(worn_grip_on(worn, "Gloves", MOUNTS[13], std::nullopt),
              {{-tuned.t.x, tuned.t.y, tuned.t.z}, {tuned.r.x, tuned.r.y, tuned.r.z - 3.142f}, tuned.s});

  const Grip& thigh = MOUNTS[5].grip;
  const Grip& right_thigh = MOUNTS[6].grip;
  expect_near(worn_grip_on(worn, "Pants", MOUNTS[5], std::nullopt), tuned);
  // The mirror gets the offset from the default, not the tuned value. With a left thigh x of 0.14,
  // the tuned 0.01 is an offset of -0.13, so the right thigh moves by +0.13. Rotation differences
  // are added as they are, and scale carries over as a ratio.
  expect_near(
      worn_grip_on(worn, "Pants", MOUNTS[6], std::nullopt),
      {right_thigh.t + glm::vec3(-(tuned.t.x - thigh.t.x), tuned.t.y - thigh.t.y, tuned.t.z - thigh.t.z),
       right_thigh.r + (tuned.r - thigh.r), tuned.s / thigh.s * right_thigh.s});
  for (int own : {7, 8, 9})
    EXPECT_EQ(worn_grip_on(worn, "Pants", MOUNTS[own], std::nullopt), MOUNTS[own].grip);

  expect_near(worn_grip_on(worn, "Plate", MOUNTS[1], std::nullopt), tuned);
  for (int own : {2, 3})
    EXPECT_EQ(worn_grip_on(worn, "Plate", MOUNTS[own], std::nullopt), MOUNTS[own].grip);
}

// An entry that names a bone is meant for that bone alone: arm_l changes while its mirror arm_r
// keeps the mount's grip. The real node name, when given, is tried before the game's name.
TEST(WornGrips, BoneEntriesWinAndStayOnTheirBone) {
  WornGrips worn;
  worn.grips.emplace("Plate@arm_l", ODD);
  worn.grips.emplace("Plate@mixamorig:LeftArm", Grip{});
  EXPECT_EQ(worn_grip_on(worn, "Plate", MOUNTS[2], std::nullopt), ODD);
  EXPECT_EQ(worn_grip_on(worn, "Plate", MOUNTS[2], "mixamorig:LeftArm"), Grip{});
  for (int own : {1, 3})
    EXPECT_EQ(worn_grip_on(worn, "Plate", MOUNTS[own], std::nullopt), MOUNTS[own].grip);
}

TEST(Mounts, DefaultGripsAndNames) {
  // Slots without a mount return an empty optional, so callers have to check before using the
  // grip.
  EXPECT_FALSE(mount_default_grip(EquipSlot::Neck));
  EXPECT_FALSE(mount_default_grip(EquipSlot::MainHand));
  EXPECT_EQ(mount_default_grip(EquipSlot::Back), MOUNTS[4].grip);
  EXPECT_NE(MOUNTS[4].grip, MOUNTS[1].grip);
  EXPECT_EQ(mount_default_grip(EquipSlot::Legs),
            (Grip{{0.14f, 0.211f, -0.026f}, {3.1415927f, 0.0f, 0.0f}, 0.85f}));
  EXPECT_EQ(MOUNTS[12].grip.r.z, 1.571f);
  EXPECT_EQ(mount_side_name(MountSide::Unmarked), "Unmarked");
  EXPECT_EQ(MOUNTS[6].keywords.size(), 6u);
  EXPECT_EQ(MOUNTS[6].keywords.back(), "leggings");

  const std::unordered_set<std::string_view> mount_bones = [] {
    std::unordered_set<std::string_view> bones;
    for (const Mount& mount : MOUNTS)
      bones.insert(mount.bone);
    return bones;
  }();
  // Equal sets mean that each rig bone carries at least one mount and no mount names a bone
  // outside the rig. Bones may repeat, which the set hides.
  EXPECT_EQ(mount_bones, std::unordered_set<std::string_view>(RIG_BONES.begin(), RIG_BONES.end()));
}

// A near miss in case or in the number at the end gives no alias, and neither does a name that is
// already the game's own.
TEST(Mounts, BoneAliasIsExact) {
  EXPECT_EQ(bone_alias("mixamorig:LeftHand"), "hand_l");
  EXPECT_EQ(bone_alias("mixamorig:Spine1"), "spine_pivot");
  for (const char* none : {"mixamorig:lefthand", "hand_l", "mixamorig:Spine", ""})
    EXPECT_FALSE(bone_alias(none));
}

TEST(Grip, TransformRotatesXThenYThenZ) {
  const engine::Transform scaled = Grip{{1, 2, 3}, {0, 0, 0}, 2.0f}.transform();
  EXPECT_EQ(scaled.rotation, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(scaled.scale, glm::vec3(2.0f));
  EXPECT_EQ(scaled.translation, glm::vec3(1, 2, 3));

  // Quarter turns about all three axes: of the six orders only Rx*Ry*Rz takes +X to +Z.
  const float q = 1.5707964f;
  // Followed through for +X: the turn about Z takes it to +Y, the turn about Y leaves it there,
  // and the turn about X takes it to +Z. For +Y the steps are -X, +Z and -Y.
  const glm::quat rotation = Grip{{}, {q, q, q}, 1.0f}.transform().rotation;
  EXPECT_NEAR(glm::distance(rotation * glm::vec3(1, 0, 0), glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(rotation * glm::vec3(0, 1, 0), glm::vec3(0, -1, 0)), 0.0f, 1e-5f);
}

// The tree is root with a and b, a with a1, b with b1 and b2, and b2 with b21. Later siblings come
// first, and the starting entity is not part of its own list.
TEST(Walks, PreOrderLaterChildrenFirstWithSkippedSubtrees) {
  engine::World world;
  const engine::Entity root = world.spawn();
  const engine::Entity a = engine::spawn_child(world, root);
  const engine::Entity a1 = engine::spawn_child(world, a);
  const engine::Entity b = engine::spawn_child(world, root);
  const engine::Entity b1 = engine::spawn_child(world, b);
  const engine::Entity b2 = engine::spawn_child(world, b);
  const engine::Entity b21 = engine::spawn_child(world, b2);
  const engine::Entity lone = world.spawn();
  const auto children = world.query<const engine::Children>();

  // With the flag false the given set is ignored, so b and all below it are listed. With the flag
  // true, b2 is left out together with its child b21.
  EXPECT_EQ(collect_descendants(root, children, false, {b}),
            (std::vector<engine::Entity>{b, b2, b21, b1, a, a1}));
  EXPECT_EQ(collect_descendants(root, children, true, {b2}), (std::vector<engine::Entity>{b, b1, a, a1}));
  EXPECT_TRUE(collect_descendants(lone, children, false, {}).empty());

  // The ancestor comes first, then the entity looked for. Depth does not matter, but an entity is
  // not its own descendant, and one without Children has none.
  EXPECT_TRUE(is_descendant(root, b21, children));
  EXPECT_TRUE(is_descendant(a, a1, children));
  EXPECT_FALSE(is_descendant(a, b1, children));
  EXPECT_FALSE(is_descendant(root, root, children));
  EXPECT_FALSE(is_descendant(lone, root, children));
  EXPECT_FALSE(is_descendant(a1, a1, children));
}

}  // namespace
}  // namespace client
