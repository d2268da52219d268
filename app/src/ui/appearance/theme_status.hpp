#pragma once

// The status text that names the theme just chosen.

#include <string_view>

namespace ombrix::app {

class AppWindow;

// Sets the status to the pack text of `key` with "{name}" set to the active
// theme's name. Under a built-in pack it is kept in both built-in
// languages, theme name included, so it reads again in the other after a
// language switch; under another pack it is the active pack's text alone.
void set_theme_status(AppWindow& w, std::string_view key);

}  // namespace ombrix::app
