/*
 * Turns a label into the name its schedule carries, for instance in a dependency cycle report.
 * State schedules add the state's name and numeric value: entering value 2 of `Menu` gives
 * `OnEnter(Menu=2)`.
 */
#include "engine/app/schedule_label.hpp"

#include <fmt/format.h>

namespace engine {

std::string schedule_name(const ScheduleLabel& label) {
  switch (label.kind) {
    case ScheduleLabel::Kind::Startup:
      return "Startup";
    case ScheduleLabel::Kind::First:
      return "First";
    case ScheduleLabel::Kind::PreUpdate:
      return "PreUpdate";
    case ScheduleLabel::Kind::StateTransition:
      return "StateTransition";
    case ScheduleLabel::Kind::Update:
      return "Update";
    case ScheduleLabel::Kind::PostUpdate:
      return "PostUpdate";
    case ScheduleLabel::Kind::Last:
      return "Last";
    case ScheduleLabel::Kind::Enter:
      return fmt::format("OnEnter({}={})", label.state_name, label.state_value);
    case ScheduleLabel::Kind::Exit:
      return fmt::format("OnExit({}={})", label.state_name, label.state_value);
  }
  // Reached only by a value outside the enumerators, which all return above.
  return "?";
}

}  // namespace engine
