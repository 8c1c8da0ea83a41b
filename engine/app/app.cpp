/*
 * Drives the program frame by frame: `run` repeats `update`, which advances the clock, ages
 * messages and runs the schedules in a fixed order over one world. Schedules are created when
 * systems are first added under their label, and ordering labels are checked across all of them
 * before Startup runs. State changes take effect between PreUpdate and Update.
 */
#include "engine/app/app.hpp"

#include <fmt/format.h>

#include "engine/log/console.hpp"

namespace engine {

App::App() : clock_(std::make_unique<SteadyClock>()) {
  world_.insert_resource(Time{});
  world_.insert_resource(ExitRequest{});
}

ManualClock& App::use_manual_clock(std::chrono::nanoseconds step) {
  auto clock = std::make_unique<ManualClock>(step);
  ManualClock& ref = *clock;
  clock_ = std::move(clock);
  return ref;
}

Schedule& App::schedule_for(const ScheduleLabel& label) {
  auto it = schedules_.find(label);
  if (it == schedules_.end()) it = schedules_.emplace(label, Schedule(schedule_name(label))).first;
  return it->second;
}

const Schedule* App::schedule(const ScheduleLabel& label) const {
  const auto it = schedules_.find(label);
  return it == schedules_.end() ? nullptr : &it->second;
}

// A label without systems is skipped, so a state value needs no enter or exit schedule.
void App::run_schedule(const ScheduleLabel& label) {
  const auto it = schedules_.find(label);
  if (it != schedules_.end()) it->second.run(world_);
}

void App::check_labels() const {
  // Names are gathered from every schedule before any label is checked, as a target may live in a
  // schedule visited later.
  std::set<std::string_view> systems;
  std::set<std::string_view> sets(declared_sets_.begin(), declared_sets_.end());
  for (const auto& [label, schedule] : schedules_) {
    schedule.for_each_system([&](const SystemConfig& config) {
      systems.insert(config.name());
      sets.insert(config.sets().begin(), config.sets().end());
    });
  }
  for (const auto& [label, schedule] : schedules_) {
    schedule.for_each_system([&](const SystemConfig& config) {
      for (const auto* targets : {&config.before_labels(), &config.after_labels()}) {
        for (const SystemLabel& target : *targets) {
          const bool set = target.kind == SystemLabel::Kind::Set;
          if (set ? sets.contains(target.name) : systems.contains(target.name)) continue;
          fatal(fmt::format("{} is ordered against the {} {}, which {}", config.name(),
                            set ? "set" : "system", target.name,
                            set ? "no plugin declared and no system is in" : "no schedule of the app has"));
        }
      }
    });
  }
}

void App::prepare_schedules() {
  check_labels();
  for (auto& [label, schedule] : schedules_)
    schedule.prepare();
}

void App::update() {
  // A frame's lines go out together at its end; warnings and errors still at once.
  const log::ConsoleHold hold_lines;
  if (!started_) {
    // Labels are checked here once; a schedule given systems later only reorders itself when run.
    started_ = true;
    prepare_schedules();
    run_schedule(Startup);
  }
  // Removals stay readable for this frame and the next, like messages.
  world_.forget_removals_before(previous_frame_start_);
  // If frames start at ticks 10, 25 and 40, the third forgets removals before 25, keeping the
  // second frame's.
  previous_frame_start_ = world_.change_tick();
  advance(*world_.resource_mut<Time>(), clock_->frame_delta());
  for (const auto& update_messages : message_updates_)
    update_messages(world_);
  run_schedule(First);
  run_schedule(PreUpdate);
  // A request made by the exit or enter systems of a change waits for the next frame's transition
  // of that state.
  for (const auto& transition : transitions_)
    transition(*this);
  run_schedule(StateTransition);
  run_schedule(Update);
  run_schedule(PostUpdate);
  run_schedule(Last);
}

int App::run() {
  for (;;) {
    update();
    // The optional is tested rather than its value, so exit code 0 also ends the loop.
    if (const auto* exit = world_.resource<ExitRequest>(); exit && exit->code) return *exit->code;
  }
}

}  // namespace engine
