#include "theme/theme_roles.hpp"

#include <gtest/gtest.h>

namespace ombrix::app {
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
        EXPECT_EQ(r.backdrop, ui::rgba(c.panel << 8 | 0xaa)) << c.theme;
        // Toast backgrounds are fixed dark tints in every theme.
        EXPECT_EQ(r.error_background, ui::rgb(0x28181c)) << c.theme;
    }
}

}  // namespace
}  // namespace ombrix::app
