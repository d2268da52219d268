// Tabs and panes: the commands, snapshots, the divider drag and how the
// pane group looks.

#include <cstdlib>
#include <functional>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/workspace/layout_paths.hpp"
#include "shell_state/persisted_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/window_fixture.hpp"

namespace pane_commands_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;
using workspace::SplitDirection;

namespace {

// Runs the tab and pane commands in a test window and checks both the pane tree and what is drawn.
// A test calls start() first, then changes the window inside update() and reads the result back
// through w(). The window has one live document, w().doc, which stands for the active pane, so
// splitting, focusing or closing a pane can swap what it holds. What a pane showed when it was
// left lies in the pane snapshots, and several tests check that a snapshot comes back with its
// edits, undo history, caret and status but without older text.
class PaneCommandsTest : public WindowFixture {
protected:
    // Empty until start() has run. They are built from the opened vault's root rather than from
    // vault_dir, so they can be compared directly with doc->path.
    fs::path alpha, beta;
    // Gamma.md is written before open() so that the vault already holds it when the window first
    // reads it.
    void start() {
        write_text(vault_dir / "Gamma.md", "# Gamma\n\nThird note.\n");
        open();
        alpha = w().vault.root() / "Alpha.md";
        beta = w().vault.root() / "Beta.md";
    }
    void open_path(const fs::path& p) {
        update([&](AppWindow& win, auto& cx) {
            open_file_by_path_internal(win, p, vault::NodeType::Other, cx);
        });
    }
    // The empty range at byte 0 makes this an insertion in front of the text. It lands in
    // whichever pane is active, because w().doc follows the focus.
    void edit(std::string_view prefix) {
        w().update_editor(w().doc->editor, *app, [&](MarkdownEditor& e, EditorContext& ecx) {
            e.replace_text_in_range(ByteRange{0, 0}, prefix, ecx);
        });
        tw->draw();
    }
    std::string editor() { return w().editor_text(w().doc->editor, *app); }
    workspace::Uuid active() { return w().panes->workspace.active_pane_id; }
    // Needs at least two panes, since front() of an empty list is undefined. With three or more it
    // gives just the first of the others. Inside an update() it is worked out before the focus
    // moves, so focus_pane(win, other(), cx) means the pane not active at that moment.
    workspace::Uuid other() { return w().panes->workspace.other_pane_ids(active()).front(); }
    // The reference points into the workspace, so ask for it again after a command that adds,
    // closes or rearranges tabs or panes.
    const workspace::Pane& pane() { return *w().panes->workspace.active_pane(); }
    // Without OMBRIX_SCREENSHOT_DIR the pictures go to the system's temporary folder. A failed
    // ASSERT in here leaves only this helper; the calling test runs on, though it is marked as
    // failed.
    void screenshot(const std::string& name) {
        const char* dir = std::getenv("OMBRIX_SCREENSHOT_DIR");
        fs::path out = dir ? fs::path(dir) : fs::temp_directory_path();
        fs::create_directories(out);
        ASSERT_TRUE(tw->save_png((out / (name + ".png")).string()));
    }
};

TEST_F(PaneCommandsTest, AnEditInASplitPaneSurvivesLeavingAndCanBeUndone) {
    start();
    open_path(alpha);
    update([](AppWindow& win, auto& cx) {
        win.doc->is_editing = true;
        split_active_pane(win, SplitDirection::Horizontal, cx);
    });
    // A split makes the new pane active, so this is the right one, and the edit below is made
    // there while the left pane still has the text from before the split.
    workspace::Uuid right = active();
    edit("Right. ");
    update([&](AppWindow& win, auto& cx) { focus_pane(win, other(), cx); });
    // The left pane shows the file as it is now, with the edit.
    EXPECT_TRUE(editor().starts_with("Right. "));
    // The left pane shows the edit without counting it as an unsaved change of its own.
    EXPECT_FALSE(w().doc->note_dirty);
    update([&](AppWindow& win, auto& cx) { focus_pane(win, right, cx); });
    EXPECT_TRUE(editor().starts_with("Right. "));
    w().update_editor(w().doc->editor, *app,
                      [](MarkdownEditor& e, EditorContext& ecx) { e.undo(ecx); });
    // One undo takes back the one insertion. The exact comparison shows that the undo history came
    // through two changes of focus, and that it ends at the note's first text and not at an empty
    // document.
    EXPECT_EQ(editor(), "# Alpha\n\nLinks to [[Beta]].\n");
}

// Typing earlier in the line in one pane moves the other pane's caret on
// with the text it stood in.
TEST_F(PaneCommandsTest, TheOtherPanesCaretFollowsAnEditBeforeIt) {
    start();
    open_path(alpha);
    update([](AppWindow& win, auto&) { win.doc->is_editing = true; });
    // "# Alpha\n\nLinks to [[Beta]].\n": the left caret after "Links".
    const size_t line = std::string("# Alpha\n\n").size();
    // Offsets are in bytes: the heading and the blank line take 9, "Links" takes 5, so the caret
    // stands at 14.
    const size_t after_links = line + std::string("Links").size();
    // Replacing an empty range with nothing leaves the text alone but puts the caret at that
    // place. The assertion after it makes sure of that before the split is made.
    w().update_editor(w().doc->editor, *app, [&](MarkdownEditor& e, EditorContext& ecx) {
        e.replace_text_in_range(ByteRange{after_links, after_links}, "", ecx);
    });
    ASSERT_EQ(w().doc->editor.entity.read(*app).cursor(), after_links);
    workspace::Uuid left = active();
    update(
        [](AppWindow& win, auto& cx) { split_active_pane(win, SplitDirection::Horizontal, cx); });
    // Inserts 4 bytes at offset 9, before the left pane's caret, while the right pane is active.
    w().update_editor(w().doc->editor, *app, [&](MarkdownEditor& e, EditorContext& ecx) {
        e.replace_text_in_range(ByteRange{line, line}, "Big ", ecx);
    });
    tw->draw();
    update([&](AppWindow& win, auto& cx) { focus_pane(win, left, cx); });
    ASSERT_EQ(editor(), "# Alpha\n\nBig Links to [[Beta]].\n");
    // 14 + 4 = 18, still right after "Links". A caret left at 14 would now stand between the "L"
    // and the "i", because "Links" starts at 13.
    EXPECT_EQ(w().doc->editor.entity.read(*app).cursor(), after_links + 4);
    // The next character lands where the caret was seen.
    w().update_editor(w().doc->editor, *app, [](MarkdownEditor& e, EditorContext& ecx) {
        // With no range given the text goes in at the caret, so this checks the place where typing
        // really lands and not just the number reported.
        e.replace_text_in_range(std::nullopt, "!", ecx);
    });
    EXPECT_EQ(editor(), "# Alpha\n\nBig Links! to [[Beta]].\n");
}

TEST_F(PaneCommandsTest, AStaleSnapshotNeverOverwritesNewerEdits) {
    start();
    open_path(alpha);
    // The second split divides the pane made by the first, which gives three panes on the same
    // note.
    update([](AppWindow& win, auto& cx) {
        win.doc->is_editing = true;
        split_active_pane(win, SplitDirection::Vertical, cx);
        split_active_pane(win, SplitDirection::Horizontal, cx);
    });
    std::vector<workspace::Uuid> ids;
    workspace::WorkspaceState::collect_pane_ids(w().panes->workspace.center_panes, ids);
    ASSERT_EQ(ids.size(), 3u);
    // The panes left by the two splits were left before this edit, so what was kept for them is
    // older than the note.
    edit("Newest. ");
    // Leave to the first pane, then to the second: each shows the file.
    update([&](AppWindow& win, auto& cx) { focus_pane(win, ids[0], cx); });
    update([&](AppWindow& win, auto& cx) { focus_pane(win, ids[1], cx); });
    EXPECT_TRUE(editor().starts_with("Newest. "));
    // The save is made from a pane that had older text. Had that text been restored on focus, this
    // would write it over "Newest. " in the file.
    update([&](AppWindow& win, auto& cx) { save_current_note(win, cx); });
    EXPECT_TRUE(read_text(alpha).starts_with("Newest. "));
}

// A pane left before a language switch shows its status in the new
// language when it is active again; a text without a source (a name, an
// error from below) stays as it was.
TEST_F(PaneCommandsTest, ALeftPanesStatusFollowsALanguageSwitch) {
    start();
    open_path(alpha);
    struct Case {
        // Runs while the window is in Chinese; shown_after is what the same status must read once
        // the window is in English.
        std::function<void(AppWindow&, WindowCx&)> set;
        const char* shown_after;
    };
    // The ways a status can be set: a pair of texts, a pack key without and with a count, a plain
    // string that has no translation, and commands that set their own status, here saving and
    // choosing a theme.
    const Case cases[] = {
        {[](AppWindow& win, WindowCx&) {
             set_status(win, LocalText{"已跳转", "Jumped"});
         },
         "Jumped"},
        {[](AppWindow& win, WindowCx&) { set_status(win, PackText{.key = "status.saved"}); },
         "Saved"},
        {[](AppWindow& win, WindowCx&) {
             // The count has to be kept along with the key, or the sentence could not be built
             // again with its number in the other language.
             set_status(win, PackText{.key = "status.tabs_closed_right", .count = 2});
         },
         "Closed 2 tabs to the right"},
        {[](AppWindow& win, WindowCx&) { set_status(win, std::string("笔记.md")); }, "笔记.md"},
        {[](AppWindow& win, WindowCx& cx) { save_current_note(win, cx); }, "Saved"},
        {[](AppWindow& win, WindowCx& cx) { set_theme_id(win, "tokyo-night", cx); },
         "Theme set to “Tokyo Night”"},
    };
    for (const Case& c : cases) {
        update([&](AppWindow& win, auto& cx) {
            // The order is the point of the test: set the status, leave the pane by splitting, and
            // only then switch the language. The switch thus happens while the status belongs to a
            // pane that is not active, and focusing that pane must bring it back translated.
            set_locale_code(win, "zh-CN", cx);
            c.set(win, cx);
            split_active_pane(win, SplitDirection::Horizontal, cx);
            set_locale_code(win, "en-US", cx);
            auto& panes = win.panes->workspace;
            focus_pane(win, panes.other_pane_ids(panes.active_pane_id).front(), cx);
        });
        EXPECT_EQ(w().feedback->status_message, c.shown_after);
        update([&](AppWindow& win, auto& cx) {
            auto& panes = win.panes->workspace;
            // Goes back to one pane before the next case. Otherwise front() could pick a pane left
            // over from an earlier case instead of the one just left.
            close_split_pane(win, panes.other_pane_ids(panes.active_pane_id).front(), cx);
        });
    }
}

TEST_F(PaneCommandsTest, TabCommands) {
    start();
    open_path(alpha);
    open_path(beta);
    open_path(w().vault.root() / "Gamma.md");
    ASSERT_EQ(pane().items.size(), 3u);
    // Step back from the first tab wraps to the last.
    update([](AppWindow& win, auto& cx) { switch_tab(win, 0, cx); });
    update([](AppWindow& win, auto& cx) { step_active_tab(win, -1, cx); });
    EXPECT_EQ(pane().active_index, 2u);
    EXPECT_EQ(w().doc->title, "Gamma");
    // Pinned tabs are protected.
    update([](AppWindow& win, auto& cx) { toggle_pin_tab(win, 0, cx); });
    EXPECT_EQ(w().feedback->status_message, "📌 已固定标签页");
    // The pin refuses the close: the status says why and the tab count stays at 3.
    update([](AppWindow& win, auto& cx) { close_tab(win, 0, cx); });
    EXPECT_EQ(w().feedback->status_message, "📌 已固定标签无法直接关闭，请先取消固定");
    EXPECT_EQ(pane().items.size(), 3u);
    // Closing to the right of the pinned tab takes the active tab too: the
    // one left becomes active and is shown.
    update([](AppWindow& win, auto& cx) { close_tabs_to_right(win, 0, cx); });
    // Tabs 1 and 2 are gone and tab 0 is left. The active index was 2, so it has to come down to 0
    // or it would point past the end.
    ASSERT_EQ(pane().items.size(), 1u);
    EXPECT_EQ(pane().active_index, 0u);
    // The document must change as well as the index, as it still showed Gamma, one of the closed
    // tabs.
    EXPECT_EQ(w().doc->path, *pane().items[0].kind.file_path());
    EXPECT_EQ(w().feedback->status_message, "已关闭右侧 2 个标签页");
    // A pane's last tab is never closed.
    update([](AppWindow& win, auto& cx) {
        // The tab was pinned above, so this unpins it. What keeps it open now is the rule about
        // the last tab and not the pin.
        toggle_pin_tab(win, 0, cx);
        close_tab(win, 0, cx);
    });
    EXPECT_EQ(pane().items.size(), 1u);
    update([](AppWindow& win, auto& cx) { close_other_tabs(win, cx); });
    EXPECT_EQ(w().feedback->status_message, "无可关闭的非固定标签页");
}

TEST_F(PaneCommandsTest, SplittingWithTheAgentAndClosingPanes) {
    start();
    open_path(alpha);
    workspace::Uuid left = active();
    update(
        [](AppWindow& win, auto& cx) { split_pane_with_ai(win, SplitDirection::Horizontal, cx); });
    EXPECT_EQ(w().doc->view_kind, ViewKind::AgentChat);
    EXPECT_EQ(w().doc->title, "AI 助手");
    EXPECT_EQ(w().doc->path, alpha);  // the note stays behind the agent view
    // Closing an inactive pane changes nothing on screen.
    workspace::Uuid ai = active();
    // The focus goes back to the left pane first, so that the agent pane is inactive when it is
    // closed.
    update([&](AppWindow& win, auto& cx) { focus_pane(win, left, cx); });
    EXPECT_EQ(w().doc->title, "Alpha");
    update([&](AppWindow& win, auto& cx) { close_split_pane(win, ai, cx); });
    EXPECT_EQ(w().panes->workspace.center_panes.pane_count(), 1u);
    EXPECT_EQ(w().doc->title, "Alpha");
    // The snapshot goes with its pane; otherwise the map would keep an entry for an id that is no
    // longer in the tree.
    EXPECT_FALSE(w().panes->pane_snapshots.contains(ai));
}

TEST_F(PaneCommandsTest, DividerDragMovesByTheSplitsOwnBoxAndSavesOnRelease) {
    start();
    update([](AppWindow& win, auto& cx) {
        // With the sidebars closed the panes have the whole width, which the fixed L below relies
        // on.
        win.chrome->left_sidebar_open = false;
        win.chrome->right_sidebar_open = false;
        split_active_pane(win, SplitDirection::Horizontal, cx);
        split_active_pane(win, SplitDirection::Horizontal, cx);  // nested in the right half
    });
    const auto* outer = w().panes->workspace.center_panes.as_split();
    ASSERT_TRUE(outer);
    ASSERT_TRUE(outer->second->as_split());
    const float L = 1280;  // the editor area's width with both sidebars closed
    // The outer split is dragged first and stays at its new ratio, so the nested box is worked out
    // from the ratio at that time. With an outer ratio of 0.6 it would be 1280 × 0.4 = 512 wide.
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested" : "outer");
        // Looks the split up again on each call, so the ratio read after a mouse move is the
        // current one.
        auto split = [&]() -> const workspace::Split& {
            const auto* o = w().panes->workspace.center_panes.as_split();
            return nested ? *o->second->as_split() : *o;
        };
        // The split's own box: the nested one lies in the outer's second part.
        float box = nested ? L * (1 - w().panes->workspace.center_panes.as_split()->ratio) : L;
        auto divider = tw->find("split-divider-h-" + split().id.to_string());
        ASSERT_TRUE(divider);
        ui::Point at = divider->bounds.center();
        float start = split().ratio;
        tw->mouse_down(at);
        // A tenth of the split's own box must change the ratio by 0.1. Measured against the whole
        // area, a nested box of 512 would give only 51.2 / 1280 = 0.04.
        tw->mouse_move({at.x + box / 10, at.y}, ui::MouseButton::Left);
        EXPECT_NEAR(split().ratio, start + 0.1f, 1e-3);
        // The ratio is held between 0.15 and 0.85. From a start of 0.5 this move would reach 0.95
        // and stops at 0.85; the one to the left would reach 0.05 and stops at 0.15.
        tw->mouse_move({at.x + 0.45f * box, at.y}, ui::MouseButton::Left);
        EXPECT_NEAR(split().ratio, 0.85f, 1e-4);
        tw->mouse_move({at.x - 0.45f * box, at.y}, ui::MouseButton::Left);
        EXPECT_NEAR(split().ratio, 0.15f, 1e-4);
        // Back to a tenth of the box from the press point. The ratio is again start + 0.1, so
        // running into the limits has not shifted the drag.
        tw->mouse_move({at.x + box / 10, at.y}, ui::MouseButton::Left);
        tw->mouse_up({at.x + box / 10, at.y});
        EXPECT_FALSE(w().chrome->panel_resize_drag.active());
        EXPECT_NEAR(split().ratio, start + 0.1f, 1e-3);
    }
    // Saved on release: the state file holds the new ratios.
    flush_app_state(w());
    auto saved = load_persisted_state(w().vault.root());
    ASSERT_TRUE(saved && saved->pane_layout);
    // The state file names tab files relative to the vault, so the saved layout is resolved
    // against the root before it is compared with the live one.
    EXPECT_EQ(workspace::layout_resolved_in(*saved->pane_layout, w().vault.root()),
              w().panes->workspace.export_layout());
}

TEST_F(PaneCommandsTest, HeadersFitNarrowPanes) {
    write_text(vault_dir / "A note with a rather long title for a narrow pane.md", "# Long\n");
    start();
    open_path(w().vault.root() / "A note with a rather long title for a narrow pane.md");
    // Four panes side by side next to both sidebars.
    update([](AppWindow& win, auto& cx) {
        win.chrome->right_sidebar_open = true;
        // Three splits of one pane give four. Each divides the pane made by the one before, so the
        // room shrinks from split to split.
        for (int i = 0; i < 3; ++i) split_active_pane(win, SplitDirection::Horizontal, cx);
    });
    tw->draw();
    const auto& ws = w().panes->workspace;
    std::vector<workspace::Uuid> ids = ws.other_pane_ids(ws.active_pane_id);
    ids.push_back(ws.active_pane_id);
    // Listed from left to right as they stand in the header; the running edge check below depends
    // on this order.
    const char* prefixes[] = {"split-h-pane-", "split-v-pane-", "split-ai-pane-",
                              "split-term-pane-", "close-split-pane-"};
    size_t hidden = 0;
    for (const auto& id : ids) {
        SCOPED_TRACE(id.to_string());
        auto title = tw->find("pane-title-" + id.to_string());
        ASSERT_TRUE(title);
        // Starts at the end of the title and moves to the end of each button found, so a button
        // that overlaps the title or its neighbour fails the check.
        float right_edge = title->bounds.origin.x + title->bounds.size.width;
        for (const char* prefix : prefixes) {
            auto button = tw->find(prefix + id.to_string());
            if (!button) {
                // A button that is not found has given way for lack of room. Counting these lets
                // the end of the test prove that the panes really were too narrow.
                ++hidden;
                continue;
            }
            // Every button shown lies whole in the header, after the title.
            EXPECT_GE(button->bounds.origin.x, right_edge);
            right_edge = button->bounds.origin.x + button->bounds.size.width;
        }
        auto pane = tw->find(id == ws.active_pane_id ? "pane-title-" + id.to_string()
                                                     : "inactive-pane-" + id.to_string());
        ASSERT_TRUE(pane);
        if (id != ws.active_pane_id) {
            EXPECT_LE(right_edge, pane->bounds.origin.x + pane->bounds.size.width);
        }
    }
    EXPECT_GT(hidden, 0u);  // these panes are too narrow for all five buttons
    screenshot("panes-narrow");
}

TEST_F(PaneCommandsTest, Screenshots) {
    start();
    open_path(alpha);
    tw->draw();
    // One pane: no header and no border.
    EXPECT_FALSE(tw->find("split-h-pane-" + active().to_string()));
    screenshot("panes-single");

    update(
        [](AppWindow& win, auto& cx) { split_active_pane(win, SplitDirection::Horizontal, cx); });
    // Opens in the right pane, which the split made active; the left one keeps Alpha and is drawn
    // as a preview.
    open_path(beta);
    workspace::Uuid right = active(), left = other();
    ASSERT_TRUE(tw->find("split-h-pane-" + right.to_string()));
    // Its bounds are used again for the click at the end. The split in between divides only the
    // right pane, so the centre found here still lies in the left one.
    auto inactive = tw->find("inactive-pane-" + left.to_string());
    ASSERT_TRUE(inactive);
    EXPECT_EQ(inactive->style.border_color, w().roles().border);
    EXPECT_NE(inactive->text.find("○ Alpha (点击激活此窗格)"), std::string::npos);
    EXPECT_NE(inactive->text.find("Links to [[Beta]]."), std::string::npos);
    screenshot("panes-horizontal");

    update([](AppWindow& win, auto& cx) {
        split_pane_with_terminal(win, SplitDirection::Vertical, cx);
    });
    ASSERT_TRUE(
        tw->find("split-divider-v-" +
                 w().panes->workspace.center_panes.as_split()->second->as_split()->id.to_string()));
    screenshot("panes-vertical");

    // A press on an inactive pane makes it active.
    tw->mouse_down(inactive->bounds.center());
    tw->mouse_up(inactive->bounds.center());
    EXPECT_EQ(active(), left);
    EXPECT_EQ(w().doc->title, "Alpha");
    // find() looks at what was last drawn, so a new frame is needed before checking that the
    // preview is gone.
    tw->draw();
    EXPECT_FALSE(tw->find("inactive-pane-" + left.to_string()));
}

}  // namespace
}  // namespace pane_commands_test
