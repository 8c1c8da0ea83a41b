/*
 * Checks logging from spans and events through to layers, the console and time formatting. Most
 * tests use a fixture that silences the console and installs a recording layer, then compare its
 * notes and formatted lines with exact strings. Level, layers and console output are global, so
 * tests that change them put them back. The program-wide allocation functions are replaced as
 * well, so that one test can show that logging without a layer allocates nothing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/log_plugin.hpp"
#include "engine/log/console.hpp"
#include "engine/log/event.hpp"
#include "engine/log/format.hpp"
#include "engine/log/layer.hpp"
#include "engine/log/layer_stack.hpp"
#include "engine/log/span.hpp"

namespace {

// Thread-local, so allocations made by other threads do not disturb the count. Both variables have
// constant initial values, so operator new can read them without triggering any setup.
thread_local bool counting_allocations = false;
thread_local int allocations = 0;

}  // namespace

// Counts this thread's allocations while a test asks for it; everything else passes straight through.
void* operator new(std::size_t size) {
  if (counting_allocations) ++allocations;
  // malloc may return null for a size of zero, so one byte is requested instead; null then always
  // means failure, which this form must report by throwing.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// The replacement pairs malloc with free by design; the compiler cannot see that through inlining.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
// The standard library allocates some temporary buffers through the nothrow form; it must pair with the
// replaced delete too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting_allocations) ++allocations;
  // Reports failure by returning null, as callers of the nothrow form expect, where the ordinary
  // form throws.
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
#pragma GCC diagnostic pop

namespace engine::log {
namespace {

struct NameOf : FieldVisitor {
  std::string fields;
  // Text fields are written with "=" and other values with "#", so an expected string also shows
  // which of the two calls delivered the field.
  void text(std::string_view key, std::string_view value) override {
    fields += std::string(key) + "=" + std::string(value) + ";";
  }
  void value(std::string_view key, const FieldValue& v) override {
    std::string shown;
    append_value(shown, v);
    fields += std::string(key) + "#" + shown + ";";
  }
};

// Writes down everything it sees, in order.
struct RecordingLayer : Layer {
  // Guards both lists, because worker threads log into one layer at the same time. Span notes go
  // to seen and formatted events to lines.
  std::mutex lock;
  std::vector<std::string> seen;
  std::vector<std::string> lines;

  void note(std::string what) {
    const std::lock_guard guard(lock);
    seen.push_back(std::move(what));
  }
  void on_event(const Event& event, const SpanStack& spans) override {
    std::string line;
    // Time and colour are switched off so that lines can be compared as exact strings.
    append_event_line(line, event, spans, LineStyle{.time = false, .colour = false});
    // Locks only for the append; the line is built in a local string beforehand.
    const std::lock_guard guard(lock);
    lines.push_back(line);
  }
  void on_new_span(const SpanRecord& span) override {
    NameOf visit;
    visit_fields(span.fields, visit);
    // A span without a parent is written as parent=0, so 0 must not be a real span id.
    note("new " + std::string(span.name) + " " + visit.fields + " id=" + std::to_string(span.id) +
         " parent=" + std::to_string(span.parent ? span.parent->id : 0));
  }
  void on_enter(SpanId id) override { note("enter " + std::to_string(id)); }
  void on_exit(SpanId id) override { note("exit " + std::to_string(id)); }
  void on_close(SpanId id) override { note("close " + std::to_string(id)); }
};

class LogTest : public ::testing::Test {
 protected:
  // Console output goes off so that only the recording layer sees the events, and the level is set
  // explicitly because it is shared by the whole process.
  void SetUp() override {
    set_console_output(false);
    set_level(Level::Info);
    add_layer(layer);
  }
  void TearDown() override {
    clear_layers();
    set_level(Level::Info);
    set_console_output(true);
  }
  // Shared so that a test can still read the recording after the layers have been cleared.
  std::shared_ptr<RecordingLayer> layer = std::make_shared<RecordingLayer>();
};

// Expects a "new" note, in which the first "id=" is the span's own; a field containing that text
// would be picked up instead. Parsing stops at the blank before "parent=".
std::uint64_t id_after(const std::string& seen) {
  return std::stoull(seen.substr(seen.find("id=") + 3));
}

TEST_F(LogTest, Spans_ReachLayersWithNameFieldAndNestingInOrder) {
  {
    const ScopedSpan outer("system", "name", std::string("client::net::net_poll_system"));
    const ScopedSpan inner("system_commands", "name", "client::net::net_poll_system");
  }
  // Each span leaves four notes: new, enter, exit and close. Inner's first note is therefore at
  // index 2, right after outer's first two, and its exit and close come before outer's because
  // scopes unwind in reverse.
  ASSERT_EQ(layer->seen.size(), 8u);
  // Ids are assigned at run time, so they are read back from the notes and put into the expected
  // text.
  const auto outer = id_after(layer->seen[0]);
  const auto inner = id_after(layer->seen[2]);
  EXPECT_NE(outer, 0u);
  EXPECT_NE(outer, inner);
  const std::vector<std::string> expected = {
      "new system name=client::net::net_poll_system; id=" + std::to_string(outer) + " parent=0",
      "enter " + std::to_string(outer),
      "new system_commands name=client::net::net_poll_system; id=" + std::to_string(inner) +
          " parent=" + std::to_string(outer),
      "enter " + std::to_string(inner),
      "exit " + std::to_string(inner),
      "close " + std::to_string(inner),
      "exit " + std::to_string(outer),
      "close " + std::to_string(outer),
  };
  EXPECT_EQ(layer->seen, expected);
}

TEST_F(LogTest, Spans_ClosedOutOfOrderLeaveTheStackSound) {
  {
    // The optional allows outer to be closed while inner is still open, which plain scoping would
    // never do. Closing it must remove outer itself and not simply the newest span, so the next
    // event shows only inner.
    std::optional<ScopedSpan> outer;
    outer.emplace("outer", "k", "1");
    const ScopedSpan inner("inner", "k", "2");
    outer.reset();
    info("t", "after outer");
  }
  info("t", "after both");
  EXPECT_EQ(layer->lines,
            (std::vector<std::string>{" INFO inner{k=2}: t: after outer", " INFO t: after both"}));
}

TEST_F(LogTest, Events_CarryLevelTargetFieldsAndOpenSpans) {
  info("client::net", "connected", {{"addr", "127.0.0.1:25000"}, {"tries", 2}, {"ok", true}});
  {
    const ScopedSpan span("system", "name", "a::b");
    warnf("engine::assets", "missing {}", "tree.glb");
  }
  error("t", "odd", {{"text", "two words"}, {"ratio", 0.5}, {"size", std::size_t{7}}, {"line", "a\nb"}});
  // Level names are right-aligned to five characters, hence the blank before INFO and WARN. Text
  // containing a space is quoted, and a line break is written as an escape so that an event stays
  // on one line.
  const std::vector<std::string> expected = {
      " INFO client::net: connected addr=127.0.0.1:25000 tries=2 ok=true",
      " WARN system{name=a::b}: engine::assets: missing tree.glb",
      "ERROR t: odd text=\"two words\" ratio=0.5 size=7 line=\"a\\nb\"",
  };
  EXPECT_EQ(layer->lines, expected);
}

TEST_F(LogTest, Level_FiltersEventsBeforeLayers) {
  debug("t", "hidden");
  trace("t", "hidden");
  info("t", "shown");
  set_level(Level::Debug);
  debug("t", "now shown");
  set_level(Level::Error);
  warn("t", "hidden");
  EXPECT_EQ(layer->lines, (std::vector<std::string>{" INFO t: shown", "DEBUG t: now shown"}));
  // The level is Error at this point, so Warn is below the threshold.
  EXPECT_FALSE(enabled(Level::Warn));
}

TEST(LogNoLayer, SpanAndFilteredEventAllocateNothing) {
  // Does not use the fixture, so it has to clear the layers and silence the console itself, and
  // restore the console at the end.
  clear_layers();
  set_console_output(false);
  ASSERT_FALSE(has_layers());
  // Forty characters exceed the inline buffer of the common string implementations, so any copy of
  // the name would allocate and be counted. The string itself is built before counting starts.
  const std::string name(40, 'x');
  allocations = 0;
  counting_allocations = true;
  for (int i = 0; i < 100; ++i) {
    const ScopedSpan span("system", "name", name);
    infof("t", "formatted {}", name);
  }
  // Counting stops before the check, so that the test framework's own allocations stay out of the
  // result.
  counting_allocations = false;
  EXPECT_EQ(allocations, 0);

  // The same loop with a layer does allocate, so the count above means something.
  add_layer(std::make_shared<Layer>());
  // Reset after the layer has been added, so only the span's own work is measured.
  allocations = 0;
  counting_allocations = true;
  { const ScopedSpan span("system", "name", name); }
  counting_allocations = false;
  clear_layers();
  set_console_output(true);
  EXPECT_GT(allocations, 0);
}

TEST_F(LogTest, WorkerThreads_KeepTheirOwnSpanStacks) {
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([t] {
      for (int i = 0; i < 50; ++i) {
        // If threads shared one span stack, events could show another worker's span or several at
        // once.
        const ScopedSpan span("job", "worker", std::to_string(t));
        info("worker", "step");
      }
    });
  }
  for (auto& worker : workers)
    worker.join();
  // Four workers with 50 events each. All threads have been joined, so the list is read without
  // the lock.
  ASSERT_EQ(layer->lines.size(), 200u);
  int per_worker[4] = {};
  for (const auto& line : layer->lines) {
    const auto at = line.find("job{worker=");
    ASSERT_NE(at, std::string::npos) << line;
    // The text "job{worker=" is 11 characters long, so this reads the digit right after it. One
    // digit is enough for workers 0 to 3.
    ++per_worker[line[at + 11] - '0'];
  }
  for (const int count : per_worker)
    EXPECT_EQ(count, 50);
}

// Logs about every event it sees; must not feed on its own output.
struct ChattyLayer : Layer {
  int events = 0;
  void on_event(const Event&, const SpanStack&) override {
    ++events;
    // Logs from inside the handler; delivering this warning back to the layer would recurse
    // without end.
    warn("chatty", "saw an event");
  }
};

TEST_F(LogTest, ALayerThatLogsDoesNotRecurse) {
  auto chatty = std::make_shared<ChattyLayer>();
  add_layer(chatty);
  info("t", "once");
  EXPECT_EQ(chatty->events, 1);
  // The nested warning is kept from the other layer too, not just from the one that issued it.
  EXPECT_EQ(layer->lines, std::vector<std::string>{" INFO t: once"});
}

TEST_F(LogTest, StackedLayersAndThePluginLayerEachSeeEverything) {
  // Removes the fixture's layer, so that only the plugin's stack receives what follows.
  clear_layers();
  auto below = std::make_shared<RecordingLayer>();
  auto above = std::make_shared<RecordingLayer>();
  EXPECT_EQ(stack_layers({nullptr}), nullptr);
  LogPlugin plugin;
  plugin.level = Level::Debug;
  int asked = 0;
  // The lambda holds references to locals, which must outlive the app it is moved into; they are
  // declared earlier and so are destroyed later.
  plugin.custom_layer = [&] {
    ++asked;
    // The null in the middle must be skipped without cutting off the layer after it, whereas a
    // stack of nothing but null gives null, as checked above.
    return stack_layers({below, nullptr, above});
  };
  App app;
  app.add_plugin(std::move(plugin));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(level(), Level::Debug);
  {
    const ScopedSpan span("system", "name", "probe_span");
    debug("t", "inside");
  }
  for (const auto* seen : {below.get(), above.get()}) {
    // One span makes four notes: new, enter, exit and close.
    EXPECT_EQ(seen->seen.size(), 4u);
    EXPECT_EQ(seen->lines, std::vector<std::string>{"DEBUG system{name=probe_span}: t: inside"});
  }
}

// The messages of the console lines in `text`, in the order written.
std::vector<std::string> console_messages(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    // Keeps only what follows the last blank, so logged messages must be single words: a line
    // ending in "t: plain" gives "plain". Without any blank, npos + 1 wraps to 0 and the whole
    // line is kept.
    out.push_back(line.substr(line.rfind(' ') + 1));
    // A last line without a line break ends the loop instead of wrapping back to the start.
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

// Held lines reach the stream in their order: all at once when the outermost hold ends, or at once
// behind a warning; without a hold each line goes out as it is logged.
TEST(LogConsole, HeldLinesGoOutTogetherInOrder) {
  using Lines = std::vector<std::string>;
  testing::internal::CaptureStderr();
  info("t", "plain");
  EXPECT_EQ(console_messages(testing::internal::GetCapturedStderr()), Lines{"plain"});

  testing::internal::CaptureStderr();
  {
    const ConsoleHold outer;
    {
      const ConsoleHold inner;
      info("t", "first");
    }
    info("t", "second");
    // The inner hold has already ended, yet nothing may appear while the outer one is open.
    // Reading the captured text also ends the capture, so a new one is started before each further
    // step.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "held until the outer hold ends";
    testing::internal::CaptureStderr();
    // The warning does not wait, and it takes the two held lines out ahead of itself so that the
    // order is kept.
    warn("t", "trouble");
    EXPECT_EQ(console_messages(testing::internal::GetCapturedStderr()),
              (Lines{"first", "second", "trouble"}));
    testing::internal::CaptureStderr();
    // The hold is still in force after that early write, so this line waits until the scope
    // closes.
    info("t", "third");
  }
  EXPECT_EQ(console_messages(testing::internal::GetCapturedStderr()), Lines{"third"});
}

// A crash in the middle of a frame still shows what the frame had logged before it.
TEST(LogConsole, AFatalSignalHandsOnTheHeldLines) {
  using Lines = std::vector<std::string>;
  testing::internal::CaptureStderr();
  {
    const ConsoleHold hold;
    info("t", "held");
    // Called directly, without raising a signal, so the test process survives to read the output.
    write_held_console_on_fatal_signal();
    EXPECT_EQ(console_messages(testing::internal::GetCapturedStderr()), Lines{"held"});
    testing::internal::CaptureStderr();
  }
  // Ends the capture that was opened to take in whatever the closing hold writes, and discards the
  // text.
  static_cast<void>(testing::internal::GetCapturedStderr());
}

TEST(LogFormat, UtcTimeHasMicrosecondsAndZ) {
  std::string out;
  // The last six digits of the count, 123456, become the fraction. The time of day is 61509
  // seconds, which is 17 hours, 5 minutes and 9 seconds.
  append_utc_time(out, std::chrono::system_clock::time_point(std::chrono::microseconds(1772903109123456)));
  EXPECT_EQ(out, "2026-03-07T17:05:09.123456Z");
}

}  // namespace
}  // namespace engine::log
