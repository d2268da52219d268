// Leaving a note with unsaved edits saves it exactly once, on every route.
// A failed save never locks the user in: opening another file leaves with
// the edits kept for the note's next visit, quitting asks once and then
// leaves; closing the note's tab or pane keeps the user on the unsaved note.
// Going from the editor to the preview writes only unsaved edits: a visit
// that changed nothing leaves the file (and an encrypted note's bytes) alone.

#include <chrono>
#include <functional>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/view_modes.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/window_fixture.hpp"

namespace leaving_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// Leaves a note that has an unsaved edit by each way out of it, then compares the file on disk,
// the toasts and the dirty flag with what that way out promises. start() opens the window with
// Alpha as the active note, edit() makes it dirty, and block_writes() makes its next save fail, so
// they are called in that order. One table of routes feeds three tests; its leaves_despite_failure
// flag decides which of the two failure tests takes a route. The last test does without the table
// and switches between editor and preview, on a plain and an encrypted note.
class LeavingTest : public WindowFixture {
protected:
    // Raised by the quit hook that start() installs. The test object outlives the hand-made
    // TearDown() and SetUp() in the loops, so each loop sets this back to 0 itself.
    int quits = 0;
    fs::path alpha, beta;

    void start() {
        open();
        // Quitting only counts here, so the window is still there to be examined afterwards.
        app->set_platform_hooks({.quit = [this] { ++quits; }});
        alpha = w().vault.root() / "Alpha.md";
        beta = w().vault.root() / "Beta.md";
        update([&](AppWindow& win, auto& cx) {
            // Beta goes first so that Alpha, opened last, is the active note and Beta stays as a
            // second tab for the route that closes another tab.
            open_file_by_path_internal(win, beta, vault::NodeType::Markdown, cx);
            open_file_by_path_internal(win, alpha, vault::NodeType::Markdown, cx);
            win.doc->is_editing = true;
        });
    }
    void edit() {
        // The empty range at 0 makes this an insertion in front of the text, which is why the
        // checks look for "Edited. " at the start. It acts on whichever note is open, so the
        // encrypted note can use it too.
        w().update_editor(w().doc->editor, *app, [](MarkdownEditor& e, EditorContext& ecx) {
            e.replace_text_in_range(ByteRange{0, 0}, "Edited. ", ecx);
        });
        tw->draw();
        ASSERT_TRUE(w().doc->note_dirty);
    }
    // Toasts saying the note was saved since `first_id`.
    int saves_since(uint64_t first_id) {
        // Each toast adds 0 or 1: it must be new enough, carry the saved message and be a success.
        // Warnings and errors about saving are not counted.
        int n = 0;
        for (const auto& t : w().feedback->toasts)
            n += t.id >= first_id && t.message == "已保存" && t.kind == ToastKind::Success;
        return n;
    }
    // The note's file becomes a folder: every write of it fails.
    void block_writes() {
        // create_directories() makes Alpha.md itself a folder, which needs the file gone first.
        // The child x keeps that folder from being empty, so a plain remove cannot clear it
        // either.
        fs::remove(alpha);
        fs::create_directories(alpha / "x");
    }
};

struct Route {
    const char* name;
    std::function<void(AppWindow&, ui::Context<AppWindow>&)> leave;
    // Null for the quitting routes, where the window stays and the tests look at the quit count
    // instead.
    std::function<bool(const AppWindow&)> left;  // the user is no longer on the note
    // Set for the routes that need a second pane to move to or fall back on.
    bool split_first = false;
    // After a failed save the user may still leave (opening another file,
    // quitting); otherwise they stay on the unsaved note.
    bool leaves_despite_failure = false;
};

std::vector<Route> routes(const fs::path& beta) {
    auto not_on_alpha = [](const AppWindow& w) { return w.doc->title != "Alpha"; };
    return {
        {"opening another file",
         [beta](AppWindow& w, auto& cx) {
             open_file_by_path_internal(w, beta, vault::NodeType::Other, cx);
         },
         not_on_alpha, false, true},
        {"closing the active tab", [](AppWindow& w, auto& cx) { close_active_tab(w, cx); },
         not_on_alpha},
        {"closing another tab",
         [](AppWindow& w, auto& cx) {
             // close_tab() takes an index, so the tab is looked up by title. The lambda returns
             // right after closing, since the list it walks has then changed.
             const auto& items = w.panes->workspace.active_pane()->items;
             for (size_t i = 0; i < items.size(); ++i) {
                 if (items[i].title == "Beta") return close_tab(w, i, cx);
             }
         },
         [](const AppWindow& w) { return w.panes->workspace.active_pane()->items.size() == 1; }},
        {"focusing another pane",
         [](AppWindow& w, auto& cx) {
             // front() needs at least one other pane, which split_first provides.
             auto others = w.panes->workspace.other_pane_ids(w.panes->workspace.active_pane_id);
             focus_pane(w, others.front(), cx);
         },
         [](const AppWindow& w) {
             // Tells the panes apart by position. It must be false before the route runs, so this
             // relies on the split leaving the active pane away from the left edge.
             return w.panes->workspace.center_panes.leftmost_pane().id ==
                    w.panes->workspace.active_pane_id;
         },
         true},
        {"closing the active pane",
         [](AppWindow& w, auto& cx) { close_split_pane(w, w.panes->workspace.active_pane_id, cx); },
         [](const AppWindow& w) { return w.panes->workspace.center_panes.pane_count() == 1; },
         true},
        {"quitting from the note", [](AppWindow& w, auto& cx) { quit(w, cx); }, nullptr, false,
         true},
        {"quitting from the agent view",
         [](AppWindow& w, auto& cx) {
             // Only the view changes; the dirty note is still the document behind it, and quitting
             // has to save it from here too.
             w.doc->view_kind = ViewKind::AgentChat;
             quit(w, cx);
         },
         nullptr, false, true},
        {"quitting from the terminal view",
         [](AppWindow& w, auto& cx) {
             w.doc->view_kind = ViewKind::Terminal;
             quit(w, cx);
         },
         nullptr, false, true},
    };
}

TEST_F(LeavingTest, EveryRouteSavesOnce) {
    for (const auto& route : routes(beta)) {
        SCOPED_TRACE(route.name);
        // Every route gets a fresh window and vault. The old ones are torn down before the paths
        // change, and the new paths are in place before SetUp() runs.
        TearDown();
        dir = unique_temp_dir("leaving");
        home = dir / "home";
        vault_dir = dir / "vault";
        SetUp();
        quits = 0;
        start();
        if (route.split_first) {
            update([](AppWindow& win, auto& cx) {
                split_active_pane(win, workspace::SplitDirection::Horizontal, cx);
            });
        }
        edit();
        // Taken after the edit and just before leaving, so toasts from opening the files do not
        // count.
        uint64_t first = w().feedback->next_toast_id;
        update([&](AppWindow& win, auto& cx) { route.leave(win, cx); });
        // 0 would mean the edit was dropped, 2 that two steps of the same route both saved.
        EXPECT_EQ(saves_since(first), 1);
        // The document may belong to another note by now, so the flag matters only if Alpha is
        // still shown, as after closing the other tab.
        EXPECT_FALSE(w().doc->note_dirty && w().doc->title == "Alpha");
        EXPECT_TRUE(read_text(alpha).starts_with("Edited. "));
        if (route.left) {
            EXPECT_TRUE(route.left(w()));
        } else {
            EXPECT_EQ(quits, 1);
        }
    }
}

TEST_F(LeavingTest, AFailedSaveKeepsTheUserOnTheUnsavedNoteWhenClosingIt) {
    for (const auto& route : routes(beta)) {
        if (route.leaves_despite_failure) continue;
        SCOPED_TRACE(route.name);
        TearDown();
        dir = unique_temp_dir("leaving-fail");
        home = dir / "home";
        vault_dir = dir / "vault";
        SetUp();
        quits = 0;
        start();
        if (route.split_first) {
            update([](AppWindow& win, auto& cx) {
                split_active_pane(win, workspace::SplitDirection::Horizontal, cx);
            });
        }
        edit();
        // Blocked only after the edit: the note opens normally and the failure comes at the save.
        block_writes();
        update([&](AppWindow& win, auto& cx) { route.leave(win, cx); });
        EXPECT_TRUE(w().doc->note_dirty);
        EXPECT_EQ(w().doc->path, alpha);
        // The edit may sit in the document's text or still only in the editor; either one shows it
        // was not lost.
        EXPECT_TRUE(w().doc->raw_text.starts_with("Edited. ") ||
                    w().editor_text(w().doc->editor, *app).starts_with("Edited. "));
        ASSERT_FALSE(w().feedback->toasts.empty());
        EXPECT_EQ(w().feedback->toasts.back().kind, ToastKind::Error);
        if (route.left) {
            EXPECT_FALSE(route.left(w()));
        } else {
            EXPECT_EQ(quits, 0);
        }
    }
}

TEST_F(LeavingTest, AFailedSaveNeverLocksTheUserIn) {
    for (const auto& route : routes(beta)) {
        if (!route.leaves_despite_failure) continue;
        SCOPED_TRACE(route.name);
        TearDown();
        dir = unique_temp_dir("leaving-out");
        home = dir / "home";
        vault_dir = dir / "vault";
        SetUp();
        quits = 0;
        start();
        edit();
        block_writes();
        update([&](AppWindow& win, auto& cx) { route.leave(win, cx); });
        ASSERT_FALSE(w().feedback->toasts.empty());
        if (route.left) {
            // Left at once, with a warning; the edits wait in memory.
            EXPECT_TRUE(route.left(w()));
            // A warning, where the routes that keep the user on the note end with an error.
            EXPECT_EQ(w().feedback->toasts.back().kind, ToastKind::Warning);
            EXPECT_FALSE(w().doc->note_dirty);
            // Back on the note: its unsaved edits are there, still unsaved,
            // and saved once the file can be written again.
            update([&](AppWindow& win, auto& cx) {
                // Alpha.md is still a folder here, so the edited text can only come from memory.
                open_file_by_path_internal(win, alpha, vault::NodeType::Markdown, cx);
            });
            EXPECT_EQ(w().doc->path, alpha);
            EXPECT_TRUE(w().doc->note_dirty);
            EXPECT_TRUE(w().doc->raw_text.starts_with("Edited. "));
            EXPECT_TRUE(w().editor_text(w().doc->editor, *app).starts_with("Edited. "));
            // remove_all() because the folder holds x. The save below then creates the file anew.
            fs::remove_all(alpha);
            update([](AppWindow& win, auto& cx) { EXPECT_TRUE(save_current_note(win, cx)); });
            EXPECT_TRUE(read_text(alpha).starts_with("Edited. "));
            // Leaves and returns once more: had the kept edits not been dropped by the save, the
            // note would come back dirty.
            update([&](AppWindow& win, auto& cx) { route.leave(win, cx); });
            update([&](AppWindow& win, auto& cx) {
                open_file_by_path_internal(win, alpha, vault::NodeType::Markdown, cx);
            });
            EXPECT_FALSE(w().doc->note_dirty) << "nothing is left to bring back once saved";
        } else {
            // The first quit says what would be lost; the next one leaves.
            EXPECT_EQ(quits, 0);
            EXPECT_TRUE(w().doc->note_dirty);
            EXPECT_NE(w().feedback->status_message.find("再次退出"), std::string::npos)
                << w().feedback->status_message;
            // The file is still blocked, so this second quit goes through without a successful
            // save.
            update([&](AppWindow& win, auto& cx) { route.leave(win, cx); });
            EXPECT_EQ(quits, 1);
        }
    }
}

TEST_F(LeavingTest, GoingToThePreviewWritesOnlyUnsavedEdits) {
    struct Case {
        const char* name;
        std::function<void(AppWindow&, ui::Context<AppWindow>&)> to_editor, to_preview;
    } cases[] = {
        {"view mode buttons",
         [](AppWindow& w, auto& cx) { set_markdown_view_mode(w, true, false, nullptr, cx); },
         [](AppWindow& w, auto& cx) { set_markdown_view_mode(w, false, false, nullptr, cx); }},
        {"split view to preview",
         [](AppWindow& w, auto& cx) { set_markdown_view_mode(w, true, true, nullptr, cx); },
         [](AppWindow& w, auto& cx) { set_markdown_view_mode(w, false, false, nullptr, cx); }},
        {"edit mode toggle", [](AppWindow& w, auto& cx) { toggle_edit_mode(w, nullptr, cx); },
         [](AppWindow& w, auto& cx) { toggle_edit_mode(w, nullptr, cx); }},
    };
    constexpr const char* kSecretPassword = "leave-Pass-7";
    open();
    const fs::path secret = w().vault.root() / "Secret.md";
    write_text(secret, "# Secret\n\nWalrus count: 12\n");
    ASSERT_TRUE(w().vault.encrypt_note_file(secret, kSecretPassword));
    alpha = w().vault.root() / "Alpha.md";
    // Set an hour back so that a rewrite with identical bytes would still show as a newer time.
    const auto old_time = fs::last_write_time(alpha) - std::chrono::hours(1);
    fs::last_write_time(alpha, old_time);
    // Held in advance so that the encrypted note opens directly instead of asking for its
    // password.
    update([&](AppWindow& win, auto&) { win.password->master_password = kSecretPassword; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string secret_bytes = read_text(secret);
        const std::string alpha_bytes = read_text(alpha);
        for (const fs::path& note : {secret, alpha}) {
            update([&](AppWindow& win, auto& cx) {
                open_file_by_path_internal(win, note, vault::NodeType::Markdown, cx);
                // Each case starts from the preview. The toggle case needs this, as it makes the
                // same call in both directions.
                win.doc->is_editing = false;
                c.to_editor(win, cx);
            });
            // Without this, a note that failed to open would pass the unchanged-bytes checks for
            // nothing.
            ASSERT_EQ(w().doc->path, note);
            ASSERT_TRUE(w().doc->is_editing);
            update([&](AppWindow& win, auto& cx) { c.to_preview(win, cx); });
            EXPECT_FALSE(w().doc->is_editing);
        }
        EXPECT_EQ(read_text(secret), secret_bytes) << "an unchanged encrypted note keeps its bytes";
        EXPECT_EQ(read_text(alpha), alpha_bytes);
        EXPECT_EQ(fs::last_write_time(alpha), old_time) << "an unchanged note is not rewritten";
    }

    // An edit is written on the way to the preview, encrypted again.
    update([&](AppWindow& win, auto& cx) {
        open_file_by_path_internal(win, secret, vault::NodeType::Markdown, cx);
        set_markdown_view_mode(win, true, false, nullptr, cx);
    });
    edit();
    update(
        [](AppWindow& win, auto& cx) { set_markdown_view_mode(win, false, false, nullptr, cx); });
    EXPECT_FALSE(w().doc->note_dirty);
    EXPECT_FALSE(read_text(secret).starts_with("Edited. ")) << "never written in the clear";
    // Reading back with the password shows that the file is still encrypted and that the edit went
    // in exactly once, ahead of the old text.
    auto text = w().vault.read_text_with_password(secret, kSecretPassword);
    ASSERT_TRUE(text) << text.error().full_message();
    EXPECT_EQ(*text, "Edited. # Secret\n\nWalrus count: 12\n");
}

}  // namespace
}  // namespace leaving_test
