/*
 * Builds the key: account "Ann" with character "Bo" gives "ann:bo".
 */
#include "client/app/state.hpp"

#include "client/app/lower_case.hpp"

namespace client {

std::string Session::char_key() const {
  std::string key = lower_case(account_name);
  key += ':';
  key += lower_case(character_name);
  return key;
}

}  // namespace client
