#pragma once
// The developer switches: environment variables read once when the plugin is built, and the aids for
// unattended runs (quit timer, screenshot). With no variable set nothing a player sees changes.

#include <optional>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ecs/system_local.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/time/time.hpp"
#include "shared/records.hpp"
#include "shared/secret.hpp"

namespace client {

inline constexpr std::string_view SCREENSHOT_FILE = "shot.png";

struct AutoLoginCredentials {
  std::string account;
  shared::Secret password;  // held in memory only; never logged or written anywhere
  std::string character;
};

struct AutoLogin {
  std::string addr;                                 // host:port of the automatic connection
  shared::CharLook look;                            // for a character the automatic login has to create
  std::optional<AutoLoginCredentials> credentials;  // none: automatic connection and login are off
  bool create_account_sent = false;
  bool login_sent = false;
  bool create_character_sent = false;
  bool select_sent = false;
};

// Seconds of frame time after which the process exits; 0 is off.
struct QuitAfter {
  float seconds = 0.0f;
};

// Seconds of frame time after which one screenshot is taken; 0 is off.
struct ShotAfter {
  float seconds = 0.0f;
};

struct YBotState {
  bool spawned = false;
};

// "account:password[:character]"; none without a colon or with an empty account. Nothing is trimmed.
[[nodiscard]] std::optional<AutoLoginCredentials> parse_autologin(std::string_view value);
// "key=value" pairs separated by semicolons: body, hair, brows, beard, and skin / hair_color as three
// comma-separated numbers.
shared::CharLook parse_autolook(std::string_view value);
// The whole value as a decimal number, untrimmed; none when it does not read as one.
[[nodiscard]] std::optional<float> parse_decimal(std::string_view value);
// A developer number: as `parse_decimal`, but infinities and NaN count as absent too, since no timer, pose or
// camera setting means anything with them.
[[nodiscard]] std::optional<float> parse_finite_decimal(std::string_view value);

struct DevPlugin final : engine::Plugin {
  void build(engine::App& app) override;
};

struct TimerState {
  float accumulated = 0.0f;
  bool fired = false;
};

// Adds one frame's step; true in the frame whose total first reaches `after` (never when off).
bool timer_due(float after, TimerState& state, float delta_seconds);

// Runs last in the frame, after the renderer has captured this frame's screenshots, and ends the process once
// the timer is due and no screenshot is still being written.
void quit_after_system(engine::Resource<const QuitAfter> quit, engine::Resource<const engine::Time> time,
                       engine::OptionalResource<const engine::ScreenshotsInFlight> screenshots,
                       engine::SystemLocal<TimerState> state);
void screenshot_system(engine::Resource<const ShotAfter> shot, engine::Resource<const engine::Time> time,
                       engine::OptionalResource<engine::Messages<engine::ScreenshotRequest>> screenshots,
                       engine::SystemLocal<TimerState> state);

}  // namespace client
