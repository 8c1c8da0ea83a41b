/*
 * Measures what spans and events cost with no layer attached and with one. The layers are shared
 * by the whole process, so each benchmark clears them before it starts, and those that add one
 * clear it again for whatever runs next.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/log/console.hpp"
#include "engine/log/event.hpp"
#include "engine/log/layer.hpp"
#include "engine/log/span.hpp"

namespace {

using namespace engine::log;

// What every system run pays when nobody listens.
void BM_ScopedSpanWithoutLayers(benchmark::State& state) {
  clear_layers();
  for (auto _ : state) {
    const ScopedSpan span("system", "name", "client::net::net_poll_system");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScopedSpanWithoutLayers);

// What it pays under the profiler: copies, ids and four callbacks.
void BM_ScopedSpanWithOneLayer(benchmark::State& state) {
  clear_layers();
  // The base class is attached as it is, so no derived layer's work is counted.
  add_layer(std::make_shared<Layer>());
  for (auto _ : state) {
    const ScopedSpan span("system", "name", "client::net::net_poll_system");
    benchmark::ClobberMemory();
  }
  clear_layers();
}
BENCHMARK(BM_ScopedSpanWithOneLayer);

void BM_FilteredEvent(benchmark::State& state) {
  clear_layers();
  for (auto _ : state)
    debugf("bench", "value {}", 42);
}
BENCHMARK(BM_FilteredEvent);

void BM_EventToOneLayer(benchmark::State& state) {
  clear_layers();
  // Console output is off during the loop so that printing is not measured, and back on
  // afterwards.
  set_console_output(false);
  add_layer(std::make_shared<Layer>());
  for (auto _ : state)
    info("bench", "tick", {{"frame", 7}, {"name", "hero"}});
  clear_layers();
  set_console_output(true);
}
BENCHMARK(BM_EventToOneLayer);

}  // namespace
