#pragma once
// The ring on the ground under the selected target: a translucent disc with an opaque rim, coloured by
// the kind of target. It hides when there is nothing to show and drops a node target once depleted.

#include <cstdint>
#include <optional>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "client/app/state.hpp"
#include "client/world/entities.hpp"
#include "client/world/targets.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/store.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"
#include "shared/kinds.hpp"

namespace client {

struct TargetRing {};

struct RingMats {
  engine::Handle<engine::StandardMaterial> edge;
  engine::Handle<engine::StandardMaterial> fill;
};

inline constexpr float RING_EDGE_ALPHA = 1.0f;
inline constexpr float RING_FILL_ALPHA = 0.4f;
inline constexpr float RING_LIFT = 0.12f;

// Both face up: the disc fans out from its centre, the rim is a band of 48 segments.
engine::Mesh ring_disc_mesh();
engine::Mesh ring_rim_mesh();

// sRGB, by the kind of the selected target.
glm::vec3 ring_colour(shared::TargetType type);

// Decimal integers as target ids spell them: an optional sign (only plus for unsigned), then digits
// only, within range.
std::optional<int32_t> parse_target_i32(std::string_view text);
std::optional<uint32_t> parse_target_u32(std::string_view text);
// "x,y" split at the first comma.
std::optional<shared::TileCoord> parse_node_id(std::string_view text);

void spawn_target_ring(engine::Deferred commands, engine::Resource<engine::AssetStore<engine::Mesh>> meshes,
                       engine::Resource<engine::AssetStore<engine::StandardMaterial>> materials);

void update_target_ring(engine::Resource<CurrentTarget> target,
                        engine::Resource<const DepletedNodes> depleted,
                        engine::Query<const EntityId, const RenderTarget> objects,
                        engine::Query<engine::Transform, engine::Visibility, engine::With<TargetRing>> ring,
                        engine::OptionalResource<const RingMats> mats,
                        engine::Resource<engine::AssetStore<engine::StandardMaterial>> materials);

struct TargetRingPlugin final : engine::Plugin {
  void build(engine::App& app) override;
};

}  // namespace client
