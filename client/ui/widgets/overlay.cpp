/*
 * Builds the layout shared by full-screen overlays; colour, click blocking and content are left to
 * the caller.
 */
#include "client/ui/widgets/overlay.hpp"

#include "engine/ui/val.hpp"

namespace client {

engine::UiNode veil_column_node(float row_gap) {
  engine::UiNode node;
  // Absolute placement keeps the veil from pushing other nodes aside.
  node.position_type = engine::PositionType::Absolute;
  node.width = engine::Val::percent(100.0f);
  node.height = engine::Val::percent(100.0f);
  node.flex_direction = engine::FlexDirection::Column;
  node.row_gap = engine::Val::px(row_gap);
  node.align_items = engine::AlignItems::Center;
  node.justify_content = engine::JustifyContent::Center;
  return node;
}

}  // namespace client
