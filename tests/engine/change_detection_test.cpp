/*
 * Checks which component and resource writes a system is told about, and in which frame. A counter
 * system in `First` numbers the frames, writer systems in `Update` act when that number matches,
 * and an observing system appends what it saw to a resource that the test reads after the last
 * update. Entry n of such a record belongs to frame n + 1, so the expectations depend on the
 * observer adding an entry on every run and on whether it runs before or after the writer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"

namespace {

using namespace engine;

struct Health {
  int value = 0;
};
struct Score {
  int value = 0;
};

// What the observing system saw in each frame.
struct Seen {
  std::vector<std::vector<Entity>> changed;
  std::vector<std::vector<Entity>> added;
  std::vector<bool> score_changed;
};

struct Frame {
  int number = 0;
};

// Runs in `First`, so systems in `Update` read 1 during the first `update()`; the `number == 2`
// tests in the writers rely on that.
void count_frame(Resource<Frame> frame) {
  ++frame->number;
}

void observe(Query<Entity, Changed<Health>> changed, Query<Entity, Added<Health>> added,
             Resource<const Score> score, Resource<Seen> seen) {
  // An entry is added even when the loop finds nothing, which keeps index n tied to frame n + 1.
  // The reference stays good because this vector does not grow again during the run.
  auto& c = seen->changed.emplace_back();
  for (auto [e] : changed)
    c.push_back(e);
  auto& a = seen->added.emplace_back();
  for (auto [e] : added)
    a.push_back(e);
  seen->score_changed.push_back(score.is_changed());
}

struct ChangeDetection : ::testing::Test {
  App app;
  Entity written;
  Entity only_read;

  void SetUp() override {
    app.use_manual_clock(std::chrono::milliseconds(16));
    app.insert_resource(Seen{}).insert_resource(Score{}).insert_resource(Frame{});
    // Spawn order matters: the expected lists put `written` before `only_read`, and vectors are
    // compared in order.
    written = app.world().spawn(Health{1});
    only_read = app.world().spawn(Health{2});
    app.add_systems(First, system<count_frame>());
  }
  const Seen& seen() { return *app.world().resource<Seen>(); }
};

TEST_F(ChangeDetection, ObserverSeesOnlyChangesMadeAfterItsLastRun) {
  // Frame 2: one item is written, the other only looked at; the score is taken for writing, not written.
  const auto writer = [this](Query<Entity, Health> health, Resource<const Frame> frame) {
    if (frame->number != 2) return;
    for (auto [e, h] : health) {
      // Going through `->` marks the item as changed, while `read()` gives the value without
      // marking it. Both entities pass through the same writable query, so merely holding the item
      // must not count.
      if (e == written)
        h->value += 10;
      else
        (void)h.read();
    }
  };
  const auto score_toucher = [](Resource<Score>) {};
  const auto late_spawn = [](Deferred commands, Resource<const Frame> frame) {
    if (frame->number == 3) commands.spawn(Health{3});
  };
  // The writer stands before `observe` in the list, and its write is expected in the observer's
  // entry for that same frame, `changed[1]`.
  app.add_systems(Update, system(writer, "test::writer"),
                  system(score_toucher, "test::score_toucher").run_if([](const World& w) {
                    return w.resource<Frame>()->number == 2;
                  }),
                  system(late_spawn, "test::late_spawn"), system<observe>());
  for (int i = 0; i < 5; ++i)
    app.update();

  const std::vector<Entity> both{written, only_read};
  EXPECT_EQ(seen().changed[0], both);  // new components count as changed and as added
  EXPECT_EQ(seen().added[0], both);
  EXPECT_EQ(seen().changed[1], std::vector<Entity>{written});
  EXPECT_TRUE(seen().added[1].empty());
  EXPECT_TRUE(seen().changed[2].empty());
  // The spawn of frame 3 lands at the end of update: the observer sees it in frame 4, once.
  ASSERT_EQ(seen().added[3].size(), 1u);
  EXPECT_EQ(seen().changed[3], seen().added[3]);
  EXPECT_TRUE(seen().added[4].empty());
  // The single true comes from inserting the score before the first frame. `score_toucher` ran in
  // frame 2 with write access and left no mark.
  EXPECT_EQ(seen().score_changed, (std::vector<bool>{true, false, false, false, false}));
}

TEST_F(ChangeDetection, ChangeMadeLaterInTheFrameIsSeenInTheNextFrameOnce) {
  const auto writer = [this](Query<Entity, Health> health, Resource<const Frame> frame) {
    if (frame->number != 2) return;
    // `get` yields an entity and item pair that may be absent; index 1 is the component access,
    // and assigning through it marks the change.
    if (auto item = health.get(written)) std::get<1>(*item)->value = 99;
  };
  app.add_systems(Update, system<observe>(), system(writer, "test::writer").after<observe>());
  for (int i = 0; i < 4; ++i)
    app.update();
  // In frame 2 the observer has already run when the write happens, so entry 1 is empty. Frame 3
  // reports the write in entry 2, and frame 4 does not repeat it.
  EXPECT_TRUE(seen().changed[1].empty());
  EXPECT_EQ(seen().changed[2], std::vector<Entity>{written});
  EXPECT_TRUE(seen().changed[3].empty());
}

// A change filter skips its loop while its pool has no news, yet it decides when the loop starts: the
// run's own writes before it and the world's writes between frames are both seen.
TEST_F(ChangeDetection, AChangeFilterDecidesWhenItsLoopStarts) {
  std::vector<std::vector<Entity>> looked;
  const auto write_then_look = [&](Query<Entity, Health> health, Query<Entity, Changed<Health>> changed,
                                   Resource<const Frame> frame) {
    if (frame->number == 3) {
      // Written after both queries were handed to the system but before the `changed` loop begins,
      // so the loop below has to pick it up.
      if (auto item = health.get(only_read)) std::get<1>(*item)->value = 7;
    }
    auto& list = looked.emplace_back();
    for (auto [e] : changed)
      list.push_back(e);
  };
  app.add_systems(Update, system(write_then_look, "test::write_then_look"));
  app.update();
  app.update();
  // Two updates are done, so this write falls between frames 2 and 3 and is made by no system.
  app.world().get_mut<Health>(written)->value = 5;
  app.update();
  app.update();
  const std::vector<Entity> both{written, only_read};
  ASSERT_EQ(looked.size(), 4u);
  EXPECT_EQ(looked[0], both);
  EXPECT_TRUE(looked[1].empty());
  // Frame 3 joins both sources: `written` from the world's write between frames, `only_read` from
  // the system's own write. The empty entry after it shows that a system's own write is not
  // reported to it again on its next run.
  EXPECT_EQ(looked[2], both);
  EXPECT_TRUE(looked[3].empty());
}

// What a reader of `Score` saw in each frame: changed, added.
struct ScoreSeen {
  std::vector<std::pair<bool, bool>> frames;
};

// Takes the score as optional so that it still runs and records a frame while the resource is
// absent; that frame then reads as neither changed nor added.
void observe_score(OptionalResource<const Score> score, Resource<ScoreSeen> seen) {
  seen->frames.emplace_back(score.is_changed(), score.is_added());
}

TEST_F(ChangeDetection, AResourceCountsAsChangedOnlyWhenItIsWrittenThrough) {
  using Frames = std::vector<std::pair<bool, bool>>;
  // An insertion sets both flags, a later write only the first.
  constexpr std::pair<bool, bool> none{false, false}, changed{true, false}, inserted{true, true};
  struct Case {
    const char* what;
    // A factory rather than a finished config: `adds_one` serves two cases, and the ordering is
    // attached to a fresh config each time.
    std::function<SystemConfig()> writer;
    bool starts_absent = false;
    bool reader_after_writer = false;
    Frames expected;
  };
  // Each writer acts in frame 2 only.
  const auto only_reads = [] {
    return system(
        [](Resource<const Frame> frame, Resource<Score> score) {
          if (frame->number == 2) {
            EXPECT_EQ(score.read().value, 0);
          }
        },
        "test::writer");
  };
  const auto adds_one = [] {
    return system(
        [](Resource<const Frame> frame, Resource<Score> score) {
          if (frame->number == 2) score->value += 1;
        },
        "test::writer");
  };
  const auto stores_same = [] {
    return system(
        [](Resource<const Frame> frame, Resource<Score> score) {
          // The stored value equals the present one, yet `write()` marks the resource: access for
          // writing counts, values are not compared.
          if (frame->number == 2) score.write() = Score{};
        },
        "test::writer");
  };
  const auto inserts = [] {
    return system(
        [](Resource<const Frame> frame, Deferred commands) {
          // The command takes effect after the systems of `Update` have run, so the reader meets
          // the new resource in frame 3.
          if (frame->number == 2) commands.insert_resource(Score{5});
        },
        "test::writer");
  };
  // Expected entries are for frames 1 to 4. With the reader first, a write in frame 2 shows up in
  // entry 2 (frame 3); with the reader after the writer it shows up in entry 1 (frame 2).
  const Case cases[] = {
      {"holds it and only reads", only_reads, false, false, {inserted, none, none, none}},
      {"writes through ->", adds_one, false, false, {inserted, none, changed, none}},
      {"stores the same value through write()", stores_same, false, false, {inserted, none, changed, none}},
      {"inserts the absent resource by a command", inserts, true, false, {none, none, inserted, none}},
      {"writes before the reader in the same frame", adds_one, false, true, {inserted, changed, none, none}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new app per case starts the frame count and the change history over; the fixture's own app
    // takes no part here.
    App run;
    run.use_manual_clock(std::chrono::milliseconds(16));
    run.insert_resource(Frame{}).insert_resource(ScoreSeen{});
    if (!c.starts_absent) run.insert_resource(Score{});
    run.add_systems(First, system<count_frame>());
    // The writer is a lambda with no function to name in `after<>`, so it is found by its label,
    // which must match the name given in the factories.
    const SystemLabel writer{SystemLabel::Kind::System, "test::writer"};
    if (c.reader_after_writer) {
      run.add_systems(Update, c.writer(), system<observe_score>().after(writer));
    } else {
      run.add_systems(Update, c.writer().after<observe_score>(), system<observe_score>());
    }
    for (int i = 0; i < 4; ++i)
      run.update();
    EXPECT_EQ(run.world().resource<ScoreSeen>()->frames, c.expected);
  }
}

// A bundle of parameters: each member is fetched as if the system had taken it, and keeps its own state.
struct ScoreKeeper {
  Resource<const Frame> frame;
  SystemLocal<int> runs;
  Resource<Score> score;
  // Hands the members to the visitor as one pack. A member left out of this list would not reach
  // the visitor, so a new parameter has to be added here too.
  static constexpr auto params(auto& self, auto&& visit) { return visit(self.frame, self.runs, self.score); }
};

void keep_score(ScoreKeeper keeper) {
  ++*keeper.runs;
  // The bundle holds write access in every frame but goes through `->` for the score only in frame
  // 2, when the local run count is also 2.
  if (keeper.frame->number == 2) keeper.score->value = *keeper.runs;
}

TEST(ParamBundle, MembersKeepTheirStateAndWriteLikeDirectParameters) {
  App app;
  app.use_manual_clock(std::chrono::milliseconds(16));
  app.insert_resource(Frame{}).insert_resource(Score{}).insert_resource(ScoreSeen{});
  app.add_systems(First, system<count_frame>());
  app.add_systems(Update, system<observe_score>(), system<keep_score>().after<observe_score>());
  for (int i = 0; i < 4; ++i)
    app.update();
  // A local that started afresh on each run would have stored 1.
  EXPECT_EQ(app.world().resource<Score>()->value, 2) << "the local counted across runs";
  const std::pair<bool, bool> none{false, false};
  EXPECT_EQ(app.world().resource<ScoreSeen>()->frames,
            (std::vector<std::pair<bool, bool>>{{true, true}, none, {true, false}, none}));
}

}  // namespace
