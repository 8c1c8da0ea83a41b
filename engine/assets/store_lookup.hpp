#pragma once

#include <array>
#include <cstdint>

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
  uint64_t revision(Handle<T> handle) {
    Answer& answer = slot(handle);
    if (!answer.revision_known) {
      answer.revision = store_ ? store_->revision(handle) : 0;
      answer.revision_known = true;
    }
    return answer.revision;
  }

 private:
  static constexpr std::size_t SLOTS = 64;
  struct Answer {
    bool asked = false;
    bool revision_known = false;
    AssetId id = NO_ASSET_ID;
    const T* value = nullptr;
    uint64_t revision = 0;
  };

  Answer& slot(Handle<T> handle) {
    Answer& answer = answers_[handle.id % SLOTS];
    if (!answer.asked || answer.id != handle.id) {
      answer = Answer{true, false, handle.id, store_ ? store_->get(handle) : nullptr, 0};
    }
    return answer;
  }

  const AssetStore<T>* store_;
  std::array<Answer, SLOTS> answers_{};
};

}  // namespace engine
