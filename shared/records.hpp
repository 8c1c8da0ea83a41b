#pragma once
// Records about accounts, characters and vendor trade that answers carry, and the look a character is
// created with.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "shared/equipment.hpp"
#include "shared/fields.hpp"
#include "shared/text.hpp"

namespace shared {

// Red, green and blue in 0..1.
using Colour = std::array<float, 3>;

// Its names are `Text`, as every character of a world snapshot carries one.
struct CharLook {
  Text body;  // "m" or "f" once cleaned
  Text hair;  // empty for none, like brows and beard
  Text brows;
  Text beard;
  Colour skin{1.0f, 1.0f, 1.0f};
  Colour hair_color{1.0f, 1.0f, 1.0f};

  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.body, self.hair, self.brows, self.beard, self.skin, self.hair_color);
  }
};

struct CharacterSummary {
  std::string name;
  std::string class_name;
  uint32_t level = 0;
  EquipmentMap equipment;
  CharLook look;

  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.name, self.class_name, self.level, self.equipment, self.look);
  }
};

struct AdminAccountInfo {
  std::string name;
  bool is_admin = false;
  uint64_t character_count = 0;

  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.name, self.is_admin, self.character_count);
  }
};

struct StockEntry {
  std::string item_name;
  int32_t cost_copper = 0;
  bool buyable = true;
  std::vector<std::pair<std::string, int32_t>> cost_items;  // (item name, amount) paid besides the copper

  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.item_name, self.cost_copper, self.buyable, self.cost_items);
  }
};

struct BuybackEntry {
  std::string item_name;
  int32_t amount = 0;
  int32_t cost_copper = 0;

  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.item_name, self.amount, self.cost_copper);
  }
};

}  // namespace shared
