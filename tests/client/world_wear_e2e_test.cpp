// The world's figures against the test server, dressed on the generated models: the weapon vendor wears its
// ranger outfit, hair, brows and beard bound to its rig, and a new character's hair takes its hair colour.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "client/world/entities.hpp"
#include "client/world/weapon.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/scene/material.hpp"
#include "enter_world.hpp"
#include "test_server_process.hpp"

namespace client {
namespace {

#ifdef TOVRANE_TESTSERVER_BINARY

// Scans the entities that carry an EntityId and returns the first whose id matches. It gives
// nullopt while the server's figure has not arrived, so callers ask again each frame.
std::optional<engine::Entity> figure(engine::World& world, const EntityId& wanted) {
  for (auto [e, id] : world.query<engine::Entity, const EntityId>())
    if (id == wanted) return e;
  return std::nullopt;
}

// Walks the tree with an explicit stack and leaves out the holder itself. The last child is
// visited first, so callers must not rely on the order.
std::vector<engine::Entity> below(engine::World& world, engine::Entity holder) {
  std::vector<engine::Entity> out;
  std::vector<engine::Entity> stack{holder};
  while (!stack.empty()) {
    const engine::Entity e = stack.back();
    stack.pop_back();
    if (e != holder) out.push_back(e);
    if (const auto* kids = world.get<engine::Children>(e))
      stack.insert(stack.end(), kids->entities.begin(), kids->entities.end());
  }
  return out;
}

// A multiset keeps duplicates: a part bound twice would give its path twice and fail the
// comparison with the expected set.
std::multiset<std::string> bound_paths(engine::World& world, engine::Entity holder) {
  std::multiset<std::string> out;
  for (const engine::Entity e : below(world, holder))
    if (const auto* outfit = world.get<WornOutfit>(e)) out.insert(outfit->path);
  return out;
}

// SkinnedPart marks a part not yet bound to its rig, so zero here means nothing below the holder
// is still pending.
std::size_t waiting_parts(engine::World& world, engine::Entity holder) {
  const auto all = below(world, holder);
  return static_cast<std::size_t>(
      std::ranges::count_if(all, [&](engine::Entity e) { return world.has<SkinnedPart>(e); }));
}

TEST(WearEndToEnd, TheVendorWearsItsOutfitAndANewCharactersHairTakesItsColour) {
  TestServerProcess server;
  ASSERT_TRUE(server.listening()) << "the test server did not start";
  HeadlessClient client(generated_assets_config());
  shared::CharLook look;
  look.body = "m";
  look.hair = "hair_long";
  // Three different channels, so that a swapped or uniformly applied colour would miss the
  // expected values.
  look.hair_color = {0.3f, 0.2f, 0.1f};
  ASSERT_EQ(enter_world(client, server.address, "tailor", "Tinted", look), "");
  engine::World& world = client.app.world();

  const std::multiset<std::string> vendor_wear{
      "outfits/male_ranger_body", "outfits/male_ranger_arms", "outfits/male_ranger_legs",
      "outfits/male_ranger_feet", "outfits/male_ranger_acc",  "outfits/male_ranger_head",
      "hair/hair_buzzed",         "hair/brows_regular",       "hair/beard"};
  const EntityId vendor{EntityId::Npc{"vendor_weapons"}};
  // Figures, models and bindings arrive over several frames. The equality catches missing and
  // surplus parts, and the count rules out a further part still waiting.
  ASSERT_TRUE(client.update_until([&] {
    const auto e = figure(world, vendor);
    return e && bound_paths(world, *e) == vendor_wear && waiting_parts(world, *e) == 0;
  })) << "vendor wears: "
      << ::testing::PrintToString(figure(world, vendor) ? bound_paths(world, *figure(world, vendor))
                                                        : std::multiset<std::string>{});

  // The own character's hair, bound and coloured: the model's base colour times the hair colour, in sRGB.
  const auto own = world.query<engine::Entity, const LocalPlayer>().single();
  ASSERT_TRUE(own);
  const engine::Entity me = std::get<0>(*own);
  std::optional<engine::Entity> hair;
  // Being bound is not enough to read the colour: the wait ends when the hair also carries the
  // mark of the part tint.
  ASSERT_TRUE(client.update_until([&] {
    for (const engine::Entity e : below(world, me)) {
      const auto* outfit = world.get<WornOutfit>(e);
      if (outfit && outfit->path == "hair/hair_long" && world.has<LookPartTintApplied>(e)) hair = e;
    }
    return hair.has_value();
  }));
  client.app.update();  // the switch to the tinted copies is applied with the system's commands
  const auto& materials = *world.resource<engine::AssetStore<engine::StandardMaterial>>();
  std::size_t tinted = 0;
  for (const engine::Entity e : below(world, *hair)) {
    const auto* ref = world.get<engine::MaterialRef<engine::StandardMaterial>>(e);
    if (!ref) continue;
    // Materials store linear colour while the factors apply in sRGB, hence the conversion.
    // Expected is about (0.186, 0.1, 0.038): 0.62 * 0.3, 0.5 * 0.2 and 0.38 * 0.1.
    const glm::vec4 colour = engine::srgb_from_linear(materials.get(ref->handle)->base_color);
    // The generated hair is (0.62, 0.5, 0.38) in sRGB.
    EXPECT_NEAR(colour.r, 0.62f * 0.3f, 2e-3f);
    EXPECT_NEAR(colour.g, 0.5f * 0.2f, 2e-3f);
    EXPECT_NEAR(colour.b, 0.38f * 0.1f, 2e-3f);
    ++tinted;
  }
  // Nodes without a material are skipped above, so without this check a hair with no material at
  // all would pass.
  EXPECT_GT(tinted, 0u);
}

#endif

}  // namespace
}  // namespace client
