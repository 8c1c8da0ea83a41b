/*
 * Turns the UI node trees into `LayoutBox` components in physical pixels and works out their draw
 * order. For each tree marked for layout, `ui_layout_system` gathers the nodes into flat lists,
 * solves sizes and positions with `Solver`, sorts the nodes into layers and turns local corners
 * into window positions. The solver either measures, which is cached and may repeat, or places,
 * which writes results. Boxes wait in the shared `LayoutRun` until all trees are done, because a
 * stack index depends on the other trees' layers. `UiRetained` carries trees, layers and order to
 * the next run, so unmarked trees are skipped.
 */
#include "engine/ui/layout.hpp"

#include <glm/common.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>

#include "engine/assets/store.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_box.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/retained.hpp"
#include "engine/ui/stacking.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_font.hpp"
#include "engine/ui/ui_scale.hpp"
#include "engine/window/window.hpp"

namespace engine {
namespace {

using Size = std::optional<float>;

// Room for float rounding when a measured size is handed back as a limit.
constexpr float SLACK = 0.01f;

// Edge widths in physical pixels; `x()` and `y()` are what both sides together take from a width
// or a height.
struct Edges {
  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
  float x() const { return left + right; }
  float y() const { return top + bottom; }
};

// Percentages of edges have no basis here and count as 0.
Edges resolve_edges(const UiRect& rect, float scale) {
  const auto one = [scale](Val v) { return v.resolve(scale, std::nullopt).value_or(0.0f); };
  return {one(rect.left), one(rect.right), one(rect.top), one(rect.bottom)};
}

// Makes a size fit for a cache key: unknown becomes -1, which sets it apart from a known size of
// 0.
float encode(Size s) {
  return s.value_or(-1.0f);
}

// A known size made smaller (not below 0); unknown stays unknown.
Size less(Size size, float by) {
  if (!size.has_value()) return std::nullopt;
  return std::max(0.0f, size.value() - by);
}

// A border-box size with the inputs that led to it: parent width and height, forced width and
// height, available width, in that order.
struct MeasureEntry {
  std::array<float, 5> key{};
  glm::vec2 size{0.0f};
};

// One displayed node of the tree being solved. Its pointers lead into the world's components and
// are read until the boxes are placed, so nothing before that may remove or move those components.
// `local`, `size` and `content` are set by the placing pass.
struct LayoutNode {
  Entity entity;
  const UiNode* style = nullptr;
  const UiText* text = nullptr;
  std::optional<glm::vec2> image_size;  // physical pixels at the node's scale
  // A block in the tree's shared child list. Absolute children are in it too, children that are
  // not displayed are not.
  uint32_t first_child = 0;
  uint32_t child_count = 0;
  Edges padding;
  Edges border;
  Edges margin;

  glm::vec2 local{0.0f};  // border-box corner from the parent's border-box corner
  glm::vec2 size{0.0f};
  glm::vec2 content{0.0f};  // extent of the flow children plus padding, from the padding box corner

  // Copied from the style: the loops over children and the sizing read them for every node.
  Val width;
  Val height;
  Val min_width;
  Val max_width;
  Val min_height;
  Val max_height;
  bool absolute = false;
  bool width_auto = true;
  bool height_auto = true;
  float grow = 0.0f;
  bool uses_percent = false;              // its own size depends on the parent's
  std::optional<glm::vec2> natural_text;  // the text's size without wrapping, once measured
  const UiTextLayout* old_text = nullptr;
  bool text_unchanged = false;

  // The latest measurements. `cache_next` is the entry to overwrite, so a fourth result replaces
  // the oldest one.
  std::array<MeasureEntry, 3> cache{};
  uint8_t cache_count = 0;
  uint8_t cache_next = 0;
};

// A flow child with its sizes and margins turned into main and cross axis, so that rows and
// columns share the same code. `main` and `cross` are border-box sizes; the outer ones add the
// margins, and lines are filled with those.
struct FlexItem {
  uint32_t node = 0;
  float main = 0.0f;
  float cross = 0.0f;
  float margin_main_start = 0.0f;
  float margin_main_end = 0.0f;
  float margin_cross_start = 0.0f;
  float margin_cross_end = 0.0f;
  bool stretch = false;
  float outer_main() const { return main + margin_main_start + margin_main_end; }
  float outer_cross() const { return cross + margin_cross_start + margin_cross_end; }
};

// The items from `begin` up to but not including `end`. `used` sums their outer main sizes and the
// gaps between them; `cross` is the line's extent on the other axis.
struct FlexLine {
  std::size_t begin = 0;
  std::size_t end = 0;
  float used = 0.0f;
  float cross = 0.0f;
};

// Lists kept from tree to tree, so that laying out many small trees (world labels) allocates little.
struct SolverScratch {
  // One for each depth of `flow`.
  struct Depth {
    std::vector<FlexItem> items;
    std::vector<FlexLine> lines;
  };
  // A deque, because a nested `flow` may add a depth while the outer calls still hold references
  // to theirs; growing at the end leaves those valid.
  std::deque<Depth> depths;
  std::vector<std::pair<Entity, UiTextLayout>> new_texts;
};

// Solves one tree. `place_absolute` on the root starts it; from there `compute` sizes a node and
// calls `flow` for its children, which calls `compute` for each of them. A child may be measured
// repeatedly, but is placed once its parent's size is final.
class Solver {
 public:
  Solver(std::vector<LayoutNode>& nodes, const std::vector<uint32_t>& children, FontFace* font, float scale,
         SolverScratch& scratch)
      : scratch_(scratch), nodes_(nodes), children_(children), font_(font), scale_(scale) {
    scratch_.new_texts.clear();
  }

  // The node's border-box size. `parent_w/h` are the parent's content box (percent basis), `force_w/h`
  // sizes the parent imposes, `avail_w` the width the node may take when its own is automatic. With
  // `place`, the node's subtree is placed too (each node is placed exactly once).
  glm::vec2 compute(uint32_t n, Size parent_w, Size parent_h, Size force_w, Size force_h, Size avail_w,
                    bool place);

  // An absolute node (or a root) in a containing padding box whose corner is `origin` (relative to the
  // container's border box).
  void place_absolute(uint32_t n, glm::vec2 origin, glm::vec2 box, glm::vec2 static_position);

  // Texts laid out anew in this run; the others kept their layout.
  std::vector<std::pair<Entity, UiTextLayout>>& new_texts() { return scratch_.new_texts; }

 private:
  // Arranges the flow children of `n` in its content box and returns their extent without padding.
  // An unset inner size means that this axis depends on the content; when placing, both are set.
  glm::vec2 flow(uint32_t n, Size inner_w, Size inner_h, Size avail_inner, bool place);
  glm::vec2 measure_own_text(uint32_t n, Size width);
  const UiNode& style(uint32_t n) const { return *nodes_[n].style; }

  SolverScratch& scratch_;
  // The number of `flow` calls now open, which picks the scratch lists for the next one.
  std::size_t depth_ = 0;
  std::vector<LayoutNode>& nodes_;
  const std::vector<uint32_t>& children_;
  FontFace* font_;
  float scale_;
};

glm::vec2 Solver::compute(uint32_t n, Size parent_w, Size parent_h, Size force_w, Size force_h, Size avail_w,
                          bool place) {
  // The parent's sizes enter the key only when a percentage makes them matter. Otherwise -2 takes
  // their place, so that a node with fixed lengths finds its entry again although its parent's
  // size differs.
  const bool by_parent = nodes_[n].uses_percent;
  const std::array<float, 5> key{by_parent ? encode(parent_w) : -2.0f, by_parent ? encode(parent_h) : -2.0f,
                                 encode(force_w), encode(force_h), encode(avail_w)};
  // Placing passes the cache by, since it has to write the results of the whole subtree and not
  // just return a size.
  if (!place) {
    const LayoutNode& node = nodes_[n];
    for (uint8_t i = 0; i < node.cache_count; ++i) {
      if (node.cache[i].key == key) return node.cache[i].size;
    }
  }
  const UiNode& st = style(n);
  const float s = scale_;
  const Edges pad = nodes_[n].padding;
  const Edges border = nodes_[n].border;
  const float pbx = pad.x() + border.x();
  const float pby = pad.y() + border.y();
  const LayoutNode& own = nodes_[n];
  const Size min_w = own.min_width.resolve(s, parent_w);
  const Size max_w = own.max_width.resolve(s, parent_w);
  const Size min_h = own.min_height.resolve(s, parent_h);
  const Size max_h = own.max_height.resolve(s, parent_h);
  // The minimum is applied after the maximum and wins over it: 300 with a maximum of 200 and a
  // minimum of 250 gives 250. The floor is padding plus border, so taking those off again cannot
  // leave a negative content box.
  const auto clamp_to = [](float v, Size low, Size high, float floor) {
    if (high) v = std::min(v, *high);
    if (low) v = std::max(v, *low);
    return std::max(v, floor);
  };
  // A forced size replaces the style's own but still passes the limits, so a parent may get back
  // another size than it asked for.
  Size w = force_w ? force_w : own.width.resolve(s, parent_w);
  Size h = force_h ? force_h : own.height.resolve(s, parent_h);
  if (w) w = clamp_to(*w, min_w, max_w, pbx);
  if (h) h = clamp_to(*h, min_h, max_h, pby);

  // The content width at which text and wrapping rows break; unset means no limit. With an
  // automatic width, an offer of 300, a maximum of 200 and 20 of padding and border give 180.
  Size avail_inner;
  if (w) {
    avail_inner = *w - pbx;
  } else {
    if (avail_w) avail_inner = std::max(0.0f, *avail_w - pbx);
    if (max_w) avail_inner = std::max(0.0f, std::min(avail_inner.value_or(*max_w - pbx), *max_w - pbx));
  }

  const LayoutNode& node = nodes_[n];
  glm::vec2 content{0.0f};
  // With both sizes known the content cannot change the result, so the children need not be
  // visited for a measurement.
  const bool needs_content = !w || !h;
  if (node.text) {
    if (font_ && needs_content) content = measure_own_text(n, avail_inner);
  } else if (node.child_count == 0 && node.image_size) {
    const glm::vec2 natural = *node.image_size;
    content = natural;
    // With one side known the other follows the picture's proportions: a 200 × 100 image with a
    // content width of 50 gets a height of 25. A natural side of 0 is left out, as it would be the
    // divisor.
    if (w && !h && natural.x > 0.0f) content.y = (*w - pbx) * natural.y / natural.x;
    if (h && !w && natural.y > 0.0f) content.x = (*h - pby) * natural.x / natural.y;
  } else if (node.child_count > 0 && needs_content) {
    content =
        flow(n, w ? Size(*w - pbx) : std::nullopt, h ? Size(*h - pby) : std::nullopt, avail_inner, false);
  }

  const glm::vec2 size{w ? *w : clamp_to(content.x + pbx, min_w, max_w, pbx),
                       h ? *h : clamp_to(content.y + pby, min_h, max_h, pby)};
  if (!place) {
    LayoutNode& entry = nodes_[n];
    entry.cache[entry.cache_next] = {key, size};
    entry.cache_next = static_cast<uint8_t>((entry.cache_next + 1) % entry.cache.size());
    entry.cache_count =
        static_cast<uint8_t>(std::min<std::size_t>(entry.cache_count + 1u, entry.cache.size()));
    return size;
  }

  nodes_[n].size = size;
  const glm::vec2 inner{std::max(0.0f, size.x - pbx), std::max(0.0f, size.y - pby)};
  // A starting value, which text or flow children replace below.
  nodes_[n].content = glm::vec2{pad.x(), pad.y()};
  if (nodes_[n].text && font_) {
    LayoutNode& self = nodes_[n];
    const float pixel_size = self.text->font_size * s;
    const float align = st.justify_content == JustifyContent::Center ? 0.5f
                        : st.justify_content == JustifyContent::End  ? 1.0f
                                                                     : 0.0f;
    const glm::vec2 origin{border.left + pad.left, border.top + pad.top};
    const UiTextLayout* old = self.old_text;
    // `text_unchanged` also means that `old` is not null, so it is tested first. The other values
    // are compared exactly, because each of them is part of the stored layout.
    if (self.text_unchanged && old->wrap_width == inner.x && old->align == align &&
        old->layout.pixel_size == pixel_size && old->origin == origin) {
      self.content = old->layout.size + glm::vec2{pad.x(), pad.y()};
    } else {
      // The source tick stays 0 here; `lay_out_tree` sets it when the text is stored.
      UiTextLayout laid{layout_text(*font_, self.text->text, pixel_size, inner.x), origin, inner.x, align, 0};
      for (const TextLine& line : laid.layout.lines) {
        // In a width of 200, a line of 120 moves by 40 when centred and by 80 at the end. A line
        // longer than the box is not moved.
        const float shift = std::max(0.0f, inner.x - line.width) * align;
        for (uint32_t g = line.first_glyph; g < line.first_glyph + line.glyph_count; ++g) {
          laid.layout.glyphs[g].pen.x += shift;
        }
      }
      self.content = laid.layout.size + glm::vec2{pad.x(), pad.y()};
      scratch_.new_texts.emplace_back(self.entity, std::move(laid));
    }
  }
  if (nodes_[n].child_count > 0) {
    // Both inner sizes are final now, so percentages and stretching resolve against real values.
    // Absolute children follow separately: they take no room in the flow and are measured against
    // the padding box.
    flow(n, inner.x, inner.y, inner.x, true);
    const glm::vec2 origin{border.left, border.top};
    const glm::vec2 padding_box{size.x - border.x(), size.y - border.y()};
    for (uint32_t i = 0; i < nodes_[n].child_count; ++i) {
      const uint32_t c = children_[nodes_[n].first_child + i];
      if (nodes_[c].absolute) {
        place_absolute(c, origin, padding_box, {pad.left, pad.top});
      }
    }
  }
  return size;
}

// A text that fits unwrapped keeps its natural size, which is measured once per layout.
glm::vec2 Solver::measure_own_text(uint32_t n, Size width) {
  // The font is not tested here; `compute` does that before it calls.
  LayoutNode& node = nodes_[n];
  const float pixel_size = node.text->font_size * scale_;
  if (!node.natural_text) node.natural_text = measure_text(*font_, node.text->text, pixel_size, std::nullopt);
  if (!width || *width + SLACK >= node.natural_text->x) return *node.natural_text;
  return measure_text(*font_, node.text->text, pixel_size, width);
}

void Solver::place_absolute(uint32_t n, glm::vec2 origin, glm::vec2 box, glm::vec2 static_position) {
  const UiNode& st = style(n);
  const float s = scale_;
  const Edges margin = nodes_[n].margin;
  const Size left = st.left.resolve(s, box.x);
  const Size right = st.right.resolve(s, box.x);
  const Size top = st.top.resolve(s, box.y);
  const Size bottom = st.bottom.resolve(s, box.y);
  Size w = st.width.resolve(s, box.x);
  Size h = st.height.resolve(s, box.y);
  // Two opposite offsets fix an automatic size: in a box 400 wide, left 10, right 30 and a margin
  // of 5 on each side leave 350. Offsets that cross give 0.
  if (!w && left && right) w = std::max(0.0f, box.x - *left - *right - margin.x());
  if (!h && top && bottom) h = std::max(0.0f, box.y - *top - *bottom - margin.y());
  // Measuring first turns automatic sizes into known ones. The placing call then imposes them, so
  // that the subtree resolves against the same size.
  const glm::vec2 measured = compute(n, box.x, box.y, w, h, std::max(0.0f, box.x - margin.x()), false);
  const glm::vec2 size = compute(n, box.x, box.y, measured.x, measured.y, std::nullopt, true);
  // Left wins over right, and top over bottom; with neither, the static position counts. The far
  // edges need the final size: in a box of 400, right 30, margin 5 and a width of 100 give x =
  // 265.
  float x = static_position.x + margin.left;
  if (left) {
    x = *left + margin.left;
  } else if (right) {
    x = box.x - *right - margin.right - size.x;
  }
  float y = static_position.y + margin.top;
  if (top) {
    y = *top + margin.top;
  } else if (bottom) {
    y = box.y - *bottom - margin.bottom - size.y;
  }
  nodes_[n].local = origin + glm::vec2{x, y};
}

// Measures the children, breaks them into lines, shares out spare space and then positions them. A
// measuring call returns before the last step. A placing call goes through the first three again,
// helped by the cache where the inputs match.
glm::vec2 Solver::flow(uint32_t n, Size inner_w, Size inner_h, Size avail_inner, bool place) {
  const UiNode& st = style(n);
  const float s = scale_;
  const bool row = st.flex_direction == FlexDirection::Row;
  const bool wraps = st.flex_wrap == FlexWrap::Wrap;
  const Size inner_main = row ? inner_w : inner_h;
  const Size inner_cross = row ? inner_h : inner_w;
  // A gap in percent needs a known size on its axis and counts as 0 without one.
  const float gap_main = (row ? st.column_gap : st.row_gap).resolve(s, inner_main).value_or(0.0f);
  const float gap_cross = (row ? st.row_gap : st.column_gap).resolve(s, inner_cross).value_or(0.0f);
  const auto main_of = [row](glm::vec2 v) { return row ? v.x : v.y; };
  const auto cross_of = [row](glm::vec2 v) { return row ? v.y : v.x; };
  // This is a width even for columns, because text wraps by width whichever way the children run.
  const Size child_avail = inner_w ? inner_w : avail_inner;

  // Each nesting level has lists of its own, as the `compute` calls below can enter `flow` again
  // while `items` is still in use.
  if (depth_ == scratch_.depths.size()) scratch_.depths.emplace_back();
  SolverScratch::Depth& scratch = scratch_.depths[depth_];
  ++depth_;
  // Lowers the depth on the early return of a measuring call as well as at the end.
  struct Leave {
    std::size_t& depth;
    ~Leave() { --depth; }
  } leave{depth_};
  std::vector<FlexItem>& items = scratch.items;
  items.clear();
  for (uint32_t i = 0; i < nodes_[n].child_count; ++i) {
    const uint32_t c = children_[nodes_[n].first_child + i];
    if (nodes_[c].absolute) continue;
    const Edges m = nodes_[c].margin;
    FlexItem item;
    item.node = c;
    item.margin_main_start = row ? m.left : m.top;
    item.margin_main_end = row ? m.right : m.bottom;
    item.margin_cross_start = row ? m.top : m.left;
    item.margin_cross_end = row ? m.bottom : m.right;
    item.stretch =
        st.align_items == AlignItems::Stretch && (row ? nodes_[c].height_auto : nodes_[c].width_auto);
    Size force_cross;
    // Imposing the cross size at once lets a column's texts measure at their real width. When the
    // container wraps, the extent of a line is not known yet, so stretching waits for the placing
    // step.
    if (item.stretch && inner_cross && !wraps) {
      force_cross = std::max(0.0f, *inner_cross - item.margin_cross_start - item.margin_cross_end);
    }
    const Size avail = less(child_avail, m.x());
    const glm::vec2 measured = compute(c, inner_w, inner_h, row ? std::nullopt : force_cross,
                                       row ? force_cross : std::nullopt, avail, false);
    item.main = main_of(measured);
    item.cross = cross_of(measured);
    items.push_back(item);
  }

  // Lines: one unless the container wraps and knows how long a line may be.
  std::vector<FlexLine>& lines = scratch.lines;
  lines.clear();
  // A row without a known width falls back on the width on offer. A column without a known height
  // has no limit and stays in one line.
  Size limit;
  if (wraps) limit = inner_main.has_value() ? inner_main : (row ? avail_inner : Size());
  const float line_limit = limit.value_or(0.0f);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const float outer = items[i].outer_main();
    // A line takes at least one item, so an oversized one does not leave an empty line behind.
    // With a limit of 100, a gap of 10 and items of 40, 40 and 30, the first two use 90; the third
    // would make it 130 and starts a new line.
    if (lines.empty() || (limit.has_value() && lines.back().end > lines.back().begin &&
                          lines.back().used + gap_main + outer > line_limit + SLACK)) {
      lines.push_back({i, i, 0.0f, 0.0f});
    }
    FlexLine& line = lines.back();
    line.used += (line.end > line.begin ? gap_main : 0.0f) + outer;
    line.end = i + 1;
  }

  glm::vec2 extent{0.0f};
  float total_cross = 0.0f;
  for (FlexLine& line : lines) {
    float grow_sum = 0.0f;
    for (std::size_t i = line.begin; i < line.end; ++i)
      grow_sum += std::max(0.0f, nodes_[items[i].node].grow);
    // There is spare space only when the main size is known. A shortage is not shared out: the
    // items keep their measured sizes and run over.
    const float free = inner_main ? *inner_main - line.used : 0.0f;
    if (free > 0.0f && grow_sum > 0.0f) {
      for (std::size_t i = line.begin; i < line.end; ++i) {
        FlexItem& item = items[i];
        const UiNode& cs = style(item.node);
        if (cs.flex_grow <= 0.0f) continue;
        // Spare space goes by weight: 100 at weights 1 and 3 adds 25 and 75. What a maximum cuts
        // off stays free in the line and is left to `justify_content`.
        float grown = item.main + free * cs.flex_grow / grow_sum;
        const Size max_main = (row ? cs.max_width : cs.max_height).resolve(s, inner_main);
        if (max_main) grown = std::min(grown, *max_main);
        line.used += grown - item.main;
        item.main = grown;
        Size force_cross;
        if (item.stretch && inner_cross && !wraps) {
          force_cross = std::max(0.0f, *inner_cross - item.margin_cross_start - item.margin_cross_end);
        }
        const Size avail = less(child_avail, nodes_[item.node].margin.x());
        // A new main size can change the cross size, as when text wraps at another width, so the
        // item is measured again before the line's extent is taken.
        const glm::vec2 measured = compute(item.node, inner_w, inner_h, row ? Size(grown) : force_cross,
                                           row ? force_cross : Size(grown), avail, false);
        item.cross = cross_of(measured);
      }
    }
    for (std::size_t i = line.begin; i < line.end; ++i)
      line.cross = std::max(line.cross, items[i].outer_cross());
    // A single line takes the whole known cross size, so that alignment and stretching work
    // against the box and not against the largest item.
    if (lines.size() == 1 && inner_cross) line.cross = *inner_cross;
    // In `extent`, x stands for the main axis in either direction; the result is turned into width
    // and height below.
    extent.x = std::max(extent.x, line.used);
    total_cross += line.cross;
  }
  if (lines.size() > 1) total_cross += gap_cross * static_cast<float>(lines.size() - 1);
  const glm::vec2 content = row ? glm::vec2{extent.x, total_cross} : glm::vec2{total_cross, extent.x};
  if (!place) return content;

  // Placing: the inner sizes are final here.
  const LayoutNode& parent = nodes_[n];
  const glm::vec2 inner_corner{parent.border.left + parent.padding.left,
                               parent.border.top + parent.padding.top};
  const bool main_scrolls = (row ? st.overflow.x : st.overflow.y) == OverflowAxis::Scroll;
  glm::vec2 reach{0.0f};  // farthest margin-box corner, from the padding box corner
  float cross_at = 0.0f;
  for (const FlexLine& line : lines) {
    const std::size_t count = line.end - line.begin;
    float free = inner_main.value_or(line.used) - line.used;
    // Content longer than a scrolling box starts at its start, so that all of it can be scrolled to.
    if (free < 0.0f && main_scrolls) free = 0.0f;
    float at = 0.0f;
    float between = gap_main;
    switch (st.justify_content) {
      case JustifyContent::Start:
        break;
      case JustifyContent::Center:
        // Negative space makes a centred line stick out equally on both sides: 500 in a box of 300
        // starts at -100.
        at = free / 2.0f;
        break;
      case JustifyContent::End:
        at = free;
        break;
      case JustifyContent::SpaceBetween:
        // Three items with 60 to spare and a gap of 10 end up 40 apart. A single item, or a line
        // without spare space, starts at the beginning.
        if (count > 1 && free > 0.0f) between += free / static_cast<float>(count - 1);
        break;
    }
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const FlexItem item = items[i];
      float cross_size = item.cross;
      // Stretching is settled here against the line's extent, which covers wrapped lines too.
      // Limits can still change the size, so alignment and the step to the next item use what
      // `compute` returns.
      if (item.stretch)
        cross_size = std::max(0.0f, line.cross - item.margin_cross_start - item.margin_cross_end);
      const glm::vec2 wanted = row ? glm::vec2{item.main, cross_size} : glm::vec2{cross_size, item.main};
      const Size avail = less(child_avail, nodes_[item.node].margin.x());
      const glm::vec2 size = compute(item.node, inner_w, inner_h, wanted.x, wanted.y, avail, true);
      const float outer_cross = cross_of(size) + item.margin_cross_start + item.margin_cross_end;
      float offset = 0.0f;
      switch (st.align_items) {
        case AlignItems::Start:
        case AlignItems::Stretch:
          break;
        case AlignItems::Center:
          offset = (line.cross - outer_cross) / 2.0f;
          break;
        case AlignItems::End:
          offset = line.cross - outer_cross;
          break;
      }
      const float main_pos = at + item.margin_main_start;
      const float cross_pos = cross_at + offset + item.margin_cross_start;
      const glm::vec2 local = row ? glm::vec2{main_pos, cross_pos} : glm::vec2{cross_pos, main_pos};
      // Positions in the flow count from the content corner; `local` counts from the border-box
      // corner, hence the shift.
      nodes_[item.node].local = inner_corner + local;
      const Edges m = nodes_[item.node].margin;
      reach = glm::max(reach, local + size + glm::vec2{m.right, m.bottom});
      at += main_of(size) + item.margin_main_start + item.margin_main_end + between;
    }
    cross_at += line.cross + gap_cross;
  }
  // `reach` was gathered from the content corner, so both paddings are added: children reaching to
  // 180 with 10 on each side make 200.
  nodes_[n].content = reach + glm::vec2{parent.padding.x(), parent.padding.y()};
  return content;
}

// Any overflow but `Visible` cuts the children off, scrolling included.
bool clips(OverflowAxis axis) {
  return axis != OverflowAxis::Visible;
}

template <class C>
void write_if_different(World& world, Entity e, const C& value) {
  // Equal values are not written, so that whoever watches the component for changes is not woken
  // for nothing.
  const C* old = world.get<C>(e);
  if (!old) {
    world.insert(e, value);
  } else if (!(*old == value)) {
    *world.get_mut<C>(e) = value;
  }
}

// The lists for one tree. Nodes refer to each other by index into `nodes`. Clearing keeps the
// vectors' memory for the next tree.
struct TreeBuild {
  std::vector<LayoutNode> nodes;
  std::vector<uint32_t> children;
  std::vector<Entity> hidden;

  void clear() {
    nodes.clear();
    children.clear();
    hidden.clear();
  }
};

// Every node of a tree is remembered with the components it has, so that losing one is noticed.
void remember(const World& world, Entity e, const AssetStore<Image>* images, UiTreeCache& cache) {
  cache.members.push_back(e);
  cache.kinds.push_back(ui_kinds(world, e));
  if (const UiImage* image = world.get<UiImage>(e)) {
    // The size is noted beside the handle, and left empty while the store lacks the image, so that
    // a later load or resize can be told from the state used here.
    const Image* pixels = images ? images->get(image->image) : nullptr;
    cache.images.push_back(
        {e, image->image, pixels ? std::optional(glm::uvec2{pixels->width, pixels->height}) : std::nullopt});
  }
}

// Gathers the displayed part of a tree in child order; what lies under a node that is not displayed
// is only remembered, so that its boxes can be marked.
void gather_hidden(const World& world, Entity e, const AssetStore<Image>* images, TreeBuild& tree,
                   UiTreeCache& cache) {
  // The walk ends at an entity without a `UiNode`; UI nodes directly below such an entity are
  // roots of their own in `update_roots`.
  if (!world.has<UiNode>(e)) return;
  tree.hidden.push_back(e);
  remember(world, e, images, cache);
  if (const Children* kids = world.get<Children>(e)) {
    for (const Entity c : kids->entities)
      gather_hidden(world, c, images, tree, cache);
  }
}

// Adds `e` and its displayed descendants depth first and returns its index. `e` must have a
// `UiNode` and be displayed, which the callers check. Nodes are named by index, because the
// recursion can reallocate the list and leave references dangling.
uint32_t gather(const World& world, Entity e, float scale, const AssetStore<Image>* images, TreeBuild& tree,
                UiTreeCache& cache) {
  remember(world, e, images, cache);
  const uint32_t index = static_cast<uint32_t>(tree.nodes.size());
  tree.nodes.emplace_back();
  const UiNode* style = world.get<UiNode>(e);
  {
    LayoutNode& node = tree.nodes.back();
    node.entity = e;
    node.style = style;
    node.text = world.get<UiText>(e);
    const auto percent = [](Val v) { return v.unit == Val::Unit::Percent; };
    node.width = style->width;
    node.height = style->height;
    node.min_width = style->min_width;
    node.max_width = style->max_width;
    node.min_height = style->min_height;
    node.max_height = style->max_height;
    node.absolute = style->position_type == PositionType::Absolute;
    node.width_auto = style->width.is_auto();
    node.height_auto = style->height.is_auto();
    node.grow = style->flex_grow;
    node.uses_percent = percent(style->width) || percent(style->height) || percent(style->min_width) ||
                        percent(style->max_width) || percent(style->min_height) || percent(style->max_height);
    if (node.text) {
      node.old_text = world.get<UiTextLayout>(e);
      // `source_tick` is from the run that laid the kept text out, so a text written after it
      // counts as changed.
      node.text_unchanged =
          node.old_text && world.component_ticks<UiText>(e)->changed <= node.old_text->source_tick;
    }
    node.padding = resolve_edges(style->padding, scale);
    node.border = resolve_edges(style->border, scale);
    node.margin = resolve_edges(style->margin, scale);
    if (const UiImage* image = world.get<UiImage>(e); image && images) {
      if (const Image* pixels = images->get(image->image)) {
        // One image pixel counts as one UI pixel: 64 × 32 at scale 2 takes 128 × 64 physical
        // pixels.
        node.image_size =
            glm::vec2{static_cast<float>(pixels->width), static_cast<float>(pixels->height)} * scale;
      }
    }
  }
  const Children* kids = world.get<Children>(e);
  if (!kids) return index;
  // The node's children take one block of the list, filled as each one is gathered.
  uint32_t count = 0;
  for (const Entity c : kids->entities) {
    const UiNode* child = world.get<UiNode>(c);
    count += child && child->display != Display::None ? 1 : 0;
  }
  const auto block = static_cast<uint32_t>(tree.children.size());
  // The room is taken before the recursion, so that the blocks of deeper nodes come after it and
  // this one stays in one piece. `count` must match the children gathered below, or leftover
  // entries would point to node 0.
  tree.children.resize(std::size_t{block} + count);
  tree.nodes[index].first_child = block;
  tree.nodes[index].child_count = count;
  uint32_t at = block;
  for (const Entity c : kids->entities) {
    const UiNode* child = world.get<UiNode>(c);
    if (!child) continue;
    if (child->display == Display::None) {
      gather_hidden(world, c, images, tree, cache);
      continue;
    }
    // The index goes into a local first, as the call may reallocate the list that receives it.
    const uint32_t gathered = gather(world, c, scale, images, tree, cache);
    tree.children[at++] = gathered;
  }
  return index;
}

// Draw order inside one tree: the root and every node with a `GlobalZIndex` open a layer, in the order
// they are met. Inside a layer a node comes before its children, and siblings go by `ZIndex`, then
// child order. The layers of all trees are then ordered by their global value, ties by root age and
// the order they were met.
class Stacker {
 public:
  // `top` is the node that opens the layer, and `nodes` holds indices into the tree, from back to
  // front.
  struct Layer {
    int32_t z = 0;
    uint32_t top = 0;
    std::vector<uint32_t> nodes{};
  };

  Stacker(const World& world, const TreeBuild& tree) : world_(world), tree_(tree) {}

  // Finds all layers first and fills them afterwards, so that their order depends on where their
  // top nodes are met. The list is moved out, so a `Stacker` serves one call.
  std::vector<Layer> layers(uint32_t root) {
    find_layers(root, true);
    for (Layer& layer : layers_)
      emit(layer.top, true, layer.nodes);
    return std::move(layers_);
  }

 private:
  const GlobalZIndex* global(uint32_t n) const { return world_.get<GlobalZIndex>(tree_.nodes[n].entity); }
  void find_layers(uint32_t n, bool is_root) {
    const GlobalZIndex* g = global(n);
    if (is_root || g) layers_.push_back({g ? g->value : 0, n, {}});
    const LayoutNode& node = tree_.nodes[n];
    for (uint32_t i = 0; i < node.child_count; ++i)
      find_layers(tree_.children[node.first_child + i], false);
  }
  void emit(uint32_t n, bool layer_top, std::vector<uint32_t>& out) {
    // A node with its own `GlobalZIndex` already opened a layer and leaves this one together with
    // its subtree.
    if (!layer_top && global(n)) return;
    out.push_back(n);
    const LayoutNode& node = tree_.nodes[n];
    bool ordered = false;
    // Without a `ZIndex` on any child the child order is already right, and the sort is saved.
    for (uint32_t i = 0; i < node.child_count && !ordered; ++i) {
      ordered = world_.has<ZIndex>(tree_.nodes[tree_.children[node.first_child + i]].entity);
    }
    if (!ordered) {
      for (uint32_t i = 0; i < node.child_count; ++i)
        emit(tree_.children[node.first_child + i], false, out);
      return;
    }
    // (z, place among the children, node): sorting keeps the child order among equal values.
    std::vector<std::array<int64_t, 3>> kids;
    kids.reserve(node.child_count);
    for (uint32_t i = 0; i < node.child_count; ++i) {
      const uint32_t c = tree_.children[node.first_child + i];
      const ZIndex* z = world_.get<ZIndex>(tree_.nodes[c].entity);
      // A missing value counts as 0: children with 5, none and -1 come out as third, second,
      // first.
      kids.push_back({z ? z->value : 0, i, c});
    }
    std::sort(kids.begin(), kids.end());
    for (const auto& kid : kids)
      emit(static_cast<uint32_t>(kid[2]), false, out);
  }

  const World& world_;
  const TreeBuild& tree_;
  std::vector<Layer> layers_;
};

// A box waiting for its place in the draw order, which is known once every tree has its layers.
struct PendingBox {
  Entity entity;
  LayoutBox box;
  uint32_t tree = 0;
  // The layer's index within its own tree. The final stack index is that layer's first place plus
  // `place`.
  uint32_t layer = 0;
  uint32_t place = 0;
};

// What one layout run shares between the trees it lays out.
struct LayoutRun {
  World& world;
  float scale = 1.0f;
  glm::vec2 viewport{0.0f};
  FontFace* face = nullptr;
  const AssetStore<Image>* images = nullptr;
  TreeBuild tree{};
  SolverScratch solver{};
  std::vector<std::pair<uint32_t, uint32_t>> slots{};  // (layer, place) by node of the tree
  std::vector<PendingBox> boxes{};
  uint32_t laid_out = 0;
};

// Corners, scrolling and clipping of a solved tree, top-down; scroll positions are kept in range here.
void place_boxes(LayoutRun& run, uint32_t tree_index, uint32_t root,
                 const std::vector<Stacker::Layer>& layers) {
  World& world = run.world;
  TreeBuild& tree = run.tree;
  std::vector<std::pair<uint32_t, uint32_t>>& slot = run.slots;
  // Turns the layer lists round into a lookup by node. Each node is in exactly one layer, so what
  // the previous tree left here is overwritten.
  slot.resize(tree.nodes.size());
  for (uint32_t l = 0; l < layers.size(); ++l) {
    for (uint32_t i = 0; i < layers[l].nodes.size(); ++i)
      slot[layers[l].nodes[i]] = {l, i};
  }
  struct Visit {
    uint32_t node;
    glm::vec2 parent_corner;
    UiBounds clip;
  };
  std::vector<Visit> pending{{root, {0.0f, 0.0f}, LayoutBox{}.clip}};
  while (!pending.empty()) {
    const Visit visit = pending.back();
    pending.pop_back();
    LayoutNode& node = tree.nodes[visit.node];
    const UiNode& st = *node.style;
    LayoutBox box;
    box.position = visit.parent_corner + node.local;
    box.size = node.size;
    box.border_left = node.border.left;
    box.border_right = node.border.right;
    box.border_top = node.border.top;
    box.border_bottom = node.border.bottom;
    box.visible_size = {std::max(0.0f, node.size.x - node.border.x()),
                        std::max(0.0f, node.size.y - node.border.y())};
    box.content_size = node.content;
    box.scale = run.scale;
    box.clip = visit.clip;

    glm::vec2 scroll{0.0f};
    if (const ScrollPosition* position = world.get<ScrollPosition>(node.entity)) {
      const glm::vec2 range = box.scroll_range();
      ScrollPosition kept;
      // An offset is held within its range, so 500 over a range of 200 becomes 200. An axis that
      // does not scroll goes back to 0.
      kept.offset.x =
          st.overflow.x == OverflowAxis::Scroll ? std::clamp(position->offset.x, 0.0f, range.x) : 0.0f;
      kept.offset.y =
          st.overflow.y == OverflowAxis::Scroll ? std::clamp(position->offset.y, 0.0f, range.y) : 0.0f;
      // NaN passes through `clamp` unchanged and would spread to the positions of the descendants,
      // so both axes go back to 0.
      if (std::isnan(position->offset.x) || std::isnan(position->offset.y)) kept.offset = {0.0f, 0.0f};
      if (!(kept == *position)) *world.get_mut<ScrollPosition>(node.entity) = kept;
      scroll = kept.offset;
    }
    UiBounds child_clip = visit.clip;
    const UiBounds padding_box{box.position + glm::vec2{node.border.left, node.border.top},
                               box.position + node.size - glm::vec2{node.border.right, node.border.bottom}};
    // Children are cut at the inner edge of the border, each axis by itself, and within the clip
    // handed down. The node's own box keeps the clip it was given.
    if (clips(st.overflow.x)) {
      child_clip.min.x = std::max(child_clip.min.x, padding_box.min.x);
      child_clip.max.x = std::min(child_clip.max.x, padding_box.max.x);
    }
    if (clips(st.overflow.y)) {
      child_clip.min.y = std::max(child_clip.min.y, padding_box.min.y);
      child_clip.max.y = std::min(child_clip.max.y, padding_box.max.y);
    }
    // Pushed last child first, so that they are taken off in child order. Scrolling shifts the
    // corner the children start from; the node and the clip stay where they are.
    for (uint32_t i = node.child_count; i-- > 0;) {
      pending.push_back({tree.children[node.first_child + i], box.position - scroll, child_clip});
    }
    run.boxes.push_back({node.entity, box, tree_index, slot[visit.node].first, slot[visit.node].second});
  }
}

// Lays one tree out again. True when its layers differ from those it had, so that the draw order of
// the whole UI must be made anew.
bool lay_out_tree(LayoutRun& run, uint32_t tree_index, UiTreeCache& cache, UiRetained& kept) {
  World& world = run.world;
  TreeBuild& tree = run.tree;
  tree.clear();
  cache.members.clear();
  cache.kinds.clear();
  cache.images.clear();
  bool same = true;
  if (world.get<UiNode>(cache.root)->display == Display::None) {
    gather_hidden(world, cache.root, run.images, tree, cache);
    // Hiding a tree affects the draw order only if it had layers before.
    same = cache.layers.empty();
    cache.layers.clear();
  } else {
    const uint32_t root = gather(world, cache.root, run.scale, run.images, tree, cache);
    Solver solver(tree.nodes, tree.children, run.face, run.scale, run.solver);
    solver.place_absolute(root, {0.0f, 0.0f}, run.viewport, {0.0f, 0.0f});
    const std::vector<Stacker::Layer> stacked = Stacker(world, tree).layers(root);
    place_boxes(run, tree_index, root, stacked);
    // Layers that stayed as they were keep their lists and their place in the draw order.
    same = stacked.size() == cache.layers.size();
    cache.layers.resize(stacked.size());
    for (std::size_t l = 0; l < stacked.size(); ++l) {
      UiLayer& layer = cache.layers[l];
      const auto& nodes = stacked[l].nodes;
      bool layer_same = layer.z == stacked[l].z && layer.nodes.size() == nodes.size();
      for (std::size_t i = 0; layer_same && i < nodes.size(); ++i)
        layer_same = layer.nodes[i] == tree.nodes[nodes[i]].entity;
      // `stack_base` is not touched, so that boxes can still be numbered from it when no new order
      // is needed.
      if (layer_same) continue;
      same = false;
      layer.z = stacked[l].z;
      layer.nodes.clear();
      for (const uint32_t n : nodes)
        layer.nodes.push_back(tree.nodes[n].entity);
    }
    // Texts are stored after placing, when the component pointers in the nodes are no longer read.
    // The tick is set first, so that the next run can tell whether the source has changed since.
    for (auto& [e, text] : solver.new_texts()) {
      text.source_tick = world.change_tick();
      write_if_different(world, e, text);
    }
  }
  for (const Entity e : tree.hidden) {
    const LayoutBox* old = world.get<LayoutBox>(e);
    if (!old) {
      LayoutBox box;
      box.displayed = false;
      world.insert(e, box);
    } else if (old->displayed) {
      // Just the flag changes; the box keeps its last position and size.
      world.get_mut<LayoutBox>(e)->displayed = false;
    }
  }
  for (const Entity e : cache.members) {
    // The table is indexed by entity index and grows to the highest one met.
    if (e.index >= kept.root_of.size()) kept.root_of.resize(std::size_t{e.index} + 1);
    kept.root_of[e.index] = {e, cache.root};
  }
  // Counts remembered nodes, those not displayed included.
  run.laid_out += static_cast<uint32_t>(cache.members.size());
  return !same;
}

// The trees in root order: nodes without a UI parent, oldest first, so that later windows draw above
// earlier ones. True when the roots differ from the kept ones.
bool update_roots(World& world, UiRetained& kept) {
  struct RootKey {
    Tick added = 0;
    Entity entity;
  };
  std::vector<RootKey> roots;
  bool same = true;
  for (auto [e, node, parent] : world.query<Entity, const UiNode, Optional<const Parent>>()) {
    if (parent && world.has<UiNode>(parent->entity)) continue;
    const Tick added = world.component_ticks<UiNode>(e)->added;
    roots.push_back({added, e});
    const auto found = kept.tree_of_root.find(e);
    // The tick must match too: an entity that lost its `UiNode` and got another one counts as a
    // new root.
    same = same && found != kept.tree_of_root.end() && kept.trees[found->second].added == added;
  }
  // If each root is known and their number is equal, the two sets are the same, and so is their
  // order.
  if (same && roots.size() == kept.trees.size()) return false;

  // Roots added in the same tick go by entity index, which makes the order independent of the
  // query's.
  std::sort(roots.begin(), roots.end(), [](const RootKey& a, const RootKey& b) {
    return a.added != b.added ? a.added < b.added : a.entity.index < b.entity.index;
  });
  std::vector<UiTreeCache> trees;
  trees.reserve(roots.size());
  for (const RootKey& root : roots) {
    const auto found = kept.tree_of_root.find(root.entity);
    if (found != kept.tree_of_root.end() && kept.trees[found->second].added == root.added) {
      // A surviving root takes its cache along, layers included. Caches of roots that are gone are
      // dropped with the old list.
      trees.push_back(std::move(kept.trees[found->second]));
    } else {
      trees.push_back(UiTreeCache{.root = root.entity, .added = root.added});
    }
  }
  kept.trees = std::move(trees);
  // Positions in `trees` have changed, so the lookup is built anew.
  kept.tree_of_root.clear();
  for (uint32_t t = 0; t < kept.trees.size(); ++t)
    kept.tree_of_root.emplace(kept.trees[t].root, t);
  return true;
}

// Orders every layer of every tree, gives each its first place in `UiStack` and moves the boxes of the
// trees that were not laid out again when their place changed.
void order_layers(World& world, UiRetained& kept, const std::vector<bool>& laid_out) {
  kept.order.clear();
  for (uint32_t t = 0; t < kept.trees.size(); ++t) {
    for (uint32_t l = 0; l < kept.trees[t].layers.size(); ++l)
      kept.order.emplace_back(t, l);
  }
  // Pairs are listed by tree and then by layer, and a stable sort keeps that among equal values.
  // With layers of 0 and 5 in the first tree and 0 in the second, the first tree's 5 comes last.
  std::stable_sort(kept.order.begin(), kept.order.end(), [&kept](const auto& a, const auto& b) {
    return kept.trees[a.first].layers[a.second].z < kept.trees[b.first].layers[b.second].z;
  });
  UiStack stack;
  uint32_t next = 0;
  for (const auto& [t, l] : kept.order) {
    UiLayer& layer = kept.trees[t].layers[l];
    // A tree laid out in this run gets its boxes at the end of `ui_layout_system`, numbered from
    // the new base. The others are moved here: a layer of three nodes starting at 7 gets 7, 8 and
    // 9.
    if (layer.stack_base != next && !laid_out[t]) {
      for (uint32_t i = 0; i < layer.nodes.size(); ++i) {
        const LayoutBox* box = world.get<LayoutBox>(layer.nodes[i]);
        if (box && box->stack_index != next + i)
          world.get_mut<LayoutBox>(layer.nodes[i])->stack_index = next + i;
      }
    }
    layer.stack_base = next;
    next += static_cast<uint32_t>(layer.nodes.size());
    stack.order.insert(stack.order.end(), layer.nodes.begin(), layer.nodes.end());
  }
  const UiStack* old = world.resource<UiStack>();
  if (!old || old->order != stack.order) world.insert_resource(std::move(stack));
  kept.order_changed = true;
}

}  // namespace

// The steps depend on each other: the roots settle the tree indices, laying out gives the layers,
// ordering gives each layer its first place, and the boxes are written last because they need that
// place.
void ui_layout_system(World& world) {
  const Window* window = world.resource<Window>();
  const WindowResolution resolution = window ? window->resolution : WindowResolution{};
  const float ui_scale = world.has_resource<UiScale>() ? world.resource<UiScale>()->scale : 1.0f;
  const float scale = ui_layout_scale(ui_scale, resolution.scale());
  const glm::vec2 viewport{static_cast<float>(resolution.physical_width),
                           static_cast<float>(resolution.physical_height)};
  const UiFont* font = world.resource<UiFont>();
  // Null without a font; text then adds nothing to an automatic size.
  const void* font_identity = font && font->face ? font->face->identity() : nullptr;

  UiRetained* kept = world.resource_mut<UiRetained>();
  if (!kept) kept = &world.insert_resource(UiRetained{});
  if (kept->scale != scale || kept->viewport != viewport || kept->font != font_identity) {
    // Every length depends on these: nothing kept is of use.
    *kept = UiRetained{};
    kept->scale = scale;
    kept->viewport = viewport;
    kept->font = font_identity;
  } else {
    mark_changed_trees(world, *kept);
  }
  kept->nodes_laid_out = 0;
  bool reorder = update_roots(world, *kept);

  LayoutRun run{world, scale, viewport};
  run.images = world.resource<AssetStore<Image>>();
  // Made after `update_roots`, since the flags go by position in the new list of trees.
  std::vector<bool> laid_out(kept->trees.size(), false);
  for (uint32_t t = 0; t < kept->trees.size(); ++t) {
    UiTreeCache& tree = kept->trees[t];
    if (!tree.relayout) continue;
    // Shaping fills the font's cache, so the font is taken for writing only when there is text to lay out.
    if (!run.face && font_identity) run.face = &*world.resource_mut<UiFont>()->face;
    // The call stands on the left of `||`, so that it runs even when `reorder` is already true.
    reorder = lay_out_tree(run, t, tree, *kept) || reorder;
    tree.relayout = false;
    tree.rebuild_quads = true;
    laid_out[t] = true;
  }
  if (reorder) order_layers(world, *kept, laid_out);
  for (PendingBox& pending : run.boxes) {
    const UiLayer& layer = kept->trees[pending.tree].layers[pending.layer];
    // Without a reorder the base is the one from an earlier run, which still holds because no
    // layer changed.
    pending.box.stack_index = layer.stack_base + pending.place;
    write_if_different(world, pending.entity, pending.box);
  }
  kept->nodes_laid_out = run.laid_out;
  kept->last_run = world.change_tick();
  if (run.face && run.laid_out > 0) run.face->trim_cache();
}

}  // namespace engine
