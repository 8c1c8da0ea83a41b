#include "client/ui/screens/menu_actions.hpp"

#include "client/ui/widgets/widgets.hpp"
#include "engine/ui/stacking.hpp"

namespace client {

namespace {

constexpr int32_t NOTICE_Z = 1;

}  // namespace

void spawn_notice(engine::Deferred& commands, engine::Entity parent) {
  // Above the screen's own overlays: a refusal shown while the password dialog is open must not sit under its
  // veil.
  commands.insert(spawn_text(commands, parent, {}, 16.0f, NOTICE_COLOUR), NoticeText{},
                  engine::GlobalZIndex{NOTICE_Z});
}

void update_notice(engine::Resource<const Session> session,
                   engine::Query<engine::UiText, engine::With<NoticeText>> notices) {
  for (const auto& [text] : notices) {
    if (text.read().text != session->notice) text->text = session->notice;
  }
}

}  // namespace client
