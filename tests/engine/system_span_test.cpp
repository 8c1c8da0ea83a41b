/*
 * Records the log spans opened during an App update and checks that they carry the name of the
 * running system and nest under it. A recording layer turns each new span into a line and counts
 * enters and exits. The layer is registered with the log, not with the App, so the test adds it
 * before the update and clears the layers afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/log/layer.hpp"
#include "engine/log/span.hpp"

namespace engine_span_test {

struct Marker {};

// The spawn is deferred, which is why the expected lines hold a separate system_commands span for
// this system, after the spans of all three systems.
void spawner(engine::Deferred commands) {
  commands.spawn(Marker{});
}
void idle(engine::Query<const Marker>) {}

}  // namespace engine_span_test

namespace {

using namespace engine;

// Gives an empty string when the key is absent or its value is not a string_view.
std::string text_field(const log::SpanRecord& span, std::string_view key) {
  for (const auto& field : span.fields) {
    if (field.key == key) {
      if (const auto* text = std::get_if<std::string_view>(&field.value)) return std::string(*text);
    }
  }
  return {};
}

// Writes each new span as "parent-name/parent-field > name/field".
class RecordingLayer final : public log::Layer {
 public:
  void on_new_span(const log::SpanRecord& span) override {
    const std::string parent =
        span.parent ? std::string(span.parent->name) + "/" + text_field(*span.parent, "name") : "";
    lines.push_back(parent + " > " + std::string(span.name) + "/" + text_field(span, "name"));
  }
  void on_enter(log::SpanId) override { ++enters; }
  void on_exit(log::SpanId) override { ++exits; }
  std::vector<std::string> lines;
  int enters = 0;
  int exits = 0;
};

TEST(SystemSpans, EachSystemRunsInsideASpanNamedAfterIt) {
  auto layer = std::make_shared<RecordingLayer>();
  log::add_layer(layer);
  App app;
  app.add_systems(Update, system<engine_span_test::spawner>(),
                  system([] { const log::ScopedSpan inner("work", "name", "inner"); }, "test::nested"),
                  system<engine_span_test::idle>());
  app.update();
  log::clear_layers();

  const std::vector<std::string> expected{
      " > system/engine_span_test::spawner",
      " > system/test::nested",
      "system/test::nested > work/inner",
      " > system/engine_span_test::idle",
      " > system_commands/engine_span_test::spawner",
  };
  EXPECT_EQ(layer->lines, expected);
  EXPECT_EQ(layer->enters, 5);
  EXPECT_EQ(layer->exits, 5);
}

}  // namespace
