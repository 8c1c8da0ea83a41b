#pragma once
// Account management for administrators: the server's account list with grant and revoke buttons, and the
// creation of new accounts. Rows are rebuilt only when a new list arrives.

#include <cstdint>
#include <string>

#include "engine/app/app_fwd.hpp"

namespace client {

struct AcctNameField {};
struct AcctPassField {};
struct AccountListRoot {};
struct AcctGrantToggle {
  std::string account_name;
  bool is_admin = false;  // the value to request
};
enum class AccountsAction : uint8_t { AdminCreate, Back };

void add_accounts_screen(engine::App& app);

}  // namespace client
