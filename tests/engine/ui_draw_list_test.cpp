/*
 * Lays out small UI trees and inspects the resulting draw list: its quads in draw order, with
 * their kinds, colours and textures, and the way they fall into batches. A test spawns nodes
 * through the fixture, runs a frame and reads the UiDrawList resource. Rectangles there are in
 * scaled pixels, not UI px, so the first test multiplies its expectations by the UI scale.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/assets/store.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/glyph_atlas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/ui_fixture.hpp"

namespace engine {
namespace {

using ui_test::absolute_at;
using ui_test::sized;
using ui_test::UiFixture;

std::size_t count_kind(const UiDrawList& list, UiQuad::Kind kind) {
  return static_cast<std::size_t>(std::count_if(list.quads.begin(), list.quads.end(),
                                                [kind](const UiQuad& q) { return q.kind == kind; }));
}

TEST(UiDrawList, PanelBorderRadiusAndShadowedTextInDrawOrder) {
  // The second scale makes a forgotten factor visible: the panel's edges at 10 and 210 move to 13
  // and 273.
  for (const float scale : {1.0f, 1.3f}) {
    SCOPED_TRACE(scale);
    UiFixture ui(scale);
    UiNode panel = absolute_at(10, 10, 200, 100);
    panel.border = UiRect::all(Val::px(2));
    panel.justify_content = JustifyContent::Center;
    panel.align_items = AlignItems::Center;
    const Entity root = ui.node(panel, BackgroundColor{{0.12f, 0.12f, 0.16f, 0.92f}},
                                BorderColor{{0.35f, 0.38f, 0.42f, 1.0f}}, BorderRadius::all(6));
    UiText text{.text = "Hi",
                .font_size = 14.0f,
                .color = {1, 1, 1, 1},
                .shadow = TextShadow{{0, 0, 0, 1}, {1.5f, 1.5f}}};
    const Entity label = ui.child(root, UiNode{}, text);
    ui.frame();

    const UiDrawList& list = *ui.world().resource<UiDrawList>();
    // Stops the test on a mismatch, because the indices below would run past a shorter list.
    ASSERT_EQ(list.quads.size(), 5u);  // the panel, two shadow glyphs, two glyphs
    const UiQuad& box = list.quads[0];
    EXPECT_EQ(box.kind, UiQuad::Kind::Box);
    EXPECT_NEAR(box.rect.min.x, 10 * scale, 1e-4f);
    EXPECT_NEAR(box.rect.max.x, 210 * scale, 1e-4f);
    EXPECT_NEAR(box.border.x, 2 * scale, 1e-4f);
    EXPECT_NEAR(box.radius.x, 6 * scale, 1e-4f);
    EXPECT_EQ(box.border_color, glm::vec4(0.35f, 0.38f, 0.42f, 1.0f));

    // Both shadow glyphs precede both text glyphs, so index 1 is the shadow of the letter at index
    // 3. Comparing the same letter leaves just the shadow offset.
    const UiQuad& shadow = list.quads[1];
    const UiQuad& glyph = list.quads[3];
    EXPECT_EQ(shadow.kind, UiQuad::Kind::Glyph);
    EXPECT_EQ(shadow.color, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(glyph.color, glm::vec4(1, 1, 1, 1));
    // Glyphs snap to whole pixels, so the shadow sits 1.5 UI px (rounded) right and down.
    EXPECT_NEAR(shadow.rect.min.x - glyph.rect.min.x, 1.5f * scale, 0.51f);
    // At scale 1.0 the offset of 1.5 can come out as 1 or 2 whole pixels, and the tolerance of
    // 0.51 admits either.
    EXPECT_NEAR(shadow.rect.min.y - glyph.rect.min.y, 1.5f * scale, 0.51f);
    const LayoutBox& label_box = ui.box(label);
    // The glyph has to lie inside its label's box, with a pixel of slack for the snapping.
    EXPECT_GE(glyph.rect.min.x, label_box.position.x - 1.0f);
    EXPECT_LE(glyph.rect.max.y, label_box.position.y + label_box.size.y + 1.0f);
    EXPECT_EQ(glyph.texture, ui.world().resource<UiGlyphAtlas>()->atlas.image());
    EXPECT_GT(glyph.uv_max.x, glyph.uv_min.x);

    // One font and no pictures: one draw call.
    EXPECT_EQ(list.batches.size(), 1u);
  }
}

TEST(UiDrawList, ImagesDrawTintedAndThePlaceholderDrawsNothing) {
  UiFixture ui;
  auto& images = *ui.world().resource_mut<AssetStore<Image>>();
  const Handle<Image> picture = images.add(solid_image(255, 0, 0, 255));
  // A default UiImage has no picture. It is spawned first, so a quad drawn for it would push the
  // others off the indices checked below.
  const Entity placeholder = ui.node(absolute_at(0, 0, 32, 32), UiImage{});
  const Entity shown = ui.node(absolute_at(40, 0, 26, 26), UiImage{picture, {1, 1, 1, 0.35f}});
  // Width and height stay unset here, which leaves the layout to take them from the picture.
  UiNode natural;
  natural.position_type = PositionType::Absolute;
  natural.top = Val::px(100);
  const Entity sized_by_image = ui.node(natural, UiImage{picture});
  const Entity after = ui.node(absolute_at(0, 200, 10, 10), BackgroundColor{{0, 1, 0, 1}});
  ui.frame();

  const UiDrawList& list = *ui.world().resource<UiDrawList>();
  EXPECT_EQ(count_kind(list, UiQuad::Kind::Picture), 2u);
  // Four nodes give three quads: two pictures and the last box, with nothing from the placeholder.
  ASSERT_EQ(list.quads.size(), 3u);
  EXPECT_EQ(list.quads[0].texture, picture);
  EXPECT_EQ(list.quads[0].color, glm::vec4(1, 1, 1, 0.35f));
  EXPECT_EQ(list.quads[0].rect.min, glm::vec2(40, 0));
  // An image node without a size of its own takes the image's.
  EXPECT_EQ(ui.box(sized_by_image).size, glm::vec2(1, 1));
  // The box after the pictures joins their batch: boxes need no texture.
  EXPECT_EQ(list.batches.size(), 1u);
  (void)placeholder;
  (void)shown;
  (void)after;
}

TEST(UiDrawList, AnImageNotInTheStoreDrawsOnlyItsBoxUntilItArrives) {
  UiFixture ui;
  // A handle with nothing stored under it stands for an image that is still loading.
  const Handle<Image> loading = make_handle<Image>();
  const Entity icon =
      ui.node(absolute_at(10, 10, 32, 32), BackgroundColor{{0.2f, 0.2f, 0.2f, 1}}, UiImage{loading});
  ui.frame();
  // Bound once and read again after the second frame, so the test relies on the list being updated
  // in place.
  const UiDrawList& list = *ui.world().resource<UiDrawList>();
  ASSERT_EQ(list.quads.size(), 1u);
  EXPECT_EQ(list.quads[0].kind, UiQuad::Kind::Box);
  EXPECT_EQ(list.quads[0].color, glm::vec4(0.2f, 0.2f, 0.2f, 1));

  // The node itself is not touched: the next frame has to notice the change in the store and draw
  // the picture over the background.
  ui.world().resource_mut<AssetStore<Image>>()->insert(loading, solid_image(255, 0, 0, 255));
  ui.frame();
  ASSERT_EQ(list.quads.size(), 2u);
  EXPECT_EQ(list.quads[1].kind, UiQuad::Kind::Picture);
  EXPECT_EQ(list.quads[1].texture, loading);
  EXPECT_EQ(list.quads[1].rect, ui.box(icon).bounds());
}

TEST(UiDrawList, GlyphsAndPicturesBatchByTexture) {
  UiFixture ui;
  auto& images = *ui.world().resource_mut<AssetStore<Image>>();
  const Handle<Image> picture = images.add(solid_image(0, 0, 255, 255));
  const Entity column = ui.node([] {
    UiNode n = absolute_at(0, 0, 400, 400);
    n.flex_direction = FlexDirection::Column;
    return n;
  }());
  // The ten labels share the atlas texture and collapse into one batch. The picture breaks the
  // run, and the label after it cannot join the first batch without being drawn out of order.
  for (int i = 0; i < 10; ++i)
    ui.child(column, UiNode{}, ui_test::label("row", 12.0f));
  ui.child(column, sized(20, 20), UiImage{picture});
  ui.child(column, UiNode{}, ui_test::label("last", 12.0f));
  ui.frame();
  const UiDrawList& list = *ui.world().resource<UiDrawList>();
  ASSERT_EQ(list.batches.size(), 3u);  // text, the picture, text again
  EXPECT_EQ(list.batches[1].texture, picture);
  EXPECT_EQ(list.batches[1].count, 1u);
}

}  // namespace
}  // namespace engine
