/*
 * Checks how a theme id and a light flag become colours, along with the token colours, the stored
 * theme mode and the built-in presets. An id goes through ThemePalette::for_theme or
 * window_palette to a palette, whose map_hex then translates a colour of the base design into that
 * theme. The two entry points answer differently for Mocha in light mode, so each has its own
 * test. Presets repeat some of the palettes' colours, so a change on one side has to be made on
 * the other too.
 */
#include <gtest/gtest.h>

#include "ombrix/core/json.hpp"
#include "theme/theme_mode.hpp"
#include "theme/theme_palette.hpp"
#include "theme/theme_presets.hpp"
#include "theme/token_colors.hpp"

namespace ombrix::app::theme_test {
namespace {

// The id decides the light flag for the other named themes, whatever the caller asks: Nord asked
// for as light stays dark, Latte asked for as dark stays light. Mocha alone takes the flag as
// given, and even then keeps its id and its dark base 0x1e1e2e.
TEST(ThemePalette, ForThemeForcesTheLightFlagOfNamedThemes) {
    const std::tuple<const char*, bool, const char*, bool, uint32_t> cases[] = {
        {"nord", true, "nord", false, 0x2e3440},
        {"dracula", true, "dracula", false, 0x282a36},
        {"one-dark", false, "one-dark", false, 0x282c34},
        {"tokyo-night", true, "tokyo-night", false, 0x1a1b26},
        {"catppuccin-latte", false, "catppuccin-latte", true, 0xeff1f5},
        {"catppuccin-mocha", true, "catppuccin-mocha", true, 0x1e1e2e},
        {"sepia", false, "catppuccin-mocha", false, 0x1e1e2e},
    };
    for (auto [id, light, out_id, out_light, base] : cases) {
        ThemePalette p = ThemePalette::for_theme(id, light);
        EXPECT_EQ(p.id, out_id) << id;
        EXPECT_EQ(p.light, out_light) << id;
        EXPECT_EQ(p.base, base) << id;
    }
    ThemePalette mocha = ThemePalette::for_theme("catppuccin-mocha", false);
    // Tints carry alpha in their lowest byte, unlike the six-digit colours: 0xbd93f933 is 0xbd93f9
    // at 0x33, or 51/255 = 0.2.
    EXPECT_EQ(mocha.shadow_tint, 0x11111baau);
    EXPECT_EQ(mocha.teal, 0x94e2d5u);
    EXPECT_EQ(ThemePalette::for_theme("dracula", false).accent_tint, 0xbd93f933u);
}

// Every row of the remapping table, by column; 0 means "unchanged".
struct MapCase {
    // A zero cell stands for the row's own base colour, so this table cannot express a mapping to
    // black.
    uint32_t base, light, nord, dracula, one_dark, tokyo;
};

TEST(ThemePalette, MapHexInEveryPalette) {
    // A colour should go through map_hex once only, because some results are themselves keys: in
    // Dracula 0x1e1e2e gives 0x282a36, and mapping that again gives 0x2e303e. The last three rows
    // are colours without an entry, which pass through unchanged.
    const MapCase rows[] = {
        {0x11111b, 0xdce0e8, 0x2e3440, 0x282a36, 0x282c34, 0x1a1b26},
        {0x141420, 0xe0e3eb, 0x242933, 0x21222c, 0x1e1e24, 0x16161e},
        {0x181825, 0xe6e9ef, 0x242933, 0x21222c, 0x1e1e24, 0x16161e},
        {0x1e1e2e, 0xeff1f5, 0x2e3440, 0x282a36, 0x282c34, 0x1a1b26},
        {0x252536, 0xe2e5ec, 0x333a47, 0x2e303e, 0x2f343e, 0x1f2335},
        {0x262637, 0xdce0ea, 0, 0, 0, 0},
        {0x282a36, 0xdbe0ec, 0x333a47, 0x2e303e, 0x2f343e, 0x1f2335},
        {0x313244, 0xccd0da, 0x3b4252, 0x44475a, 0x353b45, 0x24283b},
        {0x45475a, 0xbcc0cc, 0x4c566a, 0x6272a4, 0x4f5666, 0x414868},
        {0x585b70, 0xacb0be, 0, 0, 0, 0},
        {0x6c7086, 0x8c8fa1, 0, 0, 0, 0},
        {0x89b4fa, 0x1e66f5, 0x88c0d0, 0x8be9fd, 0x61afef, 0x7aa2f7},
        {0x94e2d5, 0x179299, 0, 0, 0, 0},
        {0xa6adc8, 0x6c6f85, 0xd8dee9, 0xbd93f9, 0x828997, 0x9aa5ce},
        {0xa6e3a1, 0x40a02b, 0xa3be8c, 0x50fa7b, 0x98c379, 0x9ece6a},
        {0xb4befe, 0x7287fd, 0x88c0d0, 0x8be9fd, 0x61afef, 0x7aa2f7},
        {0xbac2de, 0x5c5f77, 0xd8dee9, 0xbd93f9, 0x828997, 0x9aa5ce},
        {0xcba6f7, 0x8839ef, 0xb48ead, 0xbd93f9, 0xc678dd, 0xbb9af7},
        {0xcdd6f4, 0x4c4f69, 0xe5e9f0, 0xf8f8f2, 0xabb2bf, 0xc0caf5},
        {0xf38ba8, 0xd20f39, 0xbf616a, 0xff5555, 0xe06c75, 0xf7768e},
        {0xf5e0dc, 0x2d2f45, 0, 0, 0, 0},
        {0xf9e2af, 0xdf8e1d, 0xebcb8b, 0xf1fa8c, 0xe5c07b, 0xe0af68},
        {0x123456, 0, 0, 0, 0, 0},
        {0x000000, 0, 0, 0, 0, 0},
        {0xffffff, 0, 0, 0, 0, 0},
    };
    const ThemePalette mocha = ThemePalette::for_theme("catppuccin-mocha", false);
    const ThemePalette mocha_light = ThemePalette::for_theme("catppuccin-mocha", true);
    const ThemePalette latte = ThemePalette::for_theme("catppuccin-latte", false);
    // Asked for with the light flag on purpose: the Nord column must hold even so.
    const ThemePalette nord = ThemePalette::for_theme("nord", true);
    const ThemePalette dracula = ThemePalette::for_theme("dracula", false);
    const ThemePalette one_dark = ThemePalette::for_theme("one-dark", false);
    const ThemePalette tokyo = ThemePalette::for_theme("tokyo-night", false);
    auto or_same = [](uint32_t mapped, uint32_t base) { return mapped == 0 ? base : mapped; };
    for (const auto& r : rows) {
        // Dark Mocha is the base design itself, so its mapping is the identity and needs no
        // column.
        EXPECT_EQ(mocha.map_hex(r.base), r.base);
        EXPECT_EQ(mocha_light.map_hex(r.base), or_same(r.light, r.base)) << std::hex << r.base;
        // Latte and light Mocha share the light column, so the flag selects it for the Mocha id.
        EXPECT_EQ(latte.map_hex(r.base), or_same(r.light, r.base)) << std::hex << r.base;
        EXPECT_EQ(nord.map_hex(r.base), or_same(r.nord, r.base)) << std::hex << r.base;
        EXPECT_EQ(dracula.map_hex(r.base), or_same(r.dracula, r.base)) << std::hex << r.base;
        EXPECT_EQ(one_dark.map_hex(r.base), or_same(r.one_dark, r.base)) << std::hex << r.base;
        EXPECT_EQ(tokyo.map_hex(r.base), or_same(r.tokyo, r.base)) << std::hex << r.base;
    }
}

TEST(ThemePalette, WindowPaletteFollowsIdAndLightMode) {
    // Nord with a light per-vault mode stays a dark Nord interface.
    ThemePalette nord = window_palette("nord", true);
    EXPECT_FALSE(nord.light);
    EXPECT_EQ(nord.map_hex(0x1e1e2e), 0x2e3440u);
    // Mocha with light mode maps through the light column.
    ThemePalette mocha_light = window_palette("catppuccin-mocha", true);
    // Here the id changes as well, while for_theme("catppuccin-mocha", true) keeps the Mocha id
    // and only sets the flag.
    EXPECT_EQ(mocha_light.id, "catppuccin-latte");
    EXPECT_EQ(mocha_light.map_hex(0x1e1e2e), 0xeff1f5u);
    // An unknown id draws like Mocha in dark mode, like Latte in light mode.
    EXPECT_EQ(window_palette("sepia", false), ThemePalette::for_theme("catppuccin-mocha", false));
    EXPECT_EQ(window_palette("sepia", true), ThemePalette::for_theme("catppuccin-latte", true));
}

TEST(TokenColors, SharedColoursAndModes) {
    // Pairs of token ids that must share a colour in both modes. Id 6 appears twice, which ties 6,
    // 12 and 13 to a single colour.
    const std::pair<uint8_t, uint8_t> same[] = {{1, 10}, {2, 11}, {6, 12},
                                                {6, 13}, {7, 14}, {5, 16}};
    for (bool light : {false, true}) {
        for (auto [a, b] : same) EXPECT_EQ(token_color_for(a, light), token_color_for(b, light));
    }
    EXPECT_EQ(token_rgb_for(4, false), 0xfab387u);
    EXPECT_EQ(token_rgb_for(4, true), 0xfe640bu);
    // Id 200 gets 0xcdd6f4, the same value as the Mocha preset's text colour.
    EXPECT_EQ(token_rgb_for(200, false), 0xcdd6f4u);
    // Hue is in degrees, the other parts run from 0 to 1. For pure red the largest channel is 1
    // and the smallest 0, so lightness is (1 + 0) / 2 = 0.5 and saturation is full.
    Hsla red = hsla_from_rgb(0xff0000);
    EXPECT_FLOAT_EQ(red.h, 0.0f);
    EXPECT_FLOAT_EQ(red.s, 1.0f);
    EXPECT_FLOAT_EQ(red.l, 0.5f);
    Hsla blue = hsla_from_rgb(0x0000ff, 0.5f);
    EXPECT_FLOAT_EQ(blue.h, 240.0f);
    EXPECT_FLOAT_EQ(blue.a, 0.5f);
    Hsla grey = hsla_from_rgb(0x808080);
    // With equal channels there is no hue to speak of, so only the saturation is checked.
    EXPECT_FLOAT_EQ(grey.s, 0.0f);
}

TEST(ThemeMode, ReadsNamesAndWrappedNames) {
    EXPECT_EQ(theme_mode_from_json(core::Json("Dark")), ThemeMode::Dark);
    EXPECT_EQ(theme_mode_from_json(*core::parse_json_strict(R"({"Light": null})")),
              ThemeMode::Light);
    // Each of these is valid JSON, so the parse result can be dereferenced and the refusal comes
    // from theme_mode_from_json. Names are case-sensitive, and the wrapped form counts only with
    // null as its value.
    for (const char* bad : {R"("dark")", R"("LIGHT")", "0", R"({"Light": 1})", R"({})", "null"}) {
        EXPECT_FALSE(theme_mode_from_json(*core::parse_json_strict(bad))) << bad;
    }
    EXPECT_EQ(theme_mode_name(ThemeMode::Light), "Light");
}

TEST(ThemePresets, BuiltinOrderAndJsonForm) {
    auto presets = builtin_theme_presets();
    // Stops the test here on a wrong count, before front() and back() could be called on an empty
    // list.
    ASSERT_EQ(presets.size(), 6u);
    EXPECT_EQ(presets.front().id, "catppuccin-mocha");
    EXPECT_EQ(presets.back().id, "catppuccin-latte");
    EXPECT_FALSE(presets.back().dark);
    // Compared as text, so key order counts too. Colours are written as decimal numbers: 1973806
    // is 0x1e1e2e, the Mocha base.
    EXPECT_EQ(core::write_json_compact(presets.front().to_json()),
              R"j({"id":"catppuccin-mocha","name":"🌙 Catppuccin Mocha (默认深色)","dark":true,)j"
              R"j("mantle":1579045,"base":1973806,"surface0":3224132,"surface1":4540250,)j"
              R"j("text":13489908,"subtext":10923464,"accent":9024762,"mauve":13346551,)j"
              R"j("green":10937249,"red":15961000,"yellow":16376495})j");
    // Each preset's colours agree with its palette.
    for (const auto& preset : presets) {
        // The preset stores "dark" while the palette takes "light", hence the negation.
        ThemePalette p = ThemePalette::for_theme(preset.id, !preset.dark);
        EXPECT_EQ(p.base, preset.base) << preset.id;
        EXPECT_EQ(p.accent, preset.accent) << preset.id;
        EXPECT_EQ(p.light, !preset.dark) << preset.id;
    }
}

TEST(ThemePresets, NamesShowInTheInterfaceLanguage) {
    struct Case {
        const char* id;
        bool chinese;
        const char* shown;
    };
    const Case cases[] = {
        {"tokyo-night", false, "Tokyo Night"},
        {"tokyo-night", true, "Tokyo Night (东京霓虹夜)"},
        {"catppuccin-mocha", false, "Catppuccin Mocha"},
        {"", false, "Catppuccin Mocha"},  // the default theme
        {"nord", false, "Nord Studio"},
        {"catppuccin-latte", true, "Catppuccin Latte (经典浅色)"},
        {"my-own-theme", false, "my-own-theme"},  // unknown ids show as they are
    };
    for (const Case& c : cases) EXPECT_EQ(theme_display_name(c.id, c.chinese), c.shown) << c.id;

    CustomThemePreset plain{.id = "x", .name = "Solar (light)"};
    // Brackets alone do not get a suffix cut from the name.
    EXPECT_EQ(theme_preset_label(plain, false), "Solar (light)");  // no Chinese gloss to drop
    for (const CustomThemePreset& p : builtin_theme_presets()) {
        std::string label = theme_preset_label(p, false);
        // Skips the leading emoji by starting after the first space; in a label without a space,
        // npos + 1 wraps to 0 and the whole label is checked. The cast matters where char is
        // signed: bytes of UTF-8 characters would be negative and pass the comparison.
        for (char ch : label.substr(label.find(' ') + 1))
            EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << label;
    }
}

}  // namespace
}  // namespace ombrix::app::theme_test
