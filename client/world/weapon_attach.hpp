#pragma once
// Held and worn items on a figure's bones: every frame the spawned item models are put back on their
// grips, figures still looking for their bones walk their scene once more, and every ready figure's slots
// are compared with its equipment, a changed slot's models replaced by the new item's.

#include <string_view>
#include <unordered_map>
#include <vector>

#include "client/app/state.hpp"
#include "client/world/entities.hpp"
#include "client/world/grips.hpp"
#include "client/world/weapon.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/name.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/removed.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ecs/system_local.hpp"
#include "engine/scene/scene.hpp"
#include "engine/transform/transform.hpp"
#include "shared/items.hpp"

namespace client {

// A rig walk ends when every bone is found, after this many walks whatever was found, or once enough
// bones are there and the scene has had time to instance the rest.
inline constexpr uint32_t RIG_WALK_LIMIT = 240;
inline constexpr uint32_t RIG_WALK_ENOUGH_BONES = 9;
inline constexpr uint32_t RIG_WALK_ENOUGH_TRIES = 61;

// The first scene of the item's model file, "models/items/{lower-cased name}.glb".
engine::Handle<engine::Scene> load_item(engine::AssetServer& server, std::string_view item_name);

using GearFigureQuery = engine::Query<engine::Entity, engine::Optional<const EntityId>,
                                      engine::Optional<const PreviewEquipment>, GearAttach>;
using WeaponModelQuery = engine::Query<engine::Entity, const WeaponModel, engine::Transform>;
using OffhandModelQuery = engine::Query<engine::Entity, const OffhandModel, engine::Transform>;
using WornPieceQuery = engine::Query<engine::Entity, const WornPiece, engine::Transform>;

// The models of one kind that were moved or hung elsewhere since the last run (a new model counts as
// both): with these empty and the kind's grips unchanged, every such model already sits on its grip.
template <class Model>
using MovedModels = engine::Query<engine::Entity, engine::With<Model>, engine::Changed<engine::Transform>>;
template <class Model>
using RehungModels = engine::Query<engine::Entity, engine::With<Model>, engine::Changed<engine::Parent>>;

// What a figure's slots are compared from: its gear, its character and its preview. With none of them
// touched since a run that found every figure ready and in step, the next run would find the same.
using GearInputNews = engine::Query<engine::Entity, engine::Changed<GearAttach>>;
using CharacterNews = engine::Query<engine::Entity, engine::Changed<EntityId>>;
using PreviewNews = engine::Query<engine::Entity, engine::Changed<PreviewEquipment>>;

// Kept between runs so that a frame allocates nothing.
struct GearScratch {
  std::vector<engine::Entity> stack;
  std::vector<engine::Entity> below;  // the item models below the figure being changed
  bool settled = false;               // the last run found every figure ready with its slots in step
  // Each catalogue item's model scene once loaded: a crowd in the same gear asks for few files.
  std::unordered_map<const shared::ItemDef*, engine::Handle<engine::Scene>> item_scenes;
};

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
    engine::Removed<PreviewEquipment> lost_previews, engine::SystemLocal<GearScratch> scratch);

}  // namespace client
