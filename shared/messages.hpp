/*
 * Gives each message a plain struct with public members, a static name for display and a static
 * fields function that hands its members to a visitor in one call. Structs without a payload
 * derive from NoFields instead of writing fields. The two variants at the end of each namespace's
 * list of structs gather them into one type per direction. Code that holds a message first gets to
 * the concrete struct with std::visit, then to the members through fields, so it needs no code per
 * message. A new message therefore needs its struct, its place in the variant and a new count in
 * the static_assert.
 */
#pragma once
// The two message types of the protocol: `ClientMessage`, the requests the client sends, and `ServerMessage`,
// the answers and events the server sends. Each is a std::variant of one struct per variant, whose index is
// the wire tag, so the order of the lists below is the wire order and must never change. A few variants share
// a name across the two directions (`Chat`), hence one namespace per direction:
// `shared::client_message::Chat` is said by the player, `shared::server_message::Chat` is a line to show.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shared/equipment.hpp"
#include "shared/fields.hpp"
#include "shared/inventory.hpp"
#include "shared/kinds.hpp"
#include "shared/records.hpp"
#include "shared/secret.hpp"
#include "shared/snapshot.hpp"
#include "shared/wire.hpp"

namespace shared {

namespace client_message {

using shared::operator==;

// Argument-dependent lookup for == on one of these structs, such as the one made when two variants
// are compared, searches client_message and not the enclosing shared. The using-declaration above
// puts the shared operator where that lookup finds it.
struct Login {
  // Static, so it takes no room in a message, and it is not among the values passed to visit. The
  // text is written by hand: renaming the struct leaves it unchanged. It points at a string
  // literal, so views of it stay valid after the message is gone.
  static constexpr std::string_view name = "Login";
  std::string account_name;
  Secret password;
  // Because self is deduced, one function serves both directions: a const message hands out const
  // members to read, a mutable one hands out references that can be filled in. The arguments
  // follow the declaration order. A member left out here would compile but stay unseen by every
  // visitor, and two swapped ones would change the order in which a visitor meets them.
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.account_name, self.password); }
};
// Has the same members as Login and AdminCreateAccount. Only the type, and with it the variant
// index (0, 1 and 4), tells the three apart, so they cannot be merged into one struct.
struct CreateAccount {
  static constexpr std::string_view name = "CreateAccount";
  std::string account_name;
  Secret password;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.account_name, self.password); }
};
struct ChangePassword {
  static constexpr std::string_view name = "ChangePassword";
  Secret old_password;
  Secret new_password;
  // Both arguments have the same type, so the compiler would accept them the wrong way round; the
  // old password comes first.
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.old_password, self.new_password);
  }
};
// There is no payload: the type itself, index 3 in ClientMessage, is the whole message. A member
// added here would also need a fields function of its own in place of the base.
struct AdminListAccounts : NoFields {
  static constexpr std::string_view name = "AdminListAccounts";
};
struct AdminCreateAccount {
  static constexpr std::string_view name = "AdminCreateAccount";
  std::string account_name;
  Secret password;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.account_name, self.password); }
};
struct AdminSetAdmin {
  static constexpr std::string_view name = "AdminSetAdmin";
  std::string account_name;
  // States the wanted value instead of flipping the present one, so sending the same message twice
  // asks for the same result.
  bool is_admin = false;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.account_name, self.is_admin); }
};
struct ListCharacters : NoFields {
  static constexpr std::string_view name = "ListCharacters";
};
// The character name and the class name are neighbouring strings, so only their order in fields
// keeps them apart. The class travels as text, as do the unlocked classes in CharacterList.
struct CreateCharacter {
  static constexpr std::string_view name = "CreateCharacter";
  std::string character_name;
  std::string class_name;
  CharLook look;
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.character_name, self.class_name, self.look);
  }
};
// The name is the only key to the character in this message, as in DeleteCharacter; no numeric id
// or list position goes with it.
struct SelectCharacter {
  static constexpr std::string_view name = "SelectCharacter";
  std::string character_name;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.character_name); }
};
struct LeaveWorld : NoFields {
  static constexpr std::string_view name = "LeaveWorld";
};
struct DeleteCharacter {
  static constexpr std::string_view name = "DeleteCharacter";
  std::string character_name;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.character_name); }
};
// Carries a direction but neither a position nor a speed. A length of one means, for example,
// (0.6, 0.8), since 0.36 + 0.64 = 1. Whether the player runs is sent apart, in SetRunning.
struct Move {
  static constexpr std::string_view name = "Move";
  Vec2 direction;  // a unit vector, or (0, 0) to stop
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.direction); }
};
// Holds the text alone. The sender, the time and the private flag exist just in
// server_message::Chat, so a client has no member in which to state them.
struct Chat {
  static constexpr std::string_view name = "Chat";
  std::string text;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.text); }
};
// The id is a string whatever the kind of target, so it has to be read together with target_type.
// A default-built message has None, an empty id and no attack, which is the request to clear the
// target.
struct SetTarget {
  static constexpr std::string_view name = "SetTarget";
  TargetType target_type = TargetType::None;  // None with an empty id clears the target
  std::string target_id;
  bool attack = false;
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.target_type, self.target_id, self.attack);
  }
};
// Carries no wanted state, unlike the attack flag of SetTarget, so its outcome depends on the
// state the receiver holds when it arrives.
struct ToggleAutoAttack : NoFields {
  static constexpr std::string_view name = "ToggleAutoAttack";
};
// Names the goods by item name, while SellItem and VendorBuyback point at a position in a list.
struct BuyItem {
  static constexpr std::string_view name = "BuyItem";
  std::string vendor_id;
  std::string item_name;
  int32_t amount = 0;
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.vendor_id, self.item_name, self.amount);
  }
};
struct SellItem {
  static constexpr std::string_view name = "SellItem";
  std::string vendor_id;
  uint64_t index = 0;  // inventory slot
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.vendor_id, self.index); }
};
struct VendorBuyback {
  static constexpr std::string_view name = "VendorBuyback";
  std::string vendor_id;
  // A position and not a lasting id. With three entries, index 2 is the last one; once entry 0 is
  // taken out, that same entry is at index 1 and index 2 names nothing.
  uint64_t index = 0;  // entry of the buy-back list
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.vendor_id, self.index); }
};
struct InventoryMove {
  static constexpr std::string_view name = "InventoryMove";
  // Slots are uint64_t and not size_t, so the member has the same width on every platform that
  // builds either side.
  uint64_t from_slot = 0;
  uint64_t to_slot = 0;
  int32_t amount = 0;
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.from_slot, self.to_slot, self.amount);
  }
};
struct UseItem {
  static constexpr std::string_view name = "UseItem";
  uint64_t index = 0;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.index); }
};
struct CheatAddCoins {
  static constexpr std::string_view name = "CheatAddCoins";
  // Coin amounts are int64_t throughout these messages, while item amounts are int32_t and end at
  // 2147483647. Narrowing one of the coin members would cut large sums short.
  int64_t amount = 0;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.amount); }
};
// Goes from an inventory position to a slot key. UnequipItem needs just the key, and MoveEquipment
// takes two keys and no index.
struct EquipItem {
  static constexpr std::string_view name = "EquipItem";
  uint64_t index = 0;
  std::string equipment_slot;  // slot key
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.index, self.equipment_slot); }
};
struct UnequipItem {
  static constexpr std::string_view name = "UnequipItem";
  std::string equipment_slot;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.equipment_slot); }
};
struct MoveEquipment {
  static constexpr std::string_view name = "MoveEquipment";
  std::string from_slot;
  std::string to_slot;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.from_slot, self.to_slot); }
};
// A default-built request already holds a valid kind and facing, House and South. The first two
// members share a type, so their order in fields is what keeps them from being mixed up.
struct PlaceHouse {
  static constexpr std::string_view name = "PlaceHouse";
  int32_t tx = 0;
  int32_t ty = 0;
  HouseKind kind = HouseKind::House;
  HouseFacing facing = HouseFacing::South;
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.tx, self.ty, self.kind, self.facing);
  }
};
// Repeats the pair from PlaceHouse without kind or facing, so the pair alone has to identify the
// house.
struct DemolishHouse {
  static constexpr std::string_view name = "DemolishHouse";
  int32_t tx = 0;
  int32_t ty = 0;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.tx, self.ty); }
};
// Has the same shape as ChestWithdraw; the direction of the transfer is carried by the type and
// not by the sign of amount.
struct ChestDeposit {
  static constexpr std::string_view name = "ChestDeposit";
  uint64_t index = 0;
  int32_t amount = 0;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.index, self.amount); }
};
struct ChestWithdraw {
  static constexpr std::string_view name = "ChestWithdraw";
  uint64_t index = 0;
  int32_t amount = 0;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.index, self.amount); }
};
// Coins have their own pair of messages because they are a plain sum, with no slot index to send
// along.
struct ChestDepositCoins {
  static constexpr std::string_view name = "ChestDepositCoins";
  int64_t amount = 0;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.amount); }
};
struct ChestWithdrawCoins {
  static constexpr std::string_view name = "ChestWithdrawCoins";
  int64_t amount = 0;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.amount); }
};
// VendorStock repeats npc_id, so the client can tell which vendor a stock list belongs to.
struct OpenVendor {
  static constexpr std::string_view name = "OpenVendor";
  std::string npc_id;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.npc_id); }
};
struct LootCorpse {
  static constexpr std::string_view name = "LootCorpse";
  uint32_t corpse_id = 0;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.corpse_id); }
};
struct LootCorpseItem {
  static constexpr std::string_view name = "LootCorpseItem";
  uint32_t corpse_id = 0;
  // Like the entries of CorpseLoot::items, this counts by position, so it fits the list only as
  // long as no earlier entry has been removed.
  uint64_t index = 0;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.corpse_id, self.index); }
};
struct OpenHouseChest {
  static constexpr std::string_view name = "OpenHouseChest";
  int32_t tx = 0;
  int32_t ty = 0;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.tx, self.ty); }
};
// Each house chest request repeats the pair of OpenHouseChest, so it is complete in itself and
// does not lean on which chest was opened last.
struct HouseChestDeposit {
  static constexpr std::string_view name = "HouseChestDeposit";
  int32_t tx = 0;
  int32_t ty = 0;
  uint64_t index = 0;
  int32_t amount = 0;
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.tx, self.ty, self.index, self.amount);
  }
};
struct HouseChestWithdraw {
  static constexpr std::string_view name = "HouseChestWithdraw";
  int32_t tx = 0;
  int32_t ty = 0;
  uint64_t index = 0;
  int32_t amount = 0;
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.tx, self.ty, self.index, self.amount);
  }
};
struct HouseChestDepositCoins {
  static constexpr std::string_view name = "HouseChestDepositCoins";
  int32_t tx = 0;
  int32_t ty = 0;
  int64_t amount = 0;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.tx, self.ty, self.amount); }
};
struct HouseChestWithdrawCoins {
  static constexpr std::string_view name = "HouseChestWithdrawCoins";
  int32_t tx = 0;
  int32_t ty = 0;
  int64_t amount = 0;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.tx, self.ty, self.amount); }
};
// Sends the state and not a change of it, so a repeated message asks for nothing new.
struct SetRunning {
  static constexpr std::string_view name = "SetRunning";
  bool running = false;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.running); }
};
struct CheatSetMoveSpeed {
  static constexpr std::string_view name = "CheatSetMoveSpeed";
  float run = 0.0f;  // tiles per second
  float walk = 0.0f;
  // Both speeds are floats in a row: run comes first, then walk, and a swap would still compile.
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.run, self.walk); }
};
struct Disconnect : NoFields {
  static constexpr std::string_view name = "Disconnect";
};

}  // namespace client_message

using ClientMessage = std::variant<
    client_message::Login, client_message::CreateAccount, client_message::ChangePassword,
    client_message::AdminListAccounts, client_message::AdminCreateAccount, client_message::AdminSetAdmin,
    client_message::ListCharacters, client_message::CreateCharacter, client_message::SelectCharacter,
    client_message::LeaveWorld, client_message::DeleteCharacter, client_message::Move, client_message::Chat,
    client_message::SetTarget, client_message::ToggleAutoAttack, client_message::BuyItem,
    client_message::SellItem, client_message::VendorBuyback, client_message::InventoryMove,
    client_message::UseItem, client_message::CheatAddCoins, client_message::EquipItem,
    client_message::UnequipItem, client_message::MoveEquipment, client_message::PlaceHouse,
    client_message::DemolishHouse, client_message::ChestDeposit, client_message::ChestWithdraw,
    client_message::ChestDepositCoins, client_message::ChestWithdrawCoins, client_message::OpenVendor,
    client_message::LootCorpse, client_message::LootCorpseItem, client_message::OpenHouseChest,
    client_message::HouseChestDeposit, client_message::HouseChestWithdraw,
    client_message::HouseChestDepositCoins, client_message::HouseChestWithdrawCoins,
    client_message::SetRunning, client_message::CheatSetMoveSpeed, client_message::Disconnect>;

// Valid indices run from 0 (Login) to 40 (Disconnect). The check stops the build when an entry is
// added or dropped without a decision here, but two swapped entries still count 41 and pass, so
// the order has to be watched by eye. Appending after Disconnect gives the new message index 41
// and leaves the others as they were.
static_assert(std::variant_size_v<ClientMessage> == 41);

namespace server_message {

using shared::operator==;

// This namespace repeats the using-declaration for ==, since the one in client_message is not seen
// by lookup for the structs here.
struct ConnectOk {
  static constexpr std::string_view name = "ConnectOk";
  std::string protocol_version;
  bool account_creation_open = false;
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.protocol_version, self.account_creation_open);
  }
};
// Failures carry a text and no error code. Which kind of request failed is told by the struct
// type, so the text need not be parsed for it.
struct ConnectFail {
  static constexpr std::string_view name = "ConnectFail";
  std::string reason;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.reason); }
};
// Brings the character list along, so no ListCharacters is needed for it after a login. It lacks
// the unlocked classes, which come just with CharacterList. CreateAccountOk has the same three
// members.
struct LoginOk {
  static constexpr std::string_view name = "LoginOk";
  std::vector<CharacterSummary> characters;
  bool is_admin = false;
  uint32_t max_characters = 0;
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.characters, self.is_admin, self.max_characters);
  }
};
struct LoginFail {
  static constexpr std::string_view name = "LoginFail";
  std::string reason;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.reason); }
};
struct CreateAccountOk {
  static constexpr std::string_view name = "CreateAccountOk";
  std::vector<CharacterSummary> characters;
  bool is_admin = false;
  uint32_t max_characters = 0;
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.characters, self.is_admin, self.max_characters);
  }
};
struct CreateAccountFail {
  static constexpr std::string_view name = "CreateAccountFail";
  std::string reason;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.reason); }
};
// Carries the same flag as LoginOk without the character list, so the flag can be sent by itself.
struct AdminStatus {
  static constexpr std::string_view name = "AdminStatus";
  bool is_admin = false;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.is_admin); }
};
struct PasswordChangeOk : NoFields {
  static constexpr std::string_view name = "PasswordChangeOk";
};
struct PasswordChangeFail {
  static constexpr std::string_view name = "PasswordChangeFail";
  std::string reason;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.reason); }
};
struct AdminAccounts {
  static constexpr std::string_view name = "AdminAccounts";
  std::vector<AdminAccountInfo> accounts;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.accounts); }
};
// Has no member that says which admin request it answers; the reason is all the client gets.
struct AdminActionFail {
  static constexpr std::string_view name = "AdminActionFail";
  std::string reason;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.reason); }
};
// In fields the limit stands between the two vectors, unlike in LoginOk, where it comes last.
struct CharacterList {
  static constexpr std::string_view name = "CharacterList";
  std::vector<CharacterSummary> characters;
  uint32_t max_characters = 0;
  std::vector<std::string> unlocked_classes;
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.characters, self.max_characters, self.unlocked_classes);
  }
};
// Brings no list, so a client that shows its characters has to get the new one from a
// CharacterList. DeleteCharacterOk is just as bare.
struct CreateCharacterOk : NoFields {
  static constexpr std::string_view name = "CreateCharacterOk";
};
struct CreateCharacterFail {
  static constexpr std::string_view name = "CreateCharacterFail";
  std::string reason;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.reason); }
};
struct SelectCharacterOk : NoFields {
  static constexpr std::string_view name = "SelectCharacterOk";
};
struct SelectCharacterFail {
  static constexpr std::string_view name = "SelectCharacterFail";
  std::string reason;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.reason); }
};
struct DeleteCharacterOk : NoFields {
  static constexpr std::string_view name = "DeleteCharacterOk";
};
struct DeleteCharacterFail {
  static constexpr std::string_view name = "DeleteCharacterFail";
  std::string reason;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.reason); }
};
struct WorldState {
  static constexpr std::string_view name = "WorldState";
  WorldSnapshot data;
  // The snapshot is passed as one argument, so the visitor itself must know how to go down into a
  // WorldSnapshot.
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.data); }
};
struct Chat {
  static constexpr std::string_view name = "Chat";
  std::string sender;
  std::string text;
  int64_t time = 0;         // whole UNIX seconds
  bool is_private = false;  // meant for this player alone
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.sender, self.text, self.time, self.is_private);
  }
};
// Both positions travel with the ids, so the receiver can place the swing without looking up
// either party. Type, id and position each occur twice with equal types, so the attacker's and the
// target's values are told apart by their order alone.
struct Attack {
  static constexpr std::string_view name = "Attack";
  TargetType attacker_type = TargetType::None;
  std::string attacker_id;
  TargetType target_type = TargetType::None;  // Node: a gathering swing at a resource tile
  std::string target_id;
  int32_t damage = 0;
  std::string weapon_image;
  Vec2 attacker_pos;
  Vec2 target_pos;
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.attacker_type, self.attacker_id, self.target_type, self.target_id, self.damage,
                 self.weapon_image, self.attacker_pos, self.target_pos);
  }
};
// Names who was healed but not by whom.
struct Heal {
  static constexpr std::string_view name = "Heal";
  TargetType target_type = TargetType::None;
  std::string target_id;
  int32_t amount = 0;
  Vec2 target_pos;
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.target_type, self.target_id, self.amount, self.target_pos);
  }
};
struct Xp {
  static constexpr std::string_view name = "Xp";
  int32_t amount = 0;
  Vec2 target_pos;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.amount, self.target_pos); }
};
// Carries the whole inventory and equipment and not single changes, so there is no slot index to
// say what is new.
struct PlayerData {
  static constexpr std::string_view name = "PlayerData";
  Inventory inventory;
  EquipmentMap equipment;
  Stats stats;
  int64_t coins = 0;
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.inventory, self.equipment, self.stats, self.coins);
  }
};
// ServerMessage has no matching success message for a purchase, nor for placing or demolishing a
// house, so the absence of an Ok struct must not be read as a failure.
struct BuyItemFail {
  static constexpr std::string_view name = "BuyItemFail";
  std::string reason;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.reason); }
};
struct GatherStart {
  static constexpr std::string_view name = "GatherStart";
  int32_t tx = 0;
  int32_t ty = 0;
  float duration_secs = 0.0f;
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.tx, self.ty, self.duration_secs);
  }
};
struct PlaceHouseFail {
  static constexpr std::string_view name = "PlaceHouseFail";
  std::string reason;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.reason); }
};
struct DemolishHouseFail {
  static constexpr std::string_view name = "DemolishHouseFail";
  std::string reason;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.reason); }
};
// Does not repeat the pair from GatherStart, so the client has to remember which gathering is
// under way. A default-built message means that nothing was gained.
struct GatherEnd {
  static constexpr std::string_view name = "GatherEnd";
  std::optional<std::string> item;  // none when nothing was gained
  int32_t amount = 0;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.item, self.amount); }
};
struct VendorStock {
  static constexpr std::string_view name = "VendorStock";
  std::string npc_id;
  std::vector<StockEntry> stock;
  std::vector<BuybackEntry> buyback;
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.npc_id, self.stock, self.buyback);
  }
};
// Repeats corpse_id so that the list can be matched to its LootCorpse request; CorpseLootFail has
// no id to match.
struct CorpseLoot {
  static constexpr std::string_view name = "CorpseLoot";
  uint32_t corpse_id = 0;
  std::vector<ItemStack> items;
  int64_t coins = 0;
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.corpse_id, self.items, self.coins);
  }
};
struct CorpseLootFail {
  static constexpr std::string_view name = "CorpseLootFail";
  std::string reason;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.reason); }
};
// Returns the pair from the request with the contents. The items are an Inventory, the type
// PlayerData uses, and not the plain vector of stacks found in CorpseLoot.
struct HouseChest {
  static constexpr std::string_view name = "HouseChest";
  int32_t tx = 0;
  int32_t ty = 0;
  Inventory items;
  int64_t coins = 0;
  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.tx, self.ty, self.items, self.coins);
  }
};
struct HouseChestFail {
  static constexpr std::string_view name = "HouseChestFail";
  std::string reason;
  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.reason); }
};

}  // namespace server_message

using ServerMessage = std::variant<
    server_message::ConnectOk, server_message::ConnectFail, server_message::LoginOk,
    server_message::LoginFail, server_message::CreateAccountOk, server_message::CreateAccountFail,
    server_message::AdminStatus, server_message::PasswordChangeOk, server_message::PasswordChangeFail,
    server_message::AdminAccounts, server_message::AdminActionFail, server_message::CharacterList,
    server_message::CreateCharacterOk, server_message::CreateCharacterFail, server_message::SelectCharacterOk,
    server_message::SelectCharacterFail, server_message::DeleteCharacterOk,
    server_message::DeleteCharacterFail, server_message::WorldState, server_message::Chat,
    server_message::Attack, server_message::Heal, server_message::Xp, server_message::PlayerData,
    server_message::BuyItemFail, server_message::GatherStart, server_message::PlaceHouseFail,
    server_message::DemolishHouseFail, server_message::GatherEnd, server_message::VendorStock,
    server_message::CorpseLoot, server_message::CorpseLootFail, server_message::HouseChest,
    server_message::HouseChestFail>;

// Indices run from 0 (ConnectOk) to 33 (HouseChestFail). They are counted apart from the client's,
// so the same number means different messages in the two directions: 12 is Chat from the client
// and CreateCharacterOk from the server.
static_assert(std::variant_size_v<ServerMessage> == 34);

// The variant's name as declared ("Login", "WorldState").
std::string_view message_name(const ClientMessage& message);
// The result does not tell the direction, as both overloads return "Chat" for their own Chat.
std::string_view message_name(const ServerMessage& message);

}  // namespace shared
