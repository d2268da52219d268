// The window over the demo vault in each of the six theme palettes: the main
// regions take the palette's colours, in the element tree and in the painted
// pixels. With OMBRIX_SCREENSHOT_DIR set, one PNG per palette is kept there
// ("window-<theme>.png") for a look by eye.

#include <cstdlib>
#include <set>

#include "shell_state/persisted_state.hpp"
#include "window_fixture.hpp"

namespace theme_palettes_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

struct ThemeCase {
    const char* id;
    ThemeMode mode;
};

constexpr ThemeCase kThemes[] = {
    {"catppuccin-mocha", ThemeMode::Dark},
    {"catppuccin-latte", ThemeMode::Light},
    {"nord", ThemeMode::Dark},
    {"dracula", ThemeMode::Dark},
    {"one-dark", ThemeMode::Dark},
    {"tokyo-night", ThemeMode::Dark},
};

class ThemePalettesTest : public WindowFixture {
protected:
    void SetUp() override {
        fs::create_directories(home);
        fs::copy(fs::path(OMBRIX_SOURCE_DIR) / "demo_vault", vault_dir,
                 fs::copy_options::recursive);
    }

    // Reopens the window on the vault with `theme` saved as its state.
    void open_in(const ThemeCase& theme) {
        PersistedAppState state;
        state.theme_id = theme.id;
        state.theme_mode = theme.mode;
        state.last_active_file = "Welcome.md";
        state.open_tabs = {"Welcome.md"};
        ASSERT_TRUE(write_persisted_state(vault_dir, state));
        tw.reset();
        entity = {};
        app.reset();
        open();
    }

    // The painted colour at the centre of a thin strip along the left edge
    // of an element, where no text or control is drawn.
    uint32_t pixel_inside(std::string_view id) {
        auto rec = tw->find(id);
        if (!rec) return 0;
        return tw->pixel_at({rec->bounds.origin.x + 2, rec->bounds.bottom() - 2});
    }
};

}  // namespace

TEST_F(ThemePalettesTest, EachPaletteColoursTheWindowRegions) {
    const char* keep = std::getenv("OMBRIX_SCREENSHOT_DIR");
    std::set<uint32_t> panels;
    std::set<uint32_t> surfaces;
    for (const ThemeCase& theme : kThemes) {
        SCOPED_TRACE(theme.id);
        open_in(theme);
        ASSERT_EQ(w().palette().id, theme.id);
        const ThemeRoles roles = w().roles();

        auto header = tw->find("global-header");
        ASSERT_TRUE(header);
        EXPECT_EQ(header->style.background, roles.panel);
        auto column = tw->find("editor-column");
        ASSERT_TRUE(column);
        EXPECT_EQ(column->style.background, roles.surface);
        auto left = tw->find("left-sidebar");
        ASSERT_TRUE(left);
        EXPECT_EQ(left->style.background, roles.panel);

        EXPECT_EQ(pixel_inside("global-header"), roles.panel.to_u32());
        auto status = tw->find("status-bar");
        ASSERT_TRUE(status && status->style.background);
        EXPECT_EQ(pixel_inside("status-bar"), status->style.background->to_u32());
        panels.insert(roles.panel.to_u32());
        surfaces.insert(roles.surface.to_u32());

        if (keep) {
            auto shot = fs::path(keep) / (std::string("window-") + theme.id + ".png");
            EXPECT_TRUE(tw->save_png(shot.string())) << shot;
        }
    }
    // No two palettes share their panel or surface colour.
    EXPECT_EQ(panels.size(), std::size(kThemes));
    EXPECT_EQ(surfaces.size(), std::size(kThemes));
}
}  // namespace theme_palettes_test
