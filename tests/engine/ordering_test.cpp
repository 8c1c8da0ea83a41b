/*
 * Checks the order in which a schedule runs its systems and the start-up errors for orderings that
 * cannot be met. Systems made by named append their own name to the Ran resource, so the list
 * returned by run_once is the execution order. Constraints refer to other systems through the
 * labels built by called, which match on that same name, or through set types. Since a bad
 * ordering ends the process, those cases run as death tests and match the printed message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.hpp"

namespace engine_test_systems {
void probe_system(engine::World&) {}
}  // namespace engine_test_systems

namespace {

using namespace engine;

struct Ran {
  std::vector<std::string> names;
};
struct Early {};
struct Late {};
struct Nobody {};

SystemConfig named(const std::string& name) {
  // The name serves twice: captured by value for the system to log, and passed as the system's own
  // name for labels to find.
  return system([name](Resource<Ran> ran) { ran->names.push_back(name); }, name);
}
SystemLabel called(const std::string& name) {
  return {SystemLabel::Kind::System, name};
}

// Constraints are resolved during update, not while adding, so a broken ordering is reported from
// in here.
std::vector<std::string> run_once(const std::function<void(App&)>& add) {
  App app;
  app.insert_resource(Ran{});
  add(app);
  app.update();
  return app.world().resource<Ran>()->names;
}

using Names = std::vector<std::string>;

TEST(Ordering, DependenciesFirstThenRegistrationOrder) {
  struct Case {
    const char* what;
    std::function<void(App&)> add;
    Names expected;
  };
  const Case cases[] = {
      {"registration order",
       [](App& a) { a.add_systems(Update, named("a"), named("b"), named("c")); },
       {"a", "b", "c"}},
      {"before",
       [](App& a) { a.add_systems(Update, named("a"), named("b"), named("c").before(called("a"))); },
       {"c", "a", "b"}},
      {"after",
       [](App& a) { a.add_systems(Update, named("a").after(called("c")), named("b"), named("c")); },
       {"c", "a", "b"}},
      {"chain",
       [](App& a) { a.add_systems(Update, named("x"), chain(named("c"), named("b"), named("a"))); },
       {"x", "c", "b", "a"}},
      {"sets",
       [](App& a) {
         // late1 is registered first but waits for middle, which waits for both members of Early;
         // the two early ones keep their registration order.
         a.add_systems(Update, named("late1").in_set<Late>(), named("early1").in_set<Early>(),
                       named("middle").after<Early>().before<Late>(), named("early2").in_set<Early>());
       },
       {"early1", "early2", "middle", "late1"}},
      {"system of another schedule",
       [](App& a) {
         // The label is valid because Last has such a system, but it orders nothing inside Update:
         // a still runs before elsewhere.
         a.add_systems(Update, named("a").after(called("elsewhere")), named("b"))
             .add_systems(Last, named("elsewhere"));
       },
       {"a", "b", "elsewhere"}},
      {"declared set without members",
       [](App& a) {
         a.declare_set<Late>().add_systems(Update, named("a").before<Late>(), named("b").after<Late>());
       },
       {"a", "b"}},
      {"same function in two groups",
       [](App& a) {
         // The label stands for both systems of that name, so the one ordered after it waits for
         // the second as well.
         a.add_systems(Update, named("after").after(called("twice")), named("twice"), named("twice"));
       },
       {"twice", "twice", "after"}},
  };
  for (const Case& test : cases)
    EXPECT_EQ(run_once(test.add), test.expected) << test.what;
}

TEST(Ordering, SystemNameIsTheQualifiedFunctionName) {
  EXPECT_EQ(function_name<&engine_test_systems::probe_system>(), "engine_test_systems::probe_system");
  EXPECT_EQ(system<engine_test_systems::probe_system>().name(), "engine_test_systems::probe_system");
  EXPECT_EQ(label<Early>().name, "{anonymous}::Early");
}

TEST(OrderingDeathTest, CycleIsAStartUpErrorNamingTheSystems) {
  App app;
  app.insert_resource(Ran{});
  app.add_systems(Update, named("alpha").after(called("gamma")), named("beta").after(called("alpha")),
                  named("gamma").after(called("beta")), named("bystander"));
  // bystander is in no constraint and is left out of the printed path, which closes on the system
  // it began with.
  EXPECT_EXIT(app.update(), ::testing::ExitedWithCode(FATAL_EXIT_CODE),
              "dependency cycle in schedule Update: alpha -> beta -> gamma -> alpha");
}

TEST(OrderingDeathTest, LabelThatNamesNothingIsAStartUpErrorNamingItAndItsUser) {
  const struct {
    const char* what;
    std::function<void(App&)> add;
    const char* message;
  } cases[] = {
      {"system", [](App& a) { a.add_systems(Update, named("a"), named("b").after(called("nobody"))); },
       "b is ordered against the system nobody, which no schedule of the app has"},
      {"set", [](App& a) { a.add_systems(Update, named("a").before<Nobody>()); },
       "a is ordered against the set \\{anonymous\\}::Nobody, which no plugin declared and no system is in"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EXIT(run_once(test.add), ::testing::ExitedWithCode(FATAL_EXIT_CODE), test.message);
  }
}

}  // namespace
