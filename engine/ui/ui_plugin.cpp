/*
 * Sets up the UI in an app: assets, the font, the shared resources and the systems that use them.
 * Pointer states are worked out before the update, after the mouse buttons are read; layout and
 * draw list follow after it.
 */
#include "engine/ui/ui_plugin.hpp"

#include "engine/assets/store.hpp"
#include "engine/font/font_assets.hpp"
#include "engine/image/image_assets.hpp"
#include "engine/input/input_systems.hpp"
#include "engine/log/event.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/glyph_atlas.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/ui_font.hpp"
#include "engine/ui/ui_scale.hpp"
#include "engine/ui/world_text.hpp"

namespace engine {

void UiPlugin::build(App& app) {
  add_image_assets(app);
  add_font_assets(app);
  UiFont font;
  for (const std::filesystem::path& candidate : font_candidates) {
    font.face = FontFace::open(candidate);
    if (font.face) break;
  }
  if (!font.face) log::warn("engine::ui", "no UI font found; texts take no room and are not drawn");
  // A `UiScale` the program inserted earlier is kept. Layout and draw list are chained so that the
  // quads come from this frame's layout.
  app.insert_resource(std::move(font))
      .insert_resource_if_absent(UiScale{})
      .init_resource<UiStack>()
      .init_resource<UiDrawList>()
      .init_resource<UiGlyphAtlas>()
      .init_resource<AssetStore<Image>>()
      .add_systems(PreUpdate, system<ui_pointer_system>().after<&mouse_button_input_system>())
      .add_systems(PostUpdate, chain(system<ui_layout_system>(), system<ui_draw_list_system>()));
  add_world_text(app);
}

}  // namespace engine
