// The overlay table as the window reads it: drawing order, focus claims and
// the Escape chain.

#include <set>

#include "ui/dialogs/trash/trash_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/overlays.hpp"
#include "ui/palette/palette_state.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/search/search_state.hpp"
#include "ui/window_fixture.hpp"

namespace overlay_table_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// Adds nothing to the fixture; it only gives the tests that need a window their own suite name.
// Tests that just read the table use plain TEST.
class OverlayTableTest : public WindowFixture {};

// insert() reports false for an id already in the set, which is how a duplicate is found. The
// callbacks are checked for presence here, not run. A claimed slot is required only of entries
// that claim focus.
TEST(OverlayTable, IdsAreUniqueAndEveryEntryCanOpenAndClose) {
    std::set<std::string_view> ids;
    for (const auto& o : overlay_table()) {
        EXPECT_TRUE(ids.insert(o.id).second) << o.id;
        EXPECT_TRUE(o.is_open) << o.id;
        EXPECT_TRUE(o.close) << o.id;
        if (o.focus_claim != FocusClaim::None) {
            EXPECT_TRUE(o.claimed_slot) << o.id;
        }
    }
}

TEST(OverlayTable, DialogsStackInTheRootOrder) {
    // Later entries are drawn above earlier ones.
    const char* order[] = {
        "file-context-menu", "editor-context-menu", "preview-context-menu", "tab-context-menu",
        "toolbar-overflow",  "rename-modal",        "move-modal",           "search-modal",
        "command-palette",   "template-modal",      "settings-modal",       "vault-switcher",
        "trash-modal",       "tag-rename",          "stats-modal",          "snapshot-modal",
        "slides-modal",      "registry-modal",      "plugin-consent",       "plugin-prefs",
        "e2ee-modal",        "delete-confirm",      "quick-capture",        "shortcuts-modal",
        "about-modal"};
    std::vector<std::string_view> drawn;
    for (const auto& o : overlay_table()) {
        if (o.render) drawn.push_back(o.id);
    }
    // The sizes must match before the loop, which uses one index for both lists. Entries without a
    // render function are left out of the comparison.
    ASSERT_EQ(drawn.size(), std::size(order));
    for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], order[i]) << i;
}

TEST_F(OverlayTableTest, OpenDialogsAreDrawnInTableOrderAndClaimFocusByRank) {
    open();
    // The flags are set directly because opening the palette the usual way closes other dialogs,
    // and this test needs three open at once.
    update([](AppWindow& win, auto&) {
        win.search->search_modal_open = true;
        win.command_palette->palette_open = true;
        win.trash->trash_modal_open = true;
    });
    tw->draw();
    // The palette outranks search for focus although search lies below it.
    EXPECT_EQ(w().focused_slot(tw->window()), FocusSlot::PaletteInput);
    const auto& records = tw->window().element_records();
    // Records are searched from the front, so a smaller index means drawn earlier and therefore
    // lower. An id that is not found yields the record count, which is larger than any real index.
    auto index_of = [&](std::string_view id) {
        for (size_t i = 0; i < records.size(); ++i) {
            if (records[i].id == id) return i;
        }
        return records.size();
    };
    EXPECT_LT(index_of("search-modal-backdrop"), index_of("command-palette-backdrop"));
    EXPECT_LT(index_of("command-palette-backdrop"), index_of("trash-modal-backdrop"));
    // The last byte is the alpha: 0x99 is 153 of 255, a black veil of 60 percent.
    EXPECT_EQ(tw->find("trash-modal-backdrop")->style.background, ui::rgba(0x00000099));

    // Escape: search (14) before the palette (15), then the trash (21).
    tw->type_keys("escape");
    // One press closes one dialog, and not the topmost first: the trash lies above the other two
    // here but is the last to go.
    EXPECT_FALSE(w().search->search_modal_open);
    EXPECT_TRUE(w().command_palette->palette_open);
    tw->type_keys("escape");
    EXPECT_FALSE(w().command_palette->palette_open);
    EXPECT_TRUE(w().trash->trash_modal_open);
    tw->type_keys("escape");
    EXPECT_FALSE(w().trash->trash_modal_open);
}

TEST_F(OverlayTableTest, ClickAwayClosesEveryContextMenuButNotTheHoverCard) {
    open();
    update([](AppWindow& win, auto&) {
        // All four menus and the hover card are set at once, so a single click has to clear
        // several states while sparing one.
        win.tree->tree_context_menu = TreeContextMenuState{win.doc->path, 10, 10};
        win.tree->tree_context_target = win.doc->path;
        win.doc->editor_context_menu = EditorContextMenuState{};
        win.preview->preview_context_menu = PreviewContextMenuState{};
        win.panes->tab_context_menu = TabContextMenuState{};
        win.nav->hover_preview = HoverPreviewState{};
    });
    // The status bar lies outside the menus, so this is a click away from all of them. The ASSERT
    // stops the test if there was no such element to click.
    ASSERT_TRUE(tw->click("status-bar"));
    EXPECT_FALSE(w().tree->tree_context_menu);
    // The target has to go with the menu, or it would still name a file after the menu is gone.
    EXPECT_FALSE(w().tree->tree_context_target);
    EXPECT_FALSE(w().doc->editor_context_menu);
    EXPECT_FALSE(w().preview->preview_context_menu);
    EXPECT_FALSE(w().panes->tab_context_menu);
    EXPECT_TRUE(w().nav->hover_preview);
}

}  // namespace
}  // namespace overlay_table_test
