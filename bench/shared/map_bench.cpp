#include <array>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "shared/houses.hpp"
#include "shared/map.hpp"

namespace shared {
namespace {

void BM_BakeMap(benchmark::State& state) {
  for (auto _ : state) {
    BakedMap map = bake_map();
    benchmark::DoNotOptimize(map.vertex_heights.data());
  }
}
BENCHMARK(BM_BakeMap)->Unit(benchmark::kMillisecond);

// The way the game asks: a character walking the island, each query a small step from the last. The walk
// crosses shore, bridges and land.
std::vector<std::array<float, 2>> walk_points() {
  std::vector<std::array<float, 2>> points;
  float x = 60.0f;
  float z = 496.5f;
  for (int i = 0; i < 4096; ++i) {
    x += 0.05f;
    z += (i / 512) % 2 == 0 ? 0.01f : -0.01f;
    points.push_back({x, z});
  }
  return points;
}

// Points scattered over the whole map: every query a cache miss, the worst case rather than the usual one.
std::vector<std::array<float, 2>> scattered_points() {
  std::vector<std::array<float, 2>> points;
  uint32_t seed = 12345;
  for (int i = 0; i < 4096; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const float x = static_cast<float>(seed % 32000u) / 100.0f;
    seed = seed * 1664525u + 1013904223u;
    const float z = static_cast<float>(seed % 57600u) / 100.0f;
    points.push_back({x, z});
  }
  return points;
}

void run_ground_height(benchmark::State& state, const std::vector<std::array<float, 2>>& points) {
  benchmark::DoNotOptimize(ground_height(0.0f, 0.0f));  // the map is built before timing starts
  size_t next = 0;
  for (auto _ : state) {
    const auto& point = points[next];
    benchmark::DoNotOptimize(ground_height(point[0], point[1]));
    next = (next + 1) & (points.size() - 1);
  }
}

void BM_GroundHeightWalking(benchmark::State& state) {
  run_ground_height(state, walk_points());
}
BENCHMARK(BM_GroundHeightWalking);

void BM_GroundHeightScattered(benchmark::State& state) {
  run_ground_height(state, scattered_points());
}
BENCHMARK(BM_GroundHeightScattered);

// A Tavern beside the main road with a row of houses along it: the valid case stops at the first road tile,
// the one far from any road walks the whole ring.
void BM_HouseSpotValidTavern(benchmark::State& state) {
  const bool near_road = state.range(0) != 0;
  std::vector<Footprint> others;
  for (int32_t i = 0; i < 16; ++i)
    others.push_back({80 + 4 * i, 499, 2, 3});
  benchmark::DoNotOptimize(tile_kind(0, 0));
  const HouseSize size = house_size(HouseKind::Tavern, HouseFacing::South);
  const int32_t ty = near_road ? 492 : 400;
  for (auto _ : state)
    benchmark::DoNotOptimize(house_spot_valid(150 - size.w, ty, size.w, size.h, others));
}
BENCHMARK(BM_HouseSpotValidTavern)->Arg(1)->Arg(0)->ArgName("near_road");

}  // namespace
}  // namespace shared
