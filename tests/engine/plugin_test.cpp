/*
 * Checks how plugins build into an App, how fatal errors leave the process and how run returns an
 * exit code. Plugins are built in the order given and straight away, so their effect on resources
 * shows without an update. Fatal paths run as death tests, in a child process whose exit code and
 * error output are matched.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/app/app.hpp"

namespace {

using namespace engine;

struct Config {
  int value = 0;
};

struct ConfigPlugin final : Plugin {
  void build(App& app) override { app.insert_resource(Config{41}); }
};
// Builds against what an earlier plugin inserted.
struct BumpPlugin final : Plugin {
  void build(App& app) override { ++app.world().resource_mut<Config>()->value; }
};

TEST(Plugin, LaterPluginsSeeResourcesOfEarlierOnes) {
  App app;
  app.add_plugins(ConfigPlugin{}, BumpPlugin{});
  EXPECT_EQ(app.world().resource<Config>()->value, 42);
  EXPECT_TRUE(app.has_plugin<BumpPlugin>());
}

TEST(PluginDeathTest, AddingAPluginTwiceIsFatal) {
  App app;
  app.add_plugin(ConfigPlugin{});
  EXPECT_EXIT(app.add_plugin(ConfigPlugin{}), ::testing::ExitedWithCode(FATAL_EXIT_CODE),
              "plugin added twice: \\{anonymous\\}::ConfigPlugin");
}

TEST(FatalDeathTest, HookRunsBeforeTheMessageIsPrinted) {
  // The hook is set inside the lambda, so it exists just in the child process of the death test.
  const auto die = [] {
    set_fatal_hook([](const FatalError& error) {
      std::fprintf(stderr, "hook saw '%.*s' at line %u\n", static_cast<int>(error.message.size()),
                   error.message.data(), static_cast<unsigned>(error.location.line()));
      fatal("raised inside the hook");  // must not recurse into the hook
    });
    fatal("crash test");
  };
  // The printed error is the one raised in the hook; the text of the first reaches the output
  // through the hook's own line.
  EXPECT_EXIT(die(), ::testing::ExitedWithCode(FATAL_EXIT_CODE),
              "hook saw 'crash test' at line [0-9]+\nfatal error at .*plugin_test.cpp:[0-9]+:[0-9]+\nraised "
              "inside the hook");
}

TEST(App, RunEndsWithTheRequestedExitCode) {
  App app;
  app.use_manual_clock(std::chrono::milliseconds(10));
  app.add_systems(Update, system(
                              [](Resource<const Time> time, Resource<ExitRequest> exit) {
                                // Time advances in steps of 10 ms, so 50 ms is hit exactly; the
                                // same 50 ms after run shows that no further frame followed.
                                if (time->elapsed >= std::chrono::milliseconds(50)) exit->failure(3);
                              },
                              "test::quit_later"));
  EXPECT_EQ(app.run(), 3);
  EXPECT_EQ(app.world().resource<Time>()->elapsed, std::chrono::milliseconds(50));
  EXPECT_FLOAT_EQ(app.world().resource<Time>()->delta_seconds, 0.01f);
}

}  // namespace
