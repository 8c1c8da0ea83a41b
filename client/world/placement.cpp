/*
 * Runs the placing of a house: a ghost slab with a door follows the pointer, snapped to tiles,
 * until a click sends the request or the player cancels. Each frame placement_system handles
 * cancel and turn first, then finds the pointed ground, snaps it with placement_spot, checks reach
 * and free space, and moves or spawns the ghost. PlacingDeed carries the state between frames,
 * including the ghost and hint entities, which stop_placing removes together. GhostMeshes caches
 * the meshes, so a respawned ghost can reuse them.
 */
#include "client/world/placement.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <numbers>
#include <vector>

#include "client/world/tile_of.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "shared/houses.hpp"
#include "shared/map.hpp"
#include "shared/messages.hpp"

namespace client {
namespace {

using engine::Handle;
using engine::KeyCode;
using engine::MouseButton;
using engine::StandardMaterial;

// Placing offers only these two facings; ghost_rotation must turn the ghost to match.
shared::HouseFacing facing_of(bool rotated) {
  return rotated ? shared::HouseFacing::East : shared::HouseFacing::South;
}

glm::quat ghost_rotation(bool rotated) {
  // A quarter turn about the vertical axis; the other case is the identity, with glm taking w
  // first.
  return rotated ? glm::angleAxis(std::numbers::pi_v<float> / 2.0f, glm::vec3{0.0f, 1.0f, 0.0f})
                 : glm::quat{1.0f, 0.0f, 0.0f, 0.0f};
}

// The y of centre is the world's z, here and in the other ground positions of this code.
glm::vec3 ghost_translation(glm::vec2 centre) {
  return {centre.x, shared::ground_height(centre.x, centre.y) + GHOST_LIFT, centre.y};
}

// Ends placing: the ghost and hint go, and the deed waits to be used again.
void stop_placing(engine::Deferred& commands, PlacingDeed& placing) {
  placing.active = false;
  if (placing.ghost) commands.despawn_recursive(*placing.ghost);
  if (placing.hint) commands.despawn_recursive(*placing.hint);
  // Cleared along with the despawn, so that the next placing spawns its own ghost and hint instead
  // of holding on to removed entities.
  placing.ghost.reset();
  placing.hint.reset();
}

// Where the pointer's ray meets the placement plane; none when there is no pointer, camera or ray, or
// when the ray does not point down at the ground.
std::optional<glm::vec2> pointed_ground(
    const engine::Window* window,
    const engine::Query<const engine::Camera3d, const engine::WorldTransform, engine::With<GameCamera>>&
        cameras) {
  if (!window) return std::nullopt;
  const auto pointer = window->cursor_position();
  if (!pointer) return std::nullopt;
  const auto camera = cameras.single();
  if (!camera) return std::nullopt;
  const auto& [camera3d, camera_transform] = *camera;
  const glm::vec2 viewport{window->resolution.width(), window->resolution.height()};
  const auto ray = engine::viewport_to_world(camera3d, camera_transform, viewport, *pointer);
  // Written as a negated comparison so that a NaN direction is refused too, along with level and
  // rising rays. It also keeps the division below away from zero.
  if (!ray || !(ray->direction.y < 0.0f)) return std::nullopt;
  // From 10 above the plane with a direction y of -0.5, t is -10 / -0.5 = 20 along the ray.
  const float t = (PLACEMENT_PLANE_HEIGHT - ray->origin.y) / ray->direction.y;
  const glm::vec3 hit = ray->origin + t * ray->direction;
  return glm::vec2{hit.x, hit.z};
}

bool within_reach(const engine::Query<const EntityId, const RenderTarget>& objects, const Session& session,
                  glm::vec2 centre) {
  const auto player = character_position(objects, session.char_key());
  // Without an own character to measure from, no spot is within reach. The distance runs to the
  // centre of the house, and the limit itself still counts.
  return player && glm::distance(centre, glm::vec2{player->x, player->z}) <= PLACEMENT_REACH;
}

bool spot_free(const PlacementSpot& spot, shared::HouseSize size, const shared::WorldSnapshot& snapshot) {
  std::vector<shared::Footprint> others;
  others.reserve(snapshot.houses.size());
  for (const shared::HouseSnapshot& house : snapshot.houses) {
    // Each standing house takes its size from its own facing, not from that of the house being
    // placed.
    const shared::HouseSize taken = shared::house_size(house.kind, house.facing);
    others.push_back({house.tx, house.ty, taken.w, taken.h});
  }
  return shared::house_spot_valid(spot.tx, spot.ty, size.w, size.h, others);
}

Handle<engine::Mesh> slab_mesh(GhostMeshes& made, engine::AssetStore<engine::Mesh>& meshes,
                               shared::HouseKind kind) {
  auto& slot = made.slabs.at(static_cast<std::size_t>(kind));
  // A remembered handle counts only while the store still holds its mesh; otherwise the mesh is
  // made again and the slot overwritten.
  if (!slot || !meshes.contains(*slot)) {
    // Measured facing south even for a turned house, because the entity's rotation does the
    // turning; a size already turned would be turned twice.
    const shared::HouseSize size = shared::house_size(kind, shared::HouseFacing::South);
    slot = meshes.add(
        engine::cuboid_mesh({static_cast<float>(size.w), GHOST_THICKNESS, static_cast<float>(size.h)}));
  }
  return *slot;
}

Handle<engine::Mesh> door_mesh(GhostMeshes& made, engine::AssetStore<engine::Mesh>& meshes) {
  if (!made.door || !meshes.contains(*made.door))
    made.door = meshes.add(engine::cuboid_mesh(GHOST_DOOR_SIZE));
  return *made.door;
}

// The slab turned for `rotated`, with its door block as a child; the door sits on the slab's +Z edge, which
// the quarter turn carries to +X.
engine::Entity spawn_ghost(engine::Deferred& commands, GhostMeshes& made,
                           engine::AssetStore<engine::Mesh>& meshes, const PlacingDeed& placing,
                           glm::vec2 centre, Handle<StandardMaterial> material) {
  engine::Transform transform = engine::from_translation(ghost_translation(centre));
  transform.rotation = ghost_rotation(placing.rotated);
  const engine::Entity ghost =
      commands.spawn(HouseGhost{}, GameEntity{}, engine::MeshRef{slab_mesh(made, meshes, placing.kind)},
                     engine::MaterialRef<StandardMaterial>{material}, transform);
  const shared::HouseSize size = shared::house_size(placing.kind, shared::HouseFacing::South);
  const float shift = placing.kind == shared::HouseKind::Tavern ? GHOST_TAVERN_DOOR_SHIFT : 0.0f;
  // Relative to the slab's centre and before its rotation, so the same offset serves both facings.
  // For a depth of 4 the edge lies at z = 2, and the inset pulls the door back from it.
  const glm::vec3 door_at{shift, GHOST_DOOR_HEIGHT, static_cast<float>(size.h) / 2.0f - GHOST_DOOR_INSET};
  commands.spawn_child(ghost, engine::MeshRef{door_mesh(made, meshes)},
                       engine::MaterialRef<StandardMaterial>{material}, engine::from_translation(door_at));
  return ghost;
}

engine::Entity spawn_hint(engine::Deferred& commands) {
  engine::UiNode node;
  node.position_type = engine::PositionType::Absolute;
  node.left = engine::Val::px(PLACEMENT_HINT_MARGIN);
  node.bottom = engine::Val::px(PLACEMENT_HINT_MARGIN);
  return commands.spawn(
      GameEntity{}, node,
      engine::UiText{
          .text = PLACEMENT_HINT, .font_size = PLACEMENT_HINT_SIZE, .color = PLACEMENT_HINT_COLOUR});
}

void give_material(engine::Query<engine::MaterialRef<StandardMaterial>>& materials, engine::Entity entity,
                   Handle<StandardMaterial> material) {
  auto found = materials.get(entity);
  if (!found) return;
  auto& [ref] = *found;
  // Compared through read first, so that an unchanged material is not written every frame.
  if (ref.read().handle != material) ref->handle = material;
}

}  // namespace

// Snaps the house's lower corner, not its centre, to a whole tile, then derives the centre from
// it. For a hit at (10.2, 5.1) and a size of 4 by 3, the corner goes from (8.2, 3.6) to tile (8,
// 4) and the centre becomes (10, 5.5). An odd size thus centres on half a tile. w and d must
// already be those of the turned house.
PlacementSpot placement_spot(glm::vec2 hit, int32_t w, int32_t d) {
  const float half_w = static_cast<float>(w) / 2.0f;
  const float half_d = static_cast<float>(d) / 2.0f;
  PlacementSpot spot;
  spot.tx = nearest_tile(hit.x - half_w);
  spot.ty = nearest_tile(hit.y - half_d);
  spot.centre = {static_cast<float>(spot.tx) + half_w, static_cast<float>(spot.ty) + half_d};
  return spot;
}

void placement_system(
    engine::Deferred commands, engine::Resource<const engine::InputState<MouseButton>> buttons,
    engine::Resource<const engine::InputState<KeyCode>> keys,
    engine::OptionalResource<const engine::Window> window,
    engine::Query<const engine::Camera3d, const engine::WorldTransform, engine::With<GameCamera>> cameras,
    engine::Resource<const WorldState> world, engine::Resource<const Session> session,
    engine::Query<const EntityId, const RenderTarget> objects,
    engine::OptionalResource<const WorldAssets> assets, engine::Resource<const UiHovered> hovered,
    engine::Resource<const KeyboardCaptured> captured, engine::Resource<PlacingDeed> placing,
    engine::Query<engine::Transform, engine::With<HouseGhost>> ghosts,
    engine::Query<const engine::Children, engine::With<HouseGhost>> ghost_children,
    engine::Query<engine::MaterialRef<StandardMaterial>> materials,
    engine::Resource<engine::AssetStore<engine::Mesh>> meshes, engine::SystemLocal<GhostMeshes> made,
    engine::Resource<NetClient> net) {
  if (!placing.read().active || !assets) return;
  // While a text field or the chat has the keyboard, its keys are typing, not commands.
  const bool keys_free = !captured->value;

  // For one run after the flag is set, neither Escape nor a right click ends the placing; the flag
  // is used up here.
  if (placing.read().skip_click) {
    placing->skip_click = false;
  } else if ((keys_free && keys->just_pressed(KeyCode::Escape)) ||
             buttons->just_pressed(MouseButton::Right)) {
    stop_placing(commands, *placing);
    return;
  }
  if (keys_free && keys->just_pressed(KeyCode::R)) {
    placing->rotated = !placing.read().rotated;
    // The branch for an existing ghost below only moves and recolours it, so a turn drops the
    // ghost and lets it be spawned again with the new rotation.
    if (placing.read().ghost) commands.despawn_recursive(*placing.read().ghost);
    placing->ghost.reset();
  }

  const auto hit = pointed_ground(window ? &window.read() : nullptr, cameras);
  // With no ground under the pointer the ghost stays where it was, and a click places nothing.
  if (!hit) return;
  const PlacingDeed& deed = placing.read();
  const shared::HouseFacing facing = facing_of(deed.rotated);
  const shared::HouseSize size = shared::house_size(deed.kind, facing);
  const PlacementSpot spot = placement_spot(*hit, size.w, size.h);
  // Only chooses the ghost's material; it does not hold back the request.
  const bool valid = within_reach(objects, *session, spot.centre) && spot_free(spot, size, world->snapshot);
  const Handle<StandardMaterial> material = valid ? assets->ghost_valid : assets->ghost_invalid;

  // An entity the query does not find is treated like no ghost at all, and a new one is spawned.
  if (deed.ghost && ghosts.contains(*deed.ghost)) {
    auto [transform] = *ghosts.get(*deed.ghost);
    const glm::vec3 at = ghost_translation(spot.centre);
    if (transform.read().translation != at) transform->translation = at;
    give_material(materials, *deed.ghost, material);
    // The door is a child with a material of its own, so it has to be recoloured along with the
    // slab.
    if (auto children = ghost_children.get(*deed.ghost)) {
      for (const engine::Entity child : std::get<0>(*children).entities)
        give_material(materials, child, material);
    }
  } else {
    placing->ghost = spawn_ghost(commands, *made, *meshes, deed, spot.centre, material);
  }
  // Spawned once per placing, on the first frame that finds ground under the pointer.
  if (!placing.read().hint) placing->hint = spawn_hint(commands);

  // A click on the HUD is left to the HUD and does not place the house.
  if (buttons->just_pressed(MouseButton::Left) && !hovered->value) {
    // Sent whatever the ghost showed: the server checks the spot and answers a refusal with its reason.
    net->send(shared::client_message::PlaceHouse{spot.tx, spot.ty, placing.read().kind, facing});
    // Placing ends with the request, without waiting for the answer; after a refusal the deed has
    // to be used again.
    stop_placing(commands, *placing);
  }
}

}  // namespace client
