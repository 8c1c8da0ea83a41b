#pragma once
// The progress bar of a running gather: a frame above the bottom of the screen, a fill growing from the left
// and a label with the kind of work and the percentage done. The client runs it on the app's clock and never
// ends a gather itself.

#include <chrono>
#include <string>

#include "client/app/state.hpp"
#include "client/ui/hud/hud_tree.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

namespace client {

// The share of the gather done after `elapsed` seconds, in [0, 1]; a duration of zero or less, or one that
// is not a number, counts as done.
float gather_fraction(float elapsed, float duration_secs);

// "Chopping", "Mining" or "Gathering", by what stands on the tile.
std::string gather_word(int32_t tx, int32_t ty);

// "Chopping… 50%": the percent rounded half to even.
std::string gather_label(std::string_view word, float percent);

// Shows the bar while a gather runs and hides it otherwise; while hidden, fill and label keep their last
// values. Each node is written only when its value differs.
void gather_bar_system(engine::Resource<const GatherProgress> gather,
                       engine::Resource<const engine::Time> time,
                       engine::Query<engine::UiNode, engine::With<GatherBar>> bars,
                       engine::Query<engine::UiNode, engine::With<GatherBarFill>> fills,
                       engine::Query<engine::UiNode, engine::UiText, engine::With<GatherBarLabel>> labels);

}  // namespace client
