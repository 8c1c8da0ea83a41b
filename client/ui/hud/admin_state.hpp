#pragma once
// The administrator window's tab bookkeeping.

#include <cstdint>

namespace client {

inline constexpr uint8_t ADMIN_TAB_NONE = 255;

struct AdminState {
  uint8_t tab = 0;                     // 0 Weapon, 1 Shield, 2 Dagger, 3 Cheat
  uint8_t built_tab = ADMIN_TAB_NONE;  // the tab whose content was last built

  friend bool operator==(const AdminState&, const AdminState&) = default;
};

}  // namespace client
