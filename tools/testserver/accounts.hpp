#pragma once
// Accounts and their characters, in memory only. Passwords never leave this store: nothing here logs or
// writes them anywhere.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/equipment.hpp"
#include "shared/inventory.hpp"
#include "shared/records.hpp"

namespace testserver {

inline constexpr int64_t STARTING_COINS = 250;
// The carried slots, laid out as the client's inventory window draws them.
inline constexpr uint64_t INVENTORY_SLOTS = 15;
inline constexpr uint64_t INVENTORY_ROW = 5;

// What a new character carries.
shared::Inventory starting_inventory();

// A character between its stays in the world: what it wears, carries and owns is kept here.
struct Character {
  std::string name;
  std::string class_name;
  uint32_t level = 1;
  shared::EquipmentMap equipment;
  shared::CharLook look;
  uint32_t xp = 0;
  shared::Inventory inventory = starting_inventory();
  int64_t coins = STARTING_COINS;
};

struct Account {
  std::string name;  // as created; compared ignoring ASCII case
  std::string password;
  bool is_admin = false;
  std::vector<Character> characters;
};

// A refusal's reason, shown to the player as it stands; none means the request was granted.
using Refusal = std::optional<std::string>;

// "Alice" and "alice" are one account, as the world's character keys lower-case account names.
class Accounts {
 public:
  explicit Accounts(std::vector<std::string> admin_names);

  Refusal create(std::string_view name, std::string_view password);
  // The account when the name and password match, else none.
  Account* login(std::string_view name, std::string_view password);
  Account* find(std::string_view name);
  Refusal change_password(std::string_view name, std::string_view old_password,
                          std::string_view new_password);
  Refusal set_admin(std::string_view name, bool is_admin);
  // By name, ignoring ASCII case.
  std::vector<shared::AdminAccountInfo> list() const;

  // The look is cleaned here; the class must be one of `unlocked`.
  Refusal create_character(std::string_view account, std::string_view name, std::string_view class_name,
                           shared::CharLook look, const std::vector<std::string>& unlocked,
                           uint32_t max_characters);
  Refusal delete_character(std::string_view account, std::string_view name);
  const Character* find_character(std::string_view account, std::string_view name) const;
  Character* find_character(std::string_view account, std::string_view name);

 private:
  std::map<std::string, Account> accounts_;  // by lower-cased name
  std::vector<std::string> admin_names_;     // lower-cased
};

std::string ascii_lower(std::string_view text);
// 1 to 32 ASCII letters, digits, '_', '-' or '.'.
bool valid_account_name(std::string_view name);
// 2 to 16 ASCII letters and digits, words joined by single blanks.
bool valid_character_name(std::string_view name);

shared::CharacterSummary summary_of(const Character& character);
std::vector<shared::CharacterSummary> summaries_of(const Account& account);

// What a new character of the class wears.
shared::EquipmentMap starting_equipment(std::string_view class_name);

}  // namespace testserver
