#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/exit_request.hpp"
#include "engine/app/fatal.hpp"
#include "engine/app/schedule.hpp"
#include "engine/app/schedule_label.hpp"
#include "engine/app/state.hpp"
#include "engine/app/system.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/type_id.hpp"
#include "engine/ecs/world.hpp"
#include "engine/time/clock.hpp"
#include "engine/time/time.hpp"

namespace engine {

class App;

// A unit of behaviour: `build` registers its resources and systems. Plugins build at once when added,
// so what earlier plugins inserted is there for later ones.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual void build(App& app) = 0;
};

template <class P>
concept PluginType = requires(P& plugin, App& app) {
  plugin.build(app);
};

// The application: one world, its schedules and states, and the frame loop.
class App {
 public:
  App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  World& world() { return world_; }
  const World& world() const { return world_; }

  // Adding the same plugin type twice is a fatal start-up error.
  template <PluginType P>
  App& add_plugin(P&& plugin) {
    using Type = std::remove_cvref_t<P>;
    if (!plugins_.insert(std::string(type_name<Type>())).second) {
      fatal("plugin added twice: " + std::string(type_name<Type>()));
    }
    plugin.build(*this);
    return *this;
  }
  template <PluginType... P>
  App& add_plugins(P&&... plugins) {
    (add_plugin(std::forward<P>(plugins)), ...);
    return *this;
  }
  template <PluginType P>
  bool has_plugin() const {
    return plugins_.contains(std::string(type_name<std::remove_cvref_t<P>>()));
  }

  // Each argument is a `SystemConfig` (from `system<fn>()`) or a `SystemGroup` (from `chain(...)`).
  template <class... C>
  App& add_systems(const ScheduleLabel& label, C&&... configs) {
    (add_to(schedule_for(label), std::forward<C>(configs)), ...);
    return *this;
  }

  // Makes the set `Set` known to orderings even while no system is in it: the owner of a group whose
  // members may be left out (by plugins or run conditions chosen at start-up) declares it.
  template <class Set>
  App& declare_set() {
    declared_sets_.insert(std::string(type_name<Set>()));
    return *this;
  }

  template <class R>
  App& insert_resource(R&& value) {
    world_.insert_resource(std::forward<R>(value));
    return *this;
  }
  template <class R>
  App& insert_resource_if_absent(R&& value) {
    world_.insert_resource_if_absent(std::forward<R>(value));
    return *this;
  }
  template <class R>
  App& init_resource() {
    world_.init_resource<R>();
    return *this;
  }

  // Creates `Messages<T>`; its older frame of messages is dropped at the start of every frame.
  template <class T>
  App& add_message() {
    if (world_.has_resource<Messages<T>>()) return *this;
    world_.insert_resource(Messages<T>{});
    message_updates_.push_back([](World& world) { world.resource_mut<Messages<T>>()->update(); });
    return *this;
  }

  // Registers a state type starting at `initial`; the initial state's enter systems run at the first
  // state-transition point.
  template <StateType S>
  App& init_state(S initial) {
    if (world_.has_resource<CurrentState<S>>())
      fatal("state registered twice: " + std::string(type_name<S>()));
    world_.insert_resource(CurrentState<S>{initial});
    world_.insert_resource(StateRequest<S>{});
    transitions_.push_back([entered = false](App& app) mutable { app.transition<S>(entered); });
    return *this;
  }

  void set_clock(std::unique_ptr<Clock> clock) { clock_ = std::move(clock); }
  ManualClock& use_manual_clock(std::chrono::nanoseconds step);

  // One frame: start-up on the first call, then time, messages and the per-frame schedules.
  void update();
  // Frames until an `ExitRequest`; returns its code.
  int run();

  // The schedule under `label`, if any system was ever added to it.
  const Schedule* schedule(const ScheduleLabel& label) const;
  // Checks every ordering label and orders every schedule now, so that a label that names nothing and a
  // cycle are reported at start-up.
  void prepare_schedules();

 private:
  Schedule& schedule_for(const ScheduleLabel& label);
  void run_schedule(const ScheduleLabel& label);
  void check_labels() const;
  static void add_to(Schedule& schedule, SystemConfig config) { schedule.add(std::move(config)); }
  static void add_to(Schedule& schedule, SystemGroup group) {
    for (auto& config : group.systems())
      schedule.add(std::move(config));
  }

  template <StateType S>
  void transition(bool& entered) {
    if (!entered) {
      entered = true;
      run_schedule(on_enter(world_.resource<CurrentState<S>>()->value));
    }
    const auto* request = world_.resource<StateRequest<S>>();
    if (!request || !request->next) return;
    const S next = *request->next;
    world_.resource_mut<StateRequest<S>>()->next.reset();
    const S current = world_.resource<CurrentState<S>>()->value;
    if (next == current) return;
    run_schedule(on_exit(current));
    world_.resource_mut<CurrentState<S>>()->value = next;
    run_schedule(on_enter(next));
  }

  World world_;
  std::map<ScheduleLabel, Schedule> schedules_;
  std::set<std::string> plugins_;
  std::set<std::string> declared_sets_;
  std::vector<std::function<void(World&)>> message_updates_;
  std::vector<std::function<void(App&)>> transitions_;
  std::unique_ptr<Clock> clock_;
  Tick previous_frame_start_ = 0;
  bool started_ = false;
};

}  // namespace engine
