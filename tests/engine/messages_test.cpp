/*
 * Checks when a message can be read relative to when it was emitted. The first test runs an App
 * for three frames: one system emits in frame 1, and readers placed before it, after it or on a
 * later frame log the ids they get into the shared Reads resource. The second drives Messages by
 * hand, without readers or schedules.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/app.hpp"

namespace {

using namespace engine;

struct Ping {
  int id = 0;
};
struct Frame {
  int number = 0;
};
// Per reader, per frame: the ids it read.
struct Reads {
  std::vector<std::vector<int>> every_frame, second_frame_only, third_frame_only, writer_after;
};

// A list is added even when nothing is read, so an empty inner list means the reader ran and a
// missing one means it did not.
void record(Receive<Ping>& receive, std::vector<std::vector<int>>& into) {
  auto& ids = into.emplace_back();
  for (const Ping& ping : receive.read())
    ids.push_back(ping.id);
}

Condition on_frame(int n) {
  return [n](const World& w) { return w.resource<Frame>()->number == n; };
}

TEST(Messages, EachReaderSeesEachMessageOnceWithinTwoFrames) {
  App app;
  app.add_message<Ping>().insert_resource(Frame{}).insert_resource(Reads{});
  // Runs in First so that the systems and run conditions of Update see the new number; the first
  // frame is 1.
  app.add_systems(First, system([](Resource<Frame> f) { ++f->number; }, "test::count_frame"));
  app.add_systems(Update,
                  system([](Receive<Ping> r, Resource<Reads> reads) { record(r, reads->every_frame); },
                         "test::every_frame"),
                  system(
                      [](Emit<Ping> out, Resource<const Frame> f) {
                        if (f->number == 1) out.emit({1}), out.emit({2});
                      },
                      "test::writer"),
                  system([](Receive<Ping> r, Resource<Reads> reads) { record(r, reads->writer_after); },
                         "test::after_writer")
                      .after(SystemLabel{SystemLabel::Kind::System, "test::writer"}),
                  system([](Receive<Ping> r, Resource<Reads> reads) { record(r, reads->second_frame_only); },
                         "test::second")
                      .run_if(on_frame(2)),
                  system([](Receive<Ping> r, Resource<Reads> reads) { record(r, reads->third_frame_only); },
                         "test::third")
                      .run_if(on_frame(3)));
  for (int i = 0; i < 3; ++i)
    app.update();

  const Reads& reads = *app.world().resource<Reads>();
  using Ids = std::vector<std::vector<int>>;
  EXPECT_EQ(reads.every_frame, (Ids{{}, {1, 2}, {}}));  // runs before the writer: sees them next frame
  EXPECT_EQ(reads.writer_after, (Ids{{1, 2}, {}, {}}));
  EXPECT_EQ(reads.second_frame_only, (Ids{{1, 2}}));  // skipped the writer's frame, still sees them
  EXPECT_EQ(reads.third_frame_only, (Ids{{}}));       // two frames later they are gone
}

TEST(Messages, UpdateDropsOnlyTheOlderFrame) {
  Messages<Ping> messages;
  messages.emit({1});
  messages.update();
  messages.emit({2});
  ASSERT_EQ(messages.since(0).size(), 2u);
  // The second update drops id 1, emitted two updates ago, and keeps id 2, emitted since the
  // previous one.
  messages.update();
  ASSERT_EQ(messages.since(0).size(), 1u);
  EXPECT_EQ(messages.since(0)[0].id, 2);
  // end_id lies past the newest message, so reading from there gives nothing.
  EXPECT_TRUE(messages.since(messages.end_id()).empty());
}

}  // namespace
