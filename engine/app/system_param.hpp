#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/app/fatal.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/removed.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ecs/system_local.hpp"
#include "engine/ecs/tick.hpp"
#include "engine/ecs/type_id.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

// What one run of a system hands to its parameters.
struct SystemRun {
  World& world;
  SystemTicks ticks;
  CommandQueue& commands;
  std::string_view name;
};

// How each kind of system parameter keeps its state between runs and is fetched for one run.
template <class P>
struct SystemParam;

namespace detail {
[[noreturn]] void missing_resource(std::string_view system, std::string_view type);
}

template <class T>
struct SystemParam<Resource<const T>> {
  struct State {};
  static Resource<const T> fetch(State&, SystemRun& run) {
    const T* value = run.world.resource<T>();
    if (!value) detail::missing_resource(run.name, type_name<T>());
    return Resource<const T>(*value, *run.world.resource_ticks<T>(), run.ticks);
  }
};

// Fetching takes the value unmarked; the parameter stamps it on its first mutable access.
template <class T>
struct SystemParam<Resource<T>> {
  struct State {};
  static Resource<T> fetch(State&, SystemRun& run) {
    const auto entry = run.world.resource_entry<T>();
    if (!entry.value) detail::missing_resource(run.name, type_name<T>());
    return Resource<T>(*entry.value, *entry.ticks, run.ticks, entry.ticks->changed);
  }
};

template <class T>
struct SystemParam<OptionalResource<const T>> {
  struct State {};
  static OptionalResource<const T> fetch(State&, SystemRun& run) {
    const auto ticks = run.world.resource_ticks<T>();
    if (!ticks) return {};
    return OptionalResource<const T>(run.world.resource<T>(), *ticks, run.ticks);
  }
};

template <class T>
struct SystemParam<OptionalResource<T>> {
  struct State {};
  static OptionalResource<T> fetch(State&, SystemRun& run) {
    const auto entry = run.world.resource_entry<T>();
    if (!entry.value) return {};
    return OptionalResource<T>(entry.value, *entry.ticks, run.ticks, entry.ticks->changed);
  }
};

template <class... Terms>
struct SystemParam<Query<Terms...>> {
  struct State {};
  static Query<Terms...> fetch(State&, SystemRun& run) { return Query<Terms...>(run.world, run.ticks); }
};

template <class T>
struct SystemParam<Removed<T>> {
  struct State {};
  static Removed<T> fetch(State&, SystemRun& run) {
    return Removed<T>(&run.world.watch_removals<T>(), run.ticks);
  }
};

template <>
struct SystemParam<Deferred> {
  struct State {};
  static Deferred fetch(State&, SystemRun& run) { return Deferred(run.world, run.commands); }
};

template <class T>
struct SystemParam<SystemLocal<T>> {
  struct State {
    T value{};
  };
  static SystemLocal<T> fetch(State& state, SystemRun&) { return SystemLocal<T>(state.value); }
};

template <class T>
struct SystemParam<Receive<T>> {
  struct State {
    uint64_t cursor = 0;
  };
  static Receive<T> fetch(State& state, SystemRun& run) {
    const auto* messages = run.world.resource<Messages<T>>();
    if (!messages) detail::missing_resource(run.name, type_name<Messages<T>>());
    return Receive<T>(*messages, state.cursor);
  }
};

template <class T>
struct SystemParam<Emit<T>> {
  struct State {};
  static Emit<T> fetch(State&, SystemRun& run) {
    auto* messages = run.world.resource_mut<Messages<T>>();
    if (!messages) detail::missing_resource(run.name, type_name<Messages<T>>());
    return Emit<T>(*messages);
  }
};

// A struct whose members are system parameters is one itself when it lists its members once, in the
// order they are declared, the way the wire records list their fields:
//   struct Shops {
//     Resource<Shop> shop;
//     Resource<const Prices> prices;
//     static constexpr auto params(auto& self, auto&& visit) { return visit(self.shop, self.prices); }
//   };
// Each member keeps its own state and is fetched as if the system had taken it directly.
namespace detail {

// Visits a bundle's members for their types alone.
struct MemberTypes {
  template <class... M>
  std::type_identity<std::tuple<std::remove_cvref_t<M>...>> operator()(M&...) const {
    return {};
  }
};

}  // namespace detail

template <class B>
concept ParamBundle = std::is_aggregate_v<B> && requires(B& bundle) {
  B::params(bundle, detail::MemberTypes{});
};

namespace detail {

template <class B>
using bundle_members = typename decltype(B::params(std::declval<B&>(), MemberTypes{}))::type;

template <class Members>
struct BundleParams;
template <class... P>
struct BundleParams<std::tuple<P...>> {
  using State = std::tuple<typename SystemParam<P>::State...>;
  template <class B>
  static B fetch(State& state, SystemRun& run) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return B{SystemParam<P>::fetch(std::get<I>(state), run)...};  // braces fetch in member order
    }
    (std::index_sequence_for<P...>{});
  }
};

}  // namespace detail

template <class B>
requires ParamBundle<B>
struct SystemParam<B> {
  using Members = detail::BundleParams<detail::bundle_members<B>>;
  using State = typename Members::State;
  static B fetch(State& state, SystemRun& run) { return Members::template fetch<B>(state, run); }
};

// The exclusive form: the system gets the whole world and nothing else runs meanwhile.
template <>
struct SystemParam<World&> {
  struct State {};
  static World& fetch(State&, SystemRun& run) { return run.world; }
};

// Parameters are taken by value or by const reference; `World&` is the one reference allowed.
template <class P>
using system_param_key = std::conditional_t<std::is_same_v<P, World&>, World&, std::remove_cvref_t<P>>;

}  // namespace engine
