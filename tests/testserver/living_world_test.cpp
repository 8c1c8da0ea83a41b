// The living world played in process with a manual clock: wandering mobs, fights, corpses, gathering,
// houses and their chests, and a seeded world that replays.

#include <cmath>

#include "live_fixture.hpp"
#include "shared/houses.hpp"
#include "shared/map.hpp"
#include "tools/testserver/combat.hpp"
#include "tools/testserver/fixtures.hpp"
#include "tools/testserver/gathering.hpp"
#include "tools/testserver/houses.hpp"
#include "tools/testserver/mobs.hpp"

namespace testserver {
namespace {

namespace cm = shared::client_message;
namespace sm = shared::server_message;

float distance(shared::Vec2 a, shared::Vec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Rounds down before the cast, because a cast alone rounds toward zero: -0.5 lies in tile -1, not
// in tile 0.
bool on_water(shared::Vec2 at) {
  return shared::tile_kind(static_cast<int32_t>(std::floor(at.x)), static_cast<int32_t>(std::floor(at.y))) ==
         shared::TileKind::Water;
}

// Returns copies in the order they were sent, so the result may outlive the outbox, and a
// temporary such as the one from run() can be passed in.
template <class Message>
std::vector<Message> all_of(const Outbox& out, uint64_t connection) {
  std::vector<Message> found;
  for (const Outgoing& sent : out) {
    if (sent.connection != connection) continue;
    if (const auto* message = std::get_if<Message>(&sent.message)) found.push_back(*message);
  }
  return found;
}

// Starts each test with one Warrior in the world on connection ME. As the first player made by the
// fixture, it has the account "player1" and the name "Hero1".
class Living : public LiveFixture {
 protected:
  void SetUp() override { fresh(ME); }

  // Ticks for this long; everything sent on the way.
  Outbox run(float seconds) {
    Outbox all;
    // Rounds to the nearest whole tick, because 0.1f is not exact and cutting the quotient off
    // could lose one. run(1.0f) makes 10 ticks and run(TICK_SECONDS) makes one.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / TICK_SECONDS)); ++i) {
      Outbox out;
      game().tick(TICK_SECONDS, out);
      all.insert(all.end(), std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
    }
    return all;
  }

  // A fallen mob stays in this map and is only left out of the snapshots, so the reference can be
  // used before, during and after a fight.
  Mob& skeleton() { return world().mobs().at(1); }
  // The nearest tile with a prop to the spawn, and the player on the tile's edge.
  std::pair<int32_t, int32_t> node_beside_me() {
    // Scans a fixed window row by row. The strict comparison keeps the first of two equally near
    // tiles, and the result depends on the map alone, so a repeated call picks the same tile and
    // puts the player back beside it.
    std::optional<std::pair<int32_t, int32_t>> best;
    for (int32_t y = 480; y < 520; ++y) {
      for (int32_t x = 140; x < 180; ++x) {
        if (!shared::prop_at(x, y)) continue;
        if (!best || std::hypot(x - SPAWN_POSITION.x, y - SPAWN_POSITION.y) <
                         std::hypot(best->first - SPAWN_POSITION.x, best->second - SPAWN_POSITION.y)) {
          best = std::pair{x, y};
        }
      }
    }
    // The middle of the tile is at +0.5, +0.5, so this puts the player one unit to the right of
    // it.
    me().position =
        shared::Vec2{static_cast<float>(best->first) + 1.5f, static_cast<float>(best->second) + 0.5f};
    return *best;
  }
};

TEST_F(Living, MobsWanderOnLandNearHomeAtWalkingPace) {
  std::map<uint32_t, shared::Vec2> last;
  // Starts from the real positions; otherwise the first tick would measure each step from a
  // default Vec2 and break the limit on step length.
  for (const auto& [id, mob] : world().mobs())
    last[id] = mob.shown.position;
  // 10'000 ticks of 0.1 seconds, about 1'000 seconds of game time.
  for (int i = 0; i < 10'000; ++i) {
    // tick needs an Outbox it can write to, and nothing here reads it. The temporary pointer lives
    // until the end of the full expression, so the outbox outlasts the call and is then dropped.
    game().tick(TICK_SECONDS, *std::make_unique<Outbox>());
    for (const auto& [id, mob] : world().mobs()) {
      ASSERT_FALSE(on_water(mob.shown.position)) << id << " at tick " << i;
      ASSERT_LE(distance(mob.shown.position, mob.home), WANDER_RADIUS + 1e-3f) << id;
      // One tick may move a mob by at most its speed times the tick length; the 1e-3 leaves room
      // for float rounding.
      ASSERT_LE(distance(mob.shown.position, last[id]), MOB_SPEED * TICK_SECONDS + 1e-3f) << id;
      last[id] = mob.shown.position;
    }
  }
  // The sum is zero only when a mob both stands at home and heads there, so one that has just come
  // back but has a new goal still passes.
  for (const auto& [id, mob] : world().mobs())
    EXPECT_GT(distance(mob.shown.position, mob.home) + distance(mob.heading, mob.home), 0.0f)
        << id << " never moved";
  EXPECT_EQ(skeleton().shown.max_health, 35);
}

TEST_F(Living, FightsKillRespawnAndFell) {
  // The kill is worth 20, so 80 lands exactly on the 100 that level 1 needs: the checks below
  // expect level 2 with nothing left over.
  me().xp = 80;
  // Standing on the skeleton puts both sides within reach at once.
  me().position = skeleton().shown.position;
  ask(cm::SetTarget{shared::TargetType::Mob, "1", true});
  EXPECT_TRUE(me().auto_attack);

  // Swings both ways until the skeleton falls.
  Outbox fight;
  // One tick per round, so the loop stops right after the fall. The cap of 600 ticks, a minute of
  // game time, keeps a fight that never ends from hanging the test.
  for (int i = 0; i < 600 && skeleton().alive(); ++i) {
    const Outbox out = run(TICK_SECONDS);
    fight.insert(fight.end(), out.begin(), out.end());
  }
  ASSERT_FALSE(skeleton().alive());
  const auto attacks = all_of<sm::Attack>(fight, ME);
  const auto by = [&](shared::TargetType type) {
    return std::count_if(attacks.begin(), attacks.end(),
                         [&](const sm::Attack& a) { return a.attacker_type == type; });
  };
  // Lower bounds only, since the number of swings depends on the damage rolled. One mob attack is
  // enough to show that the skeleton hits back.
  EXPECT_GE(by(shared::TargetType::Player), 2);
  EXPECT_GE(by(shared::TargetType::Mob), 1);
  for (const sm::Attack& attack : attacks) {
    const bool mine = attack.attacker_type == shared::TargetType::Player;
    // The player has to be on one side of each attack: the attacker in its own swings, the target
    // in the others.
    EXPECT_EQ(mine ? attack.attacker_id : attack.target_id, me().key);
    EXPECT_LE(distance(attack.attacker_pos, attack.target_pos), 2.5f);
    EXPECT_GT(attack.damage, 0);
  }
  const auto xp = all_of<sm::Xp>(fight, ME);
  // The reward comes once per kill, though the outbox covers the whole fight.
  ASSERT_EQ(xp.size(), 1u);
  EXPECT_EQ(xp[0].amount, 20);
  EXPECT_EQ(me().level, 2u);
  EXPECT_EQ(me().xp, 0u);
  EXPECT_EQ(experience_for_next(2), 300u);

  // The snapshot is copied out of the temporary map that tick() returns, so it can still be read
  // after this statement. at() throws if the player was sent none.
  const shared::WorldSnapshot after = tick().at(ME);
  EXPECT_FALSE(after.mobs.contains(1));
  ASSERT_EQ(after.corpses.size(), 1u);
  const shared::CorpseSnapshot& corpse = after.corpses.begin()->second;
  // The limit is loose: the corpse need only lie near the place where the mob fell.
  EXPECT_LT(distance(corpse.position, skeleton().shown.position), 3.0f);
  EXPECT_EQ(corpse.kind, shared::MobKind::Skeleton);

  run(RESPAWN_SECONDS);
  const shared::WorldSnapshot back = tick().at(ME);
  ASSERT_TRUE(back.mobs.contains(1));
  EXPECT_EQ(back.mobs.at(1).health, 35);
  // The mob comes back at its home and not where it died, so it can be at most a step away by now.
  EXPECT_LE(distance(back.mobs.at(1).position, skeleton().home), MOB_SPEED * TICK_SECONDS + 1e-3f);
  EXPECT_TRUE(back.corpses.empty());  // kept for a minute only

  // A player at the end of its health wakes at the spawn, whole.
  me().position = skeleton().shown.position;
  // With one point left, the next hit kills. The loop ends as soon as health is no longer 1, which
  // happens when the player has already been restored at the spawn.
  me().health = 1;
  ask(cm::SetTarget{shared::TargetType::Mob, "1", true});
  for (int i = 0; i < 100 && me().health == 1; ++i)
    run(TICK_SECONDS);
  EXPECT_EQ(me().health, max_health_of(me()));
  // An exact comparison works because the position is set to the spawn and not walked to.
  EXPECT_EQ(distance(me().position, SPAWN_POSITION), 0.0f);
  EXPECT_FALSE(me().auto_attack);
}

TEST_F(Living, FoodHealsEverySecondUntilTheNextHit) {
  // Below the maximum, so that the heal has room to show.
  me().health = 50;
  ask(cm::UseItem{0});  // bread
  // Ten ticks hold exactly one heal of 2, which takes 50 to 52.
  const Outbox healing = run(1.0f);
  const auto heals = all_of<sm::Heal>(healing, ME);
  ASSERT_EQ(heals.size(), 1u);
  EXPECT_EQ(heals[0].amount, 2);
  EXPECT_EQ(me().health, 52);

  me().position = skeleton().shown.position;
  // Sets up a hit for the very next tick: the player stands on the mob, is its foe, and the wait
  // before its swing is zero.
  skeleton().foe = ME;
  skeleton().swing_wait = 0.0f;
  run(TICK_SECONDS);
  EXPECT_FALSE(me().food_buff_end.has_value());
  // Two more seconds would have brought further heals if the hit had not ended the buff.
  EXPECT_TRUE(all_of<sm::Heal>(run(2.0f), ME).empty());
}

// Adds the corpse by hand, so no fight and no random loot is involved. The test never ticks, so
// the corpse doesn't age while the requests run.
TEST_F(Living, CorpsesGiveTheirCoinsAndItems) {
  Corpse corpse;
  corpse.shown.position = SPAWN_POSITION;
  corpse.shown.coins = 40;
  corpse.shown.items = {*shared::ItemStack::make("Sword_08", 1), *shared::ItemStack::make("Bread", 3)};
  corpse.remaining = 60.0f;
  const uint32_t id = world().add_corpse(corpse);

  // Opening the corpse moves the coins over at once, so the answer already shows 0 coins while
  // both items are still there to be picked.
  const auto opened = ask(cm::LootCorpse{id});
  ASSERT_NE(first_of<sm::CorpseLoot>(opened), nullptr);
  EXPECT_EQ(first_of<sm::CorpseLoot>(opened)->coins, 0);
  EXPECT_EQ(first_of<sm::CorpseLoot>(opened)->items.size(), 2u);
  EXPECT_EQ(me().coins, STARTING_COINS + 40);

  // Items are taken by their index in the list. Taking 0 removes the sword and leaves the bread as
  // the new entry 0, which the refusals below rely on.
  const auto took = ask(cm::LootCorpseItem{id, 0});
  ASSERT_NE(first_of<sm::CorpseLoot>(took), nullptr);
  EXPECT_EQ(first_of<sm::CorpseLoot>(took)->items.size(), 1u);
  EXPECT_EQ(me().inventory.count_item("Sword_08"), 1);

  // arrange spoils one condition on the player just before the request goes out; reason is the
  // exact text of the refusal.
  struct Case {
    const char* what;
    std::function<void(Player&)> arrange;
    shared::ClientMessage request;
    std::string reason;
  };
  // For the full inventory each slot gets an axe, so the bread finds neither a free slot nor a
  // stack to join.
  const Case refusals[] = {
      {"full inventory",
       [](Player& p) {
         for (auto& slot : p.inventory.slots)
           slot = shared::ItemStack::make("Axe_01", 1);
       },
       cm::LootCorpseItem{id, 0}, "Inventory full"},
      {"out of reach",
       [](Player& p) {
         p.position = shared::Vec2{SPAWN_POSITION.x + 8.0f, SPAWN_POSITION.y};
       },
       cm::LootCorpse{id}, "Too far away"},
      {"an entry past the list", [](Player&) {}, cm::LootCorpseItem{id, 5}, "Nothing left to loot"},
      {"no such corpse", [](Player&) {}, cm::LootCorpse{id + 1}, "Nothing left to loot"},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.what);
    // The player is saved and put back around each case, so a filled inventory or a new position
    // doesn't carry over into the next one.
    const Player before = me();
    c.arrange(me());
    const auto answers = ask(c.request);
    ASSERT_NE(first_of<sm::CorpseLootFail>(answers), nullptr);
    EXPECT_EQ(first_of<sm::CorpseLootFail>(answers)->reason, c.reason);
    // A refused request must leave the last item in the corpse.
    EXPECT_EQ(world().corpses().at(id).shown.items.size(), 1u);
    me() = before;
  }
}

TEST_F(Living, GatheringTakesThreeSecondsAndUsesTheTileUp) {
  const auto [tx, ty] = node_beside_me();
  // A node is named by its tile as "x,y", the same form as the "162,502" used below.
  const std::string node = std::to_string(tx) + "," + std::to_string(ty);
  const char* yield = shared::prop_at(tx, ty) == shared::PropKind::Tree ? "Log_01" : "Stone_01";

  // Walking away ends it empty-handed.
  const auto started = ask(cm::SetTarget{shared::TargetType::Node, node, false});
  ASSERT_NE(first_of<sm::GatherStart>(started), nullptr);
  EXPECT_EQ(first_of<sm::GatherStart>(started)->duration_secs, 3.0f);
  // Five units further is out of reach, and the next tick notices it and ends the work without an
  // item.
  me().position.x += 5.0f;
  const auto left = all_of<sm::GatherEnd>(run(TICK_SECONDS), ME);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_FALSE(left[0].item.has_value());

  // Another target ends it too, another tile as well.
  node_beside_me();
  // Tile 162,502 has no prop, so the second case shows that even a target that can't be gathered
  // ends the work in progress.
  for (const cm::SetTarget& other : {cm::SetTarget{shared::TargetType::Mob, "1", false},
                                     cm::SetTarget{shared::TargetType::Node, "162,502", false}}) {
    ask(cm::SetTarget{shared::TargetType::Node, node, false});
    const auto switched = ask(other);
    ASSERT_NE(first_of<sm::GatherEnd>(switched), nullptr);
    EXPECT_FALSE(first_of<sm::GatherEnd>(switched)->item.has_value());
    EXPECT_FALSE(me().gathering.has_value());
  }

  // Three seconds beside it give the item and use the tile up.
  ask(cm::SetTarget{shared::TargetType::Node, node, false});
  // One tick more than the full time, so that rounding in the summed tick lengths can't leave the
  // work just short of its end.
  const Outbox worked = run(GATHER_SECONDS + TICK_SECONDS);
  const auto ended = all_of<sm::GatherEnd>(worked, ME);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].item, std::optional<std::string>(yield));
  EXPECT_EQ(me().inventory.count_item(yield), 1);
  const shared::WorldSnapshot used = tick().at(ME);
  ASSERT_EQ(used.depleted_nodes.size(), 1u);
  EXPECT_EQ(used.depleted_nodes[0].tx, tx);
  // Only a tick or so has passed since the tile was used up, so nearly the whole wait must remain.
  EXPECT_GT(used.depleted_nodes[0].remaining_secs, DEPLETED_SECONDS - 1.0f);

  // A used-up tile and a tile without a prop start nothing.
  EXPECT_TRUE(ask(cm::SetTarget{shared::TargetType::Node, node, false}).empty());
  EXPECT_TRUE(ask(cm::SetTarget{shared::TargetType::Node, "162,502", false}).empty());

  // The player has not moved, so once the wait is over the same tile can be worked again from the
  // same place.
  run(DEPLETED_SECONDS);
  EXPECT_TRUE(tick().at(ME).depleted_nodes.empty());
  EXPECT_NE(first_of<sm::GatherStart>(ask(cm::SetTarget{shared::TargetType::Node, node, false})), nullptr);
}

// The first valid House spot near the spawn with the player beside it.
shared::Footprint house_spot(const World& world) {
  // Searches row by row from a fixed corner, so the same map and houses give the same spot.
  // Standing houses are all given the footprint of a House facing South, which is the kind these
  // tests place.
  const shared::HouseSize size = shared::house_size(shared::HouseKind::House, shared::HouseFacing::South);
  std::vector<shared::Footprint> others;
  for (const House& house : world.houses())
    others.push_back({house.shown.tx, house.shown.ty, size.w, size.h});
  for (int32_t ty = 490; ty < 515; ++ty) {
    for (int32_t tx = 145; tx < 175; ++tx) {
      if (shared::house_spot_valid(tx, ty, size.w, size.h, others)) return {tx, ty, size.w, size.h};
    }
  }
  // The function returns a value, so the ASSERT macros, which need a void function, can't be used
  // here.
  ADD_FAILURE() << "no House spot near the spawn";
  return {};
}

TEST_F(Living, HousesStandWhereTheRulesAllow) {
  const shared::Footprint spot = house_spot(world());
  // One tile to the left of the house's corner, close enough to build.
  const shared::Vec2 beside{static_cast<float>(spot.tx) - 1.0f, static_cast<float>(spot.ty)};
  std::optional<shared::Vec2> water;
  // Walks left along row 480 and stops at the first water tile.
  for (int32_t x = 140; x > 0 && !water; --x) {
    if (shared::tile_kind(x, 480) == shared::TileKind::Water)
      water = shared::Vec2{static_cast<float>(x), 480.0f};
  }
  ASSERT_TRUE(water);
  struct Case {
    const char* what;
    std::function<void(Player&)> arrange;
    int32_t tx;
    int32_t ty;
    std::string reason;  // empty: placed
  };
  // The order matters: the valid spot comes after the refusals that need an empty field and before
  // the overlap, which collides with the house it leaves behind. The water and chest cases also
  // move the player there, so that distance is not the reason for the refusal.
  const Case cases[] = {
      {"no deed", [](Player& p) { static_cast<void>(p.inventory.remove_item("House_Deed", 1)); }, spot.tx,
       spot.ty, "You need a House Deed"},
      {"out of reach", [](Player& p) { p.position.x += 20.0f; }, spot.tx, spot.ty, "Too far away"},
      {"water", [&](Player& p) { p.position = *water; }, static_cast<int32_t>(water->x),
       static_cast<int32_t>(water->y), "Buildings stand on grass only"},
      {"the chest tile", [](Player& p) { p.position = TRADE_CHEST_POSITION; }, shared::TRADE_CHEST_TILE.x,
       shared::TRADE_CHEST_TILE.y - 1, "Too close to the trade chest"},
      {"valid spot", [](Player&) {}, spot.tx, spot.ty, ""},
      {"overlap", [](Player&) {}, spot.tx + 1, spot.ty, "Too close to another building"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case begins beside the spot with a deed in hand, and only then does arrange take
    // something away. The deed has to be replaced after the first case removes it and after the
    // valid spot uses it up.
    me().position = beside;
    if (me().inventory.count_item("House_Deed") == 0)
      static_cast<void>(me().inventory.add_item("House_Deed", 1));
    c.arrange(me());
    // The revision is read from snapshots on both sides of the request: a refusal must leave it
    // alone, and a placed house must raise it by exactly one.
    const uint64_t before = tick().at(ME).houses_rev;
    const auto answers =
        ask(cm::PlaceHouse{c.tx, c.ty, shared::HouseKind::House, shared::HouseFacing::South});
    const shared::WorldSnapshot seen = tick().at(ME);
    if (!c.reason.empty()) {
      ASSERT_NE(first_of<sm::PlaceHouseFail>(answers), nullptr);
      EXPECT_EQ(first_of<sm::PlaceHouseFail>(answers)->reason, c.reason);
      EXPECT_EQ(seen.houses_rev, before);
      continue;
    }
    // Success has no message of its own; the player's refreshed data is the whole answer.
    ASSERT_EQ(names_of(answers), std::vector<std::string>{"PlayerData"});
    EXPECT_EQ(me().inventory.count_item("House_Deed"), 0);
    EXPECT_EQ(seen.houses_rev, before + 1);
    ASSERT_EQ(seen.houses.size(), 1u);
    EXPECT_EQ(seen.houses[0].owner, me().account);
    EXPECT_EQ(seen.houses[0].placed_by, me().name);
  }
}

// Adds a House owned by ME and a second account on OTHER at the same place, so that a refusal to
// OTHER is about ownership and not distance.
class Owned : public Living {
 protected:
  void SetUp() override {
    // Has to come first, because it creates the player that places the house. No deed is added
    // here: the one in the starting set pays for it.
    Living::SetUp();
    spot_ = house_spot(world());
    me().position = shared::Vec2{static_cast<float>(spot_.tx) - 1.0f, static_cast<float>(spot_.ty)};
    ASSERT_NE(first_of<sm::PlayerData>(ask(place())), nullptr);
    fresh(OTHER);
    world().find(OTHER)->position = me().position;
  }
  // Reads spot_, so it gives a useful request only after SetUp has found the spot.
  shared::ClientMessage place() const {
    return cm::PlaceHouse{spot_.tx, spot_.ty, shared::HouseKind::House, shared::HouseFacing::South};
  }
  shared::Footprint spot_;
};

TEST_F(Owned, OnlyTheOwnerEmptiesAndDemolishes) {
  // The owner's chest, by the owner only; the answer is the chest and the owner's data.
  const auto other_opens = ask(OTHER, cm::OpenHouseChest{spot_.tx, spot_.ty});
  ASSERT_NE(first_of<sm::HouseChestFail>(other_opens), nullptr);
  const auto opened = ask(cm::OpenHouseChest{spot_.tx + 1, spot_.ty + 2});  // any tile of the house
  ASSERT_EQ(names_of(opened), (std::vector<std::string>{"HouseChest", "PlayerData"}));
  // The chest was opened through another tile, yet the answer names the corner tile of the house.
  EXPECT_EQ(first_of<sm::HouseChest>(opened)->tx, spot_.tx);
  EXPECT_EQ(first_of<sm::HouseChest>(opened)->items.slots.size(), HOUSE_CHEST_SLOTS);
  // Moves the starting stack of 5 Bread from slot 0 into the chest, which also fills it for the
  // demolition below.
  const auto deposited = ask(cm::HouseChestDeposit{spot_.tx, spot_.ty, 0, 0});
  ASSERT_NE(first_of<sm::HouseChest>(deposited), nullptr);
  EXPECT_EQ(first_of<sm::HouseChest>(deposited)->items.count_item("Bread"), 5);
  EXPECT_NE(first_of<sm::HouseChestFail>(ask(OTHER, cm::HouseChestWithdraw{spot_.tx, spot_.ty, 0, 0})),
            nullptr);
  ask(cm::HouseChestDepositCoins{spot_.tx, spot_.ty, 100});
  EXPECT_EQ(world().houses()[0].coins, 100);

  struct Case {
    const char* what;
    uint64_t connection;
    std::string reason;
  };
  // The chest is full in both cases, yet the other account hears about ownership, so that check
  // comes before the one on the contents.
  const Case demolitions[] = {
      {"another account", OTHER, "Only the owner can demolish this house"},
      {"with a filled chest", ME, "Empty the house chest first"},
  };
  for (const Case& c : demolitions) {
    SCOPED_TRACE(c.what);
    const auto answers = ask(c.connection, cm::DemolishHouse{spot_.tx, spot_.ty});
    ASSERT_NE(first_of<sm::DemolishHouseFail>(answers), nullptr);
    EXPECT_EQ(first_of<sm::DemolishHouseFail>(answers)->reason, c.reason);
  }
  ask(cm::HouseChestWithdraw{spot_.tx, spot_.ty, 0, 0});
  // Asks for the largest int64_t although the chest holds 100, so a request far above the balance
  // is covered too.
  ask(cm::HouseChestWithdrawCoins{spot_.tx, spot_.ty, std::numeric_limits<int64_t>::max()});
  const uint64_t before = tick().at(ME).houses_rev;
  // The owner compares by account, whatever the letter case.
  me().account = "PLAYER1";
  // The house was placed by "player1", so this passes only if the comparison ignores case.
  ASSERT_EQ(names_of(ask(cm::DemolishHouse{spot_.tx, spot_.ty})), std::vector<std::string>{"PlayerData"});
  // Demolishing pays out building material, and the deed is not what comes back.
  EXPECT_EQ(me().inventory.count_item("Log_01"), 20);
  EXPECT_EQ(me().inventory.count_item("Stone_01"), 8);
  const shared::WorldSnapshot seen = tick().at(ME);
  EXPECT_EQ(seen.houses_rev, before + 1);
  EXPECT_TRUE(seen.houses.empty());
}

TEST_F(Owned, HousesRaiseTheLimitAndChapelsUnlockThePriest) {
  const auto mine = ask(cm::ListCharacters{});
  ASSERT_NE(first_of<sm::CharacterList>(mine), nullptr);
  // One House lifts the limit from 3, which the other account still has, to 5.
  EXPECT_EQ(first_of<sm::CharacterList>(mine)->max_characters, 5u);
  const auto others = ask(OTHER, cm::ListCharacters{});
  EXPECT_EQ(first_of<sm::CharacterList>(others)->max_characters, 3u);
  EXPECT_EQ(first_of<sm::CharacterList>(others)->unlocked_classes, std::vector<std::string>{"Warrior"});

  // Put straight into the world's list, past the deed and placement rules. It belongs to neither
  // player, so the unlocked Priest shows that a Chapel counts for every account.
  world().houses().push_back(new_house(shared::HouseSnapshot{
      10, 10, shared::HouseKind::Chapel, shared::HouseFacing::South, "someone", "Someone"}));
  const auto after = ask(OTHER, cm::ListCharacters{});
  EXPECT_EQ(first_of<sm::CharacterList>(after)->unlocked_classes,
            (std::vector<std::string>{"Warrior", "Priest"}));
  EXPECT_EQ(first_of<sm::CharacterList>(after)->max_characters, 3u);  // a Chapel adds no characters
}

TEST(LivingWorld, TheSameSeedAndTicksGiveTheSameSnapshots) {
  // Builds a whole game from the seed and plays the same script on it. The clock is set by hand,
  // so real time can't make two runs differ.
  const auto play = [](uint64_t seed) {
    ServerOptions options;
    options.seed = seed;
    LiveGame game(options);
    game.world().clock().set(START_TIME);
    Outbox out;
    game.connected(1, out);
    game.request(1, cm::CreateAccount{"seeded", {"pw"}}, out);
    game.request(1, cm::CreateCharacter{"Seed", "Warrior", {}}, out);
    game.request(1, cm::SelectCharacter{"Seed"}, out);
    // Starts on top of the skeleton, so the run includes a fight as well as wandering.
    game.world().find(1)->position = game.world().mobs().at(1).shown.position;
    game.request(1, cm::SetTarget{shared::TargetType::Mob, "1", true}, out);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 600; ++i) {
      out.clear();
      game.tick(TICK_SECONDS, out);
      for (const Outgoing& sent : out) {
        // Comparing the encoded frames covers each field that is sent, without naming any. The
        // answers to the opening requests are left out, as the outbox is cleared before each tick.
        const std::vector<uint8_t> frame = shared::encode(sent.message);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
      }
    }
    return bytes;
  };
  EXPECT_EQ(play(7), play(7));
  // Without this check, a game that ignored its seed would pass too.
  EXPECT_NE(play(7), play(8));
}

TEST_F(Living, NpcsStandOnLandAndTheCampfireWarms) {
  const shared::WorldSnapshot seen = tick().at(ME);
  EXPECT_EQ(seen.npcs.size(), 11u);
  size_t shops = 0;
  for (const auto& [id, npc] : seen.npcs) {
    EXPECT_FALSE(on_water(npc.position)) << id;
    EXPECT_LT(distance(npc.position, SPAWN_POSITION), 15.0f) << id;
    // Only the shops are asked for their stock; the remaining 2 of the 11 are checked for their
    // place alone.
    if (!std::string_view(id).starts_with("vendor_")) continue;
    ++shops;
    const auto answers = ask(cm::OpenVendor{id.str()});
    const auto* stock = first_of<sm::VendorStock>(answers);
    // Out of reach of some: walk over first.
    if (stock == nullptr) {
      // The player stays at this shop afterwards, so whether the next one is in reach depends on
      // the shops visited before; both branches check the stock.
      me().position = npc.position;
      const auto near = ask(cm::OpenVendor{id.str()});
      ASSERT_NE(first_of<sm::VendorStock>(near), nullptr) << id;
      EXPECT_FALSE(first_of<sm::VendorStock>(near)->stock.empty()) << id;
    } else {
      EXPECT_FALSE(stock->stock.empty()) << id;
    }
  }
  EXPECT_EQ(shops, 9u);
  // The offset is along x only, so it equals the distance. 2.9 is warm and 3.1 is not, which puts
  // the edge between them, and the flag follows the position at the next tick.
  me().position = shared::Vec2{CAMPFIRE_POSITION.x + 2.9f, CAMPFIRE_POSITION.y};
  EXPECT_TRUE(tick().at(ME).characters.at(me().key).near_campfire);
  me().position = shared::Vec2{CAMPFIRE_POSITION.x + 3.1f, CAMPFIRE_POSITION.y};
  EXPECT_FALSE(tick().at(ME).characters.at(me().key).near_campfire);
}

}  // namespace
}  // namespace testserver
