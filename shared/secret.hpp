#pragma once
// A password on its way to the server. On the wire it is plain text (the server expects it so); its own type
// makes every debug text print it as *** instead of its content.

#include <string>

namespace shared {

struct Secret {
  std::string text;

  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.text); }
};

}  // namespace shared
