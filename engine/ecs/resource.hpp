#pragma once

#include <type_traits>

#include "engine/ecs/tick.hpp"

namespace engine {

// A system's access to one resource. `Resource<T>` may write: like `Mut<T>` for components, only a
// mutable access (`*`, `->`, `write()`) stamps the resource as changed, while `read()` gives the const
// view and leaves it unmarked. `Resource<const T>` only reads. `is_changed`/`is_added` compare against
// the system's last run and ignore the system's own stamp.
template <class T>
class Resource {
 public:
  Resource(T& value, ChangeTicks ticks, SystemTicks system) requires std::is_const_v<T>
      : value_(&value), ticks_(ticks), system_(system) {}
  Resource(T& value, ChangeTicks ticks, SystemTicks system, Tick& changed) requires(!std::is_const_v<T>)
      : value_(&value), changed_(&changed), ticks_(ticks), system_(system) {}

  const T& read() const { return *value_; }
  T& write() const requires(!std::is_const_v<T>) {
    *changed_ = system_.this_run;
    return *value_;
  }
  T& operator*() const {
    if constexpr (std::is_const_v<T>) {
      return *value_;
    } else {
      return write();
    }
  }
  T* operator->() const { return &**this; }
  bool is_changed() const { return system_.is_new(ticks_.changed); }
  bool is_added() const { return system_.is_new(ticks_.added); }

 private:
  T* value_;
  Tick* changed_ = nullptr;
  ChangeTicks ticks_;
  SystemTicks system_;
};

// For systems that work with a resource only when it exists (`Resource<T>` requires it). Writing stamps
// it exactly as `Resource<T>` does.
template <class T>
class OptionalResource {
 public:
  OptionalResource() = default;
  OptionalResource(T* value, ChangeTicks ticks, SystemTicks system) requires std::is_const_v<T>
      : value_(value), ticks_(ticks), system_(system) {}
  OptionalResource(T* value, ChangeTicks ticks, SystemTicks system,
                   Tick& changed) requires(!std::is_const_v<T>)
      : value_(value), changed_(&changed), ticks_(ticks), system_(system) {}

  explicit operator bool() const { return value_ != nullptr; }
  const T& read() const { return *value_; }
  T& write() const requires(!std::is_const_v<T>) {
    *changed_ = system_.this_run;
    return *value_;
  }
  T& operator*() const {
    if constexpr (std::is_const_v<T>) {
      return *value_;
    } else {
      return write();
    }
  }
  T* operator->() const { return &**this; }
  // The value for writing, or null when absent; a present value is stamped.
  T* get() const { return value_ ? &**this : nullptr; }
  bool is_changed() const { return value_ && system_.is_new(ticks_.changed); }
  bool is_added() const { return value_ && system_.is_new(ticks_.added); }

 private:
  T* value_ = nullptr;
  Tick* changed_ = nullptr;
  ChangeTicks ticks_;
  SystemTicks system_;
};

}  // namespace engine
