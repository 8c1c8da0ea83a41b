// The trade chest's signature: the values every client must agree on, and what changes it.

#include <cstdint>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include "client/ui/hud/chest_signature.hpp"

namespace client {
namespace {

shared::ChestSnapshot chest_of(std::vector<std::optional<shared::ItemStack>> slots, int64_t coins) {
  shared::ChestSnapshot chest;
  chest.items.slots = std::move(slots);
  chest.coins = coins;
  return chest;
}

shared::ItemStack item(const char* name, int32_t amount, int32_t stack_size = 99,
                       const char* type = "Material") {
  return shared::ItemStack{.name = name, .amount = amount, .stack_size = stack_size, .type = type};
}

TEST(ChestSignature, KnownValues) {
  EXPECT_EQ(chest_signature(std::nullopt), 0xD1FBA762150C532Cu);
  EXPECT_EQ(chest_signature(chest_of({std::nullopt, item("Log_01", 1)}, 0)), 0xACEB2DC2BA4CAF2Fu);
  // The coins alone are still a message, so an empty chest is told from no chest.
  EXPECT_EQ(chest_signature(chest_of({}, 0)), 0xBD60ACB658C79E45u);
}

TEST(ChestSignature, OnlyNamesAmountsPlacesAndCoinsCount) {
  const auto base = chest_of({item("Log_01", 3), std::nullopt, item("Stone_01", 2)}, 150);
  const uint64_t signature = chest_signature(base);
  EXPECT_EQ(
      chest_signature(chest_of({item("Log_01", 3, 20, "Food"), std::nullopt, item("Stone_01", 2)}, 150)),
      signature);
  const std::optional<shared::ChestSnapshot> changed[] = {
      chest_of({item("Stone_01", 2), std::nullopt, item("Log_01", 3)}, 150),  // stacks swapped
      chest_of({std::nullopt, item("Log_01", 3), item("Stone_01", 2)}, 150),  // the empty entry moved
      chest_of({item("Log_01", 3), std::nullopt, item("Stone_01", 2)}, 151),  // one more copper
      chest_of({item("Log_01", 4), std::nullopt, item("Stone_01", 2)}, 150),
      chest_of({item("Log_01", 3), std::nullopt, item("Stone_01", 2), std::nullopt}, 150),
  };
  for (const auto& chest : changed)
    EXPECT_NE(chest_signature(chest), signature);
}

}  // namespace
}  // namespace client
