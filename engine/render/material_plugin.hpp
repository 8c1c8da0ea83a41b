#pragma once

#include <concepts>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/custom_material.hpp"
#include "engine/scene/material.hpp"
#include "engine/shader/shader_assets.hpp"

namespace engine {

// One entity drawing with a material of a game-defined type, as the renderer sees it.
struct CustomDraw {
  Entity entity;
  const CustomMaterial* material = nullptr;
  uint64_t material_key = 0;  // equal keys draw with equal bindings
  uint64_t revision = 0;      // moves on when the material's description changes
};

// How the renderer finds the entities of every material type added with `MaterialPlugin` (a resource).
struct CustomMaterialSources {
  std::vector<std::function<void(World&, std::vector<CustomDraw>&)>> collectors;
};

// A game material type: it names its shader file (both stages) and says what it binds.
template <class M>
concept GameMaterial = requires(const M& material, CustomMaterial& out) {
  { M::shader_path() } -> std::convertible_to<std::string_view>;
  material.describe(out);
};

// Lets entities draw with `MaterialRef<M>`: registers `AssetStore<M>`, loads M's shader file (the asset
// server must be there) and shows the renderer each material, described again whenever it changes.
template <GameMaterial M>
class MaterialPlugin final : public Plugin {
 public:
  void build(App& app) override {
    register_asset_type<M>(app);
    add_shader_assets(app);
    Handle<Shader> shader;
    if (auto* server = app.world().resource_mut<AssetServer>())
      shader = server->load<Shader>(M::shader_path());
    struct Described {
      uint64_t revision = 0;
      CustomMaterial material;
    };
    auto cache = std::make_shared<std::unordered_map<AssetId, Described>>();
    app.world().init_resource<CustomMaterialSources>().collectors.push_back(
        [shader, cache](World& world, std::vector<CustomDraw>& out) {
          const auto* store = world.resource<AssetStore<M>>();
          if (!store) return;
          for (auto [entity, ref] : world.query<Entity, const MaterialRef<M>>()) {
            const M* material = store->get(ref.handle);
            if (!material) continue;
            Described& described = (*cache)[ref.handle.id];
            const uint64_t revision = store->revision(ref.handle);
            if (described.revision != revision) {
              described.revision = revision;
              described.material = CustomMaterial{};
              described.material.shader = shader;
              material->describe(described.material);
            }
            out.push_back({entity, &described.material, (uint64_t{1} << 40) | ref.handle.id, revision});
          }
        });
  }
};

}  // namespace engine
