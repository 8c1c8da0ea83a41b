#pragma once
// The application type by name only, for headers that just declare functions taking an `App&` (a screen's or
// a module's registration), so that their includers do not parse the app and its systems.

namespace engine {

class App;

}  // namespace engine
