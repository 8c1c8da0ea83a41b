#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "engine/assets/handle.hpp"
#include "engine/assets/store.hpp"

namespace engine {

// A store read in a loop over many items that name few assets: the last answers are kept in a small
// table by handle, so that the store (a hash map) is asked once per asset rather than once per item.
// Good for one loop in which the store is not written, as the answers are kept.
template <class T>
class StoreLookup {
 public:
  explicit StoreLookup(const AssetStore<T>* store) : store_(store) {}

  const T* get(Handle<T> handle) { return slot(handle).value; }
  // 0 while absent, as the store's own.
  uint64_t revision(Handle<T> handle) { return slot(handle).revision; }

 private:
  static constexpr std::size_t SLOTS = 256;
  struct Answer {
    bool asked = false;
    AssetId id = NO_ASSET_ID;
    const T* value = nullptr;
    uint64_t revision = 0;
  };

  Answer& slot(Handle<T> handle) {
    Answer& answer = answers_[handle.id % SLOTS];
    if (!answer.asked || answer.id != handle.id) {
      const auto [value, revision] =
          store_ ? store_->get_with_revision(handle) : std::pair<const T*, uint64_t>{nullptr, 0};
      answer = Answer{true, handle.id, value, revision};
    }
    return answer;
  }

  const AssetStore<T>* store_;
  std::array<Answer, SLOTS> answers_{};
};

}  // namespace engine
