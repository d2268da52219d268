/*
 * Drives the sidebar's file tree and the file operations reached from it, in a window on a small
 * vault written to disk. The tests prepare state inside update, act through clicks, keys or the
 * functions behind them, and then compare the rows in tree_rows_cache, the files on disk and the
 * status message. Links are rewritten in the background, so run_until_parked stands between a
 * rename or move and the checks on note texts. Tests that write collapsed_folders directly go past
 * the code that renews the rows, so several invalidate the cache as well.
 */
#include <fmt/format.h>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/path.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/delete_confirm/delete_confirm_state.hpp"
#include "ui/dialogs/move/move_state.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/dialogs/trash/trash_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/file_tree/file_tree_ops.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/window_fixture.hpp"
#include "ui/file_tree/rename_through_dialog.hpp"

namespace file_tree_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// Adds three folders to the notes Alpha and Beta at the top of the vault. "Notes2" begins with the
// whole name "Notes", so code that tells a folder's content by comparing path text alone would
// take Notes2/Other.md for a file of Notes.
class FileTreeTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        write_text(vault_dir / "Notes" / "Inbox.md", "# Inbox\n");
        write_text(vault_dir / "Notes" / "Ideas" / "Spark.md", "# Spark\n");
        write_text(vault_dir / "Notes" / "Board.canvas", "{}");
        write_text(vault_dir / "Notes2" / "Other.md", "# Other\n");
        write_text(vault_dir / "Projects" / "Plan.base", "{}");
        write_text(vault_dir / "Projects" / "Sketch.draw", "{}");
        write_text(vault_dir / "Projects" / "Paper.pdf", "%PDF");
    }

    // The names of the rows the list shows, indented two spaces per level.
    std::vector<std::string> shown_rows() {
        std::vector<std::string> out;
        // Takes the rows from the window's cache instead of building its own, so a test sees the
        // list the window works with. With no rows cached the result is empty.
        auto rows = w().tree->tree_rows_cache.last();
        if (!rows) return out;
        for (const auto& r : *rows) out.push_back(std::string(r.depth * 2, ' ') + *r.name);
        return out;
    }

    // Finds a row by its bare name, not its path; where two folders hold the same name the upper
    // row wins. Gives nothing when the name is folded away or no rows are cached.
    std::optional<size_t> row_index(const std::string& name) {
        auto rows = w().tree->tree_rows_cache.last();
        for (size_t i = 0; rows && i < rows->size(); ++i) {
            if (*(*rows)[i].name == name) return i;
        }
        return std::nullopt;
    }

    // Enter in the rename input.
    void submit_rename() {
        update([](AppWindow& win, auto& cx) {
            win.update_editor(win.rename->rename_input, cx.app(),
                              [](MarkdownEditor& e, EditorContext& ecx) { e.enter(ecx); });
        });
        // The links are rewritten on the background pool.
        tw->run_until_parked();
    }

    void set_filter(const std::string& text) {
        update([&](AppWindow& win, auto& cx) {
            // The bar is shown along with the text, and notify asks for the frame in which the
            // filtered rows are built.
            win.tree->show_tree_filter = true;
            win.update_editor(
                win.tree->tree_filter_input, cx.app(),
                [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(text, ecx); });
            cx.notify();
        });
    }
};

// A bookmark acts on what its path is when clicked: a folder unfolds, a
// file opens, and a folder put where a bookmarked file was unfolds too.
TEST_F(FileTreeTest, BookmarkClicksUnfoldFoldersAndOpenFiles) {
    open();
    const fs::path notes = vault_dir / "Notes";
    const fs::path plan = vault_dir / "Later";
    write_text(plan, "# Later\n");
    update([&](AppWindow& win, auto& cx) {
        win.tree->bookmarks = {notes, vault_dir / "Notes2" / "Other.md", plan};
        win.tree->collapsed_folders = {notes};
        // The folds were written straight into the set, past toggle_folder, so the rows built
        // before have to be dropped by hand.
        win.tree->tree_rows_cache.invalidate();
        cx.notify();
    });
    // Bookmark ids hold the full path, so they stay the same when the order of the bookmarks
    // changes.
    auto bookmark = [](const fs::path& p) { return "bookmark-" + p.string(); };

    ASSERT_TRUE(tw->click(bookmark(notes)));
    EXPECT_FALSE(w().tree->collapsed_folders.contains(notes));
    ASSERT_TRUE(tw->click(bookmark(vault_dir / "Notes2" / "Other.md")));
    EXPECT_EQ(w().doc->path, vault_dir / "Notes2" / "Other.md");

    // The path changes from a file to a folder on disk and the window is not told. The click has
    // to look at what is there now, not at what was bookmarked.
    fs::remove(plan);
    fs::create_directories(plan);
    update([&](AppWindow& win, auto& cx) {
        win.tree->collapsed_folders = {plan};
        cx.notify();
    });
    ASSERT_TRUE(tw->click(bookmark(plan)));
    EXPECT_FALSE(w().tree->collapsed_folders.contains(plan));
    // The note opened before is still the document: the folder was unfolded, not opened as a file.
    EXPECT_EQ(w().doc->path, vault_dir / "Notes2" / "Other.md");
}

TEST_F(FileTreeTest, SidebarShowsRowsBadgesCountsAndScreenshots) {
    open();
    update([&](AppWindow& win, auto& cx) {
        win.tree->bookmarks = {vault_dir / "Alpha.md", vault_dir / "Notes"};
        win.tree->collapsed_folders = {vault_dir / "Notes2"};
        win.tree->tree_rows_cache.invalidate();
        open_note(win, vault_dir / "Notes" / "Inbox.md", cx);
        // Row 2 is Spark.md while the open note is row 4, so the two backgrounds checked below
        // belong to different rows.
        win.tree->selected_tree_row = 2;
    });
    // Folders come before files at each level, then names in order. Notes2 is folded, so its row
    // is there but Other.md is not.
    EXPECT_EQ(shown_rows(),
              (std::vector<std::string>{"Notes", "  Ideas", "    Spark.md", "  Board.canvas",
                                        "  Inbox.md", "Notes2", "Projects", "  Paper.pdf",
                                        "  Plan.base", "  Sketch.draw", "Alpha.md", "Beta.md"}));
    auto notes = tw->find("tree-row-0");
    ASSERT_TRUE(notes);
    // An element's text runs its parts together: arrow, icon, name, the two add buttons and the
    // count, with no gap between them.
    EXPECT_EQ(notes->text, "▾ 📁 Notes+📄+📁3");
    EXPECT_EQ(notes->bounds.size.height, 26);
    EXPECT_EQ(tw->find("tree-row-5")->text, "▸ 📁 Notes2+📄+📁1");
    // The name is followed at once by its badge, hence "canvas" twice.
    EXPECT_EQ(tw->find("tree-row-3")->text, "🧩 Board.canvascanvas");
    EXPECT_EQ(tw->find("tree-row-7")->text, "📑 Paper.pdfpdf");
    EXPECT_EQ(tw->find("tree-row-9")->text, "🎨 Sketch.drawdraw");
    // The open row wins over the selection; a selected row has the accent border.
    EXPECT_EQ(tw->find("tree-row-4")->style.background, w().roles().tree_row_open);
    EXPECT_EQ(tw->find("tree-row-2")->style.background, w().roles().tree_row_selected);
    EXPECT_EQ(tw->find("tree-row-2")->style.border_color, w().roles().accent);
    // Guides: depth 2 indents the glyph by two cells of 18 px, each cell a
    // 1 px line in the middle of its 14 px and the 4 px gap.
    {
        const ui::Bounds row = tw->find("tree-row-2")->bounds;
        std::vector<float> lines;
        std::optional<float> glyph_x;
        // Picks the row's parts out of the whole frame by position: whatever lies fully within the
        // row's top and bottom. The guides have no id, so they are known by being divs 1 px wide.
        for (const auto& e : tw->window().element_records()) {
            if (e.bounds.origin.y < row.origin.y || e.bounds.bottom() > row.bottom()) continue;
            if (e.kind == "div" && e.bounds.size.width == 1) lines.push_back(e.bounds.origin.x);
            if (e.kind == "text" && e.text == "📄 ") glyph_x = e.bounds.origin.x;
        }
        const float left = row.origin.x + 7;  // the selected row's border and padding
        // A 1 px line centred in 14 px starts at (14 - 1) / 2 = 6.5; the second cell begins 18 px
        // on, which gives 24.5.
        EXPECT_EQ(lines, (std::vector<float>{left + 6.5f, left + 24.5f}));
        ASSERT_TRUE(glyph_x);
        // Two cells of 18 px come before the glyph.
        EXPECT_EQ(*glyph_x, left + 36);
    }
    EXPECT_EQ(tw->find("bookmark-" + (vault_dir / "Notes").string())->text, "★ Notes");
    EXPECT_NE(tw->find("left-sidebar")->text.find("⭐ 收藏夹 (2)"), std::string::npos);

    struct Look {
        bool light;
        const char* locale;
        const char* title;
    } looks[] = {{false, "zh-CN", "文件树"},
                 {true, "zh-CN", "文件树"},
                 {false, "en-US", "Explorer"},
                 {true, "en-US", "Explorer"}};
    for (const auto& look : looks) {
        update([&](AppWindow& win, auto& cx) {
            win.appearance->light_mode = look.light;
            // The locale is held in two places, the field and i18n; both are set so that they
            // agree.
            win.appearance->locale = look.locale;
            win.appearance->i18n.set_active_code(look.locale);
            cx.notify();
        });
        EXPECT_EQ(tw->find("sidebar-title")->text, look.title);
        auto shot =
            fs::temp_directory_path() /
            fmt::format("ombrix_file_tree_{}_{}.png", look.light ? "light" : "dark", look.locale);
        ASSERT_TRUE(tw->save_png(shot.string()));
    }
}

TEST_F(FileTreeTest, FilterIgnoresCaseAndBlanksAndRestoresFolds) {
    open();
    update([&](AppWindow& win, auto&) {
        // Both folders are folded on purpose: the filter has to show what is inside them without
        // unfolding them for good.
        win.tree->collapsed_folders = {vault_dir / "Notes", vault_dir / "Notes2"};
        win.tree->tree_rows_cache.invalidate();
    });
    auto folded = shown_rows();
    std::vector<std::vector<std::string>> results;
    // One word in capitals, in small letters and with blanks around it; the three have to give the
    // same rows.
    for (const char* text : {"NOTES", "notes", "  notes "}) {
        set_filter(text);
        results.push_back(shown_rows());
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
    // A folder whose name matches shows its whole content, though Spark.md itself holds no
    // "notes". Notes2 matches as well, since the word may be part of a name.
    EXPECT_EQ(results[0],
              (std::vector<std::string>{"Notes", "  Ideas", "    Spark.md", "  Board.canvas",
                                        "  Inbox.md", "Notes2", "  Other.md"}));

    set_filter("zzz");
    EXPECT_EQ(tw->find("sidebar-empty-filter")->text, "未找到匹配的文件");
    // With no match the message takes the place of the list instead of standing above an empty
    // one.
    EXPECT_FALSE(tw->find("file-tree-list"));

    // The clear button hides the bar and brings the folds back.
    ASSERT_TRUE(tw->click("sidebar-filter-clear-btn"));
    EXPECT_FALSE(w().tree->show_tree_filter);
    // The same rows as before the filter: it never wrote its unfolding into collapsed_folders.
    EXPECT_EQ(shown_rows(), folded);
    EXPECT_EQ(w().editor_text(w().tree->tree_filter_input, *app), "");
}

TEST_F(FileTreeTest, ClicksFoldFoldersAndOpenFiles) {
    open();
    ASSERT_TRUE(tw->click("tree-row-0"));  // Notes
    EXPECT_TRUE(w().tree->collapsed_folders.contains(vault_dir / "Notes"));
    EXPECT_EQ(w().tree->selected_tree_row, 0u);
    // With Notes folded its rows are gone and Notes2 moves up to row 1. rfind with position 0
    // tests the beginning only, because the buttons and the count follow the name.
    EXPECT_EQ(tw->find("tree-row-1")->text.rfind("▾ 📁 Notes2", 0), 0u);
    ASSERT_TRUE(tw->click("tree-row-0"));
    EXPECT_FALSE(w().tree->collapsed_folders.contains(vault_dir / "Notes"));
    auto inbox = row_index("Inbox.md");
    ASSERT_TRUE(inbox);
    ASSERT_TRUE(tw->click(fmt::format("tree-row-{}", *inbox)));
    EXPECT_EQ(w().doc->path, vault_dir / "Notes" / "Inbox.md");

    // "+📄" makes a note in the folder without folding it or selecting it.
    w().tree->selected_tree_row.reset();
    // The button lies inside the row, so its click must not reach the row as well, which would
    // fold Notes and select it. The selection was cleared above to make that visible.
    ASSERT_TRUE(tw->click("folder-add-note-0"));
    EXPECT_TRUE(fs::exists(vault_dir / "Notes" / "未命名笔记 1.md"));
    EXPECT_EQ(w().doc->path, vault_dir / "Notes" / "未命名笔记 1.md");
    EXPECT_FALSE(w().tree->selected_tree_row);
    EXPECT_FALSE(w().tree->collapsed_folders.contains(vault_dir / "Notes"));

    // A right click selects the row and opens the menu at the pointer.
    auto centre = tw->center_of("tree-row-1");
    // Row 1 is Ideas, the first entry of the unfolded Notes; the new note did not move it, as
    // folders stand before files.
    ASSERT_TRUE(tw->click("tree-row-1", ui::MouseButton::Right));
    ASSERT_TRUE(w().tree->tree_context_menu);
    EXPECT_TRUE(w().tree->tree_context_menu->target_is_folder);
    EXPECT_FALSE(w().tree->tree_context_menu->root_menu);
    // The menu takes the pointer's place, and click presses in the middle of the row, so the
    // centre measured beforehand is the expected x.
    EXPECT_EQ(w().tree->tree_context_menu->x, centre->x);
    EXPECT_EQ(w().tree->selected_tree_row, 1u);
}

TEST_F(FileTreeTest, ArrowKeysWalkTheTree) {
    open();
    update([&](AppWindow& win, auto&) {
        win.tree->collapsed_folders = {vault_dir / "Notes"};
        win.tree->tree_rows_cache.invalidate();
        win.doc->is_editing = false;
        win.tree->selected_tree_row = 40;  // left over from a longer list
    });
    // Nine rows with Notes folded. The selection at 40 lies past the end, and the first key brings
    // it to the last row, 8, instead of reading beyond the list.
    size_t n = shown_rows().size();
    ASSERT_TRUE(tw->type_keys("down"));
    EXPECT_EQ(w().tree->selected_tree_row, n - 1);
    // More steps than there are rows above: the selection stops at the first row and does not wrap
    // to the last.
    ASSERT_TRUE(tw->type_keys("up up up up up up up up up up up up up up"));
    EXPECT_EQ(w().tree->selected_tree_row, 0u);
    // Right on the folded Notes unfolds it and keeps it; Right again steps in.
    ASSERT_TRUE(tw->type_keys("right"));
    EXPECT_FALSE(w().tree->collapsed_folders.contains(vault_dir / "Notes"));
    EXPECT_EQ(w().tree->selected_tree_row, 0u);
    ASSERT_TRUE(tw->type_keys("right"));
    EXPECT_EQ(w().tree->selected_tree_row, 1u);  // Ideas
    EXPECT_EQ(shown_rows()[1], "  Ideas");
    EXPECT_EQ(shown_rows()[2], "    Spark.md");
    // Left on a file (Spark.md, depth 2) steps to its folder; Left there folds it.
    ASSERT_TRUE(tw->type_keys("down"));
    EXPECT_EQ(w().tree->selected_tree_row, 2u);
    ASSERT_TRUE(tw->type_keys("left"));
    EXPECT_EQ(w().tree->selected_tree_row, 1u);
    // Left on a file only moves the selection; folding Ideas takes a second Left, on the folder
    // itself.
    EXPECT_FALSE(w().tree->collapsed_folders.contains(vault_dir / "Notes" / "Ideas"));
    // Enter opens the selected file.
    ASSERT_TRUE(tw->type_keys("down enter"));
    EXPECT_EQ(w().doc->path, vault_dir / "Notes" / "Ideas" / "Spark.md");
    ASSERT_TRUE(tw->type_keys("down enter"));  // Board.canvas, depth 1
    EXPECT_EQ(w().doc->path, vault_dir / "Notes" / "Board.canvas");
    update([](AppWindow& win, auto&) { win.doc->is_editing = false; });
    // Board.canvas lies directly in Notes, so Left goes to row 0, past Spark.md and Ideas, which
    // are nearer in the list but not its parent.
    ASSERT_TRUE(tw->type_keys("left"));
    EXPECT_EQ(w().tree->selected_tree_row, 0u);  // Notes
    ASSERT_TRUE(tw->type_keys("down left"));     // Ideas, unfolded: folds
    EXPECT_EQ(w().tree->selected_tree_row, 1u);
    EXPECT_TRUE(w().tree->collapsed_folders.contains(vault_dir / "Notes" / "Ideas"));
    // Spark.md is folded away, so the row after Ideas is now the canvas.
    EXPECT_EQ(shown_rows()[2], "  Board.canvas");
}

// The selection stays on its file when rows change above it: the keys act
// on the file the user chose, not on whatever row took its place.
TEST_F(FileTreeTest, SelectionStaysOnItsFileWhenRowsChangeAboveIt) {
    open();
    update([&](AppWindow& win, auto&) {
        win.tree->collapsed_folders = {vault_dir / "Notes"};
        win.tree->tree_rows_cache.invalidate();
        win.doc->is_editing = false;
        win.tree->selected_tree_row = 0;
    });
    // With Notes folded the rows begin Notes, Notes2, Other.md, so the search below stops at row
    // 2.
    const std::vector<std::string> folded = shown_rows();
    size_t file_row = 0;
    while (file_row < folded.size() && !folded[file_row].ends_with(".md")) ++file_row;
    ASSERT_LT(file_row, folded.size()) << "a note at the top level";
    for (size_t i = 0; i < file_row; ++i) ASSERT_TRUE(tw->type_keys("down"));
    ASSERT_EQ(w().tree->selected_tree_row, file_row);
    // Notes unfolds above it: its rows push the chosen note down.
    update([&](AppWindow& win, WindowCx& cx) { toggle_folder(win, vault_dir / "Notes", cx); });
    // Notes brings in four rows, Ideas, Spark.md, Board.canvas and Inbox.md, which push Other.md
    // from row 2 to row 6.
    tw->draw();
    ASSERT_TRUE(tw->type_keys("enter"));
    // shown_rows indents the names, so the blanks are cut off before comparing with the file name.
    EXPECT_EQ(w().doc->path.filename().string(),
              folded[file_row].substr(folded[file_row].find_first_not_of(' ')));
    // The index had to change for the selection to stay on its file; an unchanged one would now
    // point at Spark.md.
    EXPECT_GT(*w().tree->selected_tree_row, file_row);
}

// Keys that arrive before the next frame see the rows the previous key made.
TEST_F(FileTreeTest, KeysBetweenFramesSeeTheNewRows) {
    open();
    update([&](AppWindow& win, auto& cx) {
        win.tree->collapsed_folders = {vault_dir / "Notes"};
        win.tree->tree_rows_cache.invalidate();
        win.tree->selected_tree_row = 0;
        // The four keys are handled within one update, with no frame between them. With the old
        // rows the second Right would step to Notes2, which was row 1 while Notes was folded.
        EXPECT_TRUE(handle_tree_key(win, "right", cx));  // unfolds Notes
        EXPECT_TRUE(handle_tree_key(win, "right", cx));  // steps into it
        EXPECT_TRUE(handle_tree_key(win, "down", cx));
        EXPECT_TRUE(handle_tree_key(win, "left", cx));  // Spark.md → Ideas
    });
    EXPECT_FALSE(w().tree->collapsed_folders.contains(vault_dir / "Notes"));
    // Down went from Ideas to Spark.md, and Left came back to the folder, row 1.
    EXPECT_EQ(w().tree->selected_tree_row, 1u);
}

TEST_F(FileTreeTest, SelectionScrollsIntoViewInALongList) {
    // Written before open(), so the vault has the 2000 notes from the start. The zero-padded
    // numbers keep the order by name the same as the order by number.
    for (int i = 0; i < 2000; ++i) {
        write_text(vault_dir / "Many" / fmt::format("n{:04}.md", i), "x");
    }
    open();
    update([&](AppWindow& win, auto&) {
        win.doc->is_editing = false;
        win.tree->selected_tree_row = 0;
    });
    // "Many" sorts first and is row 0, so after 60 steps the selection is on n0059.md, far below
    // the first screen.
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(tw->type_keys("down"));
    tw->draw();
    auto list = tw->find("file-tree-list");
    auto row = tw->find("tree-row-60");
    ASSERT_TRUE(list);
    ASSERT_TRUE(row);
    // The selected row has to lie whole inside the list, at the top as well as at the bottom; half
    // a pixel is allowed there for rounding.
    EXPECT_GE(row->bounds.origin.y, list->bounds.origin.y);
    EXPECT_LE(row->bounds.origin.y + row->bounds.size.height,
              list->bounds.origin.y + list->bounds.size.height + 0.5f);
    EXPECT_FALSE(tw->find("tree-row-0"));  // scrolled away
}

// The rows the window keeps after a rename or a move: already those of the
// moved tree (no rebuild waits for the next frame), and the same as a full
// build, order, folds and counts included.
TEST_F(FileTreeTest, RenamesAndMovesKeepTheRowsAFullBuildWouldGive) {
    open();
    // Writes each row out with depth, name, path, count and fold, so a difference in one of them
    // fails the comparison and can be read in the message.
    auto describe = [](const std::vector<VisibleTreeRow>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) {
            out.push_back(fmt::format("{}{} {} {}{}", std::string(r.depth * 2, ' '), *r.name,
                                      r.path.string(), r.child_count,
                                      r.collapsed ? " folded" : ""));
        }
        return out;
    };
    // Compares the rows kept in the cache with a fresh build from the same tree and folds. It has
    // to be called inside the update that made the change, before a frame could rebuild the rows
    // and hide a mistake.
    auto expect_rows_follow = [&](const std::string& what, AppWindow& win) {
        SCOPED_TRACE(what);
        // The rows are looked up under the vault's present generation and sort order, so rows left
        // over from before the change do not count as kept; the lookup then gives null and the
        // assertion stops the check.
        const TreeRows kept = win.tree->tree_rows_cache.lookup({
            .root = win.vault.root(),
            .generation = win.vault.tree_generation(),
            .descending = win.tree->file_tree_sort_desc,
        });
        ASSERT_TRUE(kept);
        const TreeRows built = build_visible_tree_rows({
            .root = win.vault.tree(),
            .collapsed_folders = win.tree->collapsed_folders,
            .descending = win.tree->file_tree_sort_desc,
        });
        EXPECT_EQ(describe(*kept), describe(*built));
    };
    auto rename = [&](const fs::path& from, const std::string& name) {
        update([&](AppWindow& win, auto& cx) {
            rename_through_dialog(win, from, name, cx);
            expect_rows_follow("rename " + from.filename().string() + " to " + name, win);
        });
        // Lets the background work of this rename end before the next change begins.
        tw->run_until_parked();
        tw->draw();
    };

    rename(vault_dir / "Notes" / "Inbox.md", "Zed.md");
    rename(vault_dir / "Notes", "Archive");
    // Into a folded folder, which the move unfolds.
    update([&](AppWindow& win, auto& cx) {
        // Two folders are folded by assignment; Notes2 was open until here, so the toggle folds it
        // as the third. Both later moves depend on these folds.
        win.tree->collapsed_folders = {vault_dir / "Projects", vault_dir / "Archive" / "Ideas"};
        toggle_folder(win, vault_dir / "Notes2", cx);
    });
    tw->draw();
    update([&](AppWindow& win, auto& cx) {
        // move_target is the entry to be moved, in spite of its name; the folder it goes to is the
        // argument of confirm_move.
        win.move_dialog->move_target = vault_dir / "Archive" / "Board.canvas";
        confirm_move(win, vault_dir / "Projects", cx);
        expect_rows_follow("move into a folded folder", win);
    });
    tw->run_until_parked();
    tw->draw();
    // Out of a folded folder, in descending order.
    update([&](AppWindow& win, auto& cx) {
        // The sort order is part of the cache's lookup, so changing it needs no invalidate, only a
        // new frame.
        win.tree->file_tree_sort_desc = true;
        cx.notify();
    });
    tw->draw();
    update([&](AppWindow& win, auto& cx) {
        // Leaves the folded Notes2 for Ideas, which is folded too, so rows, counts and folds
        // change at both ends of the move.
        win.move_dialog->move_target = vault_dir / "Notes2" / "Other.md";
        confirm_move(win, vault_dir / "Archive" / "Ideas", cx);
        expect_rows_follow("move out of a folded folder, descending", win);
    });
    tw->run_until_parked();
    tw->draw();
    EXPECT_TRUE(fs::exists(vault_dir / "Archive" / "Ideas" / "Other.md"));
}

TEST_F(FileTreeTest, RenamingANoteRewritesItsLinks) {
    write_text(vault_dir / "Target.md", "# Target\n");
    for (const char* name : {"L2.md", "Notes/L3.md"}) {
        write_text(vault_dir / name, "See [[Target]].\n");
    }
    // Two links in one note: the status counts notes, so this one once.
    write_text(vault_dir / "L1.md", "See [[Target]] and [[Target|again]].\n");
    open();
    update([&](AppWindow& win, auto& cx) {
        // The typed name is tidied first: the blanks around it and the line break go, which leaves
        // "Aim.md".
        rename_through_dialog(win, vault_dir / "Target.md", " Aim\n.md ", cx);
    });
    tw->run_until_parked();
    EXPECT_FALSE(w().rename->rename_target);
    EXPECT_TRUE(fs::exists(vault_dir / "Aim.md"));
    EXPECT_EQ(read_text(vault_dir / "Notes" / "L3.md"), "See [[Aim]].\n");
    // Only the target changes; the text after "|" is the writer's own and stays.
    EXPECT_EQ(read_text(vault_dir / "L1.md"), "See [[Aim]] and [[Aim|again]].\n");
    // Three notes, L1, L2 and Notes/L3, although they hold four links.
    EXPECT_EQ(w().feedback->status_message, "已重命名并同步 3 处双链");

    // A refused rename closes the dialog and says why.
    update([&](AppWindow& win, auto& cx) {
        rename_through_dialog(win, vault_dir / "Aim.md", "Beta.md", cx);
    });
    tw->run_until_parked();
    EXPECT_FALSE(w().rename->rename_target);
    // Only the beginning is compared, since the reason follows it.
    EXPECT_EQ(w().feedback->status_message.rfind("重命名失败: ", 0), 0u)
        << w().feedback->status_message;
    // Beta.md exists already, so the rename is turned down and the note there keeps its text
    // instead of being overwritten.
    EXPECT_EQ(read_text(vault_dir / "Beta.md"), "# Beta\n\nBody.\n");

    // A name that walks out of the folder is refused.
    update([&](AppWindow& win, auto& cx) {
        rename_through_dialog(win, vault_dir / "Aim.md", "../x.md", cx);
    });
    tw->run_until_parked();
    EXPECT_TRUE(fs::exists(vault_dir / "Aim.md"));
    EXPECT_FALSE(fs::exists(dir / "x.md"));
}

// Moving a note rewrites the links that name it by its path, in the open
// note too (its unsaved edits are written first and it shows the rewritten
// text), and the status says in how many notes; links by name stay.
TEST_F(FileTreeTest, MovingANoteRewritesTheLinksThatNameItsPath) {
    write_text(vault_dir / "Notes" / "Target.md", "# Target\n");
    write_text(vault_dir / "L1.md", "[[Notes/Target]] and [[Notes/Target.md|it]]\n");
    write_text(vault_dir / "L2.md", "by name [[Target]]\n");
    open();
    update([&](AppWindow& win, auto& cx) {
        open_note(win, vault_dir / "Alpha.md", cx);
        // Written to the document only, not to the disk: the edit and the link in it are lost if
        // the move rewrites the file without saving first.
        win.doc->raw_text = "# Alpha\n\nedited, see ![[Notes/Target#Target]]\n";
        win.doc->note_dirty = true;
        win.move_dialog->move_target = vault_dir / "Notes" / "Target.md";
        confirm_move(win, vault_dir / "Projects", cx);
    });
    tw->run_until_parked();
    EXPECT_TRUE(fs::exists(vault_dir / "Projects" / "Target.md"));
    EXPECT_EQ(read_text(vault_dir / "L1.md"),
              "[[Projects/Target]] and [[Projects/Target.md|it]]\n");
    EXPECT_EQ(read_text(vault_dir / "L2.md"), "by name [[Target]]\n");
    // The file holds both the unsaved edit and the new path, so saving came before rewriting. The
    // embed's "!" and the part after "#" are kept.
    EXPECT_EQ(read_text(vault_dir / "Alpha.md"),
              "# Alpha\n\nedited, see ![[Projects/Target#Target]]\n");
    // The open document has to show the rewritten text as well; with the old text in it, the next
    // save would bring back the old path.
    EXPECT_EQ(w().doc->raw_text, "# Alpha\n\nedited, see ![[Projects/Target#Target]]\n");
    EXPECT_FALSE(w().doc->note_dirty);
    // L1 and Alpha make two. L2 names the note without a path, needs no change and is not counted.
    EXPECT_EQ(w().feedback->status_message, "已移动并同步 2 处双链");

    // With no link by path the status stays the plain one.
    update([&](AppWindow& win, auto& cx) {
        // The note lies in Projects already, so its path stays the same and there is nothing to
        // rewrite.
        win.move_dialog->move_target = vault_dir / "Projects" / "Target.md";
        confirm_move(win, vault_dir / "Projects", cx);
    });
    tw->run_until_parked();
    EXPECT_EQ(w().feedback->status_message, "移动完成");
}

// Renaming a folder or an attachment keeps the links into it working, as a
// move does: a link by path gets the new path, a link by name alone stays,
// an attachment's link keeps its extension, an embed stays an embed.
TEST_F(FileTreeTest, RenamingAFolderOrAnAttachmentRewritesTheLinksIntoIt) {
    write_text(vault_dir / "Sub" / "Gamma.md", "# Gamma\n");
    write_text(vault_dir / "Sub" / "Deep" / "Delta.md", "# Delta\n");
    write_text(vault_dir / "pic.png", "PNG");
    write_text(vault_dir / "Uses.md",
               "[[Sub/Gamma]] [[Sub/Gamma#Top|g]] ![[Sub/Deep/Delta]] [[Gamma]]\n"
               "![[pic.png]] [[pic.png|a picture]] ![[pic.png|100]]\n");
    open();
    // The cases build on each other: the third renames a folder inside Sub2, which exists only
    // after the first, and each expected text carries the changes of those before. They can't be
    // reordered or run alone.
    struct Case {
        fs::path entry;
        std::string typed;
        fs::path renamed;
        std::string uses;
    } cases[] = {
        {vault_dir / "Sub", "Sub2", vault_dir / "Sub2",
         "[[Sub2/Gamma]] [[Sub2/Gamma#Top|g]] ![[Sub2/Deep/Delta]] [[Gamma]]\n"
         "![[pic.png]] [[pic.png|a picture]] ![[pic.png|100]]\n"},
        {vault_dir / "pic.png", "picture.png", vault_dir / "picture.png",
         "[[Sub2/Gamma]] [[Sub2/Gamma#Top|g]] ![[Sub2/Deep/Delta]] [[Gamma]]\n"
         "![[picture.png]] [[picture.png|a picture]] ![[picture.png|100]]\n"},
        {vault_dir / "Sub2" / "Deep", "Deeper", vault_dir / "Sub2" / "Deeper",
         "[[Sub2/Gamma]] [[Sub2/Gamma#Top|g]] ![[Sub2/Deeper/Delta]] [[Gamma]]\n"
         "![[picture.png]] [[picture.png|a picture]] ![[picture.png|100]]\n"},
    };
    for (const Case& c : cases) {
        update([&](AppWindow& win, auto& cx) { rename_through_dialog(win, c.entry, c.typed, cx); });
        tw->run_until_parked();
        EXPECT_TRUE(fs::exists(c.renamed)) << c.typed;
        EXPECT_EQ(read_text(vault_dir / "Uses.md"), c.uses) << c.typed;
        // Uses.md is the only note with links, and notes are counted, so the number is 1 however
        // many links change in it.
        EXPECT_EQ(w().feedback->status_message, "已重命名并同步 1 处双链") << c.typed;
    }
}

// The dialog offers the name without its extension: typing over it and
// pressing Enter keeps the note a note and rewrites the links to it; an
// extension typed on purpose is kept, and then a note's links stay as
// they are once it is no note any more.
TEST_F(FileTreeTest, RenamingKeepsTheExtensionUnlessAnotherIsTyped) {
    write_text(vault_dir / "Links.md", "# Links\n");
    write_text(vault_dir / "Uses.md", "See [[Links]] and [[Links|here]].\n");
    open();
    update([&](AppWindow& win, auto& cx) {
        // Given the window, start_rename focuses the input and selects the name without its
        // extension, so the typing below replaces "Links" and leaves ".md".
        start_rename(win, vault_dir / "Links.md", &tw->window(), cx);
    });
    EXPECT_EQ(w().editor_text(w().rename->rename_input, *app), "Links.md");
    tw->type_text("Wiki links");
    submit_rename();
    EXPECT_FALSE(w().rename->rename_target);
    EXPECT_FALSE(fs::exists(vault_dir / "Links.md"));
    // Looks for the mistake itself: a file without an extension would no longer be a note.
    EXPECT_FALSE(fs::exists(vault_dir / "Wiki links"));
    EXPECT_EQ(read_text(vault_dir / "Wiki links.md"), "# Links\n");
    EXPECT_EQ(read_text(vault_dir / "Uses.md"), "See [[Wiki links]] and [[Wiki links|here]].\n");

    // The whole name selected and a name without extension typed over it.
    struct Step {
        std::string from;
        std::string typed;
        std::string to;
        std::string uses;
    } steps[] = {
        {"Wiki links.md", "Renamed", "Renamed.md", "See [[Renamed]] and [[Renamed|here]].\n"},
        {"Renamed.md", "Plain.txt", "Plain.txt", "See [[Renamed]] and [[Renamed|here]].\n"},
    };
    for (const Step& step : steps) {
        update([&](AppWindow& win, auto& cx) {
            start_rename(win, vault_dir / step.from, &tw->window(), cx);
        });
        update([](AppWindow& win, auto& cx) {
            // Widens the selection to the extension, which is then typed over too. "Renamed" gets
            // ".md" back, while "Plain.txt" brings an extension of its own and keeps it.
            win.update_editor(win.rename->rename_input, cx.app(),
                              [](MarkdownEditor& e, EditorContext& ecx) { e.select_all(ecx); });
        });
        tw->type_text(step.typed);
        submit_rename();
        EXPECT_FALSE(fs::exists(vault_dir / step.from)) << step.typed;
        // The content has to pass through each rename unchanged, also when the note becomes a
        // plain text file.
        EXPECT_EQ(read_text(vault_dir / step.to), "# Links\n") << step.typed;
        EXPECT_EQ(read_text(vault_dir / "Uses.md"), step.uses) << step.typed;
    }

    // A folder's name is offered and taken whole.
    update([&](AppWindow& win, auto& cx) {
        start_rename(win, vault_dir / "Notes2", &tw->window(), cx);
    });
    // No extension is held back for a folder, so the typed text replaces "Notes2" entirely.
    tw->type_text("Archive");
    submit_rename();
    EXPECT_TRUE(fs::is_directory(vault_dir / "Archive"));
}

TEST_F(FileTreeTest, RenamingTheOpenNotesFolderRebindsEverything) {
    open();
    fs::path old_note = vault_dir / "Notes" / "Ideas" / "Spark.md";
    // Sets up the places that remember a path under Notes: the open document, a bookmark, a fold
    // and the tab in the panes. Each has to follow the folder to its new name.
    update([&](AppWindow& win, auto& cx) {
        open_note(win, old_note, cx);
        win.tree->bookmarks = {old_note};
        win.tree->collapsed_folders = {vault_dir / "Notes" / "Ideas"};
        win.doc->raw_text = "# Spark\n\nedited\n";
        win.doc->note_dirty = true;
        rename_through_dialog(win, vault_dir / "Notes", "Library", cx);
    });
    tw->run_until_parked();
    fs::path new_note = vault_dir / "Library" / "Ideas" / "Spark.md";
    // The unsaved edits were written before the move.
    EXPECT_EQ(read_text(new_note), "# Spark\n\nedited\n");
    EXPECT_EQ(w().doc->path, new_note);
    EXPECT_EQ(w().tree->bookmarks, std::vector<fs::path>{new_note});
    EXPECT_TRUE(w().tree->collapsed_folders.contains(vault_dir / "Library" / "Ideas"));
    const auto* pane = w().panes->workspace.active_pane();
    ASSERT_TRUE(pane);
    // Tabs without a file give a null path and are skipped. The others are tested by
    // path_starts_with, so a tab on any file left under the old folder fails, not only one on
    // Spark.md.
    for (const auto& item : pane->items) {
        if (const fs::path* p = item.kind.file_path()) {
            EXPECT_FALSE(core::path_starts_with(*p, vault_dir / "Notes")) << p->string();
        }
    }
    // A later save writes to the new place; the old folder stays gone.
    update([&](AppWindow& win, auto& cx) {
        // A document still bound to the old path would write there and bring the Notes folder
        // back, so a real save is made to find out.
        win.doc->raw_text = "# Spark\n\nagain\n";
        win.doc->note_dirty = true;
        save_current_note(win, cx);
    });
    EXPECT_EQ(read_text(new_note), "# Spark\n\nagain\n");
    EXPECT_FALSE(fs::exists(vault_dir / "Notes"));
}

TEST_F(FileTreeTest, DeletingAFolderGoesToTheTrashAndRestoreOpens) {
    open();
    fs::path inbox = vault_dir / "Notes" / "Inbox.md";
    update([&](AppWindow& win, auto& cx) {
        open_note(win, inbox, cx);
        // A save on leaving the note would put the file back where it was just deleted; the dirty
        // mark gives such a save a reason to run.
        win.doc->note_dirty = true;  // unsaved edits of a note about to be deleted
        delete_target(win, vault_dir / "Notes", cx);
    });
    ASSERT_EQ(w().delete_confirm->delete_target, vault_dir / "Notes");
    // For a folder delete_target only asks: the dialog is open and nothing has moved until Enter
    // confirms.
    EXPECT_TRUE(fs::exists(vault_dir / "Notes"));
    ASSERT_TRUE(tw->type_keys("enter"));
    EXPECT_FALSE(w().delete_confirm->delete_target);
    EXPECT_FALSE(fs::exists(vault_dir / "Notes"));
    EXPECT_TRUE(fs::exists(vault_dir / ".trash" / "Notes" / "Inbox.md"));
    EXPECT_EQ(w().feedback->status_message, "已移入回收站 (.trash)");
    // The deleted note was not written back; another note is open.
    EXPECT_FALSE(fs::exists(inbox));
    EXPECT_NE(w().doc->path, inbox);
    EXPECT_FALSE(w().doc->note_dirty);

    update([&](AppWindow& win, auto& cx) {
        // The entry is named by its place in the trash, not by where it came from.
        restore_trash_entry(win, vault_dir / ".trash" / "Notes", cx);
    });
    EXPECT_TRUE(fs::exists(vault_dir / "Notes" / "Inbox.md"));

    // A file is deleted at once; the vault root is refused, and says so.
    update([&](AppWindow& win, auto& cx) { delete_target(win, vault_dir / "Beta.md", cx); });
    EXPECT_FALSE(fs::exists(vault_dir / "Beta.md"));
    // Goes past the question, straight to the deletion, so the refusal of the vault root has to
    // come from there and not from the dialog.
    update([&](AppWindow& win, auto& cx) { execute_delete_path(win, vault_dir, cx); });
    EXPECT_EQ(w().feedback->status_message.rfind("删除失败: ", 0), 0u);
}

TEST_F(FileTreeTest, CollapseAllAndRevealAndBookmarks) {
    open();
    ASSERT_TRUE(tw->click("sidebar-collapse-all-btn"));
    EXPECT_EQ(w().feedback->status_message, "已折叠全部文件夹");
    // The button shows what the next click does, so its label changes once the folders are folded.
    EXPECT_EQ(tw->find("sidebar-collapse-all-btn")->text, "⊞");
    EXPECT_EQ(shown_rows(),
              (std::vector<std::string>{"Notes", "Notes2", "Projects", "Alpha.md", "Beta.md"}));
    ASSERT_TRUE(tw->click("sidebar-collapse-all-btn"));
    EXPECT_EQ(w().feedback->status_message, "已展开全部文件夹");

    update([&](AppWindow& win, auto& cx) {
        open_note(win, vault_dir / "Notes" / "Ideas" / "Spark.md", cx);
        // Both folders above the open note are folded and the sidebar is closed, so finding the
        // note has to open the sidebar and unfold the whole way down, not just the nearest folder.
        win.tree->collapsed_folders = {vault_dir / "Notes", vault_dir / "Notes" / "Ideas"};
        win.chrome->left_sidebar_open = false;
    });
    ASSERT_TRUE(tw->type_keys("cmd-shift-e"));
    EXPECT_TRUE(w().chrome->left_sidebar_open);
    // Notes is row 0 and Ideas row 1, so Spark.md can be row 2 only with both unfolded.
    EXPECT_EQ(w().tree->selected_tree_row, 2u);
    EXPECT_EQ(w().feedback->status_message, "📍 已在文件树中定位: Spark");

    update([&](AppWindow& win, auto& cx) {
        // The same call adds and removes: Alpha is toggled twice and drops out again, Beta once
        // and stays.
        toggle_bookmark(win, vault_dir / "Alpha.md", cx);
        toggle_bookmark(win, vault_dir / "Beta.md", cx);
        toggle_bookmark(win, vault_dir / "Alpha.md", cx);
    });
    EXPECT_EQ(w().tree->bookmarks, std::vector<fs::path>{vault_dir / "Beta.md"});

    ASSERT_TRUE(tw->click("sidebar-sort-btn"));
    EXPECT_EQ(tw->find("sidebar-sort-btn")->text, "Z↑");
    EXPECT_EQ(shown_rows().front(), "Projects");
}

TEST_F(FileTreeTest, ContextMenusListTheirRowsInsideTheWindow) {
    open();
    // Counts how many of the sixteen known rows are on screen. A row added to the menu has to be
    // added to this list too, or the counts below will not notice it.
    auto count_rows = [&] {
        int n = 0;
        for (const char* id :
             {"ctx-new-note", "ctx-new-folder", "ctx-new-canvas", "ctx-new-base", "ctx-new-drawing",
              "ctx-find-in-folder", "ctx-toggle-e2ee", "ctx-rename", "ctx-duplicate", "ctx-move",
              "ctx-bookmark", "ctx-add-to-canvas", "ctx-delete", "ctx-copy-rel-path",
              "ctx-copy-abs-path", "ctx-reveal"}) {
            if (tw->find(id)) ++n;
        }
        return n;
    };
    // The bare tree area below the rows opens the root menu.
    auto area = tw->find("sidebar-file-tree");
    ASSERT_TRUE(area);
    // A point 10 px above the lower edge of the tree area, below the last row. The bare area
    // offers no row to click, so the button is pressed by position.
    ui::Point below{area->bounds.origin.x + 20,
                    area->bounds.origin.y + area->bounds.size.height - 10};
    tw->mouse_down(below, ui::MouseButton::Right);
    tw->mouse_up(below, ui::MouseButton::Right);
    ASSERT_TRUE(w().tree->tree_context_menu);
    EXPECT_TRUE(w().tree->tree_context_menu->root_menu);
    // The root menu has only the five rows that make something new; there is no entry to rename,
    // move or delete.
    EXPECT_EQ(count_rows(), 5);
    EXPECT_EQ(tw->find("ctx-new-note")->style.background, w().roles().accent);

    ASSERT_TRUE(tw->click("tree-row-0", ui::MouseButton::Right));  // Notes
    // Of the sixteen rows a folder shows thirteen and, further below, a file fifteen.
    EXPECT_EQ(count_rows(), 13);
    EXPECT_EQ(tw->find("ctx-bookmark")->text, "⭐ 收藏");
    auto menu = tw->find("vault-context-menu");
    ASSERT_TRUE(menu);
    // A row high in the window opens the menu downwards at the pointer, whole.
    EXPECT_EQ(menu->bounds.origin.y, w().tree->tree_context_menu->y);
    // The menu reaches at least down to the row for the absolute path, so it was not cut short
    // above it.
    EXPECT_GE(menu->bounds.origin.y + menu->bounds.size.height,
              tw->find("ctx-copy-abs-path")->bounds.origin.y);
    auto shot = fs::temp_directory_path() / "ombrix_file_tree_folder_menu.png";
    ASSERT_TRUE(tw->save_png(shot.string()));
    ASSERT_TRUE(tw->click("ctx-bookmark"));
    EXPECT_FALSE(w().tree->tree_context_menu);
    EXPECT_EQ(w().tree->bookmarks, std::vector<fs::path>{vault_dir / "Notes"});

    auto alpha = row_index("Alpha.md");
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(tw->click(fmt::format("tree-row-{}", *alpha), ui::MouseButton::Right));
    EXPECT_EQ(count_rows(), 15);
    EXPECT_EQ(tw->find("ctx-add-to-canvas")->text, "🧩 添加至当前白板 (Add to Canvas)");
    EXPECT_EQ(tw->find("ctx-reveal")->text, "📂 在文件管理器中显示");
    menu = tw->find("vault-context-menu");
    ASSERT_TRUE(menu);
    // The margins kept at the left and at the top are 8 and 12 px, the same as in the placement
    // test below; the other two limits are the lower and right edges.
    EXPECT_GE(menu->bounds.origin.x, 8);
    EXPECT_GE(menu->bounds.origin.y, 12);
    EXPECT_LE(menu->bounds.origin.y + menu->bounds.size.height, 820);
    EXPECT_LE(menu->bounds.origin.x + menu->bounds.size.width, 1280);
    // The copy rows put the path on the clipboard's status and close the menu.
    ASSERT_TRUE(tw->click("ctx-copy-rel-path"));
    EXPECT_EQ(w().feedback->status_message, "已复制相对路径");
    EXPECT_FALSE(w().tree->tree_context_menu);
}

TEST(ContextMenuPlacement, StaysInsideTheWindow) {
    auto at = [](float x, float y, bool folder, bool root) {
        return place_context_menu({.x = x,
                                   .y = y,
                                   .target_is_folder = folder,
                                   .root_menu = root,
                                   .viewport_width = 1000,
                                   .viewport_height = 800});
    };
    // The numbers are x, y and the height allowed. Opening downwards the height is what is left
    // below, less 16: 800 - 100 - 16 = 684. x is pulled in from 900 to 758 to keep the right side
    // in view.
    EXPECT_EQ(at(900, 100, true, false), (ContextMenuPlacement{758, 100, 684}));
    // Both coordinates are raised to their margins, and the height is counted from the raised y:
    // 800 - 12 - 16 = 772.
    EXPECT_EQ(at(0, 5, true, false), (ContextMenuPlacement{8, 12, 772}));
    // A file in the lower part opens upwards.
    EXPECT_EQ(at(100, 480, false, false), (ContextMenuPlacement{100, 100, 380}));
    // The menu's foot stays at the pointer: 420 - 380 = 40.
    EXPECT_EQ(at(100, 420, false, false), (ContextMenuPlacement{100, 40, 380}));
    // Too little room above still gives 160.
    EXPECT_EQ(at(100, 700, true, true), (ContextMenuPlacement{100, 500, 200}));
    // The same y as in the first case, but for the root menu: opening downwards, both get the same
    // height.
    EXPECT_EQ(at(100, 100, true, true), (ContextMenuPlacement{100, 100, 684}));
}

TEST_F(FileTreeTest, DialogsShowTheirContent) {
    // Two folders deep inside Notes, so a count of direct entries alone would fall short.
    write_text(vault_dir / "Notes" / "Ideas" / "Deep" / "More.md", "x");
    open();
    update([&](AppWindow& win, auto& cx) { delete_target(win, vault_dir / "Notes", cx); });
    auto desc = tw->find("delete-confirm-desc");
    ASSERT_TRUE(desc);
    // Inbox, Spark, Board and More; Notes2/Other.md is not inside Notes.
    EXPECT_NE(desc->text.find("（内含 4 个文件）"), std::string::npos) << desc->text;
    ASSERT_TRUE(tw->save_png((fs::temp_directory_path() / "ombrix_delete_confirm.png").string()));
    ASSERT_TRUE(tw->click("delete-confirm-cancel-btn"));
    EXPECT_FALSE(w().delete_confirm->delete_target);

    update([&](AppWindow& win, auto& cx) {
        // Setting move_target is what opens the dialog; there is no separate flag to set.
        win.move_dialog->move_target = vault_dir / "Alpha.md";
        cx.notify();
    });
    EXPECT_TRUE(tw->find("move-dest-" + vault_dir.string()));
    EXPECT_EQ(tw->find("move-dest-" + vault_dir.string())->text, "📁 / (Vault 根目录)");
    ASSERT_TRUE(tw->save_png((fs::temp_directory_path() / "ombrix_move_dialog.png").string()));
    // Clicking a destination moves the file at once; there is no further button to confirm it.
    ASSERT_TRUE(tw->click("move-dest-" + (vault_dir / "Projects").string()));
    tw->run_until_parked();
    EXPECT_TRUE(fs::exists(vault_dir / "Projects" / "Alpha.md"));
    EXPECT_EQ(w().feedback->status_message, "移动完成");
    EXPECT_FALSE(w().move_dialog->move_target);

    // Moving a folder into itself is refused, closed and reported.
    update([&](AppWindow& win, auto& cx) {
        win.move_dialog->move_target = vault_dir / "Notes";
        // Ideas lies inside Notes, so the folder would end up within itself.
        confirm_move(win, vault_dir / "Notes" / "Ideas", cx);
    });
    tw->run_until_parked();
    EXPECT_EQ(w().feedback->status_message, "移动失败: Cannot move a folder into itself");
    EXPECT_FALSE(w().move_dialog->move_target);

    update(
        [&](AppWindow& win, auto& cx) { start_rename(win, vault_dir / "Beta.md", nullptr, cx); });
    // Opened with nullptr for the window, and the input still holds the full name: filling it does
    // not depend on having a window.
    EXPECT_EQ(w().editor_text(w().rename->rename_input, *app), "Beta.md");
    ASSERT_TRUE(tw->save_png((fs::temp_directory_path() / "ombrix_rename_dialog.png").string()));
    ASSERT_TRUE(tw->click("rename-cancel-btn"));
    EXPECT_FALSE(w().rename->rename_target);

    update([&](AppWindow& win, auto& cx) { execute_delete_path(win, vault_dir / "Beta.md", cx); });
    ASSERT_TRUE(tw->click("open-trash-btn"));
    EXPECT_EQ(tw->find("trash-modal-title")->text, "🗑️ 回收站 (.trash) · 1 项");
    ASSERT_TRUE(tw->save_png((fs::temp_directory_path() / "ombrix_trash_dialog.png").string()));
    ASSERT_TRUE(tw->click("trash-restore-0"));
    EXPECT_FALSE(w().trash->trash_modal_open);
    // Restoring from the dialog also closes it and opens the note that came back.
    EXPECT_EQ(w().doc->path, vault_dir / "Beta.md");
    EXPECT_EQ(w().feedback->status_message, "已从回收站恢复: Beta.md");
}

// Only the folders in view are built; the list follows the vault's tree.
TEST_F(FileTreeTest, MoveDialogListsManyFoldersLazily) {
    // Far more folders than fit on one screen; two digits keep F00 first and F59 last in the order
    // by name.
    for (int i = 0; i < 60; ++i) write_text(vault_dir / fmt::format("F{:02}", i) / "n.md", "x");
    open();
    update([&](AppWindow& win, auto& cx) {
        win.move_dialog->move_target = vault_dir / "Alpha.md";
        cx.notify();
    });
    auto row_id = [&](const fs::path& folder) { return "move-dest-" + folder.string(); };
    EXPECT_TRUE(tw->find(row_id(vault_dir / "F00")));
    EXPECT_FALSE(tw->find(row_id(vault_dir / "F59")));
    // Scrolls until the last folder is built, at most 40 times, so a list that doesn't move ends
    // in the assertion below and not in an endless loop.
    for (int i = 0; i < 40 && !tw->find(row_id(vault_dir / "F59")); ++i) {
        ASSERT_TRUE(tw->scroll("move-folders-scroll", {0, 200}));
    }
    ASSERT_TRUE(tw->find(row_id(vault_dir / "F59")));
    ASSERT_TRUE(tw->click(row_id(vault_dir / "F59")));
    EXPECT_TRUE(fs::exists(vault_dir / "F59" / "Alpha.md"));

    // A folder made since the last frame shows up the next time.
    update([&](AppWindow& win, auto& cx) {
        ASSERT_TRUE(create_folder_in(win, vault_dir / "F00", cx));
        // Clears the rename target, so that only the move dialog is asked for in the next frame.
        win.rename->rename_target.reset();
        win.move_dialog->move_target = vault_dir / "Beta.md";
    });
    // The new folder lies in F00, near the top of the list, so it is in view without scrolling.
    EXPECT_TRUE(tw->find(row_id(vault_dir / "F00" / "新建文件夹")));
}

}  // namespace
}  // namespace file_tree_test
