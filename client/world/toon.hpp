#pragma once
// An optional cel look for lit, opaque meshes: each standard material gets one toon variant whose
// fragment stage is "shaders/toon.wesl"; everything else stays the standard material's. Added only by
// the model viewer.

#include <string_view>
#include <unordered_map>

#include "engine/app/app.hpp"
#include "engine/assets/store.hpp"
#include "engine/render/custom_material.hpp"
#include "engine/scene/material.hpp"
#include "engine/shader/shader.hpp"

namespace client {

// The extension: no fields, no bindings of its own; it only names the fragment stage.
struct ToonExt {
  static std::string_view fragment_shader() { return "shaders/toon.wesl"; }
};

// The toon material: the complete standard material as base, extended by `ToonExt`.
using ToonMaterial = engine::ExtendedMaterial;

// One toon variant per distinct standard material, shared by every mesh that used it; only grows.
struct ToonCache {
  std::unordered_map<engine::Handle<engine::StandardMaterial>, engine::Handle<ToonMaterial>> variants;
};

// The loaded fragment stage of `ToonExt`.
struct ToonShader {
  engine::Handle<engine::Shader> fragment;
};

// Every mesh whose material `toonify` has examined, converted or not.
struct ShadingClassified {};

// Unlit and non-opaque materials keep their look.
bool toon_eligible(const engine::StandardMaterial& material);

void toonify(engine::Deferred commands,
             engine::Query<engine::Entity, const engine::MaterialRef<engine::StandardMaterial>,
                           engine::Without<ShadingClassified>>
                 meshes,
             engine::Resource<const engine::AssetStore<engine::StandardMaterial>> materials,
             engine::Resource<engine::AssetStore<ToonMaterial>> toon_materials,
             engine::Resource<ToonCache> cache, engine::Resource<const ToonShader> shader);

struct ToonPlugin final : engine::Plugin {
  void build(engine::App& app) override;
};

}  // namespace client
