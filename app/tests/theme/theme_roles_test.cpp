#include "theme/theme_roles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ombrix::app::theme_roles_test {
namespace {

TEST(ThemeRolesTest, RolesAreTheBaseDesignMappedThroughThePalette) {
    struct Case {
        const char* theme;
        bool light;
        uint32_t panel;
        uint32_t border;
        uint32_t accent;
        uint32_t text_faint;
    };
    const Case cases[] = {
        {"catppuccin-mocha", false, 0x11111b, 0x313244, 0x89b4fa, 0x6c7086},
        {"catppuccin-latte", true, 0xdce0e8, 0xccd0da, 0x1e66f5, 0x8c8fa1},
        // Nord leaves the faint text alone: it has no entry for it.
        {"nord", false, 0x2e3440, 0x3b4252, 0x88c0d0, 0x6c7086},
    };
    for (const auto& c : cases) {
        ThemeRoles r = theme_roles(window_palette(c.theme, c.light));
        EXPECT_EQ(r.panel, ui::rgb(c.panel)) << c.theme;
        EXPECT_EQ(r.border, ui::rgb(c.border)) << c.theme;
        EXPECT_EQ(r.accent, ui::rgb(c.accent)) << c.theme;
        EXPECT_EQ(r.text_faint, ui::rgb(c.text_faint)) << c.theme;
        // Toast backgrounds are the base design's dark tints in every dark
        // theme; light palettes draw light forms of them.
        EXPECT_EQ(r.error_background, ui::rgb(c.light ? 0xfbe6ea : 0x28181c)) << c.theme;
    }
}

// The backdrop behind dialogs is each palette's own translucent tint, not
// one colour for all: a light theme dims with a light grey veil.
TEST(ThemeRolesTest, BackdropIsThePalettesOwnTint) {
    struct Case {
        const char* theme;
        bool light;
        uint32_t backdrop;
    };
    const Case cases[] = {
        {"catppuccin-mocha", false, 0x11111baa},
        {"catppuccin-latte", true, 0x4c4f6966},
        {"nord", false, 0x242933cc},
        {"dracula", false, 0x21222ccc},
        {"one-dark", false, 0x1e1e24cc},
        {"tokyo-night", false, 0x16161ecc},
        // Mocha's id in light mode and an unknown id draw as Latte / Mocha.
        {"catppuccin-mocha", true, 0x4c4f6966},
        {"sepia", false, 0x11111baa},
    };
    for (const auto& c : cases) {
        ThemeRoles r = theme_roles(window_palette(c.theme, c.light));
        EXPECT_EQ(r.backdrop, ui::rgba(c.backdrop)) << c.theme << " light=" << c.light;
    }
}

// Relative luminance and contrast ratio as the web accessibility guidelines
// define them.
double luminance(const ui::Rgba& c) {
    auto channel = [](float v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrast(const ui::Rgba& a, const ui::Rgba& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Text drawn on the rows and tints the views use stays readable in every
// palette: before light forms existed, Latte drew the open note's file-tree
// row as dark text on a dark row (contrast 1.3).
TEST(ThemeRolesTest, TextOnRowsAndTintsIsReadableInEveryPalette) {
    struct Pair {
        const char* name;
        ui::Rgba ThemeRoles::*background;
        ui::Rgba ThemeRoles::*text;
    };
    const Pair pairs[] = {
        {"open tree row", &ThemeRoles::tree_row_open, &ThemeRoles::text_strong},
        {"selected tree row", &ThemeRoles::tree_row_selected, &ThemeRoles::text},
        {"hovered tree row", &ThemeRoles::tree_row_hover, &ThemeRoles::text},
        {"hovered table cell", &ThemeRoles::table_cell_hover, &ThemeRoles::text},
        {"selected preview block", &ThemeRoles::selection_tint, &ThemeRoles::text},
        {"encrypted menu row", &ThemeRoles::encrypted_row, &ThemeRoles::text},
        {"info toast", &ThemeRoles::info_background, &ThemeRoles::text},
        {"error toast", &ThemeRoles::error_background, &ThemeRoles::danger},
        {"success toast", &ThemeRoles::success_background, &ThemeRoles::success},
        {"body text", &ThemeRoles::surface, &ThemeRoles::text},
    };
    const char* themes[] = {"catppuccin-mocha", "catppuccin-latte", "nord",
                            "dracula",          "one-dark",         "tokyo-night"};
    for (const char* theme : themes) {
        for (bool light : {false, true}) {
            const ThemeRoles r = theme_roles(window_palette(theme, light));
            for (const Pair& p : pairs) {
                EXPECT_GE(contrast(r.*p.background, r.*p.text), 3.0)
                    << p.name << " in " << theme << (light ? " (light mode)" : "");
            }
        }
    }
}

// A toast over a light window is a light pill: a "Saved" toast once showed
// as a near-black bar in Latte.
TEST(ThemeRolesTest, LightPalettesDrawToastsOnLightTints) {
    const ThemeRoles latte = theme_roles(window_palette("catppuccin-latte", true));
    const ThemeRoles mocha = theme_roles(window_palette("catppuccin-mocha", false));
    for (auto role : {&ThemeRoles::info_background, &ThemeRoles::success_background,
                      &ThemeRoles::warning_background, &ThemeRoles::error_background}) {
        EXPECT_GT(luminance(latte.*role), 0.7);
        EXPECT_LT(luminance(mocha.*role), 0.05);
    }
}

TEST(ThemeRolesTest, LightPalettesDrawTreeRowsLightAndDarkPalettesAsDesigned) {
    const ThemeRoles latte = theme_roles(window_palette("catppuccin-latte", true));
    EXPECT_EQ(latte.tree_row_open, ui::rgb(0xbcc0cc));
    EXPECT_EQ(latte.tree_guide, ui::rgb(0xccd0da));
    const ThemeRoles nord = theme_roles(window_palette("nord", false));
    EXPECT_EQ(nord.tree_row_open, ui::rgb(0x3e4058));
    EXPECT_EQ(nord.info_background, ui::rgb(0x181e28));
}

}  // namespace
}  // namespace ombrix::app::theme_roles_test
