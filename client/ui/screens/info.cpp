/*
 * Runs the game info screen in three steps: a system on entry spawns the fixed frame, one system
 * per frame handles input, and a system on exit tears the stage down. Presses are first turned
 * into changes of `InfoState` and `ModelBrowser`; tab colours, the filter row, the subject's pose
 * and the model camera are then derived from those two. The content container is emptied only when
 * a key made from the tab, the pick, the presence of the stage image and the filter differs from
 * the stored one. Within a frame the tab is settled before the pick, and the pick before the key.
 */
#include "client/ui/screens/info.hpp"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <utility>

#include "client/app/app_state.hpp"
#include "client/app/lower_case.hpp"
#include "client/ui/screens/create.hpp"
#include "client/ui/screens/info_stage.hpp"
#include "client/ui/screens/menu_actions.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/render/camera.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/val.hpp"

namespace client {

namespace {

using engine::Val;

constexpr glm::vec4 TAB_ACCENT = BUTTON_PRESSED;
// A full turn takes about 12.6 seconds (2π / 0.5).
constexpr float TURN_SPEED = 0.5f;  // radians per second
constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};

using InfoTabPresses =
    engine::Query<const engine::PointerState, const InfoTabButton, engine::Changed<engine::PointerState>>;
using InfoEntryPresses =
    engine::Query<const engine::PointerState, const InfoEntryButton, engine::Changed<engine::PointerState>>;
using InfoRotatePresses =
    engine::Query<const engine::PointerState, const InfoRotateButton, engine::Changed<engine::PointerState>>;
using StageCameras =
    engine::Query<engine::Entity, engine::With<InfoStageEntity>, engine::With<engine::Camera3d>>;

// Merges several lambdas into one object with all their call operators, so `std::visit` chooses by
// the type held. With no catch-all lambda, a new alternative in the variant fails to compile until
// it gets its own case.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// Captions are matched to tabs by index, so `INFO_TABS` and `INFO_TAB_CAPTIONS` must keep the same
// order and length. Each button starts in the idle colour; `colour_tabs` marks the current one on
// the next update.
void spawn_tab_row(engine::Deferred& commands, engine::Entity root) {
  engine::UiNode row;
  row.column_gap = Val::px(8.0f);
  const engine::Entity tabs = commands.spawn_child(root, row);
  for (std::size_t i = 0; i < INFO_TABS.size(); ++i) {
    engine::UiNode node;
    node.padding = engine::UiRect::px(16.0f, 16.0f, 7.0f, 7.0f);
    const engine::Entity button =
        commands.spawn_child(tabs, InfoTabButton{INFO_TABS[i]}, engine::PointerState::None, node,
                             engine::BorderRadius::all(6.0f), engine::BackgroundColor{BUTTON_IDLE});
    spawn_text(commands, button, std::string(INFO_TAB_CAPTIONS[i]), 16.0f, menu_text());
  }
}

void spawn_filter_row(engine::Deferred& commands, engine::Entity root) {
  engine::UiNode row;
  row.display = engine::Display::None;  // shown on the Models tab only
  row.align_items = engine::AlignItems::Center;
  row.column_gap = Val::px(8.0f);
  const engine::Entity filter_row = commands.spawn_child(root, ModelFilterRow{}, row);

  const engine::Entity filter = spawn_field(
      commands, filter_row,
      TextField{.value = {}, .placeholder = "filter models...", .max_len = 40, .kind = TextFieldKind::Free},
      FieldLook{.width = 220.0f, .height = 30.0f, .padding = 8.0f, .font_size = 13.0f});
  // The marker lets `update_info` read this field alone as the model filter.
  commands.insert(filter, ModelFilter{});

  engine::UiNode rescan;
  rescan.padding = engine::UiRect::px(10.0f, 10.0f, 4.0f, 4.0f);
  const engine::Entity button =
      commands.spawn_child(filter_row, ModelRescan{}, engine::PointerState::None, rescan,
                           engine::BorderRadius::all(4.0f), engine::BackgroundColor{BUTTON_IDLE});
  spawn_text(commands, button, "Rescan", 12.0f, menu_text());
}

// The first entry of a tab, taken when nothing is picked; none on Models while the list is empty.
std::optional<InfoPick> default_pick(InfoTab tab, std::size_t model_count) {
  switch (tab) {
    case InfoTab::Mobs:
      return InfoPick{InfoPick::Mob{shared::MobKind::Skeleton}};
    case InfoTab::Classes:
      return InfoPick{InfoPick::Class{CLASS_NAMES[0]}};
    case InfoTab::Buildings:
      return InfoPick{InfoPick::House{shared::HouseKind::House}};
    case InfoTab::Models:
      // With an empty list the pick stays empty, and `update_info` asks again each frame, so the
      // first model is taken as soon as the list has one.
      if (model_count > 0) return InfoPick{InfoPick::Model{0}};
      return std::nullopt;
  }
  return std::nullopt;
}

// A model pick outside the list (after a rescan found fewer files) is to be dropped.
bool picks_missing_model(const InfoState& state, std::size_t model_count) {
  if (!state.picked) return false;
  // `get_if` gives null for the other kinds of pick, so a mob, class or house is never dropped
  // here.
  const auto* model = std::get_if<InfoPick::Model>(&state.picked->value);
  // Valid indices end at the count minus one: with 5 entries, index 4 stays and index 5 is
  // dropped.
  return model && model->index >= model_count;
}

// The colour is compared through `read()` before writing, so a button is touched only when it
// gains or loses the accent.
void colour_tabs(engine::Query<const InfoTabButton, engine::BackgroundColor>& tab_buttons, InfoTab current) {
  for (const auto& [button, background] : tab_buttons) {
    const glm::vec4 wanted = button.tab == current ? TAB_ACCENT : BUTTON_IDLE;
    if (background.read().color != wanted) background->color = wanted;
  }
}

// Written only on a real change, so the layout is not marked changed every frame.
void show_filter_row(engine::Query<engine::UiNode, engine::With<ModelFilterRow>>& rows, InfoTab current) {
  const engine::Display wanted = current == InfoTab::Models ? engine::Display::Flex : engine::Display::None;
  for (const auto& [node] : rows) {
    if (node.read().display != wanted) node->display = wanted;
  }
}

// Places the stage subject for this frame. On the Models tab the whole transform comes from the
// browser's edit; on the others only the rotation is written, which leaves the position and scale
// given by the stage intact. Without a subject, or when its entity is not in the query, nothing
// happens.
void pose_subject(engine::Query<engine::Transform, engine::With<InfoStageEntity>>& stage_transforms,
                  const InfoStage& stage, const InfoState& state, const ModelBrowser& browser) {
  if (!stage.subject) return;
  const auto item = stage_transforms.get(*stage.subject);
  if (!item) return;
  const engine::Mut<engine::Transform>& transform = std::get<0>(*item);
  if (state.tab == InfoTab::Models) {
    // The edit is relative to the stage centre: a translation of (1, 0, 0) ends up at (601, 0,
    // 600).
    engine::Transform placed = browser.edit.transform();
    placed.translation += INFO_STAGE_CENTRE;
    *transform = placed;
  } else {
    transform->rotation = glm::angleAxis(state.yaw, UP);
  }
}

// Removes everything below `node` but keeps the node itself, so it can be filled again. A node
// without a `Children` component, such as a container not yet filled, is left alone.
void clear_children(engine::Deferred& commands, engine::Query<const engine::Children>& children,
                    engine::Entity node) {
  const auto list = children.get(node);
  if (!list) return;
  for (const engine::Entity child : std::get<0>(*list).entities)
    commands.despawn_recursive(child);
}

}  // namespace

std::string InfoPick::label() const {
  return std::visit(Overloaded{
                        [](const Mob& mob) {
                          // A kind beyond the label table gives an empty text instead of reading
                          // past its end, so a new enumerator needs a label added at the same
                          // position.
                          const auto index = static_cast<std::size_t>(mob.kind);
                          return std::string(index < MOB_LABELS.size() ? MOB_LABELS[index] : "");
                        },
                        [](const Class& entry) { return std::string(entry.name); },
                        [](const House& house) {
                          const auto index = static_cast<std::size_t>(house.kind);
                          return std::string(index < HOUSE_LABELS.size() ? HOUSE_LABELS[index] : "");
                        },
                        [](const Model&) { return std::string("model"); },
                    },
                    value);
}

// With distance 4, yaw 0 and no pan, the target is (600, 0.9, 600) and the eye (600, 1.9, 604); a
// yaw of π/2 moves the eye to (604, 1.9, 600). The pan shifts target and eye together along the
// world's x and y axes, whatever the yaw.
engine::Transform model_view_camera(const ModelBrowser& browser) {
  const float d = browser.distance;
  const float a = browser.yaw;
  const glm::vec3 target = INFO_STAGE_CENTRE + glm::vec3{browser.pan.x, 0.9f + browser.pan.y, 0.0f};
  const glm::vec3 eye = target + glm::vec3{d * std::sin(a), 0.25f * d, d * std::cos(a)};
  engine::Transform camera = engine::from_translation(eye);
  // The look direction must have a length, so the distance may not be zero. As the eye rises by a
  // quarter of its horizontal distance, the direction is never parallel to `UP`, which would leave
  // the rotation undefined.
  camera.rotation = glm::quatLookAtRH(glm::normalize(target - eye), UP);
  return camera;
}

namespace {

// Spawns only the frame. The content container starts empty and is handled by the first
// `update_info`, because `cleanup_info` cleared the stored key and an empty key equals no other.
void setup_info(engine::Deferred commands, engine::Resource<ModelBrowser> browser) {
  // Marked changed on every visit, so that the Models tab's labels are written again.
  browser.write();

  const engine::Entity root = spawn_screen_root(commands);
  spawn_title(commands, root, "Game Info", 48.0f);
  spawn_tab_row(commands, root);
  spawn_filter_row(commands, root);
  engine::UiNode content;
  content.align_items = engine::AlignItems::Start;
  commands.spawn_child(root, InfoContent{}, content);
  commands.insert(spawn_button(commands, root, "Back"), MenuButton{}, InfoAction::Back);
}

// Handles one frame in a fixed order: Back, tab, pick, turning, then the views derived from them,
// and last the rebuild check. Moving the derived part before the presses would show the previous
// selection for a frame.
void update_info(engine::Deferred commands, MenuPresses<InfoAction> presses, InfoTabPresses tab_presses,
                 InfoEntryPresses entry_presses, InfoRotatePresses rotate_presses,
                 engine::Query<const InfoTabButton, engine::BackgroundColor> tab_buttons,
                 engine::Query<engine::Entity, engine::With<InfoContent>> contents,
                 engine::Query<const engine::Children> children, engine::Resource<InfoState> state,
                 engine::Resource<const InfoStage> stage, engine::Resource<ModelBrowser> browser,
                 engine::Query<const TextField, engine::With<ModelFilter>> filter_fields,
                 engine::Query<engine::UiNode, engine::With<ModelFilterRow>> filter_rows,
                 engine::Resource<engine::StateRequest<AppState>> next_state,
                 engine::Resource<const engine::Time> time,
                 engine::Query<engine::Transform, engine::With<InfoStageEntity>> stage_transforms,
                 StageCameras stage_cameras) {
  // Back wins over everything pressed with it: the screen's state stays as it was.
  for (const InfoAction action : actions(presses)) {
    if (action == InfoAction::Back) {
      next_state->set(AppState::Intro);
      return;
    }
  }

  for (const auto& [pointer, button] : tab_presses) {
    // A press on the tab already shown is ignored, so it does not throw away the current pick.
    if (pointer != engine::PointerState::Pressed || button.tab == state.read().tab) continue;
    state->tab = button.tab;
    // The old pick belongs to the tab being left; clearing it lets `default_pick` choose the new
    // tab's first entry below.
    state->picked.reset();
  }
  for (const auto& [pointer, button] : entry_presses) {
    if (pointer == engine::PointerState::Pressed) state->picked = button.pick;
  }
  // Read after the tab presses, so turning and camera already follow a tab chosen in this frame.
  const bool on_models = state.read().tab == InfoTab::Models;
  // Two angles are kept apart: on Models a press orbits the camera through the browser's yaw,
  // elsewhere it turns the subject through the state's yaw.
  for (const auto& [pointer, button] : rotate_presses) {
    if (pointer != engine::PointerState::Pressed) continue;
    (on_models ? browser->yaw : state->yaw) += button.angle;
  }

  colour_tabs(tab_buttons, state.read().tab);
  show_filter_row(filter_rows, state.read().tab);
  const std::string filter = lower_case(first_field_value(filter_fields));

  const std::size_t model_count = browser.read().entries.size();
  // A missing model must be dropped before the default is chosen. If index 7 was picked and a
  // rescan leaves 3 entries, the pick is cleared and becomes index 0 in the same frame; with no
  // entries it stays empty.
  if (picks_missing_model(state.read(), model_count)) state->picked.reset();
  if (!state.read().picked) state->picked = default_pick(state.read().tab, model_count);

  const float dt = time->delta_seconds;
  // Scaling by the frame time keeps the speed independent of the frame rate: 0.02 seconds add 0.01
  // radians. The rule tabs turn constantly, the Models tab only while `spin` is set.
  if (!on_models) {
    state->yaw += TURN_SPEED * dt;
  } else if (browser.read().spin) {
    browser->yaw += TURN_SPEED * dt;
  }

  pose_subject(stage_transforms, *stage, state.read(), browser.read());
  // On the other tabs the stage camera keeps the place the stage gave it for the picked entry.
  if (on_models) {
    // Only the first stage camera is used, and there may be none while the stage has not been
    // made.
    const auto camera = stage_cameras.begin();
    if (camera != stage_cameras.end())
      commands.insert(std::get<0>(*camera), model_view_camera(browser.read()));
  }

  // The key holds all that calls for a rebuild. `has_image` is part of it so that the content is
  // built again once the stage image appears; the yaw is left out, as it changes constantly and
  // would force a rebuild every frame.
  ContentKey key{.tab = state.read().tab,
                 .pick = state.read().picked,
                 .has_image = stage->image.has_value(),
                 .filter = filter};
  if (state.read().built == key) return;
  state->built = std::move(key);
  for (const auto& [content] : contents) {
    clear_children(commands, children, content);
    // The tab's entry list and detail panel are built into `content` here (build_info_content).
  }
  // After every rebuild the stage subject is replaced here, once the world assets exist (refresh_stage).
}

// The image store is optional: an app without one never made a stage image.
void cleanup_info(engine::Deferred commands,
                  engine::Query<engine::Entity, engine::With<InfoStageEntity>> stage_entities,
                  engine::Resource<InfoStage> stage, engine::Resource<InfoState> state,
                  engine::Resource<ModelBrowser> browser,
                  engine::OptionalResource<engine::AssetStore<engine::Image>> images) {
  // With their descendants: the subject is a scene instance.
  for (const auto& [entity] : stage_entities)
    commands.despawn_recursive(entity);
  // Nothing else holds the stage image: each visit makes a new one, so the old one is freed here.
  if (stage->image && images) images->remove(*stage->image);
  // Both are cleared because what they refer to has just been removed; with no subject,
  // `pose_subject` returns early until a new one is set.
  stage->image.reset();
  stage->subject.reset();

  // Rebuilt on the next visit; the tab, the pick and the angle are kept.
  state->built.reset();

  // The model view starts afresh on each visit, spinning and with no drag or pan in progress. The
  // browser's entries are not touched here.
  browser->edit = Grip{};
  browser->yaw = 0.0f;
  browser->distance = MODEL_VIEW_DISTANCE;
  browser->pan = glm::vec2{0.0f};
  browser->spin = true;
  browser->dragging = false;
  browser->panning = false;
}

}  // namespace

// Resources already present are kept, so values inserted before this call are not overwritten.
// They belong to the app rather than the screen, which is how the tab and pick outlast a visit.
void add_info_screen(engine::App& app) {
  app.insert_resource_if_absent(InfoState{});
  app.insert_resource_if_absent(InfoStage{});
  app.insert_resource_if_absent(ModelBrowser{});
  app.add_systems(engine::on_enter(AppState::Info), engine::system<&setup_info>());
  app.add_systems(engine::on_exit(AppState::Info), engine::system<&cleanup_info>());
  app.add_systems(engine::Update, engine::system<&update_info>().run_if(engine::in_state(AppState::Info)));
}

}  // namespace client
