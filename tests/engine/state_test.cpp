/*
 * Drives a small state machine through App::update and checks, from logged lines, which enter,
 * exit and per-frame systems ran and in what order. The fixture registers its logging systems
 * before the first update; a test then writes a request, updates and drains the log. A request
 * changes the current state during an update, not when it is written, so the assertions follow
 * one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.hpp"

namespace {

using namespace engine;

enum class Mode { Menu, Play, Pause };

struct Log {
  std::vector<std::string> lines;
};

// The line is captured by value because the system outlives this call. It also goes into the
// system's name, which keeps the registrations apart.
SystemConfig logger(std::string line) {
  return system([line](Resource<Log> log) { log->lines.push_back(line); }, "test::log_" + line);
}

struct States : ::testing::Test {
  App app;

  void SetUp() override {
    app.insert_resource(Log{}).init_state(Mode::Menu);
    app.add_systems(on_enter(Mode::Menu), logger("enter Menu"));
    app.add_systems(on_exit(Mode::Menu), logger("exit Menu"));
    app.add_systems(on_enter(Mode::Play), logger("enter Play"));
    app.add_systems(on_exit(Mode::Play), logger("exit Play"));
    app.add_systems(on_enter(Mode::Pause), logger("enter Pause"));
    app.add_systems(Update, logger("play frame").run_if(in_state(Mode::Play)));
  }
  void request(Mode mode) { app.world().resource_mut<StateRequest<Mode>>()->set(mode); }
  // Empties the log as it reads it, so the next call returns just the lines written since.
  std::vector<std::string> take_log() { return std::exchange(app.world().resource_mut<Log>()->lines, {}); }
  Mode current() { return app.world().resource<CurrentState<Mode>>()->value; }
};

using Lines = std::vector<std::string>;

TEST_F(States, InitialEnterRunsOnceAtStart) {
  app.update();
  app.update();
  EXPECT_EQ(take_log(), Lines{"enter Menu"});
}

TEST_F(States, TransitionRunsExitThenEnterAndTheLastRequestWins) {
  app.update();
  take_log();
  request(Mode::Pause);
  request(Mode::Play);
  app.update();
  EXPECT_EQ(current(), Mode::Play);
  EXPECT_EQ(take_log(), (Lines{"exit Menu", "enter Play", "play frame"}));
  request(Mode::Play);  // already there: no transition
  app.update();
  EXPECT_EQ(take_log(), Lines{"play frame"});
}

TEST_F(States, RequestFromASystemTakesEffectAtTheNextTransitionPoint) {
  app.add_systems(Update,
                  system(
                      [](Resource<StateRequest<Mode>> request, Resource<const CurrentState<Mode>> state) {
                        // This runs in Update, after the frame's transition point, so Menu is
                        // still current when the first update returns and Play begins in the
                        // second.
                        if (state->value == Mode::Menu) request->set(Mode::Play);
                      },
                      "test::go_play"));
  app.update();
  EXPECT_EQ(current(), Mode::Menu);
  app.update();
  EXPECT_EQ(current(), Mode::Play);
  EXPECT_EQ(take_log(), (Lines{"enter Menu", "exit Menu", "enter Play", "play frame"}));
}

struct Counters {
  std::vector<int> menu, play;
};

TEST_F(States, SystemLocalBelongsToOneRegistrationAndSurvivesStateChanges) {
  const auto count = [](SystemLocal<int> runs, Resource<const CurrentState<Mode>> state,
                        Resource<Counters> out) {
    ++*runs;
    (state->value == Mode::Menu ? out->menu : out->play).push_back(*runs);
  };
  app.insert_resource(Counters{});
  // One lambda registered twice under one name. Menu runs in frames 1, 2 and 4 and counts 1, 2, 3;
  // Play runs in frame 3 and counts 1. A shared counter would have given 1, 2, 4 and 3.
  app.add_systems(Update, system(count, "test::count").run_if(in_state(Mode::Menu)),
                  system(count, "test::count").run_if(in_state(Mode::Play)));
  app.update();
  app.update();
  request(Mode::Play);
  app.update();
  request(Mode::Menu);
  app.update();
  const Counters& c = *app.world().resource<Counters>();
  EXPECT_EQ(c.menu, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(c.play, (std::vector<int>{1}));
}

}  // namespace
