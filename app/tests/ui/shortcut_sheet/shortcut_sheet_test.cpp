// The shortcut sheet: chips, filter, rows that run their command.

#include <fmt/format.h>

#include "commands/command_registry.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::shortcut_sheet_test {
namespace {

using testing::WindowFixture;

class ShortcutSheetTest : public WindowFixture {
protected:
    // Counts rows by asking for the row of each registered command, so a row for something that is
    // not in the registry would not be counted.
    size_t shown_rows() {
        size_t n = 0;
        for (const auto& c : command_registry()) {
            if (tw->find(fmt::format("shortcut-row-{}", c.id))) ++n;
        }
        return n;
    }
};

TEST_F(ShortcutSheetTest, ChipsListTheirRowsAndTheChipIsKept) {
    open();
    tw->type_keys("ctrl-shift-/");
    tw->draw();
    ASSERT_TRUE(w().shortcuts->shortcuts_open);
    // The card hangs 54 px below the window's top edge.
    EXPECT_FLOAT_EQ(tw->find("shortcuts-modal-card")->bounds.origin.y, 54);
    auto shot = fs::temp_directory_path() / "ombrix_shortcut_sheet.png";
    ASSERT_TRUE(tw->save_png(shot.string()));
    // The first chip lists everything the other five do: 11 + 8 + 4 + 3 + 6 = 32. A command added
    // to one of those changes its chip's number and the first one.
    const size_t expected[] = {32, 11, 8, 4, 3, 6};
    for (size_t chip = 0; chip < 6; ++chip) {
        ASSERT_TRUE(tw->click(fmt::format("shortcuts-cat-{}", chip)));
        tw->draw();
        EXPECT_EQ(shown_rows(), expected[chip]) << chip;
    }
    // Reopening empties the filter but keeps the chip.
    tw->type_keys("escape");
    EXPECT_FALSE(w().shortcuts->shortcuts_open);
    tw->type_keys("ctrl-shift-/");
    tw->draw();
    // The loop ended on chip 5, so that is the one to be kept, with its six rows.
    EXPECT_EQ(w().shortcuts->shortcuts_category, 5u);
    EXPECT_EQ(shown_rows(), 6u);
}

TEST_F(ShortcutSheetTest, ChineseFilterFindsCommandsWhileEnglishIsActive) {
    open();
    update([](AppWindow& win, ui::Context<AppWindow>&) {
        // The active language and the stored locale are set together so that they agree. A failed
        // assertion in here leaves only the lambda, not the test.
        ASSERT_TRUE(win.appearance->i18n.set_active_code("en-US"));
        win.appearance->locale = "en-US";
    });
    tw->type_keys("ctrl-shift-/");
    // Nothing is clicked first: the sheet takes typed text into its filter as soon as it opens.
    tw->type_text("保存");
    tw->draw();
    auto row = tw->find("shortcut-row-save_note");
    ASSERT_TRUE(row);
    // A row that does not match shows that the filter was applied and the sheet is not simply
    // listing everything.
    EXPECT_FALSE(tw->find("shortcut-row-new_note"));
    auto shot = fs::temp_directory_path() / "ombrix_shortcut_sheet_filtered.png";
    ASSERT_TRUE(tw->save_png(shot.string()));
    tw->type_text("无此命令xyz");
    tw->draw();
    // A filter without a match leaves no rows.
    EXPECT_EQ(shown_rows(), 0u);
}

TEST_F(ShortcutSheetTest, ClickingARowClosesTheSheetAndRunsTheCommand) {
    open();
    tw->type_keys("ctrl-shift-/");
    tw->draw();
    // The last chip is one that lists open_settings, so its row can be clicked.
    ASSERT_TRUE(tw->click("shortcuts-cat-5"));
    tw->draw();
    ASSERT_TRUE(tw->click("shortcut-row-open_settings"));
    tw->draw();
    // Both have to hold: the sheet goes away and the command still runs, opening the settings.
    EXPECT_FALSE(w().shortcuts->shortcuts_open);
    EXPECT_TRUE(w().settings->settings_open);
}

}  // namespace
}  // namespace ombrix::app::shortcut_sheet_test
