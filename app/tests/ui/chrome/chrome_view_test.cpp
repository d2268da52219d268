// The window's chrome on a live window: every control of the header,
// toolbar, breadcrumbs and status bar clicked for its effect, the tab strip,
// the two context menus, and screenshots of the four bars.

#include <fmt/format.h>

#include <cstdlib>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/chrome/status_bar/status_model.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/dialogs/stats/stats_state.hpp"
#include "ui/dialogs/templates/templates_state.hpp"
#include "ui/dialogs/vault_switcher/vault_switcher_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/search/search_state.hpp"
#include "ui/terminal/terminal_state.hpp"
#include "ui/chrome/context_menus/menu_placement.hpp"
#include "ui/window_fixture.hpp"

namespace chrome_view_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// Checks the window's chrome by clicking elements by id in a live test window, then reading either
// the AppWindow state or the elements drawn. Each test first calls start(), which writes the
// vault's files, opens the window and leaves plan.md as the open note. State is prepared through
// update() or open_path(), and after a click the tests draw a frame before they look at the
// outcome. Some tests replace tw with a wider window over the same app and entity, so the state
// survives but elements found earlier belong to the old window. Within a test the steps build on
// one another, so their order matters.
class ChromeTest : public WindowFixture {
protected:
    // Empty until start() has run.
    fs::path plan;
    // The files are written before open(), so they already exist when the window loads the vault.
    void start() {
        // Other tests count on this text and place: two folders give two crumbs, two headings give
        // the outline count 2, and the one wiki link gives one outgoing link.
        write_text(vault_dir / "Projects/2024/plan.md", "# Plan\n\n## Steps\n\nSee [[Alpha]].\n");
        write_text(vault_dir / "Board.canvas", "{\"nodes\":[],\"edges\":[]}");
        open();
        // Built from the vault's own root rather than from vault_dir, because tests compare it
        // with doc->path and fs::path equality compares the spelling, not the file on disk.
        plan = w().vault.root() / "Projects/2024/plan.md";
        open_path(plan);
    }
    // Passes NodeType::Other for whatever file is given. Board.canvas is opened this way too and
    // is still expected to show a canvas's chrome, so the kind must not depend on this argument.
    void open_path(const fs::path& p) {
        update([&](AppWindow& win, auto& cx) {
            open_file_by_path_internal(win, p, vault::NodeType::Other, cx);
        });
    }
    // An element that is not there yields a marker text, so a failed comparison prints "<missing>"
    // instead of reading an empty result.
    std::string text_of(std::string_view id) {
        auto e = tw->find(id);
        return e ? e->text : std::string("<missing>");
    }
    // Saves the current frame as a PNG and compares it with nothing; only a failed save fails the
    // test. The assertion leaves just this helper, so the calling test goes on after a failure.
    void screenshot(const std::string& name) {
        const char* dir = std::getenv("OMBRIX_SCREENSHOT_DIR");
        fs::path out = dir ? fs::path(dir) : fs::temp_directory_path();
        fs::create_directories(out);
        ASSERT_TRUE(tw->save_png((out / (name + ".png")).string()));
    }
};

// Runs one long scenario: each case starts from the state the case before it left. When adding,
// moving or removing a case, check what its neighbours open and close.
TEST_F(ChromeTest, EveryControlDoesItsJob) {
    start();
    // Wide enough for the whole toolbar without scrolling it.
    tw = std::make_unique<ui::TestWindow>(*app, entity, ui::Size{2600, 900});
    tw->draw();
    // One click: before prepares the state inside an update, id names the element to click, and
    // after is evaluated once the next frame is drawn.
    struct Case {
        const char* id;
        std::function<void(AppWindow&)> before;
        std::function<bool(AppWindow&)> after;
    };
    // For cases that need exactly what the previous case left, such as the second click of a
    // toggle.
    auto none = [](AppWindow&) {};
    // A dialog opened by one case is usually closed in the before of the next one, so that it does
    // not lie over the next control. A control listed twice is checked in both directions: the
    // left sidebar is forced open, the first click closes it, and the second opens it again.
    const Case cases[] = {
        // Global header.
        {"toggle-left-sidebar-btn", [](AppWindow& w) { w.chrome->left_sidebar_open = true; },
         [](AppWindow& w) { return !w.chrome->left_sidebar_open; }},
        {"toggle-left-sidebar-btn", none, [](AppWindow& w) { return w.chrome->left_sidebar_open; }},
        {"top-search-btn", none, [](AppWindow& w) { return w.search->search_modal_open; }},
        {"global-vault-title-btn", [](AppWindow& w) { w.search->search_modal_open = false; },
         [](AppWindow& w) { return w.vault_switcher->vault_switcher_open; }},
        {"top-locale-btn", [](AppWindow& w) { w.vault_switcher->vault_switcher_open = false; },
         [](AppWindow& w) { return w.appearance->locale == "en-US"; }},
        {"top-marketplace-btn", none, [](AppWindow& w) { return w.marketplace->marketplace_open; }},
        {"top-settings-btn", [](AppWindow& w) { w.marketplace->marketplace_open = false; },
         [](AppWindow& w) { return w.settings->settings_open; }},
        {"top-settings-btn", none, [](AppWindow& w) { return !w.settings->settings_open; }},
        {"global-shortcuts-btn", none, [](AppWindow& w) { return w.shortcuts->shortcuts_open; }},
        {"toggle-ai-sidebar-btn",
         [](AppWindow& w) {
             // The sidebar is open on another tab, so this click has to switch to the Ai tab and
             // not close the sidebar. The next case clicks the same button with Ai already
             // showing, and then it does close.
             w.shortcuts->shortcuts_open = false;
             w.chrome->right_sidebar_open = true;
             w.right_sidebar->right_panel_tab = RightPanelTab::Links;
         },
         [](AppWindow& w) {
             return w.chrome->right_sidebar_open &&
                    w.right_sidebar->right_panel_tab == RightPanelTab::Ai;
         }},
        {"toggle-ai-sidebar-btn", none, [](AppWindow& w) { return !w.chrome->right_sidebar_open; }},
        {"toggle-right-sidebar-btn", none,
         [](AppWindow& w) {
             // The sidebar was closed on the Ai tab just before, so reopening it with the general
             // button must bring that tab back.
             return w.chrome->right_sidebar_open &&
                    w.right_sidebar->right_panel_tab == RightPanelTab::Ai;
         }},
        // Document toolbar.
        {"mode-source-btn", none,
         [](AppWindow& w) { return w.doc->is_editing && !w.doc->split_preview; }},
        {"toggle-split-btn", none,
         [](AppWindow& w) { return w.doc->is_editing && w.doc->split_preview; }},
        {"toggle-edit-mode-btn", none,
         [](AppWindow& w) { return !w.doc->is_editing && !w.doc->split_preview; }},
        {"toggle-view-mode", none, [](AppWindow& w) { return w.graph_view->show_graph_view; }},
        {"toggle-view-mode", none, [](AppWindow& w) { return !w.graph_view->show_graph_view; }},
        {"top-template-btn", none, [](AppWindow& w) { return w.templates->template_modal_open; }},
        {"export-html-btn", [](AppWindow& w) { w.templates->template_modal_open = false; },
         [](AppWindow& w) { return fs::exists(w.vault.root() / "_exports/plan.html"); }},
        // No password held yet: the password dialog asks for one.
        {"top-e2ee-toggle-btn", none,
         [](AppWindow& w) {
             // plan.md is plain text, so the dialog has to come up for encrypting; checking only
             // that it is open would let a wrong mode pass.
             return w.password->password_dialog_open &&
                    w.password->password_dialog_mode == PasswordDialogMode::Encrypt;
         }},
        {"toolbar-split-v-btn", [](AppWindow& w) { w.password->password_dialog_open = false; },
         [](AppWindow& w) { return w.panes->workspace.center_panes.pane_count() == 2; }},
        // Breadcrumbs.
        {"breadcrumb-vault-root", none,
         [](AppWindow& w) { return w.vault_switcher->vault_switcher_open; }},
        {"breadcrumb-folder-0",
         [](AppWindow& w) {
             // Sets up both things the click has to undo: the sidebar is hidden and the Projects
             // folder is collapsed. Crumb 0 is the outermost folder of Projects/2024/plan.md.
             w.vault_switcher->vault_switcher_open = false;
             w.chrome->left_sidebar_open = false;
             w.tree->collapsed_folders.insert(w.vault.root() / "Projects");
         },
         [](AppWindow& w) {
             return w.chrome->left_sidebar_open &&
                    !w.tree->collapsed_folders.contains(w.vault.root() / "Projects");
         }},
        {"breadcrumb-copy-link-btn", none,
         [](AppWindow& w) {
             // Only the link is looked for, since the message may hold other words in any
             // language. It names the note without its folders or extension.
             return w.feedback->status_message.find("[[plan]]") != std::string::npos;
         }},
        {"breadcrumb-outline-jump-btn", none,
         [](AppWindow& w) { return w.search->search_modal_open; }},
        {"breadcrumb-active-doc", [](AppWindow& w) { w.search->search_modal_open = false; },
         [](AppWindow& w) { return w.rename->rename_target.has_value(); }},
        // Status bar.
        {"status-links-jump",
         [](AppWindow& w) {
             // Closes the rename dialog left by the crumb case and hides the sidebar, so the click
             // has to open it.
             w.rename->rename_target.reset();
             w.chrome->right_sidebar_open = false;
         },
         [](AppWindow& w) {
             // The sidebar cases above left the Ai tab chosen, so finding Links here shows that
             // the click picks the tab as well as opening the sidebar.
             return w.chrome->right_sidebar_open &&
                    w.right_sidebar->right_panel_tab == RightPanelTab::Links;
         }},
        {"status-metrics-jump", none, [](AppWindow& w) { return w.stats->stats_modal_open; }},
        {"status-terminal-btn", [](AppWindow& w) { w.stats->stats_modal_open = false; },
         [](AppWindow& w) { return w.terminal->terminal_open; }},
        {"status-theme-toggle", none, [](AppWindow& w) { return w.appearance->light_mode; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        update([&](AppWindow& win, auto&) {
            win.feedback->toasts.clear();  // toasts would cover the status bar's right end
            c.before(win);
        });
        // A click that finds no target ends the test, because the later cases rely on its effect.
        // A wrong outcome below is only recorded, and the remaining cases still run.
        ASSERT_TRUE(tw->click(c.id));
        tw->draw();
        EXPECT_TRUE(c.after(w()));
    }
}

TEST_F(ChromeTest, BreadcrumbsAndStatusOfANote) {
    start();
    EXPECT_EQ(text_of("breadcrumb-folder-0"), "Projects");
    EXPECT_EQ(text_of("breadcrumb-folder-1"), "2024");
    EXPECT_FALSE(tw->find("breadcrumb-folder-2"));
    EXPECT_NE(text_of("breadcrumb-active-doc").find("📄 plan"), std::string::npos);
    // Counts "# Plan" and "## Steps"; the title heading is included.
    EXPECT_EQ(text_of("breadcrumb-outline-jump-btn"), "📑 2");
    EXPECT_EQ(text_of("status-mode-label"), "👁️ 阅读预览");
    // The link to Alpha is the one outgoing link, and no note in the vault links back to plan.md.
    EXPECT_EQ(text_of("status-links-jump"), "🔗 1 出链 / 0 反链");
    // The metrics are counted once for one text, not every frame.
    uint64_t counts = w().chrome->status_metrics.counts;
    tw->draw();
    tw->draw();
    // Compared with the value read before the two extra frames, not with a fixed number, so it
    // does not matter how many counts opening the note took.
    EXPECT_EQ(w().chrome->status_metrics.counts, counts);

    // An empty note shows zeros.
    write_text(vault_dir / "Empty.md", "");
    open_path(w().vault.root() / "Empty.md");
    // The reading time is zero as well; it is not rounded up to one minute.
    EXPECT_EQ(text_of("status-metrics-jump"), "0 行 · 0 词 · 0 字符 · 约 0 分钟");
    // Without headings the button is left out altogether instead of showing a zero.
    EXPECT_FALSE(tw->find("breadcrumb-outline-jump-btn"));

    // A canvas: no links, its name as metrics, only Graph in the segment,
    // the right group kept.
    open_path(w().vault.root() / "Board.canvas");
    EXPECT_FALSE(tw->find("status-links-jump"));
    EXPECT_EQ(text_of("status-metrics-jump"), "Board.canvas");
    EXPECT_FALSE(tw->find("mode-source-btn"));
    EXPECT_TRUE(tw->find("toggle-view-mode"));
    EXPECT_FALSE(tw->find("top-template-btn"));
    EXPECT_TRUE(tw->find("save-note-btn"));
    EXPECT_NE(text_of("breadcrumb-active-doc").find("🧩"), std::string::npos);
}

// Checks that a long text is not recounted right after an edit but only when kRecountPause has
// passed on the test clock.
TEST_F(ChromeTest, LongNoteMetricsFollowTypingOnceItPauses) {
    start();
    // Grows in steps of five bytes and stops at the first size above the limit, so the note is
    // just long enough for its recount to be put off.
    std::string body;
    while (body.size() <= kCountAtOnceBytes) body += "word ";
    write_text(vault_dir / "Long.md", body);
    open_path(w().vault.root() / "Long.md");
    update([](AppWindow& win, WindowCx& cx) {
        // The two flags are editing and split preview: true, false is source alone; false, false
        // is the preview; true, true shows both.
        set_markdown_view_mode(win, true, false, nullptr, cx);
    });
    const std::string before = text_of("status-metrics-jump");
    update([](AppWindow& win, WindowCx& cx) {
        // The range 0 to 0 replaces nothing, so this inserts two words at the start, enough to
        // change the word and character counts.
        win.update_editor(win.doc->editor, cx.app(), [](MarkdownEditor& e, EditorContext& ecx) {
            e.apply_text_edit(0, 0, "more words ", ecx);
        });
    });
    // Finishes the work that is due without letting the pause pass, so the old numbers must still
    // be shown.
    tw->run_until_parked();
    tw->draw();
    EXPECT_EQ(text_of("status-metrics-jump"), before);
    // Exactly the pause has to be enough. The frame after it is needed for the new numbers to
    // reach the status bar's text.
    tw->advance_clock(kRecountPause);
    tw->draw();
    EXPECT_NE(text_of("status-metrics-jump"), before);
}

TEST_F(ChromeTest, AutoSaveOnSavesUnsavedEditsAndPinsAreSaved) {
    start();
    tw = std::make_unique<ui::TestWindow>(*app, entity, ui::Size{2600, 900});  // whole toolbar
    tw->draw();
    // Inserts at the very start of the note, so a later text stands before an earlier one. It then
    // lets the work set off by the edit finish, so a save it triggered would be on disk before the
    // file is read.
    auto type = [&](std::string_view text) {
        update([&](AppWindow& win, WindowCx& cx) {
            win.update_editor(
                win.doc->editor, cx.app(),
                [&](MarkdownEditor& e, EditorContext& ecx) { e.apply_text_edit(0, 0, text, ecx); });
        });
        tw->run_until_parked();
    };
    update([](AppWindow& win, WindowCx& cx) {
        // Set directly, so that the first edit stays unsaved and the first click on the toggle is
        // sure to switch auto-save on.
        win.doc->auto_save = false;
        set_markdown_view_mode(win, true, false, nullptr, cx);
    });
    type("first ");
    // Without an unsaved edit the click below would have nothing to save and the check of the file
    // would prove nothing.
    ASSERT_TRUE(w().doc->note_dirty);
    EXPECT_EQ(read_text(plan).find("first "), std::string::npos);
    // Switching auto-save on saves the unsaved edit ...
    ASSERT_TRUE(tw->click("toggle-autosave-btn"));
    tw->draw();
    EXPECT_TRUE(w().doc->auto_save);
    // Searching backwards from position 0 can match only there, so this is a test that the file
    // starts with the typed text.
    EXPECT_EQ(read_text(plan).rfind("first ", 0), 0u);
    // ... switching it off saves nothing.
    ASSERT_TRUE(tw->click("toggle-autosave-btn"));
    tw->draw();
    EXPECT_FALSE(w().doc->auto_save);
    type("second ");
    // The text is in the editor, but with auto-save off it must not have reached the file.
    EXPECT_EQ(read_text(plan).find("second "), std::string::npos);

    // A pin from the strip goes into the vault's saved state.
    ASSERT_TRUE(tw->click("pin-tab-0"));
    tw->draw();
    // Writes the state out now, so that the file read next already holds the pin.
    flush_app_state(w());
    std::string state = read_text(vault_dir / ".ombrix_state.json");
    auto pinned = state.find("\"pinned_tabs\"");
    ASSERT_NE(pinned, std::string::npos);
    // The search begins at the pinned_tabs key, so a plan.md named earlier in the file does not
    // count.
    EXPECT_NE(state.find("plan.md", pinned), std::string::npos);
}

// Pairs each value of the flag with a text that suggests the opposite: unsaved without a "*", then
// saved with one. A colour chosen from the text would fail both checks.
TEST_F(ChromeTest, UnsavedColourFollowsTheFlagNotTheText) {
    start();
    // Wide enough for the toolbar's status text beside every control.
    tw = std::make_unique<ui::TestWindow>(*app, entity, ui::Size{2600, 900});
    tw->draw();
    tw->draw();
    update([](AppWindow& win, auto&) {
        win.doc->note_dirty = true;
        set_status(win, "📋 Copied");  // a status without "*"
    });
    auto status = tw->find("toolbar-status-text");
    ASSERT_TRUE(status);
    // Compared with the theme's role instead of a fixed colour, so the check holds in whatever
    // theme the window starts with.
    EXPECT_EQ(status->style.text.color, w().roles().warning);
    update([](AppWindow& win, auto&) {
        win.doc->note_dirty = false;
        set_status(win, "text with * but saved");
    });
    // Looked up again, because the element found above describes the frame before the update.
    EXPECT_EQ(tw->find("toolbar-status-text")->style.text.color, w().roles().text_muted);
}

TEST_F(ChromeTest, TabStripButtonsMovesPinsAndCloses) {
    start();
    fs::path alpha = w().vault.root() / "Alpha.md";
    // A single tab: 📌 only.
    EXPECT_TRUE(tw->find("pin-tab-0"));
    EXPECT_FALSE(tw->find("close-tab-0"));
    EXPECT_FALSE(tw->find("move-tab-left-0"));
    EXPECT_FALSE(tw->find("top-close-other-tabs-btn"));
    open_path(alpha);
    // Opening plan.md again activates the tab it already has. The strip stays at two tabs: plan at
    // 0, which is active, and Alpha at 1.
    open_path(plan);
    ASSERT_TRUE(tw->find("top-close-other-tabs-btn"));
    // The first tab has no button to the left and the last none to the right, so with two tabs
    // each shows exactly one.
    EXPECT_FALSE(tw->find("move-tab-left-0"));
    EXPECT_TRUE(tw->find("move-tab-right-0"));
    EXPECT_TRUE(tw->find("move-tab-left-1"));
    EXPECT_FALSE(tw->find("move-tab-right-1"));
    // Move right: the order changes, the active tab does not.
    ASSERT_TRUE(tw->click("move-tab-right-0"));
    tw->draw();
    const workspace::Pane& pane = *w().panes->workspace.active_pane();
    EXPECT_EQ(pane.items[0].title, "Alpha");
    // plan.md is now at index 1 and must still be the open document, so being active follows the
    // tab and not its position.
    EXPECT_EQ(w().doc->path, plan);
    // Pin: no ×, and close refuses it.
    ASSERT_TRUE(tw->click("pin-tab-1"));
    tw->draw();
    // The pin was clicked at index 1 but is found at 0: pinning moves plan.md to the front and
    // pushes Alpha to index 1.
    EXPECT_TRUE(w().panes->workspace.active_pane()->items[0].is_pinned);
    EXPECT_FALSE(tw->find("close-tab-0"));
    // Closes Alpha, the tab without a pin, and leaves plan.md alone in the pane.
    ASSERT_TRUE(tw->click("close-tab-1"));
    tw->draw();
    EXPECT_EQ(w().panes->workspace.active_pane()->items.size(), 1u);

    // Two tabs of one file both look active.
    update([](AppWindow& win, auto& cx) {
        // Added straight to the pane's items, because opening the file again would only activate
        // its existing tab.
        win.panes->workspace.active_pane_mut()->items.push_back(
            workspace::TabItem::note(win.panes->workspace.ids(), win.doc->path));
        (void)cx;
    });
    tw->mouse_move({640, 500});  // no tab under the pointer
    tw->draw();
    auto a = tw->find("workspace-tab-0"), b = tw->find("workspace-tab-1");
    ASSERT_TRUE(a && b);
    // Being active is judged by the file a tab shows, so both tabs of the open document get the
    // same background.
    EXPECT_EQ(a->style.background, b->style.background);
}

// Checks that tabs out of view are replaced by blanks at either end of the strip, and that the
// strip can still be scrolled to its true end.
TEST_F(ChromeTest, ALongTabStripBuildsOnlyTheTabsInView) {
    start();
    constexpr size_t kTabs = 60;
    for (size_t i = 0; i < kTabs; ++i) {
        write_text(vault_dir / fmt::format("many/Note {:02}.md", i), "text\n");
    }
    update([&](AppWindow& win, auto& cx) {
        // The notes were written after the vault was opened, so its tree has to be read again to
        // know them.
        win.vault.refresh_tree();
        for (size_t i = 0; i < kTabs; ++i) {
            // Adding the tabs without opening them keeps plan.md active, so the strip stays at its
            // start.
            win.panes->workspace.active_pane_mut()->items.push_back(
                workspace::TabItem::note(win.panes->workspace.ids(),
                                         win.vault.root() / fmt::format("many/Note {:02}.md", i)));
        }
        (void)cx;
    });
    tw->draw();  // the tabs built are measured as laid out
    // The 60 notes and plan.md make 61 tabs, with indices 0 to 60.
    const size_t total = w().panes->workspace.active_pane()->items.size();
    // Lists the indices whose tab has an element in the current frame; a tab that was not built is
    // simply not found.
    auto built = [&] {
        std::vector<size_t> out;
        for (size_t i = 0; i < total; ++i) {
            if (tw->find(fmt::format("workspace-tab-{}", i))) out.push_back(i);
        }
        return out;
    };
    auto first = built();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), 0u);
    // Half of 61 is 30 in whole numbers, so at most 29 tabs may be built.
    EXPECT_LT(first.size(), total / 2) << "tabs far out of view are built";
    // The trail blank stands in for the tabs beyond the right end. The lead blank does so on the
    // left, and is absent while the strip is at its start.
    EXPECT_TRUE(tw->find("tabs-strip-trail"));
    EXPECT_FALSE(tw->find("tabs-strip-lead"));
    // The blanks keep the strip's whole length: scrolled to its end, the
    // last tab is built, ends at the strip's right edge and takes a click.
    auto strip = tw->find("tabs-strip");
    ASSERT_TRUE(strip);
    // Scrolls until the last tab is built. The limit of 40 steps turns a strip that never gets
    // there into a failed check below instead of an endless loop.
    for (int step = 0; step < 40 && !tw->find(fmt::format("workspace-tab-{}", total - 1)); ++step) {
        ASSERT_TRUE(tw->scroll("tabs-strip", {0, 2000}));
        tw->draw();
    }
    tw->draw();
    auto last = tw->find(fmt::format("workspace-tab-{}", total - 1));
    ASSERT_TRUE(last);
    // The strip's bounds from before the scrolling still serve, as only its contents move. Blanks
    // of the wrong total length would leave the last tab short of the edge or beyond it; 1.5 px
    // allows for rounding.
    EXPECT_NEAR(last->bounds.right(), strip->bounds.right(), 1.5f);
    EXPECT_TRUE(tw->find("tabs-strip-lead"));
    EXPECT_FALSE(tw->find("workspace-tab-0"));
    ASSERT_TRUE(tw->click(fmt::format("workspace-tab-{}", total - 1)));
    tw->draw();
    // plan.md holds index 0, so the tab at index 60 is Note 59.
    EXPECT_EQ(w().doc->path.filename(), fmt::format("Note {:02}.md", kTabs - 1));
    screenshot("chrome-tab-strip-scrolled-to-end");
}

TEST_F(ChromeTest, ContextMenusOpenPlaceAndClose) {
    start();
    // The strip is now plan at 0 and Alpha at 1, with Alpha active. The right click on tab 0
    // therefore hits an inactive tab, which shows whether it gets activated.
    open_path(w().vault.root() / "Alpha.md");
    // A right click on a tab opens its menu at the pointer and keeps the tab.
    auto tab = tw->find("workspace-tab-0");
    ASSERT_TRUE(tab);
    ASSERT_TRUE(tw->click("workspace-tab-0", ui::MouseButton::Right));
    tw->draw();
    ASSERT_TRUE(w().panes->tab_context_menu);
    EXPECT_EQ(w().doc->path, w().vault.root() / "Alpha.md");
    auto popup = tw->find("tab-context-menu-popup");
    ASSERT_TRUE(popup);
    EXPECT_FLOAT_EQ(popup->bounds.size.width, kTabMenuBox.width);
    // Tab 0 of two can only move right, and with a single pane there is no other pane to move to,
    // so those rows are left out.
    EXPECT_TRUE(tw->find("tab-ctx-move-right"));
    EXPECT_FALSE(tw->find("tab-ctx-move-left"));
    EXPECT_FALSE(tw->find("tab-ctx-move-to-other-pane"));
    // Copy path puts the relative path in the status and closes the menu.
    ASSERT_TRUE(tw->click("tab-ctx-copy-path"));
    tw->draw();
    EXPECT_FALSE(w().panes->tab_context_menu);
    // The path is that of the clicked tab, not of the open Alpha, and is given relative to the
    // vault's root.
    EXPECT_EQ(w().feedback->status_message, "已复制路径: Projects/2024/plan.md");
    // Escape closes it, as does a left press elsewhere.
    ASSERT_TRUE(tw->click("workspace-tab-0", ui::MouseButton::Right));
    tw->draw();
    ASSERT_TRUE(tw->type_keys("escape"));
    tw->draw();
    EXPECT_FALSE(w().panes->tab_context_menu);
    ASSERT_TRUE(tw->click("workspace-tab-0", ui::MouseButton::Right));
    tw->draw();
    ASSERT_TRUE(tw->click("status-bar"));
    tw->draw();
    EXPECT_FALSE(w().panes->tab_context_menu);

    // The preview menu near the window's corner opens inside the window.
    update([](AppWindow& win, auto&) {
        // Set directly, to put the pointer 5 px from the right edge and 20 px from the bottom of
        // the 1280 × 820 window, where a menu drawn at that point would not fit.
        win.preview->preview_context_menu =
            PreviewContextMenuState{.x = 1275, .y = 800, .block_index = 0};
    });
    auto menu = tw->find("preview-context-menu-popup");
    ASSERT_TRUE(menu);
    // As wide as its longest label needs (at least 248 px), at the right
    // margin.
    EXPECT_GE(menu->bounds.size.width, 248);
    // The right margin is 12 px; a menu of the least width, 248, would start at 1280 - 248 - 12 =
    // 1020.
    EXPECT_FLOAT_EQ(menu->bounds.origin.x, 1280 - menu->bounds.size.width - 12);
    // The menu is raised by 220 px to a top of 580, which leaves 240 px down to the window's
    // bottom edge.
    EXPECT_FLOAT_EQ(menu->bounds.origin.y, 800 - 220);
    // Rows that do not fit under that top scroll inside the menu.
    EXPECT_LE(menu->bounds.origin.y + menu->bounds.size.height, 820);
    EXPECT_TRUE(tw->find("prev-ctx-search-vault"));
    screenshot("chrome-preview-menu");
    tw->scroll("preview-context-menu-popup", {0, 400});
    tw->draw();
    auto last = tw->find("prev-ctx-search-vault");
    ASSERT_TRUE(last);
    // A row is found even while it is scrolled out of sight, as the lookup before the scrolling
    // shows, so only its position proves that it can now be reached.
    EXPECT_LE(last->bounds.origin.y + last->bounds.size.height, 820);
    ASSERT_TRUE(tw->click("prev-ctx-search-vault"));
    tw->draw();
    // Choosing a row closes the menu and also carries out its action, here opening the search.
    EXPECT_FALSE(w().preview->preview_context_menu);
    EXPECT_TRUE(w().search->search_modal_open);
}

TEST_F(ChromeTest, Screenshots) {
    start();
    struct Shot {
        std::string name;
        bool light;
        const char* locale;
        std::function<void(AppWindow&, WindowCx&)> set;
    };
    using Set = std::function<void(AppWindow&, WindowCx&)>;
    // The order matters: the first four modes show plan.md, while canvas opens another file in its
    // place and so comes last.
    const std::pair<const char*, Set> modes[] = {
        {"source",
         [](AppWindow& w, WindowCx& cx) { set_markdown_view_mode(w, true, false, nullptr, cx); }},
        {"preview",
         [](AppWindow& w, WindowCx& cx) { set_markdown_view_mode(w, false, false, nullptr, cx); }},
        {"split",
         [](AppWindow& w, WindowCx& cx) { set_markdown_view_mode(w, true, true, nullptr, cx); }},
        {"graph",
         [](AppWindow& w, WindowCx& cx) {
             set_markdown_view_mode(w, false, false, nullptr, cx);
             toggle_view_mode(w, cx);
         }},
        {"canvas",
         [](AppWindow& w, WindowCx& cx) {
             // The graph shots come just before, so the graph view is switched off by hand lest it
             // cover the canvas.
             w.graph_view->show_graph_view = false;
             open_file_by_path_internal(w, w.vault.root() / "Board.canvas", vault::NodeType::Canvas,
                                        cx);
         }},
    };
    // Every mode in a dark Chinese and a light English window.
    std::vector<Shot> shots;
    // Five modes give ten shots, with the two looks of a mode next to each other, so each mode's
    // setter runs twice in a row.
    for (const auto& [mode, set] : modes) {
        shots.push_back({fmt::format("chrome-{}-dark-zh", mode), false, "zh-CN", set});
        shots.push_back({fmt::format("chrome-{}-light-en", mode), true, "en-US", set});
    }
    for (const auto& s : shots) {
        SCOPED_TRACE(s.name);
        update([&](AppWindow& win, WindowCx& cx) {
            // The light flag, the theme and both places that hold the language are set before the
            // mode, so the mode is applied under the look named in the file name.
            win.appearance->light_mode = s.light;
            win.appearance->theme_id = s.light ? "catppuccin-latte" : "catppuccin-mocha";
            win.appearance->i18n.set_active_code(s.locale);
            win.appearance->locale = s.locale;
            s.set(win, cx);
        });
        // The header and the status bar must be there in every mode; if one is missing, the test
        // ends before it saves that picture.
        ASSERT_TRUE(tw->find("global-header"));
        ASSERT_TRUE(tw->find("status-bar"));
        screenshot(s.name);
    }
}

}  // namespace
}  // namespace chrome_view_test
