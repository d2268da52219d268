#pragma once

// Theme, locale and type size.

#include <string>

#include "i18n/i18n_registry.hpp"

namespace ombrix::app {

struct AppearanceState {
    bool light_mode = false;
    // One of the theme ids; empty falls back to Mocha or Latte.
    std::string theme_id;
    // Code of the active locale pack.
    std::string locale;
    I18nRegistry i18n;
    // The preview's size; the note editor uses one point less.
    float preview_font_size = 15;
    // Preview limited to a readable width.
    bool readable_line_width = true;
};

}  // namespace ombrix::app
