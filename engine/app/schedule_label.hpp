#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Names one schedule: one of the per-frame ones, or the enter/exit schedule of one state value.
struct ScheduleLabel {
  enum class Kind : uint8_t {
    Startup,
    First,
    PreUpdate,
    StateTransition,
    Update,
    PostUpdate,
    Last,
    Enter,
    Exit
  };

  Kind kind = Kind::Update;
  uint32_t state_type = 0;
  int64_t state_value = 0;
  std::string_view state_name;  // for messages only

  friend bool operator==(const ScheduleLabel& a, const ScheduleLabel& b) {
    return a.kind == b.kind && a.state_type == b.state_type && a.state_value == b.state_value;
  }
  friend auto operator<=>(const ScheduleLabel& a, const ScheduleLabel& b) {
    if (auto c = a.kind <=> b.kind; c != 0) return c;
    if (auto c = a.state_type <=> b.state_type; c != 0) return c;
    return a.state_value <=> b.state_value;
  }
};

// Runs once, before the first frame.
inline constexpr ScheduleLabel Startup{ScheduleLabel::Kind::Startup, 0, 0, {}};
// The per-frame schedules, in the order they run.
inline constexpr ScheduleLabel First{ScheduleLabel::Kind::First, 0, 0, {}};
inline constexpr ScheduleLabel PreUpdate{ScheduleLabel::Kind::PreUpdate, 0, 0, {}};
inline constexpr ScheduleLabel StateTransition{ScheduleLabel::Kind::StateTransition, 0, 0, {}};
inline constexpr ScheduleLabel Update{ScheduleLabel::Kind::Update, 0, 0, {}};
inline constexpr ScheduleLabel PostUpdate{ScheduleLabel::Kind::PostUpdate, 0, 0, {}};
inline constexpr ScheduleLabel Last{ScheduleLabel::Kind::Last, 0, 0, {}};

std::string schedule_name(const ScheduleLabel& label);

}  // namespace engine
