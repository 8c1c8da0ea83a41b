/*
 * Turns environment variables into developer aids: automatic login with a chosen look, a camera
 * zoom, a timed screenshot and a timed exit. DevPlugin::build reads the variables once and stores
 * the parsed values as resources, which the registered systems then use. The two timed systems
 * share timer_due, but each has its own local state, so neither timer disturbs the other.
 */
#include "client/dev/dev.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>

#include "client/app/env.hpp"
#include "client/dev/dev_autologin.hpp"
#include "client/world/camera_zoom.hpp"
#include "engine/app/process_exit.hpp"
#include "engine/diag/diagnostics_plugin.hpp"
#include "engine/log/event.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/window/gl_surface.hpp"
#include "shared/net/protocol.hpp"

namespace client {

namespace {

constexpr std::string_view DEFAULT_HOST = "127.0.0.1";
constexpr float ZOOM_MIN = 0.2f;
constexpr float ZOOM_MAX = 1.8f;

// The result is a view into the same text and must not outlive it; text of nothing but blanks
// gives an empty view.
std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// Returns at least one piece: empty text gives one empty piece, and "a;;b" gives "a", "" and "b".
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  while (true) {
    const auto at = text.find(separator);
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

std::optional<shared::Colour> parse_colour(std::string_view value) {
  std::vector<float> numbers;
  for (const std::string_view item : split(value, ',')) {
    // Items that are not numbers are passed over before the count is checked: "0.5,x,1" leaves two
    // numbers and is refused.
    if (const auto number = parse_decimal(trim(item))) numbers.push_back(*number);
  }
  if (numbers.size() != 3) return std::nullopt;
  return shared::Colour{numbers[0], numbers[1], numbers[2]};
}

std::optional<float> number_from_env(const char* name) {
  const auto text = env_text(name);
  return text ? parse_finite_decimal(*text) : std::nullopt;
}

}  // namespace

// Splits at the first two colons: "ann:pw:Bo" gives account, password and character. Without a
// colon, or with an empty account, there is no result; further colons stay in the character.
std::optional<AutoLoginCredentials> parse_autologin(std::string_view value) {
  const auto first = value.find(':');
  if (first == std::string_view::npos || first == 0) return std::nullopt;
  AutoLoginCredentials credentials;
  credentials.account = value.substr(0, first);
  const std::string_view rest = value.substr(first + 1);
  const auto second = rest.find(':');
  // Without a second colon `second` is npos, and substr then takes the whole rest as the password.
  credentials.password.text = rest.substr(0, second);
  if (second != std::string_view::npos) credentials.character = rest.substr(second + 1);
  return credentials;
}

// Reads pieces such as "body=a; skin=1,0.5,0". Unknown keys and pieces without an equals sign are
// ignored, and a key that is not given keeps its default.
shared::CharLook parse_autolook(std::string_view value) {
  shared::CharLook look;
  for (std::string_view piece : split(value, ';')) {
    piece = trim(piece);
    const auto equals = piece.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = trim(piece.substr(0, equals));
    const std::string_view text = piece.substr(equals + 1);
    if (key == "body") {
      look.body = trim(text);
    } else if (key == "hair") {
      look.hair = trim(text);
    } else if (key == "brows") {
      look.brows = trim(text);
    } else if (key == "beard") {
      look.beard = trim(text);
    } else if (key == "skin" || key == "hair_color") {
      // A colour that does not parse leaves the one in the look untouched.
      if (const auto colour = parse_colour(text)) (key == "skin" ? look.skin : look.hair_color) = *colour;
    }
  }
  return look;
}

std::optional<float> parse_decimal(std::string_view value) {
  // A leading plus sign is allowed, as in any decimal literal; from_chars alone refuses it.
  if (value.starts_with('+')) {
    value.remove_prefix(1);
    // Without this test "+-1" would lose its plus sign and be read as -1.
    if (value.starts_with('-') || value.starts_with('+')) return std::nullopt;
  }
  if (value.empty()) return std::nullopt;
  float number = 0.0f;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The number must use up the whole value: "1.5" passes, "1.5s" does not.
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return number;
}

// from_chars also accepts "inf" and "nan". A NaN would fail both comparisons in timer_due and so
// fire the timer on its first call.
std::optional<float> parse_finite_decimal(std::string_view value) {
  const auto number = parse_decimal(value);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

bool timer_due(float after, TimerState& state, float delta_seconds) {
  if (after <= 0.0f || state.fired) return false;
  state.accumulated += delta_seconds;
  if (after > state.accumulated) return false;
  state.fired = true;
  return true;
}

void quit_after_system(engine::Resource<const QuitAfter> quit, engine::Resource<const engine::Time> time,
                       engine::OptionalResource<const engine::ScreenshotsInFlight> screenshots,
                       engine::SystemLocal<TimerState> state) {
  // `fired` is tested first because timer_due returns true only once, while the exit may have to
  // wait several more frames for screenshots.
  if (!state->fired && !timer_due(quit->seconds, *state, time->delta_seconds)) return;
  // Leaving now would lose images still being made, so the exit is tried again on the next run.
  if (screenshots && screenshots->pending() > 0) return;
  engine::exit_process(0);
}

void screenshot_system(engine::Resource<const ShotAfter> shot, engine::Resource<const engine::Time> time,
                       engine::OptionalResource<engine::Messages<engine::ScreenshotRequest>> screenshots,
                       engine::SystemLocal<TimerState> state) {
  if (!timer_due(shot->seconds, *state, time->delta_seconds)) return;
  // The message resource is optional: without it no request goes out, and the timer is used up
  // either way.
  if (screenshots) screenshots->emit(engine::ScreenshotRequest{std::string(SCREENSHOT_FILE)});
  engine::log::info("client::dev", "[dev] screenshot -> shot.png");
}

void DevPlugin::build(engine::App& app) {
  AutoLogin auto_login;
  // A value that does not parse leaves the credentials empty.
  if (const auto value = env_text("TOVRANE_AUTOLOGIN")) auto_login.credentials = parse_autologin(*value);
  auto_login.addr =
      env_text("TOVRANE_ADDR").value_or(fmt::format("{}:{}", DEFAULT_HOST, shared::net::DEFAULT_PORT));
  if (const auto value = env_text("TOVRANE_AUTOLOOK")) auto_login.look = parse_autolook(*value);
  app.insert_resource(std::move(auto_login));

  // build_app has already added this plugin through the engine plugins; the check avoids a second
  // copy and still serves an app without it.
  if (!app.has_plugin<engine::DiagnosticsPlugin>()) app.add_plugin(engine::DiagnosticsPlugin{});
  if (!app.has_plugin<engine::FrameTimeDiagnosticsPlugin>())
    app.add_plugin(engine::FrameTimeDiagnosticsPlugin{});

  // Zero is the off value of timer_due, so an unset or unreadable variable means no timer although
  // the system is registered.
  app.insert_resource(QuitAfter{number_from_env("TOVRANE_QUIT_AFTER").value_or(0.0f)});
  app.insert_resource(ShotAfter{number_from_env("TOVRANE_SCREENSHOT").value_or(0.0f)});
  if (const auto zoom = number_from_env("TOVRANE_ZOOM")) {
    // Clamped to the range from 0.2 to 1.8, so a value of 3 gives 1.8 and 0 gives 0.2.
    app.insert_resource(CameraZoom{std::min(ZOOM_MAX, std::max(ZOOM_MIN, *zoom))});
  }

  app.add_systems(engine::Startup, engine::system<&auto_connect>());
  app.add_systems(engine::Update, engine::system<&auto_login_system>());
  app.add_systems(engine::Update, engine::system<&screenshot_system>());
  // Ordered after rendering and presenting, so that the process ends with the current frame drawn
  // and shown.
  app.add_systems(
      engine::Last,
      engine::system<&quit_after_system>().after<&engine::render_system>().after<engine::WindowPresent>());
  app.insert_resource_if_absent(YBotState{});
}

}  // namespace client
