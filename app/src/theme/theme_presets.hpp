#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/json.hpp"

namespace ombrix::app {

// One selectable theme as the settings dialog lists it and the plugin
// installer writes it for theme packs. Colours are 0xRRGGBB.
struct CustomThemePreset {
    std::string id;
    std::string name;
    bool dark = true;
    uint32_t mantle = 0;
    uint32_t base = 0;
    uint32_t surface0 = 0;
    uint32_t surface1 = 0;
    uint32_t text = 0;
    uint32_t subtext = 0;
    uint32_t accent = 0;
    uint32_t mauve = 0;
    uint32_t green = 0;
    uint32_t red = 0;
    uint32_t yellow = 0;

    // Keys in declaration order, colours as decimal numbers.
    core::Json to_json() const;

    friend bool operator==(const CustomThemePreset&, const CustomThemePreset&) = default;
};

// The six built-in themes, Mocha first and Latte last.
std::vector<CustomThemePreset> builtin_theme_presets();

// A preset's name as a pill shows it: the name as written in Chinese; in
// other languages without a trailing Chinese gloss in brackets ("🌃 Tokyo
// Night (东京霓虹夜)" → "🌃 Tokyo Night"). Names without one are kept.
std::string theme_preset_label(const CustomThemePreset& preset, bool chinese);

// The bare name of the theme `theme_id` for running text ("Tokyo Night"):
// the built-in preset's label without its leading glyph; the id itself
// for a theme the built-ins do not know. An empty id is the default theme.
std::string theme_display_name(std::string_view theme_id, bool chinese);

}  // namespace ombrix::app
