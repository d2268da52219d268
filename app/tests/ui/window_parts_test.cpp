// The window's kept parts (header, sidebars, editor column): after every
// kind of change a frame with the parts kept paints what a full rebuild
// paints, a keystroke in a dialog with a list (the palette, the search
// dialog and file finder, the shortcut sheet, the marketplace) draws the
// dialog alone, and a change behind a kept part shows in the next frame.

#include <QtGui/QImage>
#include <functional>
#include <string>
#include <vector>

#include "markdown_editor/key_map.hpp"
#include "ombrix/testing/process_temp_dir.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::window_parts_test {
namespace {

using testing::WindowFixture;
using testing::write_text;
using Cx = ui::Context<AppWindow>;

// Adds to the fixture a pixel comparison and a way to alter window state without drawing. The app,
// the window and the test window are null until start() has run, so each test calls it first.
class WindowPartsTest : public WindowFixture {
protected:
    // The key bindings belong to the app that open() has just made, so they can only be bound
    // after it. The draw at the end gives each test a painted frame to start from.
    void start() {
        open();
        ASSERT_TRUE(bind_editor_keys(*app));
        tw->draw();
    }

    // Draws the frame the change asked for, then the same state with every
    // part drawn again, and compares the pixels.
    void expect_frame_matches_full_rebuild(const std::string& name) {
        tw->window().draw();  // may keep parts, whether or not a frame was asked for
        const auto dir = ombrix::testing::process_temp_dir("ombrix_window_parts");
        const std::string kept = (dir / (name + "-kept.png")).string();
        const std::string full = (dir / (name + "-full.png")).string();
        ASSERT_TRUE(tw->save_png(kept));
        // With caching off, the next draw builds the parts anew. Nothing changes the state between
        // the two pictures and the manual clock stands still, so a pixel that differs comes from a
        // part that was kept when it was out of date.
        tw->window().set_view_caching(false);
        tw->draw();
        ASSERT_TRUE(tw->save_png(full));
        tw->window().set_view_caching(true);
        tw->draw();  // recorded again for the next change
        // Two images that fail to load are both null and compare equal, which is why both saves
        // are asserted before this point.
        const bool same =
            QImage(QString::fromStdString(kept)) == QImage(QString::fromStdString(full));
        EXPECT_TRUE(same) << name << ": " << kept << " differs from " << full;
        // The pictures are deleted only when they match. After a mismatch both stay on disk at the
        // paths given in the failure message.
        if (same) {
            fs::remove(kept);
            fs::remove(full);
        }
    }

    template <typename F>
    void change(F f) {
        // The notify after f is what tells the framework that the window's state changed. Unlike
        // update() in the fixture this does not draw, so the caller decides which kind of frame
        // follows.
        entity.update(*app, [&](AppWindow& win, Cx& cx) {
            f(win, cx);
            cx.notify();
        });
    }
};

// The steps share one window and run in order, each from the state the one before it left:
// "palette typed" needs the palette that "palette opened" brought up, and the caret can blink
// because "note typed" focused the editor. Moving or removing a step changes what the later ones
// exercise.
TEST_F(WindowPartsTest, EachChangePaintsWhatAFullRebuildPaints) {
    start();
    // Written after the window has opened, unlike Alpha and Beta. A later step rewrites this note
    // and refreshes the tree while the search dialog is in front.
    write_text(vault_dir / "Gamma.md", "# Gamma\n\nThird.\n");
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    // Building the list runs nothing. The lambdas look up elements when their step is reached, so
    // a hover aims at where the row or button lies in the layout of that moment.
    const std::vector<Step> steps{
        {"palette opened", [this] { tw->type_keys("ctrl-shift-p"); }},
        {"palette typed", [this] { tw->type_text("tog"); }},
        {"palette row stepped", [this] { tw->type_keys("down"); }},
        {"status changed behind the palette",
         [this] {
             change([](AppWindow& w, Cx&) { set_status(w, std::string("behind the palette")); });
         }},
        {"palette closed", [this] { tw->type_keys("escape"); }},
        {"search opened", [this] { tw->type_keys("ctrl-shift-f"); }},
        {"search typed", [this] { tw->type_text("Be"); }},
        {"search row stepped", [this] { tw->type_keys("down"); }},
        {"search typed to nothing", [this] { tw->type_text("zzz"); }},
        {"note written behind the search",
         [this] {
             change([this](AppWindow& w, Cx&) {
                 ASSERT_TRUE(w.vault.write_raw(vault_dir / "Gamma.md", "# Gamma\n\nRewritten.\n"));
                 w.vault.refresh_tree();
                 set_status(w, std::string("behind the search"));
             });
         }},
        {"search closed", [this] { tw->type_keys("escape"); }},
        {"file finder opened", [this] { tw->type_keys("ctrl-p"); }},
        {"file finder typed", [this] { tw->type_text("Be"); }},
        {"file finder row stepped", [this] { tw->type_keys("down up"); }},
        {"file finder closed", [this] { tw->type_keys("escape"); }},
        {"shortcut sheet opened",
         [this] {
             change([this](AppWindow& w, Cx& cx) { open_shortcuts_modal(w, &tw->window(), cx); });
         }},
        {"shortcut sheet typed", [this] { tw->type_text("save"); }},
        {"shortcut sheet closed", [this] { tw->type_keys("escape"); }},
        {"note opened from the tree", [this] { tw->click("tree-row-1"); }},
        {"new tab", [this] { tw->click("tab-strip-new-btn"); }},
        {"tab switched", [this] { tw->click("workspace-tab-0"); }},
        {"left sidebar hidden", [this] { tw->click("toggle-left-sidebar-btn"); }},
        {"left sidebar shown", [this] { tw->click("toggle-left-sidebar-btn"); }},
        {"right sidebar toggled", [this] { tw->click("toggle-right-sidebar-btn"); }},
        {"hover on a tree row", [this] { tw->mouse_move(*tw->center_of("tree-row-0")); }},
        {"hover on the header",
         [this] { tw->mouse_move(*tw->center_of("toggle-left-sidebar-btn")); }},
        {"hover left",
         [this] {
             // The middle of the 1280 wide window, given as a plain point, which takes the mouse
             // off the header button hovered in the step before.
             tw->mouse_move({640, 500});
         }},
        {"note typed",
         [this] {
             // The earlier steps clicked on tabs and toggles, so the editor is focused explicitly
             // to make the typed text land in the note.
             w().doc->editor.focus.focus(tw->window());
             tw->type_text("Typed ");
         }},
        {"caret blink", [this] { tw->advance_clock(std::chrono::seconds(1)); }},
        {"vault changed on disk",
         [this] { change([](AppWindow& w, Cx&) { w.vault.refresh_tree(); }); }},
        {"toast",
         [this] {
             change([](AppWindow& w, Cx& cx) { show_toast(w, "saved", ToastKind::Success, cx); });
         }},
        {"theme switched",
         [this] { change([](AppWindow& w, Cx& cx) { set_theme_id(w, "catppuccin-latte", cx); }); }},
        {"language switched",
         [this] { change([](AppWindow& w, Cx& cx) { set_locale_code(w, "en", cx); }); }},
        {"window resized",
         [this] {
             // Smaller than the 1280 by 820 the fixture opens with. Both pictures of this step are
             // taken after the resize, so their sizes agree.
             tw->window().resize({1100, 760}, 1);
         }},
    };
    // A mismatch is recorded without ending the loop, so one run can report several differing
    // steps, each under its own name.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        expect_frame_matches_full_rebuild(s.name);
    }
    // Lies outside the fixture's folder, so TearDown leaves it in place and the next run
    // overwrites it.
    const auto shot = fs::temp_directory_path() / "ombrix_window_parts_after_steps.png";
    ASSERT_TRUE(tw->save_png(shot.string()));
}

TEST_F(WindowPartsTest, APaletteKeystrokeKeepsEveryPartOfTheWindow) {
    start();
    tw->type_keys("ctrl-shift-p");
    // The frame with the palette open has to be painted before the keystroke, so that there are
    // parts recorded for the next frame to keep.
    tw->draw();
    tw->type_text("t");
    tw->draw_if_needed();
    EXPECT_EQ(tw->window().reused_view_count(), 4u)
        << "the header, both sidebars and the editor column";
    // A count of four kept parts says nothing about the dialog itself. Finding at least one
    // palette row in the records shows that the list was painted in that frame too.
    size_t rows = 0;
    for (const auto& record : tw->window().element_records())
        if (record.id.starts_with("cmd-item-")) ++rows;
    EXPECT_GT(rows, 0u);
    // Nothing changed: every part kept again.
    tw->window().draw();
    EXPECT_EQ(tw->window().reused_view_count(), 4u);
    // A change of the window's own state draws the parts again.
    change([](AppWindow& w, Cx&) { w.chrome->left_sidebar_width += 20; });
    tw->draw();
    // Only the left sidebar's width changed, yet none of the four parts may be kept, because the
    // window's state as a whole was notified as changed.
    EXPECT_EQ(tw->window().reused_view_count(), 0u);
}

TEST_F(WindowPartsTest, AKeystrokeInADialogWithAListKeepsEveryPartOfTheWindow) {
    start();
    struct Dialog {
        const char* name;
        std::function<void()> open;
        const char* typed;
        const char* row_prefix;
    };
    // The last field is the start of an element id that must appear once the text is typed. It
    // need not be a result row: the marketplace feed file does not exist in the fixture, so a
    // button of the dialog is looked for instead.
    const std::vector<Dialog> dialogs{
        {"search", [this] { tw->type_keys("ctrl-shift-f"); }, "Al", "search-"},
        {"file finder", [this] { tw->type_keys("ctrl-p"); }, "Be", "search-hit-"},
        {"shortcut sheet",
         [this] {
             change([this](AppWindow& w, Cx& cx) { open_shortcuts_modal(w, &tw->window(), cx); });
         },
         "sa", "shortcuts-list-scroll"},
        {"marketplace",
         [this] {
             change([this](AppWindow& w, Cx& cx) { open_marketplace(w, &tw->window(), cx); });
         },
         "gi", "clear-registry-search-btn"},
    };
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.name);
        d.open();
        tw->draw();
        tw->type_text(d.typed);
        tw->draw_if_needed();
        EXPECT_EQ(tw->window().reused_view_count(), 4u)
            << "the header, both sidebars and the editor column";
        size_t rows = 0;
        for (const auto& record : tw->window().element_records())
            if (record.id.starts_with(d.row_prefix)) ++rows;
        EXPECT_GT(rows, 0u) << "the dialog was drawn";
        tw->type_keys("down");
        tw->draw_if_needed();
        EXPECT_EQ(tw->window().reused_view_count(), 4u) << "a step of the highlight";
        // Closes the dialog so that the next one opens over the plain window.
        tw->type_keys("escape");
        tw->draw();
    }
}

// The opposite risk to the two tests before: a part that is kept too long would go on showing the
// old text.
TEST_F(WindowPartsTest, AChangeBehindTheOpenPaletteShowsInTheNextFrame) {
    start();
    tw->type_keys("ctrl-shift-p");
    tw->draw();
    struct Case {
        const char* name;
        std::function<void(AppWindow&, Cx&)> change;
        const char* id;
        std::string text;
    };
    const std::vector<Case> cases{
        {"status text", [](AppWindow& w, Cx&) { set_status(w, std::string("indexed")); },
         "status-message", "indexed"},
        {"note renamed on disk",
         [this](AppWindow& w, Cx&) {
             // Delta sorts after Alpha just as Beta did, so the renamed note is expected in the
             // same row, tree-row-1.
             fs::rename(vault_dir / "Beta.md", vault_dir / "Delta.md");
             w.vault.refresh_tree();
         },
         "tree-row-1", "Delta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The palette stays open through both cases, so its query is "x" in the first and "xx" in
        // the second.
        tw->type_text("x");  // a keystroke: the parts are kept
        tw->draw_if_needed();
        // Makes sure that parts really were kept just before the change. Without this the check
        // below would pass even if each frame were built from nothing.
        ASSERT_GE(tw->window().reused_view_count(), 3u);
        change(c.change);
        tw->draw();
        auto shown = tw->find(c.id);
        ASSERT_TRUE(shown);
        EXPECT_NE(shown->text.find(c.text), std::string::npos) << shown->text;
    }
}

}  // namespace
}  // namespace ombrix::app::window_parts_test
