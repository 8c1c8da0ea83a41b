/*
 * Keeps accounts and their characters in memory, and checks requests to create, change or delete
 * them. Lookups go through ascii_lower, so the map key, the admin names and character comparisons
 * share one spelling while the stored names keep the case they were created with. Requests that
 * can be refused return a reason and change nothing in that case; an empty result means the change
 * was made. Characters live in a vector inside their account, so adding or deleting one can
 * invalidate pointers to the others.
 */
#include "tools/testserver/accounts.hpp"

#include <algorithm>
#include <utility>

#include "shared/rules.hpp"

namespace testserver {

namespace {

// Explicit ranges keep the answer independent of the locale; the bytes of a non-ASCII UTF-8 letter
// all fail.
bool ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

// Changes only A to Z, so "Élan_B" keeps its first letter and the length in bytes stays the same.
std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The size is checked first because all_of is true for an empty name.
bool valid_account_name(std::string_view name) {
  if (name.empty() || name.size() > 32) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return ascii_alnum(c) || c == '_' || c == '-' || c == '.'; });
}

bool valid_character_name(std::string_view name) {
  if (name.size() < 2 || name.size() > 16) return false;
  if (name.front() == ' ' || name.back() == ' ') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ' ') {
      // Reading i + 1 stays in range because the last character was found not to be a blank above.
      // "Al  Bo" is refused at i = 2.
      if (name[i + 1] == ' ') return false;
    } else if (!ascii_alnum(name[i])) {
      return false;
    }
  }
  return true;
}

// Runs for each new Character through its member initialiser, so create_character doesn't call it.
shared::Inventory starting_inventory() {
  shared::Inventory inventory = shared::Inventory::make(INVENTORY_SLOTS, INVENTORY_ROW);
  // An empty inventory has room for all of it.
  static_cast<void>(inventory.add_item("Bread", 5));
  static_cast<void>(inventory.add_item("House_Deed", 1));
  static_cast<void>(inventory.add_item("Axe_01", 1));
  return inventory;
}

// Class names match exactly; a class not listed here gets the chest and feet pieces and no weapon.
shared::EquipmentMap starting_equipment(std::string_view class_name) {
  shared::EquipmentMap equipment{{"Chest", "Cloth_Chest_04"}, {"Feet", "Cloth_Feet_04"}};
  if (class_name == "Warrior") {
    equipment["MainHand"] = "Sword_04";
    equipment["OffHand"] = "Shield_04";
  } else if (class_name == "Rogue") {
    equipment["MainHand"] = "Dagger_04";
  } else if (class_name == "Priest") {
    equipment["MainHand"] = "Staff_04";
  }
  return equipment;
}

// Copies what identifies and draws a character; xp, inventory and coins are left out.
shared::CharacterSummary summary_of(const Character& character) {
  shared::CharacterSummary summary;
  summary.name = character.name;
  summary.class_name = character.class_name;
  summary.level = character.level;
  summary.equipment = character.equipment;
  summary.look = character.look;
  return summary;
}

// Keeps the order of the account's vector, which is the order of creation.
std::vector<shared::CharacterSummary> summaries_of(const Account& account) {
  std::vector<shared::CharacterSummary> summaries;
  summaries.reserve(account.characters.size());
  for (const Character& character : account.characters)
    summaries.push_back(summary_of(character));
  return summaries;
}

// The names need no account yet; create() consults them when one of that name is made.
Accounts::Accounts(std::vector<std::string> admin_names) {
  for (const std::string& name : admin_names)
    admin_names_.push_back(ascii_lower(name));
}

Refusal Accounts::create(std::string_view name, std::string_view password) {
  if (!valid_account_name(name)) return "Account names are 1 to 32 letters, digits, '_', '-' or '.'";
  if (password.empty()) return "The password must not be empty";
  std::string key = ascii_lower(name);
  if (accounts_.contains(key)) return "That account name is taken";
  // Must come before the emplace below, which moves key away.
  const bool is_admin = std::find(admin_names_.begin(), admin_names_.end(), key) != admin_names_.end();
  accounts_.emplace(std::move(key), Account{std::string(name), std::string(password), is_admin, {}});
  return std::nullopt;
}

// The pointer stays valid while other accounts are added, because std::map does not move its
// elements.
Account* Accounts::find(std::string_view name) {
  const auto found = accounts_.find(ascii_lower(name));
  return found == accounts_.end() ? nullptr : &found->second;
}

// An unknown name and a wrong password both give null, so the caller can't tell them apart.
Account* Accounts::login(std::string_view name, std::string_view password) {
  Account* account = find(name);
  if (account == nullptr || account->password != password) return nullptr;
  return account;
}

// The old password is checked before the new one, so a wrong old password is the reason reported
// when both fail.
Refusal Accounts::change_password(std::string_view name, std::string_view old_password,
                                  std::string_view new_password) {
  Account* account = find(name);
  if (account == nullptr) return "Not logged in";
  if (account->password != old_password) return "The old password is wrong";
  if (new_password.empty()) return "The password must not be empty";
  account->password = new_password;
  return std::nullopt;
}

Refusal Accounts::set_admin(std::string_view name, bool is_admin) {
  Account* account = find(name);
  if (account == nullptr) return "No such account";
  // Alters this account only; the admin names given at construction stay as they are.
  account->is_admin = is_admin;
  return std::nullopt;
}

std::vector<shared::AdminAccountInfo> Accounts::list() const {
  std::vector<shared::AdminAccountInfo> infos;
  infos.reserve(accounts_.size());
  // The map is ordered by its lower-cased keys, so "bob" comes after "Alice" and before "Carl".
  for (const auto& [key, account] : accounts_) {
    infos.push_back(shared::AdminAccountInfo{account.name, account.is_admin, account.characters.size()});
  }
  return infos;
}

// Checks run from the account to the limit and the first failure is the one reported; the
// character is built only once all have passed.
Refusal Accounts::create_character(std::string_view account_name, std::string_view name,
                                   std::string_view class_name, shared::CharLook look,
                                   const std::vector<std::string>& unlocked, uint32_t max_characters) {
  Account* account = find(account_name);
  if (account == nullptr) return "Not logged in";
  if (!valid_character_name(name)) return "Names are 2 to 16 letters or digits, words split by one blank";
  // Unlike names, the class is compared with case, so "warrior" does not match "Warrior".
  if (std::find(unlocked.begin(), unlocked.end(), class_name) == unlocked.end()) {
    return "That class is not available";
  }
  // Names need to be unique within one account only, ignoring ASCII case; two accounts may each
  // have a "Bob".
  if (find_character(account_name, name) != nullptr) return "You already have a character of that name";
  // With a limit of 3 the fourth character is refused; a limit of 0 refuses the first.
  if (account->characters.size() >= max_characters) return "Character limit reached";
  shared::sanitize_look(look);
  // Level, xp, inventory and coins keep the defaults of their member initialisers.
  Character character;
  character.name = name;
  character.class_name = class_name;
  character.equipment = starting_equipment(class_name);
  character.look = std::move(look);
  // The vector may reallocate here, so pointers from an earlier find_character on this account
  // must not be kept.
  account->characters.push_back(std::move(character));
  return std::nullopt;
}

Refusal Accounts::delete_character(std::string_view account_name, std::string_view name) {
  Account* account = find(account_name);
  if (account == nullptr) return "Not logged in";
  const std::string key = ascii_lower(name);
  auto& characters = account->characters;
  const auto found = std::find_if(characters.begin(), characters.end(), [&key](const Character& character) {
    return ascii_lower(character.name) == key;
  });
  if (found == characters.end()) return "No such character";
  // Later characters shift down by one, which keeps their order but makes pointers to them stale.
  characters.erase(found);
  return std::nullopt;
}

const Character* Accounts::find_character(std::string_view account_name, std::string_view name) const {
  const auto account = accounts_.find(ascii_lower(account_name));
  if (account == accounts_.end()) return nullptr;
  const std::string key = ascii_lower(name);
  for (const Character& character : account->second.characters) {
    if (ascii_lower(character.name) == key) return &character;
  }
  return nullptr;
}

Character* Accounts::find_character(std::string_view account_name, std::string_view name) {
  // as_const picks the const overload; without it this function would call itself forever. Casting
  // const away is allowed because this object is not const here.
  return const_cast<Character*>(std::as_const(*this).find_character(account_name, name));
}

}  // namespace testserver
