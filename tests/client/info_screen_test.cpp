// The Game Info screen's frame through its real systems on a headless app: the layout, tabs and their
// default picks, Back, what survives a visit, when the content is rebuilt, the turning, the stage subject
// and the model-view camera.

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "client/ui/screens/info.hpp"
#include "client/ui/screens/info_stage.hpp"
#include "client/ui/screens/model_browser.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "engine/app/system.hpp"
#include "engine/assets/store.hpp"
#include "engine/image/image.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/pointer.hpp"
#include "screens_fixture.hpp"

namespace client {
namespace {

using shared::HouseKind;
using shared::MobKind;

constexpr float FRAME_SECONDS = 0.016f;  // the fixture's manual clock

// Buttons pressed in the next frame besides whatever the pointer presses: two presses in one frame are
// impossible with one pointer, but the screen must still handle them.
struct ForcedPresses {
  std::vector<engine::Entity> entities;
};

// Overwrites the pointer state of each listed entity with Pressed; an entity the query doesn't
// find is skipped. The list is emptied at the end, so one call to force() is written in a single
// frame.
void force_presses(engine::Resource<ForcedPresses> forced,
                   engine::Query<engine::Entity, engine::PointerState> states) {
  for (const engine::Entity entity : forced->entities) {
    if (auto item = states.get(entity)) *std::get<1>(*item) = engine::PointerState::Pressed;
  }
  forced->entities.clear();
}

InfoPick mob(MobKind kind) {
  return {InfoPick::Mob{kind}};
}
InfoPick house(HouseKind kind) {
  return {InfoPick::House{kind}};
}
InfoPick model(std::size_t index) {
  return {InfoPick::Model{index}};
}
InfoPick class_pick(std::string_view name) {
  return {InfoPick::Class{name}};
}

struct InfoScreen : ::testing::Test {
  void SetUp() override {
    // The resource goes in before the first frame because force_presses asks for it in every
    // frame.
    app.app.insert_resource(ForcedPresses{});
    // Running after the pointer system makes the forced value the later write, so the systems that
    // read buttons further on in the frame see it.
    app.app.add_systems(engine::PreUpdate,
                        engine::system<&force_presses>().after<&engine::ui_pointer_system>());
    app.frame();
    app.click_text("Info");
    // A fatal failure in SetUp keeps the test body from running, so each test can take for granted
    // that it starts on the Info screen.
    ASSERT_EQ(app.state(), AppState::Info);
  }

  InfoState& info() { return app.get<InfoState>(); }
  ModelBrowser& browser() { return app.get<ModelBrowser>(); }

  // A missing tab records a failure but does not stop the test; the caller then goes on with a
  // default entity.
  engine::Entity tab_button(InfoTab tab) {
    for (const auto& [entity, button] : app.world().query<engine::Entity, const InfoTabButton>()) {
      if (button.tab == tab) return entity;
    }
    ADD_FAILURE() << "no tab button";
    return {};
  }
  glm::vec4 tab_colour(InfoTab tab) {
    return app.world().get<engine::BackgroundColor>(tab_button(tab))->color;
  }
  // The query must name the entity as its first term, since that is the element handed back. If
  // single() has no value, the test is marked failed and a default entity is returned.
  engine::Entity single(auto query) {
    const auto item = query.single();
    EXPECT_TRUE(item.has_value());
    return item ? std::get<0>(*item) : engine::Entity{};
  }
  engine::Entity content() { return single(app.world().query<engine::Entity, engine::With<InfoContent>>()); }
  engine::Display filter_row_display() {
    return app.world()
        .get<engine::UiNode>(single(app.world().query<engine::Entity, engine::With<ModelFilterRow>>()))
        ->display;
  }
  engine::Entity back_button() {
    for (const auto& [entity, action] : app.world().query<engine::Entity, const InfoAction>()) {
      if (action == InfoAction::Back) return entity;
    }
    ADD_FAILURE() << "no Back";
    return {};
  }
  // Presses the left button over a laid-out node for exactly one frame; the release follows in the next.
  void press_for_one_frame(engine::Entity node) {
    const auto* box = app.world().get<engine::LayoutBox>(node);
    ASSERT_NE(box, nullptr);
    // The box is given by its corner, so half the size leads to its centre: a node at (100, 40) of
    // size (80, 20) is pressed at (140, 50). Only one frame runs here and the release is left in
    // the script, so the caller must run another frame before pressing again.
    app.script()
        .cursor_to(box->position + box->size * 0.5f)
        .press(engine::MouseButton::Left)
        .next_frame()
        .release(engine::MouseButton::Left);
    app.frame();
  }
  // Takes effect in the next app.frame(), and replaces whatever was queued before it.
  void force(std::vector<engine::Entity> entities) {
    app.get<ForcedPresses>().entities = std::move(entities);
  }
  // A button of the content panel, made by the test where the content builder would make one.
  template <class C>
  engine::Entity spawn_button(C component) {
    // The pointer state is what lets force_presses find the button. It gets no parent, so a
    // rebuild of the content does not take it away.
    return app.world().spawn(std::move(component), engine::PointerState::None, engine::UiNode{});
  }
  // A stand-in child of the content container: it disappears exactly when the content is rebuilt.
  engine::Entity mark_content() {
    const engine::Entity child = app.world().spawn(engine::UiNode{});
    engine::set_parent(app.world(), child, content());
    return child;
  }

  InTempDir dir;
  ScreensApp app;
};

TEST_F(InfoScreen, FrameHoldsTitleTabsFilterRowContentAndBack) {
  const auto roots = app.world().query<engine::Entity, engine::With<MenuRoot>>();
  ASSERT_EQ(roots.count(), 1u);
  const auto& root_children = app.world().get<engine::Children>(std::get<0>(*roots.single()))->entities;
  // The children are checked by index, so their order is part of what is tested: title, tabs,
  // filter row, content, Back.
  ASSERT_EQ(root_children.size(), 5u);

  const auto* title = app.world().get<engine::UiText>(root_children[0]);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, "Game Info");
  EXPECT_EQ(title->font_size, 48.0f);

  const std::pair<InfoTab, std::string> wanted_tabs[] = {{InfoTab::Mobs, "Mobs"},
                                                         {InfoTab::Classes, "Classes"},
                                                         {InfoTab::Buildings, "Buildings"},
                                                         {InfoTab::Models, "Models"}};
  const auto& tabs = app.world().get<engine::Children>(root_children[1])->entities;
  ASSERT_EQ(tabs.size(), 4u);
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    EXPECT_EQ(app.world().get<InfoTabButton>(tabs[i])->tab, wanted_tabs[i].first);
    const engine::Entity caption = app.world().get<engine::Children>(tabs[i])->entities.at(0);
    EXPECT_EQ(app.world().get<engine::UiText>(caption)->text, wanted_tabs[i].second);
  }

  EXPECT_TRUE(app.world().has<ModelFilterRow>(root_children[2]));
  // On Mobs the row is hidden, not absent: its caption, field and button are all found below while
  // its display is None.
  EXPECT_EQ(filter_row_display(), engine::Display::None);
  EXPECT_TRUE(app.has_text("filter models..."));
  EXPECT_TRUE(app.has_text("Rescan"));
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument.
  EXPECT_EQ((app.world().query<engine::Entity, engine::With<ModelFilter>>().count()), 1u);
  EXPECT_EQ((app.world().query<engine::Entity, engine::With<ModelRescan>>().count()), 1u);

  EXPECT_TRUE(app.world().has<InfoContent>(root_children[3]));
  EXPECT_EQ(root_children[4], back_button());
  EXPECT_TRUE(app.world().has<MenuButton>(root_children[4]));

  // The filter row shows on Models only.
  app.click(tab_button(InfoTab::Models));
  EXPECT_EQ(filter_row_display(), engine::Display::Flex);
  app.click(tab_button(InfoTab::Buildings));
  EXPECT_EQ(filter_row_display(), engine::Display::None);
}

TEST_F(InfoScreen, ATabPicksItsFirstEntryInTheSameFrameAndTheCurrentTabKeepsThePick) {
  EXPECT_EQ(info().tab, InfoTab::Mobs);
  EXPECT_EQ(info().picked, mob(MobKind::Skeleton));
  // One tab press: how many models the browser lists when the tab is pressed, and the pick
  // expected right after, which is empty when there is nothing to pick.
  struct Case {
    InfoTab tab;
    std::size_t models;
    std::optional<InfoPick> first;
  };
  // Each case presses a tab other than the current one, starting from Mobs, because the current
  // tab would keep its pick. Models comes twice, with no entries and with three, and Mobs stands
  // between the two so that the second press is a change again.
  const Case cases[] = {
      {InfoTab::Classes, 0, class_pick("Warrior")},
      {InfoTab::Buildings, 0, house(HouseKind::House)},
      {InfoTab::Models, 0, std::nullopt},
      {InfoTab::Mobs, 0, mob(MobKind::Skeleton)},
      {InfoTab::Models, 3, model(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(INFO_TAB_CAPTIONS[static_cast<std::size_t>(c.tab)]);
    browser().entries.assign(c.models, ModelEntry{});
    // A single frame is run before the checks, so a pick or a colour that arrived one frame late
    // would fail.
    press_for_one_frame(tab_button(c.tab));
    EXPECT_EQ(info().tab, c.tab);
    EXPECT_EQ(info().picked, c.first);
    // Checks the tabs left unpressed too, so that the highlight of the previous tab must be gone
    // in the same frame.
    for (const InfoTab other : INFO_TABS)
      EXPECT_EQ(tab_colour(other), other == c.tab ? BUTTON_PRESSED : BUTTON_IDLE);
    // Plays the release still waiting in the script, so that the next case starts with the button
    // up.
    app.frame();
  }

  // Another entry, then the current tab again: the pick stays.
  app.click(tab_button(InfoTab::Classes));
  // Rogue is not the first class, Warrior is, so a pick that was wrongly reset would show.
  force({spawn_button(InfoEntryButton{class_pick("Rogue")})});
  app.frame();
  EXPECT_EQ(info().picked, class_pick("Rogue"));
  app.click(tab_button(InfoTab::Classes));
  EXPECT_EQ(info().picked, class_pick("Rogue"));
  EXPECT_EQ(info().tab, InfoTab::Classes);
}

TEST_F(InfoScreen, BackPressedWithATabAndAnEntryLeavesTheStateAndReturnsToTheTitleMenu) {
  app.frame();
  // A copy, not a reference: it is compared with the live resource after the frame, the angle
  // included.
  const InfoState before = info();
  // Apart from Back, each of these presses would change InfoState by itself: the tab, the pick,
  // and the angle by 1.0. Back has to win over all of them in one frame.
  force({back_button(), tab_button(InfoTab::Buildings), spawn_button(InfoEntryButton{mob(MobKind::Lich)}),
         spawn_button(InfoRotateButton{1.0f})});
  app.frame();
  EXPECT_EQ(info(), before) << "nothing else happens in Back's frame, not even the turning";
  // The state is checked one frame later, which gives the change asked for by Back time to be
  // applied.
  app.frame();
  EXPECT_EQ(app.state(), AppState::Intro);
  EXPECT_EQ(info().tab, InfoTab::Mobs);
  EXPECT_EQ(info().picked, mob(MobKind::Skeleton));
  EXPECT_FALSE(app.has_text("Game Info"));
}

TEST_F(InfoScreen, TabPickAndAngleSurviveAVisitWhileTheModelViewIsReset) {
  app.click(tab_button(InfoTab::Buildings));
  force({spawn_button(InfoEntryButton{house(HouseKind::Tavern)})});
  app.frame();
  ModelBrowser& view = browser();
  // Every value set from here on differs from what is expected after leaving, so a field that was
  // not reset would be noticed. The entries are the exception: both of them must still be there.
  view.entries.assign(2, ModelEntry{"props/rock.glb", 10});
  view.edit = Grip{{0.5f, 1.0f, 0.0f}, {0.1f, 0.2f, 0.3f}, 2.0f};
  view.yaw = 2.0f;
  view.distance = 9.0f;
  view.pan = {1.0f, 2.0f};
  view.spin = false;
  view.dragging = true;
  view.panning = true;

  app.click(back_button());
  ASSERT_EQ(app.state(), AppState::Intro);
  // Read after leaving, so the comparison further down covers only what happens from the menu
  // onwards.
  const float yaw = info().yaw;
  // The key has to be cleared on leaving. If it stayed and still matched the kept tab and pick,
  // the next visit would see no change and leave its new content node empty.
  EXPECT_FALSE(info().built.has_value());
  EXPECT_EQ(browser().edit, Grip{});
  EXPECT_EQ(browser().yaw, 0.0f);
  EXPECT_EQ(browser().distance, 3.6f);
  EXPECT_EQ(browser().pan, glm::vec2(0.0f));
  EXPECT_TRUE(browser().spin);
  EXPECT_FALSE(browser().dragging);
  EXPECT_FALSE(browser().panning);
  EXPECT_EQ(browser().entries.size(), 2u) << "the list stays until the next rescan";

  // One frame carries the press and the next one enters the screen, so the checks below see the
  // first content built on this visit.
  press_for_one_frame(*app.text_node("Info"));
  app.frame();
  ASSERT_EQ(app.state(), AppState::Info);
  EXPECT_EQ(info().tab, InfoTab::Buildings);
  EXPECT_EQ(info().picked, house(HouseKind::Tavern));
  EXPECT_GT(info().yaw, yaw) << "the angle goes on from where it was";
  EXPECT_EQ(tab_colour(InfoTab::Buildings), BUTTON_PRESSED);
  EXPECT_EQ(tab_colour(InfoTab::Mobs), BUTTON_IDLE);
  ASSERT_TRUE(info().built.has_value());
  EXPECT_EQ(info().built->pick, house(HouseKind::Tavern));
}

TEST_F(InfoScreen, ContentIsRebuiltExactlyWhenItsKeyChanges) {
  app.frame();
  ASSERT_TRUE(info().built.has_value());
  // The key's parts are the tab, the pick, whether the stage has an image, and the filter text in
  // lower case.
  EXPECT_EQ(*info().built, (ContentKey{InfoTab::Mobs, mob(MobKind::Skeleton), false, ""}));

  // Puts a fresh marker under the content, applies the change, runs one frame and reports whether
  // the marker is gone. A change must therefore show within that one frame. A marker that survives
  // is removed by the next rebuild.
  const auto rebuilt_by = [&](auto change) {
    const engine::Entity marker = mark_content();
    change();
    app.frame();
    return !app.world().alive(marker);
  };
  const auto set_filter = [&](std::string value) {
    // The value is captured by copy because the parameter no longer exists when rebuilt_by calls
    // the returned lambda.
    return [&, value] {
      const engine::Entity field = single(app.world().query<engine::Entity, engine::With<ModelFilter>>());
      app.world().get_mut<TextField>(field)->value = value;
    };
  };
  EXPECT_FALSE(rebuilt_by([] {})) << "frames without a change";
  // The entries must be there before Models is pressed, so that the tab has a first model to pick
  // and index 2 is valid later on.
  browser().entries.assign(3, ModelEntry{});
  EXPECT_TRUE(rebuilt_by([&] { force({tab_button(InfoTab::Models)}); }));
  EXPECT_EQ(info().built->pick, model(0));
  // The text goes from empty to "ROCK", which the key holds as "rock". "Rock" and "rOcK" give the
  // same key and change nothing, while "ro" gives a new one.
  EXPECT_TRUE(rebuilt_by(set_filter("ROCK")));
  EXPECT_EQ(info().built->filter, "rock");
  EXPECT_FALSE(rebuilt_by(set_filter("Rock"))) << "a change of letter case only";
  EXPECT_FALSE(rebuilt_by(set_filter("rOcK")));
  EXPECT_TRUE(rebuilt_by(set_filter("ro")));
  EXPECT_TRUE(rebuilt_by([&] { force({spawn_button(InfoEntryButton{model(2)})}); }));
  EXPECT_FALSE(rebuilt_by([&] { force({spawn_button(InfoEntryButton{model(2)})}); }))
      << "the same pick again";
  // Only the presence of a handle enters the key, so the number is arbitrary and no such image has
  // to exist.
  EXPECT_TRUE(rebuilt_by([&] { app.get<InfoStage>().image = engine::Handle<engine::Image>{77}; }));
  EXPECT_TRUE(info().built->has_image);
  EXPECT_TRUE(rebuilt_by([&] { info().built.reset(); })) << "a cleared key rebuilds";
}

TEST_F(InfoScreen, AModelPickOutsideTheListGivesWayToTheFirstModel) {
  browser().entries.assign(3, ModelEntry{});
  app.click(tab_button(InfoTab::Models));
  force({spawn_button(InfoEntryButton{model(2)})});
  app.frame();
  EXPECT_EQ(info().picked, model(2));
  // Two entries leave the indices 0 and 1, so the pick of 2 is now outside the list and the next
  // frame replaces it with 0.
  browser().entries.resize(2);
  app.frame();
  EXPECT_EQ(info().picked, model(0));
  // With no entries there is no first model to fall back on, so the pick becomes empty.
  browser().entries.clear();
  app.frame();
  EXPECT_FALSE(info().picked.has_value());

  // A model pick left from earlier on a rule tab is dropped the same way.
  app.click(tab_button(InfoTab::Mobs));
  // On a rule tab the replacement is that tab's own first entry, here the Skeleton, and not a
  // model.
  force({spawn_button(InfoEntryButton{model(5)})});
  app.frame();
  EXPECT_EQ(info().picked, mob(MobKind::Skeleton));
}

TEST_F(InfoScreen, TheSubjectTurnsOnRuleTabsAndTheViewSpinsOnModels) {
  // The turning runs at 0.5 radians per second, so one frame of 0.016 s adds 0.008.
  const float step = 0.5f * FRAME_SECONDS;
  float yaw = info().yaw;
  app.frame();
  EXPECT_NEAR(info().yaw, yaw + step, 1e-6f);
  yaw = info().yaw;
  // The button's angle comes on top of the regular step in the same frame: 0.008 + 0.7853982 =
  // 0.7933982.
  force({spawn_button(InfoRotateButton{0.7853982f})});
  app.frame();
  EXPECT_NEAR(info().yaw, yaw + step + 0.7853982f, 1e-5f);

  app.click(tab_button(InfoTab::Models));
  // Both angles are read after the click, since the frames it runs may still move them.
  yaw = info().yaw;
  float view = browser().yaw;
  app.frame();
  EXPECT_EQ(info().yaw, yaw) << "the rule tabs' angle rests on Models";
  EXPECT_NEAR(browser().yaw, view + step, 1e-6f);
  force({spawn_button(InfoRotateButton{-0.7853982f})});
  // With the spin off, the button's angle is the only change left to the view. The button works on
  // the browser's angle here, and leaves the rule tabs' angle alone.
  browser().spin = false;
  view = browser().yaw;
  app.frame();
  EXPECT_NEAR(browser().yaw, view - 0.7853982f, 1e-6f);
  EXPECT_EQ(info().yaw, yaw);
}

TEST_F(InfoScreen, StageSubjectAndModelCameraFollowTheStateAndLeavingClearsTheStage) {
  // The image is put in a real store so that its removal can be checked at the end. A store the
  // app already has is kept.
  auto& images = app.world().insert_resource_if_absent(engine::AssetStore<engine::Image>{});
  const auto image = images.add(engine::Image{});
  app.get<InfoStage>().image = image;
  const engine::Transform placed = engine::from_translation(INFO_STAGE_CENTRE);
  // These three stand in for what the stage would spawn. They share only the InfoStageEntity tag,
  // and leaving the screen has to remove all of them, including the light, which has nothing else.
  const engine::Entity subject = app.world().spawn(InfoStageEntity{}, placed);
  const engine::Entity camera = app.world().spawn(InfoStageEntity{}, engine::Camera3d{}, engine::Transform{});
  const engine::Entity light = app.world().spawn(InfoStageEntity{});
  app.get<InfoStage>().subject = subject;

  app.frame();
  const auto* pose = app.world().get<engine::Transform>(subject);
  EXPECT_EQ(pose->translation, INFO_STAGE_CENTRE);
  const glm::quat turned = glm::angleAxis(info().yaw, glm::vec3{0.0f, 1.0f, 0.0f});
  // For unit quaternions a dot product of 1 means the same rotation with the same sign.
  EXPECT_NEAR(glm::dot(pose->rotation, turned), 1.0f, 1e-6f);
  EXPECT_EQ(*app.world().get<engine::Transform>(camera), engine::Transform{}) << "placed by the stage only";

  app.click(tab_button(InfoTab::Models));
  browser().edit = Grip{{0.5f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 2.0f};
  // Spin off and yaw 0 hold the camera exactly on the +Z side, so its position can be given as
  // plain numbers.
  browser().spin = false;
  browser().yaw = 0.0f;
  browser().pan = {0.0f, 0.1f};
  app.frame();
  pose = app.world().get<engine::Transform>(subject);
  // The edit's offset (0.5, 1, 0) is added to the stage centre, and its last value becomes the
  // scale on all three axes.
  EXPECT_EQ(pose->translation, (glm::vec3{600.5f, 1.0f, 600.0f}));
  EXPECT_EQ(pose->scale, glm::vec3(2.0f));
  // Yaw 0: straight behind the target on +Z, a quarter of the distance up, looking at it.
  const auto* eye = app.world().get<engine::Transform>(camera);
  // The distance is the default 3.6, so the eye is at z = 600 + 3.6 and a quarter of that, 0.9,
  // above the target's height of 1. Its x is 600, not the subject's 600.5: the sideways edit does
  // not pull the camera along.
  EXPECT_NEAR(eye->translation.x, 600.0f, 1e-4f);
  EXPECT_NEAR(eye->translation.y, 1.0f + 0.9f, 1e-4f);
  EXPECT_NEAR(eye->translation.z, 603.6f, 1e-4f);
  // A camera looks along its local -Z. Turned by the eye's rotation, that axis must point from
  // (600, 1.9, 603.6) to the target, so the dot product of the two unit vectors is 1.
  const glm::vec3 forward = eye->rotation * glm::vec3{0.0f, 0.0f, -1.0f};
  const glm::vec3 wanted = glm::normalize(glm::vec3{600.0f, 1.0f, 600.0f} - eye->translation);
  EXPECT_NEAR(glm::dot(forward, wanted), 1.0f, 1e-5f);

  app.click(back_button());
  ASSERT_EQ(app.state(), AppState::Intro);
  for (const engine::Entity entity : {subject, camera, light})
    EXPECT_FALSE(app.world().alive(entity));
  // Leaving has to drop the handle and also remove the image from the store; otherwise each visit
  // would leave one more image behind.
  EXPECT_FALSE(app.get<InfoStage>().image.has_value());
  EXPECT_FALSE(app.get<InfoStage>().subject.has_value());
  EXPECT_FALSE(app.get<engine::AssetStore<engine::Image>>().contains(image))
      << "each visit makes a new image";
}

TEST(InfoPickLabel, ShowsDisplayNames) {
  struct Case {
    InfoPick pick;
    std::string label;
  };
  // The labels are display names and not the enumerators' spelling: Golem reads "Stone Golem". A
  // model pick gives the fixed word "model" whatever its index.
  const Case cases[] = {
      {mob(MobKind::Skeleton), "Skeleton"},
      {mob(MobKind::Golem), "Stone Golem"},
      {mob(MobKind::ShadowStalker), "Shadow Stalker"},
      {mob(MobKind::DeathKnight), "Death Knight"},
      {mob(MobKind::FrostGiant), "Frost Giant"},
      {mob(MobKind::Lich), "Lich"},
      {class_pick("Priest"), "Priest"},
      {house(HouseKind::Chapel), "Chapel"},
      {model(4), "model"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.pick.label(), c.label);
  // The same text in separate storage, so a comparison of addresses instead of characters would
  // fail.
  const std::string typed = "Rogue";
  EXPECT_EQ(class_pick(typed), class_pick("Rogue")) << "class picks compare as text";
  EXPECT_NE(model(1), model(2));
  // The kind of pick is part of its value, so a mob never equals a house.
  EXPECT_NE(InfoPick{InfoPick::Mob{MobKind::Orc}}, InfoPick{InfoPick::House{HouseKind::House}});
}

}  // namespace
}  // namespace client
