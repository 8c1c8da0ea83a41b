#include "client/world/pick.hpp"

#include <glm/geometric.hpp>

#include <optional>
#include <span>

#include "client/world/tile_of.hpp"
#include "shared/houses.hpp"
#include "shared/map.hpp"
#include "shared/messages.hpp"

namespace client {
namespace {

struct Candidate {
  EntityId id;
  glm::vec2 pos{0.0f};
  float distance = 0.0f;
};

// Keeps the nearest candidate: a later one must be strictly nearer, so on a tie the first found stays.
struct Nearest {
  const engine::Camera3d& camera;
  const engine::WorldTransform& camera_transform;
  glm::vec2 viewport;
  glm::vec2 pointer;
  std::optional<Candidate> best;

  // Projects `point` first, so a far candidate costs one projection and nothing else.
  template <class MakeId>
  void offer(glm::vec3 point, glm::vec2 ground, MakeId&& make_id) {
    const auto projected = engine::world_to_viewport(camera, camera_transform, viewport, point);
    if (!projected) return;
    const float distance = glm::distance(*projected, pointer);
    if (!(distance < PICK_RADIUS)) return;
    if (best && !(distance < best->distance)) return;
    best = Candidate{make_id(), ground, distance};
  }
};

bool under_a_house(std::span<const shared::HouseSnapshot> houses, int32_t x, int32_t y) {
  for (const shared::HouseSnapshot& house : houses) {
    const shared::HouseSize size = shared::house_size(house.kind, house.facing);
    if (shared::house_covers(house.tx, house.ty, size.w, size.h, x, y)) return true;
  }
  return false;
}

// The trees and boulders of the square around the own character, row by row.
void offer_nodes(Nearest& nearest, glm::vec3 player, const DepletedNodes& depleted,
                 std::span<const shared::HouseSnapshot> houses) {
  const int64_t px = tile_of(player.x);
  const int64_t pz = tile_of(player.z);
  // In 64 bits, so that a character at the edge of the 32-bit range does not wrap the square around.
  for (int64_t y = pz - PICK_TILE_REACH; y <= pz + PICK_TILE_REACH; ++y) {
    for (int64_t x = px - PICK_TILE_REACH; x <= px + PICK_TILE_REACH; ++x) {
      if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
      const auto tx = static_cast<int32_t>(x);
      const auto ty = static_cast<int32_t>(y);
      if (!shared::prop_at(tx, ty)) continue;
      if (depleted.tiles.contains(shared::TileCoord{tx, ty})) continue;
      if (under_a_house(houses, tx, ty)) continue;
      const glm::vec2 centre{static_cast<float>(tx) + 0.5f, static_cast<float>(ty) + 0.5f};
      nearest.offer({centre.x, PICK_NODE_HEIGHT, centre.y}, centre, [&] {
        return EntityId{EntityId::Node{tx, ty}};
      });
    }
  }
}

}  // namespace

void pick_system(
    engine::Resource<const engine::InputState<engine::MouseButton>> buttons,
    engine::OptionalResource<const engine::Window> window,
    engine::Query<const engine::Camera3d, const engine::WorldTransform, engine::With<GameCamera>> cameras,
    engine::Query<const EntityId, const RenderTarget> objects, engine::Resource<const Session> session,
    engine::Resource<const DepletedNodes> depleted, engine::Resource<const WorldState> world,
    engine::Resource<const PlacingDeed> placing, engine::Resource<const UiHovered> hovered,
    engine::Resource<const CharView> view, engine::Resource<PickResult> result,
    engine::Resource<CurrentTarget> target, engine::Resource<SelectedHouse> selected,
    engine::Resource<NetClient> net) {
  // The result speaks of this frame only; an empty one is left unmarked.
  const PickResult& last = result.read();
  if (last.picked || last.missed || last.pos != glm::vec2{0.0f}) *result = PickResult{};

  if (view->active) return;
  const bool right = buttons->just_pressed(engine::MouseButton::Right);
  if (!right && !buttons->just_pressed(engine::MouseButton::Left)) return;
  // A click on the HUD is the HUD's; while a house is being placed, the placement takes the clicks.
  if (hovered->value || placing->active) return;
  if (!window) return;
  const auto pointer = window->cursor_position();
  if (!pointer) return;
  const auto camera = cameras.single();
  if (!camera) return;
  const auto& [camera3d, camera_transform] = *camera;
  const glm::vec2 viewport{window->resolution.width(), window->resolution.height()};

  Nearest nearest{camera3d, camera_transform, viewport, *pointer, std::nullopt};
  for (auto [id, render_target] : objects) {
    const glm::vec3 at = render_target.position;
    nearest.offer({at.x, PICK_ENTITY_HEIGHT, at.z}, {at.x, at.z}, [&] { return id; });
  }
  if (const auto player = character_position(objects, session->char_key()))
    offer_nodes(nearest, *player, *depleted, world->snapshot.houses);

  if (!nearest.best) {
    if (selected.read().tile) selected->tile.reset();
    result->missed = true;
    return;
  }
  const Candidate& won = *nearest.best;
  // Written only when they change, so that what follows them rebuilds only then.
  if (const auto* house = std::get_if<EntityId::House>(&won.id.value)) {
    const shared::TileCoord tile{house->tx, house->ty};
    if (selected.read().tile != tile) selected->tile = tile;
  } else {
    if (selected.read().tile) selected->tile.reset();
    if (const auto ref = target_of(won.id)) {
      const CurrentTarget& now = target.read();
      if (now.target_id != ref->id || now.target_type != ref->type)
        *target = CurrentTarget{ref->id, ref->type};
      const bool attack = right && std::holds_alternative<EntityId::Mob>(won.id.value);
      // Not connected, the request is dropped; the target is set regardless.
      net->send(shared::client_message::SetTarget{ref->type, ref->id, attack});
    }
  }
  result->picked = won.id;
  result->pos = won.pos;
}

}  // namespace client
