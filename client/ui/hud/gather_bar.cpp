/*
 * Measures how far the running gather has come and writes it to the bar's nodes. gather_bar_system
 * takes the elapsed time once per frame, turns it into a fraction and then a percentage, and uses
 * that one percentage for both the fill's width and the label, so the two differ only by the
 * label's rounding. With nothing running it hides the bars and returns before computing a time.
 */
#include "client/ui/hud/gather_bar.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "shared/map.hpp"

namespace client {

namespace {

// Converts the whole seconds and the rest separately: 2.5 s becomes 2 + 500,000,000 /
// 1,000,000,000.
float seconds_between(std::chrono::nanoseconds from, std::chrono::nanoseconds to) {
  const auto span = to - from;
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(span);
  return static_cast<float>(whole.count()) + static_cast<float>((span - whole).count()) / 1'000'000'000.0f;
}

void show(engine::Mut<engine::UiNode>& node, engine::Display display) {
  if (node.read().display != display) node->display = display;
}

}  // namespace

float gather_fraction(float elapsed, float duration_secs) {
  // The comparison is negated because NaN fails it too; a zero divisor never gets past this line.
  if (!(duration_secs > 0.0f)) return 1.0f;
  const float fraction = elapsed / duration_secs;
  // Catches a negative or NaN fraction as well as 0. Of a 3 s gather, 1.5 s gives 0.5, and 4 s is
  // cut to 1 below.
  if (!(fraction > 0.0f)) return 0.0f;
  return std::min(fraction, 1.0f);
}

std::string gather_word(int32_t tx, int32_t ty) {
  const auto prop = shared::prop_at(tx, ty);
  if (!prop) return "Gathering";
  // A prop that is not a tree counts as mining.
  return *prop == shared::PropKind::Tree ? "Chopping" : "Mining";
}

std::string gather_label(std::string_view word, float percent) {
  return fmt::format("{}\u2026 {:.0f}%", word, percent);
}

void gather_bar_system(engine::Resource<const GatherProgress> gather,
                       engine::Resource<const engine::Time> time,
                       engine::Query<engine::UiNode, engine::With<GatherBar>> bars,
                       engine::Query<engine::UiNode, engine::With<GatherBarFill>> fills,
                       engine::Query<engine::UiNode, engine::UiText, engine::With<GatherBarLabel>> labels) {
  const auto& running = gather->running;
  if (!running) {
    for (auto [node] : bars)
      show(node, engine::Display::None);
    return;
  }
  const float elapsed = seconds_between(running->started, time->elapsed);
  const float percent = gather_fraction(elapsed, running->duration_secs) * 100.0f;
  const std::string label = gather_label(gather_word(running->tx, running->ty), percent);

  for (auto [node] : bars)
    show(node, engine::Display::Flex);
  const engine::Val width = engine::Val::percent(percent);
  for (auto [node] : fills) {
    if (node.read().width != width) node->width = width;
  }
  for (auto [node, text] : labels) {
    if (text.read().text != label) text->text = label;
    show(node, engine::Display::Flex);
  }
}

}  // namespace client
