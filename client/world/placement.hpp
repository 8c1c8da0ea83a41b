#pragma once
// Placing a house from a deed: a translucent slab of the building's footprint follows the pointer over the
// ground in whole tiles, green where the spot is free and within reach, red elsewhere, with a block on the
// door side. R turns the building a quarter, Escape or a right click cancels, and a left click asks the
// server to build there; the server decides.

#include <array>
#include <optional>

#include "client/app/state.hpp"
#include "client/net/net.hpp"
#include "client/world/assets.hpp"
#include "client/world/camera.hpp"
#include "client/world/entities.hpp"
#include "client/world/input_state.hpp"
#include "engine/app/system_param.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/system_local.hpp"
#include "engine/input/input_state.hpp"
#include "engine/input/key_code.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/transform/transform.hpp"
#include "engine/window/window.hpp"
#include "shared/kinds.hpp"

namespace client {

// The slab of the house being placed.
struct HouseGhost {};

// The pointer ray is cut with this height to find the spot under it.
inline constexpr float PLACEMENT_PLANE_HEIGHT = 0.5f;
// Between the footprint's centre and the own character on the ground plane.
inline constexpr float PLACEMENT_REACH = 10.0f;
inline constexpr float GHOST_THICKNESS = 0.08f;
inline constexpr float GHOST_LIFT = 0.15f;  // above the ground at the centre
inline constexpr glm::vec3 GHOST_DOOR_SIZE{0.55f, 0.14f, 0.55f};
inline constexpr float GHOST_DOOR_HEIGHT = 0.11f;
inline constexpr float GHOST_DOOR_INSET = 0.35f;        // from the door edge
inline constexpr float GHOST_TAVERN_DOOR_SHIFT = 1.5f;  // a tavern's door is off the centre line

inline constexpr const char* PLACEMENT_HINT = "Left-click: place   R: rotate door   Right-click/Esc: cancel";
inline constexpr float PLACEMENT_HINT_SIZE = 15.0f;
inline constexpr glm::vec4 PLACEMENT_HINT_COLOUR{1.0f, 1.0f, 1.0f, 0.85f};
inline constexpr float PLACEMENT_HINT_MARGIN = 14.0f;  // from the window's left and bottom edges

// Where a footprint lands for a point on the ground: its first tile and its centre.
struct PlacementSpot {
  int32_t tx = 0;
  int32_t ty = 0;
  glm::vec2 centre{0.0f};  // (x, z)

  bool operator==(const PlacementSpot&) const = default;
};

// The footprint of `w` by `d` tiles centred as near `hit` (x, z) as whole tiles allow.
PlacementSpot placement_spot(glm::vec2 hit, int32_t w, int32_t d);

// The slab and door meshes, made once per kind and shared by every ghost of it.
struct GhostMeshes {
  std::array<std::optional<engine::Handle<engine::Mesh>>, 3> slabs;
  std::optional<engine::Handle<engine::Mesh>> door;
};

void placement_system(
    engine::Deferred commands, engine::Resource<const engine::InputState<engine::MouseButton>> buttons,
    engine::Resource<const engine::InputState<engine::KeyCode>> keys,
    engine::OptionalResource<const engine::Window> window,
    engine::Query<const engine::Camera3d, const engine::WorldTransform, engine::With<GameCamera>> cameras,
    engine::Resource<const WorldState> world, engine::Resource<const Session> session,
    engine::Query<const EntityId, const RenderTarget> objects,
    engine::OptionalResource<const WorldAssets> assets, engine::Resource<const UiHovered> hovered,
    engine::Resource<const KeyboardCaptured> captured, engine::Resource<PlacingDeed> placing,
    engine::Query<engine::Transform, engine::With<HouseGhost>> ghosts,
    engine::Query<const engine::Children, engine::With<HouseGhost>> ghost_children,
    engine::Query<engine::MaterialRef<engine::StandardMaterial>> materials,
    engine::Resource<engine::AssetStore<engine::Mesh>> meshes, engine::SystemLocal<GhostMeshes> made,
    engine::Resource<NetClient> net);

}  // namespace client
