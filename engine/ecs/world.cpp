/*
 * Hands out entity slots, takes them back, and keeps the `held_` bit rows that link slots to
 * pools. A slot freed by `despawn` goes onto `free_slots_` with a raised generation, and `spawn`
 * reuses it before growing the per-slot vectors. `add_to_pool_list` widens the rows as pools
 * appear, so `despawn` can walk set bits alone.
 */
#include "engine/ecs/world.hpp"

#include <algorithm>
#include <bit>
#include <utility>

#include "engine/ecs/hierarchy.hpp"

namespace engine {

Entity World::spawn() {
  ++live_count_;
  if (!free_slots_.empty()) {
    const uint32_t index = free_slots_.back();
    free_slots_.pop_back();
    live_[index] = true;
    return Entity{index, generations_[index]};
  }
  const auto index = static_cast<uint32_t>(generations_.size());
  generations_.push_back(0);
  live_.push_back(true);
  // Adds nothing while no pool exists; `add_to_pool_list` later sizes the rows from
  // `generations_`.
  held_.resize(held_.size() + held_words_, 0);
  return Entity{index, 0};
}

void World::despawn(Entity e) {
  if (!alive(e)) return;
  // Must run while the entity is alive and still holds its `Children`.
  detach_from_hierarchy(e);
  // In the order the pools were made, as the removal logs always saw it.
  uint64_t* words = held_.data() + std::size_t{e.index} * held_words_;
  for (std::size_t w = 0; w < held_words_; ++w) {
    // Each word is zeroed as it is read, leaving the row empty for the slot's next entity. Bit 6
    // of word 1 means pool 70.
    for (uint64_t bits = std::exchange(words[w], 0); bits != 0; bits &= bits - 1) {
      const std::size_t bit = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
      pool_list_[bit]->remove(e, tick_);
    }
  }
  live_[e.index] = false;
  // Old handles to this slot now fail `alive`.
  ++generations_[e.index];
  free_slots_.push_back(e.index);
  --live_count_;
}

void World::add_to_pool_list(uint32_t id) {
  if (id >= pool_bit_.size()) pool_bit_.resize(std::size_t{id} + 1, 0);
  pool_bit_[id] = static_cast<uint32_t>(pool_list_.size());
  pool_list_.push_back(pools_[id].get());
  // Rounds up: 64 pools need one word, the 65th needs two.
  const std::size_t words = (pool_list_.size() + 63) / 64;
  if (words == held_words_) return;
  // A new word for every slot: rare, since the kinds of component settle early in a run.
  std::vector<uint64_t> wider(generations_.size() * words, 0);
  for (std::size_t slot = 0; slot < generations_.size(); ++slot)
    std::copy_n(held_.begin() + static_cast<std::ptrdiff_t>(slot * held_words_), held_words_,
                wider.begin() + static_cast<std::ptrdiff_t>(slot * words));
  held_ = std::move(wider);
  held_words_ = words;
}

void World::forget_removals_before(Tick tick) {
  for (auto& pool : pools_) {
    if (pool && !pool->removed().empty()) pool->forget_removals_before(tick);
  }
}

void World::detach_from_hierarchy(Entity e) {
  remove_parent(*this, e);
  if (const Children* children = get<Children>(e)) {
    // Copied so that the loop does not lean on component storage while it changes the world.
    const std::vector<Entity> orphans = children->entities;
    for (const Entity child : orphans)
      remove<Parent>(child);
  }
}

}  // namespace engine
