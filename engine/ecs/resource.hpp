#pragma once

#include "engine/ecs/tick.hpp"

namespace engine {

// A system's access to one resource. `Resource<T>` writes (taking it stamps the resource as changed);
// `Resource<const T>` only reads. `is_changed`/`is_added` compare against the system's last run and
// ignore the system's own stamp.
template <class T>
class Resource {
 public:
  Resource(T& value, ChangeTicks ticks, SystemTicks system) : value_(&value), ticks_(ticks), system_(system) {}

  T& operator*() const { return *value_; }
  T* operator->() const { return value_; }
  bool is_changed() const { return system_.is_new(ticks_.changed); }
  bool is_added() const { return system_.is_new(ticks_.added); }

 private:
  T* value_;
  ChangeTicks ticks_;
  SystemTicks system_;
};

// For systems that work with a resource only when it exists (`Resource<T>` requires it).
template <class T>
class OptionalResource {
 public:
  OptionalResource() = default;
  OptionalResource(T* value, ChangeTicks ticks, SystemTicks system) : value_(value), ticks_(ticks), system_(system) {}

  explicit operator bool() const { return value_ != nullptr; }
  T& operator*() const { return *value_; }
  T* operator->() const { return value_; }
  T* get() const { return value_; }
  bool is_changed() const { return value_ && system_.is_new(ticks_.changed); }
  bool is_added() const { return value_ && system_.is_new(ticks_.added); }

 private:
  T* value_ = nullptr;
  ChangeTicks ticks_;
  SystemTicks system_;
};

}  // namespace engine
