// The vendor's price texts and the paperdoll stage's starting framing.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "client/ui/hud/doll/paperdoll_stage.hpp"
#include "client/ui/hud/stock_lines.hpp"
#include "shared/items.hpp"

namespace client {
namespace {

TEST(StockLines, CostTextsOfCoinsAndItems) {
  struct Case {
    std::vector<std::pair<std::string, int32_t>> items;
    int32_t copper;
    std::string full;
    std::string tag;
  };
  // The expected full texts use the item table's display name. A name such as "Zorb" is expected
  // unchanged.
  const std::string log = shared::item_by_name("Log_01")->display_name;
  // The tag is the count and the first character of the name, joined with plus signs; an empty
  // name gives a question mark. Coins split at 100 copper to the silver, so 150 reads 1s 50c.
  // Negative counts keep their sign.
  const Case cases[] = {
      {{{"Log_01", 2}, {"Zorb", 3}}, 0, "2x " + log + " + 3x Zorb", "2L+3Z"},
      {{{"", 1}}, 0, "1x ", "1?"},
      {{{"Log_01", -2}}, 0, "-2x " + log, "-2L"},
      {{}, 150, "1s 50c", "1s 50c"},
      {{{"Log_01", 1}}, 250, "1x " + log, "1L"},                   // items replace the coin price
      {{{"\xC3\x89tain", 4}}, 0, "4x \xC3\x89tain", "4\xC3\x89"},  // a whole first character
  };
  for (const Case& c : cases) {
    const shared::StockEntry entry{"Bread", c.copper, true, c.items};
    EXPECT_EQ(full_cost_text(entry), c.full);
    EXPECT_EQ(short_cost_text(entry), c.tag);
  }
}

// The third field of a stock entry decides alone here, as name, price and items are equal in both.
TEST(StockLines, OnlyBuyableLinesAreOffered) {
  EXPECT_TRUE(is_buyable(shared::StockEntry{"Bread", 5, true, {}}));
  EXPECT_FALSE(is_buyable(shared::StockEntry{"Bread", 5, false, {}}));
}

TEST(PaperdollStage, StartsEmptyFacingTheFigure) {
  const PaperdollStage stage;
  // None of the stage's optional parts may be set before it is first used.
  EXPECT_FALSE(stage.image || stage.camera || stage.model || stage.light || stage.last_equipment);
  EXPECT_FALSE(stage.orbiting || stage.lifting);
  EXPECT_EQ(stage.orbit_last, glm::vec2(0.0f, 0.0f));
  EXPECT_EQ(stage.lift_last, glm::vec2(0.0f, 0.0f));
  EXPECT_EQ(stage.class_name, "");
  EXPECT_EQ(stage.look.hair, "");
  EXPECT_EQ(stage.look.skin, (shared::Colour{1.0f, 1.0f, 1.0f}));
  // Pi as a float, a half turn that makes the camera look at the figure's front.
  EXPECT_EQ(stage.yaw, 3.14159274f);
  EXPECT_EQ(stage.distance, 3.6f);
  EXPECT_EQ(stage.height, 0.0f);
}

}  // namespace
}  // namespace client
