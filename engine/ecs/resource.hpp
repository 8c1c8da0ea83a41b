#pragma once

#include <type_traits>

#include "engine/ecs/tick.hpp"

namespace engine {

namespace detail {

// What both resource parameters share: like `Mut<T>` for components, only a mutable access (`*`, `->`,
// `write()`) stamps the resource as changed, while `read()` gives the const view and leaves it unmarked.
// For `const T` every access reads.
template <class T>
class ResourceAccess {
 public:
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

 protected:
  ResourceAccess() = default;
  ResourceAccess(T* value, Tick* changed, ChangeTicks ticks, SystemTicks system)
      : value_(value), changed_(changed), ticks_(ticks), system_(system) {}

  T* value_ = nullptr;
  Tick* changed_ = nullptr;  // the world's stamp; none for `const T`
  ChangeTicks ticks_;        // as fetched, so the system's own writes never count as news to it
  SystemTicks system_;
};

}  // namespace detail

// A system's access to one resource. `Resource<T>` may write; holding it changes nothing until it is
// written through. `Resource<const T>` only reads. `is_changed`/`is_added` compare against the system's
// last run and ignore the system's own stamp.
template <class T>
class Resource : public detail::ResourceAccess<T> {
 public:
  Resource(T& value, ChangeTicks ticks, SystemTicks system) requires std::is_const_v<T>
      : detail::ResourceAccess<T>(&value, nullptr, ticks, system) {}
  Resource(T& value, ChangeTicks ticks, SystemTicks system, Tick& changed) requires(!std::is_const_v<T>)
      : detail::ResourceAccess<T>(&value, &changed, ticks, system) {}

  bool is_changed() const { return this->system_.is_new(this->ticks_.changed); }
  bool is_added() const { return this->system_.is_new(this->ticks_.added); }
};

// For systems that work with a resource only when it exists (`Resource<T>` requires it). Writing stamps
// it exactly as `Resource<T>` does.
template <class T>
class OptionalResource : public detail::ResourceAccess<T> {
 public:
  OptionalResource() = default;
  OptionalResource(T* value, ChangeTicks ticks, SystemTicks system) requires std::is_const_v<T>
      : detail::ResourceAccess<T>(value, nullptr, ticks, system) {}
  OptionalResource(T* value, ChangeTicks ticks, SystemTicks system,
                   Tick& changed) requires(!std::is_const_v<T>)
      : detail::ResourceAccess<T>(value, &changed, ticks, system) {}

  explicit operator bool() const { return this->value_ != nullptr; }
  // The value for writing, or null when absent; a present value is stamped.
  T* get() const { return this->value_ ? &**this : nullptr; }
  bool is_changed() const { return this->value_ && this->system_.is_new(this->ticks_.changed); }
  bool is_added() const { return this->value_ && this->system_.is_new(this->ticks_.added); }
};

}  // namespace engine
