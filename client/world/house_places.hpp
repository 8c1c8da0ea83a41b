#pragma once
// Where the snapshot's houses stand, kept by whoever derives tiles from them, so that a frame whose houses
// stand as they stood can tell at once and sets up no tiles.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "shared/snapshot.hpp"

namespace client {

// Where a house stands and how big it is: all of it that decides the tiles it covers.
struct HousePlacement {
  int32_t tx = 0;
  int32_t ty = 0;
  shared::HouseKind kind = shared::HouseKind::House;
  shared::HouseFacing facing = shared::HouseFacing::South;
  bool operator==(const HousePlacement&) const = default;
};

inline HousePlacement placement_of(const shared::HouseSnapshot& house) {
  return {house.tx, house.ty, house.kind, house.facing};
}

inline bool same_places(const std::vector<HousePlacement>& places,
                        std::span<const shared::HouseSnapshot> houses) {
  return std::equal(places.begin(), places.end(), houses.begin(), houses.end(),
                    [](const HousePlacement& place, const shared::HouseSnapshot& house) {
                      return place == placement_of(house);
                    });
}

inline void keep_places(std::vector<HousePlacement>& places, std::span<const shared::HouseSnapshot> houses) {
  places.clear();
  for (const shared::HouseSnapshot& house : houses)
    places.push_back(placement_of(house));
}

}  // namespace client
