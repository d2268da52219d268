/*
 * Supplies the built-in themes as a list for display and export, and derives readable names from
 * them. The display name builds on the pill label: first the bracketed gloss is removed where the
 * language calls for it, then the leading glyph.
 */
#include "theme/theme_presets.hpp"

namespace ombrix::app {

core::Json CustomThemePreset::to_json() const {
    core::Json out = core::Json::object();
    // Colours go in as integers, so 0x181825 is written as 1579045.
    out["id"] = id;
    out["name"] = name;
    out["dark"] = dark;
    out["mantle"] = mantle;
    out["base"] = base;
    out["surface0"] = surface0;
    out["surface1"] = surface1;
    out["text"] = text;
    out["subtext"] = subtext;
    out["accent"] = accent;
    out["mauve"] = mauve;
    out["green"] = green;
    out["red"] = red;
    out["yellow"] = yellow;
    return out;
}

// Built anew on each call and owned by the caller. Fields are filled by position, and the colours
// repeat those of the palettes with the same ids, so the two have to be changed together.
std::vector<CustomThemePreset> builtin_theme_presets() {
    return {
        {"catppuccin-mocha", "🌙 Catppuccin Mocha (默认深色)", true, 0x181825, 0x1e1e2e, 0x313244,
         0x45475a, 0xcdd6f4, 0xa6adc8, 0x89b4fa, 0xcba6f7, 0xa6e3a1, 0xf38ba8, 0xf9e2af},
        {"tokyo-night", "🌃 Tokyo Night (东京霓虹夜)", true, 0x16161e, 0x1a1b26, 0x24283b, 0x414868,
         0xc0caf5, 0x9aa5ce, 0x7aa2f7, 0xbb9af7, 0x9ece6a, 0xf7768e, 0xe0af68},
        {"dracula", "🧛 Dracula (经典德古拉)", true, 0x21222c, 0x282a36, 0x44475a, 0x6272a4,
         0xf8f8f2, 0xbd93f9, 0x8be9fd, 0xbd93f9, 0x50fa7b, 0xff5555, 0xf1fa8c},
        {"nord", "❄️ Nord Studio (北欧极光冷灰)", true, 0x242933, 0x2e3440, 0x3b4252,
         0x4c566a, 0xe5e9f0, 0xd8dee9, 0x88c0d0, 0xb48ead, 0xa3be8c, 0xbf616a, 0xebcb8b},
        {"one-dark", "🪐 One Dark Pro (经典深色)", true, 0x1e1e24, 0x282c34, 0x353b45,
         0x4f5666, 0xabb2bf, 0x828997, 0x61afef, 0xc678dd, 0x98c379, 0xe06c75, 0xe5c07b},
        {"catppuccin-latte", "☀️ Catppuccin Latte (经典浅色)", false, 0xe6e9ef, 0xeff1f5,
         0xccd0da, 0xbcc0cc, 0x4c4f69, 0x6c6f85, 0x1e66f5, 0x8839ef, 0x40a02b, 0xd20f39, 0xdf8e1d},
    };
}

namespace {

bool has_non_ascii(std::string_view text) {
    for (char c : text) {
        // In UTF-8 each byte of a character outside ASCII is 0x80 or above. The cast matters where
        // `char` is signed, since such bytes would compare as negative.
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}

}  // namespace

std::string theme_preset_label(const CustomThemePreset& preset, bool chinese) {
    std::string_view name = preset.name;
    if (chinese || !name.ends_with(')')) return preset.name;
    size_t open = name.rfind(" (");
    if (open == std::string_view::npos) return preset.name;
    // The 3 counts the space and both brackets. The name ends with ')' after the match, so the
    // length cannot go below zero; "X ()" gives an empty gloss and is kept whole.
    std::string_view gloss = name.substr(open + 2, name.size() - open - 3);
    // Only a gloss with non-ASCII text is dropped, so a name like "My Theme (dark)" stays
    // complete.
    if (!has_non_ascii(gloss)) return preset.name;
    return std::string(name.substr(0, open));
}

std::string theme_display_name(std::string_view theme_id, bool chinese) {
    if (theme_id.empty()) theme_id = "catppuccin-mocha";
    for (const CustomThemePreset& preset : builtin_theme_presets()) {
        if (preset.id != theme_id) continue;
        std::string label = theme_preset_label(preset, chinese);
        // The leading glyph is the first word when it is not plain text.
        size_t space = label.find(' ');
        // "🌃 Tokyo Night" loses its first word, while a name that starts with plain text, or has
        // no space at all, is left whole.
        if (space != std::string::npos && has_non_ascii(std::string_view(label).substr(0, space)))
            label.erase(0, space + 1);
        return label;
    }
    return std::string(theme_id);
}

}  // namespace ombrix::app
