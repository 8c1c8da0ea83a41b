#pragma once
// A click in the world selects what is drawn nearest the pointer: a character, mob, NPC, corpse, house,
// the trade chest, or a tree or boulder near the own character. It becomes the target (the server is told,
// with an attack for a right-clicked mob), a house becomes the house panel's selection, and the HUD reads
// what was hit from `PickResult` later in the same frame.

#include "client/app/state.hpp"
#include "client/net/net.hpp"
#include "client/world/camera.hpp"
#include "client/world/entities.hpp"
#include "client/world/input_state.hpp"
#include "engine/app/system_param.hpp"
#include "engine/input/input_state.hpp"
#include "engine/input/key_code.hpp"
#include "engine/render/camera.hpp"
#include "engine/transform/transform.hpp"
#include "engine/window/window.hpp"

namespace client {

// Between the pointer and a candidate's projected point, logical pixels; a candidate this far is out.
inline constexpr float PICK_RADIUS = 48.0f;
// Candidates are projected at fixed heights, whatever the ground there: about chest height of a figure,
// and the middle of a tree or boulder.
inline constexpr float PICK_ENTITY_HEIGHT = 0.9f;
inline constexpr float PICK_NODE_HEIGHT = 1.1f;
// Trees and boulders are looked for this many tiles around the own character's tile, each way.
inline constexpr int32_t PICK_TILE_REACH = 26;

void pick_system(
    engine::Resource<const engine::InputState<engine::MouseButton>> buttons,
    engine::OptionalResource<const engine::Window> window,
    engine::Query<const engine::Camera3d, const engine::WorldTransform, engine::With<GameCamera>> cameras,
    engine::Query<const EntityId, const RenderTarget> objects, engine::Resource<const Session> session,
    engine::Resource<const DepletedNodes> depleted, engine::Resource<const WorldState> world,
    engine::Resource<const PlacingDeed> placing, engine::Resource<const UiHovered> hovered,
    engine::Resource<const CharView> view, engine::Resource<PickResult> result,
    engine::Resource<CurrentTarget> target, engine::Resource<SelectedHouse> selected,
    engine::Resource<NetClient> net);

}  // namespace client
