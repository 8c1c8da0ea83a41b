/*
 * Moves lit, opaque meshes from their standard material to a shared toon variant. The plugin
 * stores the shader handle and an empty cache, and toonify then runs each frame in the Info and
 * Game states, taking meshes not yet marked ShadingClassified.
 */
#include "client/world/toon.hpp"

#include "client/app/app_state.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/assets/asset_server.hpp"

namespace client {

bool toon_eligible(const engine::StandardMaterial& material) {
  return !material.unlit && material.alpha_mode == engine::AlphaMode::Opaque;
}

void toonify(engine::Deferred commands,
             engine::Query<engine::Entity, const engine::MaterialRef<engine::StandardMaterial>,
                           engine::Without<ShadingClassified>>
                 meshes,
             engine::Resource<const engine::AssetStore<engine::StandardMaterial>> materials,
             engine::Resource<engine::AssetStore<ToonMaterial>> toon_materials,
             engine::Resource<ToonCache> cache, engine::Resource<const ToonShader> shader) {
  for (auto [entity, material] : meshes) {
    const engine::StandardMaterial* standard = materials->get(material.handle);
    if (!standard) continue;  // not loaded yet: looked at again next frame
    // Marked before the eligibility test, so that rejected meshes are not examined again either.
    commands.insert(entity, ShadingClassified{});
    if (!toon_eligible(*standard)) continue;
    // The cache is filled immediately, so further meshes with the same material reuse the variant
    // within the same run.
    auto found = cache->variants.find(material.handle);
    if (found == cache->variants.end()) {
      // A copy taken now: later changes of the standard material do not reach the variant.
      const auto variant = toon_materials->add(ToonMaterial{*standard, shader->fragment});
      found = cache->variants.emplace(material.handle, variant).first;
    }
    // Without the removal the entity would hold both material references.
    commands.remove<engine::MaterialRef<engine::StandardMaterial>>(entity);
    commands.insert(entity, engine::MaterialRef<ToonMaterial>{found->second});
  }
}

void ToonPlugin::build(engine::App& app) {
  engine::register_asset_type<ToonMaterial>(app);
  ToonShader shader;
  // Without an asset server the handle stays default, but the resource is still inserted because
  // toonify takes it as a parameter.
  if (auto* server = app.world().resource_mut<engine::AssetServer>()) {
    shader.fragment = server->load<engine::Shader>(ToonExt::fragment_shader());
  }
  app.insert_resource_if_absent(shader);
  app.insert_resource_if_absent(ToonCache{});
  const engine::Condition info = engine::in_state(AppState::Info);
  const engine::Condition game = engine::in_state(AppState::Game);
  app.add_systems(engine::Update, engine::system<&toonify>().run_if([info, game](const engine::World& world) {
    return info(world) || game(world);
  }));
}

}  // namespace client
