#pragma once

namespace engine {

// State owned by one registration of a system, default-constructed before its first run and kept for
// the life of the app (across frames and state changes).
template <class T>
class SystemLocal {
 public:
  explicit SystemLocal(T& value) : value_(&value) {}
  T& operator*() const { return *value_; }
  T* operator->() const { return value_; }

 private:
  T* value_;
};

}  // namespace engine
