// Combat and experience effects, and the gathering bar.

#include <utility>

#include "client/net/dispatch_handlers.hpp"

namespace client::dispatch {

void handle(DispatchTargets& t, sm::Attack m) {
  t.fx.emit(FxEvent{FxEvent::Attack{std::move(m.attacker_id), m.attacker_pos, m.target_pos, m.damage,
                                    m.attacker_type, m.target_type}});
}

void handle(DispatchTargets& t, sm::Heal m) {
  t.fx.emit(FxEvent{FxEvent::Heal{m.target_pos, m.amount}});
}

void handle(DispatchTargets& t, sm::Xp m) {
  t.fx.emit(FxEvent{FxEvent::Xp{m.target_pos, m.amount}});
}

// A new gather replaces a running one. Stamped on the app's clock, which the bar runs on.
void handle(DispatchTargets& t, sm::GatherStart m) {
  t.gather->running = GatherProgress::Running{t.time->elapsed, m.tx, m.ty, m.duration_secs};
}

void handle(DispatchTargets& t, sm::GatherEnd) {
  t.gather->running.reset();
}

}  // namespace client::dispatch
