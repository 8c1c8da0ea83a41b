/*
 * Checks how ToonPlugin replaces standard materials on entities with toon variants. ToonApp spawns
 * entities that carry just a material reference, requests a state and runs the frame in which the
 * conversion takes place. The result is read from the components and the two asset stores.
 */
#include <gtest/gtest.h>

#include "client/app/app_state.hpp"
#include "client/world/toon.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/asset_plugin.hpp"

namespace client {
namespace {

struct ToonApp {
  engine::App app;

  // The bare app has neither the state nor the store of standard materials, so both are set up
  // before the plugin is added.
  ToonApp() {
    app.init_state(AppState::Intro);
    engine::register_asset_type<engine::StandardMaterial>(app);
    app.add_plugin(ToonPlugin{});
  }
  engine::Handle<engine::StandardMaterial> material(engine::StandardMaterial value) {
    return app.world().resource_mut<engine::AssetStore<engine::StandardMaterial>>()->add(std::move(value));
  }
  engine::Entity mesh_with(engine::Handle<engine::StandardMaterial> handle) {
    return app.world().spawn(engine::MaterialRef<engine::StandardMaterial>{handle});
  }
  // Just files a request; the state changes during the next update.
  void enter(AppState state) { app.world().resource_mut<engine::StateRequest<AppState>>()->set(state); }
  const engine::MaterialRef<ToonMaterial>* toon_of(engine::Entity e) {
    return app.world().get<engine::MaterialRef<ToonMaterial>>(e);
  }
};

TEST(Toon, SharedMaterialsShareOneVariantAndOnlyOpaqueLitOnesConvert) {
  ToonApp toon;
  const auto shared = toon.material({});
  engine::StandardMaterial unlit;
  unlit.unlit = true;
  engine::StandardMaterial blended;
  blended.alpha_mode = engine::AlphaMode::Blend;
  const engine::Entity a = toon.mesh_with(shared), b = toon.mesh_with(shared);
  const engine::Entity flat = toon.mesh_with(toon.material(unlit));
  const engine::Entity glass = toon.mesh_with(toon.material(blended));
  // No material in the store has this handle, as if its asset were still loading.
  const engine::Entity pending = toon.mesh_with(engine::Handle<engine::StandardMaterial>{999999});

  toon.app.update();
  EXPECT_EQ(toon.toon_of(a), nullptr);  // nothing converts on the intro screen
  EXPECT_FALSE(toon.app.world().has<ShadingClassified>(a));

  toon.enter(AppState::Game);
  toon.app.update();
  ASSERT_NE(toon.toon_of(a), nullptr);
  ASSERT_NE(toon.toon_of(b), nullptr);
  EXPECT_EQ(toon.toon_of(a)->handle, toon.toon_of(b)->handle);
  EXPECT_FALSE(toon.app.world().has<engine::MaterialRef<engine::StandardMaterial>>(a));
  EXPECT_EQ(toon.app.world().resource<engine::AssetStore<ToonMaterial>>()->size(), 1u);
  for (const engine::Entity kept : {flat, glass}) {
    // Marked as dealt with, yet they keep their standard material.
    EXPECT_TRUE(toon.app.world().has<ShadingClassified>(kept));
    EXPECT_TRUE(toon.app.world().has<engine::MaterialRef<engine::StandardMaterial>>(kept));
  }
  // Stays unmarked, because its alpha mode and unlit flag cannot be read yet.
  EXPECT_FALSE(toon.app.world().has<ShadingClassified>(pending));

  // A variant is a copy made at conversion: later edits of the standard material do not reach it.
  toon.app.world().resource_mut<engine::AssetStore<engine::StandardMaterial>>()->get_mut(shared)->metallic =
      1.0f;
  const auto* variant =
      toon.app.world().resource<engine::AssetStore<ToonMaterial>>()->get(toon.toon_of(a)->handle);
  // The source now has 1, while the copy keeps the 0 it was made with.
  EXPECT_EQ(variant->base.metallic, 0.0f);
}

}  // namespace
}  // namespace client
