#include "client/world/weapon_attach.hpp"

#include "client/app/lower_case.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "engine/log/event.hpp"
#include "engine/transform/visibility.hpp"
#include "shared/items.hpp"

namespace client {
namespace {

constexpr std::string_view LOG_TARGET = "client::world";
constexpr std::string_view MAIN_HAND = "MainHand";
constexpr std::string_view OFF_HAND = "OffHand";
constexpr std::string_view MAIN_HAND_BONE = "hand_r";
constexpr std::string_view OFF_HAND_BONE = "hand_l";

// Shield meshes modelled into some body scenes; the figure's own off-hand item takes their place.
constexpr std::array<std::string_view, 3> BUILT_IN_SHIELD_NODES{"shield", "shield_rim", "shield_boss"};

// The mounts of one worn slot, in table order: the order within a slot is all that matters.
struct MountGroup {
  shared::EquipSlot slot{};
  std::array<uint8_t, MOUNTS.size()> mounts{};
  std::size_t count = 0;
};

constexpr std::size_t WORN_SLOT_COUNT = 7;

constexpr std::array<MountGroup, WORN_SLOT_COUNT> group_mounts() {
  std::array<MountGroup, WORN_SLOT_COUNT> groups{};
  std::size_t used = 0;
  for (std::size_t i = 0; i < MOUNTS.size(); ++i) {
    std::size_t at = 0;
    while (at < used && groups[at].slot != MOUNTS[i].slot)
      ++at;
    if (at == used) groups[used++].slot = MOUNTS[i].slot;
    groups[at].mounts[groups[at].count++] = static_cast<uint8_t>(i);
  }
  return groups;
}

constexpr std::array<MountGroup, WORN_SLOT_COUNT> MOUNT_GROUPS = group_mounts();

std::optional<std::string_view> rig_bone_of(std::string_view node_name) {
  if (std::ranges::find(RIG_BONES, node_name) != RIG_BONES.end()) return node_name;
  return bone_alias(node_name);
}

std::optional<std::string_view> name_of(const engine::Query<const engine::Name>& names, engine::Entity e) {
  if (const auto name = names.get(e)) return std::string_view(std::get<0>(*name).value);
  return std::nullopt;
}

std::optional<std::string_view> parent_name(const engine::Query<const engine::Parent>& parents,
                                            const engine::Query<const engine::Name>& names,
                                            engine::Entity e) {
  if (const auto parent = parents.get(e)) return name_of(names, std::get<0>(*parent).entity);
  return std::nullopt;
}

// Most item models of a crowd share their inputs (the same sword on the same hand bone, the same robe on
// the same mount), so each kind of model keeps the last look-up and its transform for the run: the tables
// cannot change while the system runs, and the views stay valid until its commands are applied.
struct Placement {
  std::string_view model;
  std::optional<std::string_view> bone;  // the node the model hangs on
  engine::Transform transform;
  bool filled = false;
};

template <class Lookup>
const engine::Transform& placement(Placement& last, std::string_view model,
                                   std::optional<std::string_view> bone, Lookup lookup) {
  if (!last.filled || last.model != model || last.bone != bone) {
    last = {model, bone, lookup().transform(), true};
  }
  return last.transform;
}

// Written only when it differs, so that an unchanged item's subtree is not propagated again.
void place(const engine::Mut<engine::Transform>& transform, const engine::Transform& placed) {
  if (transform.read() != placed) transform.write() = placed;
}

std::string join_anchor_names(const GearAttach& gear) {
  std::string out = "[";
  for (const std::string_view bone : RIG_BONES) {
    if (!gear.anchors.contains(std::string(bone))) continue;
    if (out.size() > 1) out += ", ";
    out += '"';
    out += bone;
    out += '"';
  }
  return out + "]";
}

// True once the walk has found enough of the rig, or has tried long enough.
bool walk_finished(const GearAttach& gear) {
  const std::size_t found = gear.anchors.size();
  return found == RIG_BONES.size() || gear.tries > RIG_WALK_LIMIT ||
         (found >= RIG_WALK_ENOUGH_BONES && gear.tries >= RIG_WALK_ENOUGH_TRIES);
}

struct Walk {
  engine::Deferred& commands;
  const engine::Query<const engine::Name>& names;
  const engine::Query<const engine::Children>& children;
  std::vector<engine::Entity>& stack;

  // One look through the figure's scene for its bones; false when there is no scene below it yet.
  bool run(engine::Entity figure, GearAttach& gear) {
    const auto own = children.get(figure);
    if (!own || std::get<0>(*own).entities.empty()) return false;
    stack.clear();
    push_children(stack, children, figure);
    while (!stack.empty()) {
      const engine::Entity e = stack.back();
      stack.pop_back();
      push_children(stack, children, e);
      const auto name = name_of(names, e);
      if (!name) continue;
      if (const auto bone = rig_bone_of(*name)) {
        gear.anchors.insert_or_assign(std::string(*bone), e);
      } else if (std::ranges::find(BUILT_IN_SHIELD_NODES, *name) != BUILT_IN_SHIELD_NODES.end()) {
        commands.insert(e, engine::Visibility::Hidden);
      }
    }
    ++gear.tries;
    return true;
  }
};

// The equipment a figure shows: its preview's own, else its character's in the latest snapshot.
const shared::EquipmentMap* equipment_of(const EntityId* id, const PreviewEquipment* preview,
                                         const WorldState& world) {
  if (preview) return &preview->equipment;
  if (!id) return nullptr;
  const auto* player = std::get_if<EntityId::Player>(&id->value);
  if (!player) return nullptr;
  const auto& characters = world.snapshot.characters;
  const auto it = characters.find(player->key);
  return it == characters.end() ? nullptr : &it->second.equipment;
}

std::string_view attached_item(const GearAttach& gear, std::string_view slot) {
  const auto it = gear.attached.find(std::string(slot));
  return it == gear.attached.end() ? std::string_view() : std::string_view(it->second);
}

// The slot's item when it differs from what is attached: none while the slot is unchanged, else the new
// item (null for an empty slot or a name the catalogue does not know).
std::optional<const shared::ItemDef*> slot_change(const shared::EquipmentMap* equipment,
                                                  const GearAttach& gear, std::string_view slot) {
  const std::string_view old = attached_item(gear, slot);
  std::string_view named;
  if (equipment) {
    if (const auto it = equipment->find(slot); it != equipment->end()) named = it->second.view();
  }
  // Only catalogue names are ever attached, so an equal name needs no look-up.
  if (named == old) return std::nullopt;
  const shared::ItemDef* item = named.empty() ? nullptr : shared::item_by_name(named);
  const std::string_view now = item ? std::string_view(item->name) : std::string_view();
  if (now == old) return std::nullopt;
  return item;
}

bool shown_slot(std::string_view key) {
  if (key == MAIN_HAND || key == OFF_HAND) return true;
  return std::ranges::any_of(
      MOUNT_GROUPS, [&](const MountGroup& group) { return shared::equip_slot_key(group.slot) == key; });
}

// Whether every shown slot holds what is attached for it: the cheap test that every ready figure takes in
// every frame. It walks the few attached entries once and looks each up in the equipment's flat map, instead
// of searching the attached map for every slot.
bool in_step(const shared::EquipmentMap* equipment, const GearAttach& gear) {
  std::size_t attached = 0;
  for (const auto& [slot, item] : gear.attached) {
    if (item.empty()) continue;
    ++attached;
    if (!equipment) return false;
    const auto it = equipment->find(std::string_view(slot));
    if (it == equipment->end() || it->second.view() != item) return false;
  }
  // Any other filled slot that is shown is one still to attach; an unknown name among them keeps the figure
  // on the slow path, where the catalogue tells that it counts as empty.
  std::size_t filled = 0;
  if (equipment) {
    for (const auto& [key, item] : *equipment)
      filled += !item.view().empty() && shown_slot(key.view()) ? 1 : 0;
  }
  return filled == attached;
}

// One ready figure's slots brought in step with its equipment.
struct Dress {
  engine::Deferred& commands;
  // Reached only to load a model, so that a frame without spawns leaves the server unmarked.
  const engine::Resource<engine::AssetServer>& server;
  const engine::Query<const engine::Name>& names;
  const engine::Query<const engine::Children>& children;
  const HeldGrips& held;
  const WornGrips& worn;
  const Grip& weapon_grip;
  const Grip& shield_grip;
  const Grip& dagger_grip;
  const WeaponModelQuery& weapons;
  const OffhandModelQuery& offhands;
  const WornPieceQuery& pieces;
  GearScratch& scratch;
  engine::Entity figure;
  bool listed = false;

  // The item models below the figure, gathered once per figure and frame and only when a slot changed.
  const std::vector<engine::Entity>& below() {
    if (listed) return scratch.below;
    listed = true;
    scratch.below.clear();
    scratch.stack.clear();
    push_children(scratch.stack, children, figure);
    while (!scratch.stack.empty()) {
      const engine::Entity e = scratch.stack.back();
      scratch.stack.pop_back();
      if (weapons.contains(e) || offhands.contains(e) || pieces.contains(e)) scratch.below.push_back(e);
      push_children(scratch.stack, children, e);
    }
    return scratch.below;
  }

  engine::Handle<engine::Scene> scene_of(const shared::ItemDef& item) {
    auto known = scratch.item_scenes.find(&item);
    if (known == scratch.item_scenes.end())
      known = scratch.item_scenes.emplace(&item, load_item(*server, item.name)).first;
    return known->second;
  }

  template <class Pred>
  void despawn_below(Pred matches) {
    for (const engine::Entity e : below())
      if (matches(e)) commands.despawn_recursive(e);
  }

  void main_hand(const shared::ItemDef* item, GearAttach& gear) {
    gear.attached.insert_or_assign(std::string(MAIN_HAND), item ? item->name : std::string());
    if (item && item->two_handed) {
      commands.insert(figure, TwoHanded{});
    } else {
      commands.remove<TwoHanded>(figure);
    }
    despawn_below([&](engine::Entity e) { return weapons.contains(e); });
    if (!item) return;
    const auto bone = gear.anchors.find(std::string(MAIN_HAND_BONE));
    if (bone == gear.anchors.end()) return;
    const Grip grip =
        held_grip_on(held, item->name, MAIN_HAND_BONE, name_of(names, bone->second), weapon_grip);
    commands.spawn_child(bone->second, WeaponModel{item->name}, engine::SceneInstance{scene_of(*item)},
                         grip.transform());
  }

  void off_hand(const shared::ItemDef* item, GearAttach& gear) {
    gear.attached.insert_or_assign(std::string(OFF_HAND), item ? item->name : std::string());
    despawn_below([&](engine::Entity e) { return offhands.contains(e); });
    if (!item) return;
    const auto bone = gear.anchors.find(std::string(OFF_HAND_BONE));
    if (bone == gear.anchors.end()) return;
    const bool shield = item->hand == shared::HandKind::Shield;
    const Grip grip = held_grip_on(held, item->name, OFF_HAND_BONE, name_of(names, bone->second),
                                   shield ? shield_grip : dagger_grip);
    commands.spawn_child(bone->second, OffhandModel{item->name, shield},
                         engine::SceneInstance{scene_of(*item)}, grip.transform());
  }

  void worn_slot(const MountGroup& group, const shared::ItemDef* item, GearAttach& gear) {
    const std::string_view slot = shared::equip_slot_key(group.slot);
    gear.attached.insert_or_assign(std::string(slot), item ? item->name : std::string());
    despawn_below([&](engine::Entity e) {
      const auto piece = pieces.get(e);
      return piece && MOUNTS[std::get<1>(*piece).mount].slot == group.slot;
    });
    if (!item) return;
    for (std::size_t k = 0; k < group.count; ++k) {
      const uint8_t index = group.mounts[k];
      const Mount& mount = MOUNTS[index];
      const auto bone = gear.anchors.find(std::string(mount.bone));
      if (bone == gear.anchors.end()) {
        engine::log::infof(LOG_TARGET, "gear_mount: no anchor '{}' for {} ({})", mount.bone, item->name,
                           slot);
        continue;
      }
      const Grip grip = worn_grip_on(worn, item->name, mount, name_of(names, bone->second));
      commands.spawn_child(bone->second, WornPiece{item->name, index, mount.side == MountSide::Whole},
                           engine::SceneInstance{scene_of(*item)}, grip.transform());
    }
  }

  void run(const shared::EquipmentMap* equipment, GearAttach& gear) {
    if (const auto item = slot_change(equipment, gear, MAIN_HAND)) main_hand(*item, gear);
    if (const auto item = slot_change(equipment, gear, OFF_HAND)) off_hand(*item, gear);
    for (const MountGroup& group : MOUNT_GROUPS) {
      if (const auto item = slot_change(equipment, gear, shared::equip_slot_key(group.slot)))
        worn_slot(group, *item, gear);
    }
  }
};

}  // namespace

engine::Handle<engine::Scene> load_item(engine::AssetServer& server, std::string_view item_name) {
  return server.load<engine::Scene>(fmt::format("models/items/{}.glb#Scene0", lower_case(item_name)));
}

void weapon_attach_system(
    engine::Deferred commands, engine::Resource<const WorldState> world,
    engine::Query<const engine::Name> names, engine::Query<const engine::Children> children,
    engine::Query<const engine::Parent> parents, engine::Resource<engine::AssetServer> server,
    engine::Resource<const WeaponGrip> weapon_grip, engine::Resource<const ShieldGrip> shield_grip,
    engine::Resource<const DaggerGrip> dagger_grip, engine::Resource<const HeldGrips> held,
    engine::Resource<const WornGrips> worn, GearFigureQuery figures, WeaponModelQuery weapons,
    OffhandModelQuery offhands, WornPieceQuery pieces, MovedModels<WeaponModel> moved_weapons,
    MovedModels<OffhandModel> moved_offhands, MovedModels<WornPiece> moved_pieces,
    RehungModels<WeaponModel> rehung_weapons, RehungModels<OffhandModel> rehung_offhands,
    RehungModels<WornPiece> rehung_pieces, GearInputNews gear_news, CharacterNews character_news,
    PreviewNews preview_news, engine::Removed<EntityId> lost_characters,
    engine::Removed<PreviewEquipment> lost_previews, engine::SystemLocal<GearScratch> scratch) {
  // Grips are live: an edit in the tuning windows shows on the next frame. A kind whose grips were not
  // edited and none of whose models was moved, added or hung elsewhere already sits where its grips say,
  // so its pass would find nothing to write.
  const bool held_news = held.is_changed();
  const bool weapon_news =
      held_news || weapon_grip.is_changed() || !moved_weapons.empty() || !rehung_weapons.empty();
  const bool offhand_news = held_news || shield_grip.is_changed() || dagger_grip.is_changed() ||
                            !moved_offhands.empty() || !rehung_offhands.empty();
  const bool worn_news = worn.is_changed() || !moved_pieces.empty() || !rehung_pieces.empty();
  Placement weapon_last, shield_last, dagger_last;
  if (weapon_news)
    for (auto [e, weapon, transform] : weapons) {
      const auto bone = parent_name(parents, names, e);
      place(transform, placement(weapon_last, weapon.model, bone, [&] {
              return held_grip_on(*held, weapon.model, MAIN_HAND_BONE, bone, weapon_grip->grip);
            }));
    }
  if (offhand_news)
    for (auto [e, offhand, transform] : offhands) {
      const auto bone = parent_name(parents, names, e);
      const Grip& fallback = offhand.shield ? shield_grip->grip : dagger_grip->grip;
      place(transform, placement(offhand.shield ? shield_last : dagger_last, offhand.model, bone, [&] {
              return held_grip_on(*held, offhand.model, OFF_HAND_BONE, bone, fallback);
            }));
    }
  std::array<Placement, MOUNTS.size()> worn_last;
  if (worn_news)
    for (auto [e, piece, transform] : pieces) {
      const auto bone = parent_name(parents, names, e);
      const Mount& mount = MOUNTS[piece.mount];
      place(transform, placement(worn_last[piece.mount], piece.model, bone,
                                 [&] { return worn_grip_on(*worn, piece.model, mount, bone); }));
    }

  // A crowd standing dressed costs one look at its inputs' stamps instead of a comparison per figure.
  const bool inputs_news = world.is_changed() || !gear_news.empty() || !character_news.empty() ||
                           !preview_news.empty() || !lost_characters.empty() || !lost_previews.empty();
  if (scratch->settled && !inputs_news) return;
  bool settled = true;
  Walk walk{commands, names, children, scratch->stack};
  for (auto [e, id, preview, gear_access] : figures) {
    if (!gear_access.read().ready) {
      settled = false;
      GearAttach& gear = gear_access.write();
      if (!walk.run(e, gear)) continue;
      if (!walk_finished(gear)) continue;
      gear.ready = true;
      engine::log::infof(LOG_TARGET, "gear_walk: anchors={} tries={}", join_anchor_names(gear), gear.tries);
    }
    const shared::EquipmentMap* equipment = equipment_of(id, preview, *world);
    // Looked at through the const view first, so that a figure whose slots all match is not marked.
    if (in_step(equipment, gear_access.read())) continue;
    settled = false;
    Dress dress{
        commands,          server,  names,    children, *held,    *worn, weapon_grip->grip, shield_grip->grip,
        dagger_grip->grip, weapons, offhands, pieces,   *scratch, e};
    dress.run(equipment, gear_access.write());
  }
  scratch->settled = settled;
}

}  // namespace client
