#pragma once

#include <cstdint>
#include <string_view>

namespace ombrix::app {

// The colours of one theme, named after the Catppuccin roles. Opaque
// colours are 0xRRGGBB, tints 0xRRGGBBAA. Built on demand; holds no
// allocation.
struct ThemePalette {
    std::string_view id;  // one of the six theme ids (static text)
    uint32_t deep_base = 0;
    uint32_t mantle = 0;
    uint32_t base = 0;
    uint32_t surface0 = 0;
    uint32_t surface1 = 0;
    uint32_t text = 0;
    uint32_t subtext = 0;
    uint32_t overlay = 0;
    uint32_t accent = 0;
    uint32_t mauve = 0;
    uint32_t green = 0;
    uint32_t red = 0;
    uint32_t yellow = 0;
    uint32_t strong_text = 0;
    uint32_t teal = 0;
    uint32_t shadow_tint = 0;
    uint32_t surface_tint = 0;
    uint32_t accent_tint = 0;
    bool light = false;

    // "nord", "dracula", "one-dark" and "tokyo-night" are always dark;
    // "catppuccin-latte" is always light; any other id gives Mocha with
    // `light` as passed.
    static ThemePalette for_theme(std::string_view theme_id, bool light);

    // Maps a base (Mocha) colour to this theme: through the light table when
    // `light` is set, through the theme's table for the four dark themes,
    // else unchanged. Colours without an entry pass unchanged.
    uint32_t map_hex(uint32_t rgb) const;

    friend bool operator==(const ThemePalette&, const ThemePalette&) = default;
};

// The palette the window draws with for its theme id and light flag: the
// five named non-Mocha themes as they are, any other id Latte when light
// and Mocha when dark.
ThemePalette window_palette(std::string_view theme_id, bool light_mode);

}  // namespace ombrix::app
