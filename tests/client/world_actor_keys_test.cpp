/*
 * Checks the lookups that connect world objects with keys, targets, animations and outfits. A key
 * combines a kind with an id, a name or a tile; it can be hashed, turned into a target, matched
 * against spawned objects or stored in an index that leads back to an entity number. The remaining
 * tests cover the tables that choose animation clips for a slot and clothing for an NPC id,
 * including what they give when there is no entry of their own.
 */
#include <gtest/gtest.h>

#include <limits>

#include "client/world/actor_index.hpp"
#include "client/world/anim.hpp"
#include "client/world/entities.hpp"
#include "client/world/npc_dressing.hpp"
#include "engine/ecs/world.hpp"

namespace client {
namespace {

TEST(ActorKeys, KeysOfOtherKindsOrTilesDifferAndEqualKeysHashEqual) {
  const EntityIdHash hash;
  const std::pair<EntityId, EntityId> different[] = {
      {{EntityId::Player{"a"}}, {EntityId::Npc{"a"}}},
      {{EntityId::Mob{5}}, {EntityId::Corpse{5}}},
      {{EntityId::House{3, 4}}, {EntityId::House{4, 3}}},
      {{EntityId::Node{3, 4}}, {EntityId::House{3, 4}}},
  };
  for (const auto& [a, b] : different) {
    EXPECT_NE(a, b);
    // Equal keys must hash equally for a hash lookup to work, while unequal keys may collide in
    // general; these pairs are chosen to catch a weak mix. Combining the tile numbers with a plain
    // exclusive or would give 7 for both 3,4 and 4,3.
    EXPECT_NE(hash(a), hash(b));
    const EntityId copy = a;
    EXPECT_EQ(copy, a);
    EXPECT_EQ(hash(copy), hash(a));
  }
}

TEST(ActorKeys, TargetsOfKeys) {
  using shared::TargetType;
  // The largest id shows that it is written as an unsigned number; read as signed 32-bit it would
  // come out as -1.
  EXPECT_EQ(target_of({EntityId::Mob{std::numeric_limits<uint32_t>::max()}}),
            (TargetRef{TargetType::Mob, "4294967295"}));
  EXPECT_EQ(target_of({EntityId::Node{-3, 12}}), (TargetRef{TargetType::Node, "-3,12"}));
  EXPECT_EQ(target_of({EntityId::Corpse{7}}), (TargetRef{TargetType::Corpse, "7"}));
  EXPECT_EQ(target_of({EntityId::Player{"ann:bob"}}), (TargetRef{TargetType::Player, "ann:bob"}));
  EXPECT_FALSE(target_of({EntityId::House{1, 2}}));
  EXPECT_FALSE(target_of({EntityId::TradeChest{}}));
}

// The NPC is passed over for its kind and "Ann:bob" for its capital letter, so the first match is
// the third entity, at 3,0,3. The fourth has the same key but comes later. Part of a key, such as
// "ann", matches nothing.
TEST(ActorKeys, CharacterPositionIsTheFirstPlayerWithTheKey) {
  engine::World world;
  world.spawn(EntityId{EntityId::Npc{"ann:bob"}}, RenderTarget{{1, 0, 1}});
  world.spawn(EntityId{EntityId::Player{"Ann:bob"}}, RenderTarget{{2, 0, 2}});
  world.spawn(EntityId{EntityId::Player{"ann:bob"}}, RenderTarget{{3, 0, 3}});
  world.spawn(EntityId{EntityId::Player{"ann:bob"}}, RenderTarget{{4, 0, 4}});
  const auto objects = world.query<const EntityId, const RenderTarget>();
  EXPECT_EQ(character_position(objects, "ann:bob"), glm::vec3(3, 0, 3));
  EXPECT_FALSE(character_position(objects, "ann"));
}

TEST(ActorKeys, TheIndexFindsEachKeyAndALaterEntityTakesASharedKeyOver) {
  // Entries 0 to 199 are mobs and 200 to 399 are corpses with the same id numbers, so only the
  // kind separates them. The last two entries share one player key.
  std::vector<EntityId> keys(402);
  for (uint32_t i = 0; i < 200; ++i) {
    keys[i].value = EntityId::Mob{i};
    keys[200 + i].value = EntityId::Corpse{i};
  }
  keys[400].value = keys[401].value = EntityId::Player{"ann:bob"};
  ActorIndex index(keys.size());
  uint32_t displaced = 0;
  // An insert returns the entity that held the key before, or NONE. Only entry 401 meets a key
  // already taken, by 400, so the total is 1 and the later find gives 401.
  for (uint32_t i = 0; i < keys.size(); ++i)
    displaced += index.insert(keys[i], i) != ActorIndex::NONE ? 1 : 0;
  EXPECT_EQ(displaced, 1u);
  for (uint32_t i = 0; i < 400; ++i)
    EXPECT_EQ(index.find(keys[i]), i);
  EXPECT_EQ(index.find({EntityId::Player{"ann:bob"}}), 401u);
  EXPECT_EQ(index.find({EntityId::Npc{"ann:bob"}}), ActorIndex::NONE);
  // Mob ids stop at 199; 200 occurs only as the entity number stored for the first corpse.
  EXPECT_EQ(index.find({EntityId::Mob{200}}), ActorIndex::NONE);
}

TEST(ActorKeys, FreshMovingCountsAsStillAndRunning) {
  const Moving fresh;
  EXPECT_EQ(fresh.still_secs, 0.0f);
  EXPECT_FALSE(fresh.moving);
  EXPECT_TRUE(fresh.running);
}

// The three handles are walk, attack and idle, in that order. Running falls back to walk,
// gathering and the two-handed attack to attack, and the seated and two-handed idle slots to idle.
TEST(ActorClips, MissingOptionalClipsFallBackToAttackAndIdle) {
  const std::array<ClipHandle, 3> kind{ClipHandle{10}, ClipHandle{11}, ClipHandle{12}};
  const AnimClips mob = mob_clip_set(kind);
  const std::pair<AnimSlot, uint32_t> expected[] = {
      {AnimSlot::Walk, 10},          {AnimSlot::Run, 10},       {AnimSlot::Attack, 11},
      {AnimSlot::Idle, 12},          {AnimSlot::Seated, 12},    {AnimSlot::TwoHandedAttack, 11},
      {AnimSlot::TwoHandedIdle, 12}, {AnimSlot::Gathering, 11},
  };
  for (const auto& [slot, id] : expected)
    EXPECT_EQ(mob.clip(slot).id, id) << static_cast<int>(slot);

  std::array<ClipHandle, ANIM_SLOT_COUNT> hero;
  // Every slot gets a different id, so two swapped slots would show up. The array follows the
  // order of the enumerators.
  for (uint32_t i = 0; i < ANIM_SLOT_COUNT; ++i)
    hero[i] = ClipHandle{20 + i};
  const AnimClips full = full_clip_set(hero);
  for (uint32_t i = 0; i < ANIM_SLOT_COUNT; ++i)
    EXPECT_EQ(full.clip(static_cast<AnimSlot>(i)).id, 20 + i);
}

TEST(NpcDressing, RangerGetsSixPartsAndTheRowsLook) {
  const NpcDressing d = npc_dressing("vendor_studded");
  EXPECT_EQ(d.parts, (std::vector<std::string>{"outfits/female_ranger_body", "outfits/female_ranger_arms",
                                               "outfits/female_ranger_legs", "outfits/female_ranger_feet",
                                               "outfits/female_ranger_acc", "outfits/female_ranger_head"}));
  EXPECT_EQ(d.look.body, "f");
  EXPECT_EQ(d.look.hair, "hair_buzzed_f");
  EXPECT_EQ(d.look.brows, "brows_female");
  EXPECT_EQ(d.look.beard, "");
  EXPECT_EQ(d.look.skin, (shared::Colour{1.05f, 0.9f, 0.72f}));
  EXPECT_EQ(d.look.hair_color, (shared::Colour{0.12f, 0.12f, 0.12f}));

  const NpcDressing plate = npc_dressing("vendor_plate");
  EXPECT_EQ(plate.look.skin, (shared::Colour{0.7f, 0.55f, 0.45f}));
  EXPECT_EQ(plate.look.hair_color, (shared::Colour{0.2f, 0.14f, 0.1f}));
  EXPECT_EQ(plate.parts.size(), 6u);
}

TEST(NpcDressing, PeasantGetsFourPartsAndUnknownIdsTheDefaultRow) {
  const NpcDressing quessel = npc_dressing("quessel");
  EXPECT_EQ(quessel.parts,
            (std::vector<std::string>{"outfits/male_peasant_body", "outfits/male_peasant_arms",
                                      "outfits/male_peasant_legs", "outfits/male_peasant_feet"}));
  EXPECT_EQ(quessel.look.beard, "beard");
  EXPECT_EQ(quessel.look.body, "m");

  // Ids must match exactly: a capital letter, a trailing blank or a missing last letter is enough
  // to land on the default row. That row wears the same parts as "quessel" but has no beard.
  for (const std::string_view id : {"Vendor_Cloth", "", "vendor_cloth ", "quesse"}) {
    const NpcDressing d = npc_dressing(id);
    EXPECT_EQ(d.parts, quessel.parts) << id;
    EXPECT_EQ(d.look,
              (shared::CharLook{"m", "hair_simple_parted", "brows_regular", "", {1, 1, 1}, {1, 1, 1}}))
        << id;
  }
}

}  // namespace
}  // namespace client
