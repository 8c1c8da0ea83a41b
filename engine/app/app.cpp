#include "engine/app/app.hpp"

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

void App::run_schedule(const ScheduleLabel& label) {
  const auto it = schedules_.find(label);
  if (it != schedules_.end()) it->second.run(world_);
}

void App::prepare_schedules() {
  for (auto& [label, schedule] : schedules_) schedule.prepare();
}

void App::update() {
  if (!started_) {
    started_ = true;
    prepare_schedules();
    run_schedule(Startup);
  }
  advance(*world_.resource_mut<Time>(), clock_->frame_delta());
  for (const auto& update_messages : message_updates_) update_messages(world_);
  run_schedule(First);
  run_schedule(PreUpdate);
  for (const auto& transition : transitions_) transition(*this);
  run_schedule(StateTransition);
  run_schedule(Update);
  run_schedule(PostUpdate);
  run_schedule(Last);
}

int App::run() {
  for (;;) {
    update();
    if (const auto* exit = world_.resource<ExitRequest>(); exit && exit->code) return *exit->code;
  }
}

}  // namespace engine
