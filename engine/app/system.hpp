#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/app/system_param.hpp"
#include "engine/ecs/type_id.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

// A run condition: the system runs in a frame only when all of its conditions hold.
using Condition = std::function<bool(const World&)>;

// What ordering refers to: every system registered under a qualified name, or every member of a set.
struct SystemLabel {
  enum class Kind : uint8_t { System, Set };
  Kind kind = Kind::System;
  std::string name;

  friend bool operator==(const SystemLabel&, const SystemLabel&) = default;
};

// The qualified name of a function as written in the program ("client::net::net_poll_system").
template <auto F>
constexpr std::string_view function_name() {
  const auto name = detail::after_equals(detail::pretty_value_name<F>(), "V = ");
  return name.starts_with('&') ? name.substr(1) : name;
}

template <auto F>
SystemLabel label() {
  return {SystemLabel::Kind::System, std::string(function_name<F>())};
}
// A set is named by a type of its own (`struct AnimSystems {};`).
template <class Set>
SystemLabel label() {
  return {SystemLabel::Kind::Set, std::string(type_name<Set>())};
}

class SystemBody {
 public:
  virtual ~SystemBody() = default;
  virtual void run(SystemRun& run) = 0;
};

namespace detail {

template <class F>
struct CallableParams : CallableParams<decltype(&F::operator())> {};
template <class... P>
struct CallableParams<void (*)(P...)> {
  using type = std::tuple<P...>;
};
template <class... P>
struct CallableParams<void(P...)> {
  using type = std::tuple<P...>;
};
template <class C, class... P>
struct CallableParams<void (C::*)(P...) const> {
  using type = std::tuple<P...>;
};
template <class C, class... P>
struct CallableParams<void (C::*)(P...)> {
  using type = std::tuple<P...>;
};

template <class F, class Params>
class FunctionSystem;

template <class F, class... P>
class FunctionSystem<F, std::tuple<P...>> final : public SystemBody {
 public:
  explicit FunctionSystem(F fn) : fn_(std::move(fn)) {}

  void run(SystemRun& run) override {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      fn_(SystemParam<system_param_key<P>>::fetch(std::get<I>(states_), run)...);
    }
    (std::index_sequence_for<P...>{});
  }

 private:
  F fn_;
  std::tuple<typename SystemParam<system_param_key<P>>::State...> states_;
};

}  // namespace detail

// `before<fn>()`, `before<Set>()`, `after<…>()` for anything that takes `before/after(SystemLabel)`.
template <class Derived>
class OrderingCalls {
 public:
  template <auto F>
  Derived before() && {
    return static_cast<Derived&&>(*this).before(label<F>());
  }
  template <class Set>
  Derived before() && {
    return static_cast<Derived&&>(*this).before(label<Set>());
  }
  template <auto F>
  Derived after() && {
    return static_cast<Derived&&>(*this).after(label<F>());
  }
  template <class Set>
  Derived after() && {
    return static_cast<Derived&&>(*this).after(label<Set>());
  }
};

// One system as registered: its body (with its own locals), its name, ordering and run conditions.
// Built with `system<fn>()` and refined with the chainable calls below.
class SystemConfig : public OrderingCalls<SystemConfig> {
 public:
  SystemConfig(std::string name, std::unique_ptr<SystemBody> body)
      : name_(std::move(name)), body_(std::move(body)) {}

  SystemConfig before(SystemLabel target) && {
    before_.push_back(std::move(target));
    return std::move(*this);
  }
  SystemConfig after(SystemLabel target) && {
    after_.push_back(std::move(target));
    return std::move(*this);
  }
  using OrderingCalls<SystemConfig>::before;
  using OrderingCalls<SystemConfig>::after;
  template <class Set>
  SystemConfig in_set() && {
    sets_.push_back(std::string(type_name<Set>()));
    return std::move(*this);
  }
  SystemConfig run_if(Condition condition) && {
    conditions_.push_back(std::move(condition));
    return std::move(*this);
  }

  const std::string& name() const { return name_; }
  const std::vector<std::string>& sets() const { return sets_; }
  const std::vector<SystemLabel>& before_labels() const { return before_; }
  const std::vector<SystemLabel>& after_labels() const { return after_; }
  const std::vector<Condition>& conditions() const { return conditions_; }
  SystemBody& body() { return *body_; }

 private:
  std::string name_;
  std::unique_ptr<SystemBody> body_;
  std::vector<std::string> sets_;
  std::vector<SystemLabel> before_;
  std::vector<SystemLabel> after_;
  std::vector<Condition> conditions_;
};

// A system from a named function; its qualified name comes from the function itself.
template <auto F>
SystemConfig system() {
  using Fn = std::remove_pointer_t<decltype(F)>;
  static_assert(std::is_function_v<Fn>,
                "system<F>() takes a function; use system(callable, name) for lambdas");
  using Body = detail::FunctionSystem<Fn*, typename detail::CallableParams<Fn>::type>;
  return SystemConfig(std::string(function_name<F>()), std::make_unique<Body>(F));
}

// A system from any callable (a lambda in a test), under the given qualified name.
template <class F>
SystemConfig system(F callable, std::string name) {
  using Callable = std::decay_t<F>;
  using Body = detail::FunctionSystem<Callable, typename detail::CallableParams<Callable>::type>;
  return SystemConfig(std::move(name), std::make_unique<Body>(std::move(callable)));
}

// Several systems registered together; ordering, sets and conditions given to the group apply to each.
class SystemGroup : public OrderingCalls<SystemGroup> {
 public:
  SystemGroup() = default;
  template <class... C>
  explicit SystemGroup(C&&... configs) {
    (add(std::forward<C>(configs)), ...);
  }

  SystemGroup before(const SystemLabel& target) && {
    for (auto& s : systems_)
      s = std::move(s).before(target);
    return std::move(*this);
  }
  SystemGroup after(const SystemLabel& target) && {
    for (auto& s : systems_)
      s = std::move(s).after(target);
    return std::move(*this);
  }
  using OrderingCalls<SystemGroup>::before;
  using OrderingCalls<SystemGroup>::after;
  template <class Set>
  SystemGroup in_set() && {
    for (auto& s : systems_)
      s = std::move(s).template in_set<Set>();
    return std::move(*this);
  }
  SystemGroup run_if(const Condition& condition) && {
    for (auto& s : systems_)
      s = std::move(s).run_if(condition);
    return std::move(*this);
  }

  std::vector<SystemConfig>& systems() { return systems_; }

 private:
  void add(SystemConfig&& config) { systems_.push_back(std::move(config)); }
  void add(SystemGroup&& group) {
    for (auto& s : group.systems_)
      systems_.push_back(std::move(s));
  }

  std::vector<SystemConfig> systems_;
};

// Each system runs after the one before it in the list.
template <class... C>
SystemGroup chain(C&&... configs) {
  SystemGroup group(std::forward<C>(configs)...);
  auto& list = group.systems();
  for (std::size_t i = 1; i < list.size(); ++i) {
    list[i] = std::move(list[i]).after(SystemLabel{SystemLabel::Kind::System, list[i - 1].name()});
  }
  return group;
}

}  // namespace engine
