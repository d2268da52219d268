/*
 * Drives the app's window over a vault on disk and checks what the right sidebar shows for each of
 * its tabs. A test writes its notes, calls open(), changes window state through update() or clicks
 * an element by id, then compares the text, style or presence of elements in the drawn frame.
 * Where an action edits notes, the files are read back and the status message is compared as well.
 * Files written to disk after open() need the tree refreshed and the sidebar's lists forced to
 * reload, while writes made through the vault object are expected to show up without a forced
 * reload.
 */
#include <fmt/format.h>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/tag_rename/tag_rename_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/search/search_state.hpp"
#include "ui/window_fixture.hpp"

namespace right_sidebar_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// Helpers shared by the sidebar tests. They all work on the open window, so open() has to run
// before any of them.
class RightSidebarTest : public WindowFixture {
protected:
    // Opens the panel and the note in one update, so the next frame sees both changes together.
    void open_at(const fs::path& note) {
        update([&](AppWindow& win, auto& cx) {
            win.chrome->right_sidebar_open = true;
            open_note(win, note, cx);
        });
    }
    // Sets the tab field directly instead of clicking its button, so whatever a click does on top,
    // such as the Tasks button's own scan, does not run here. notify() asks for the redraw.
    void show_tab(RightPanelTab tab) {
        update([&](AppWindow& win, auto& cx) {
            win.chrome->right_sidebar_open = true;
            win.right_sidebar->right_panel_tab = tab;
            cx.notify();
        });
    }
    // Replaces the whole filter text rather than typing into it; an earlier filter leaves nothing
    // behind.
    void set_filter(const std::string& text) {
        update([&](AppWindow& win, auto& cx) {
            win.update_editor(
                win.right_sidebar->sidebar_filter_input, cx.app(),
                [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(text, ecx); });
            cx.notify();
        });
    }
    // Checks that the element exists before clicking, then draws so that the caller's next lookup
    // sees the result. A failed ASSERT returns from this helper only, and the calling test runs
    // on.
    void click(std::string_view id) {
        ASSERT_TRUE(tw->find(id)) << id;
        ASSERT_TRUE(tw->click(id)) << id;
        tw->draw();
    }
    // An element's text is that of its parts run together without separators: "← Alpha", "L3" and
    // the line itself read as "← AlphaL3Links to [[Beta]].". A missing element gives a marker with
    // its id, so a failed comparison says what was not found.
    std::string text_of(std::string_view id) {
        auto e = tw->find(id);
        return e ? e->text : std::string("<missing " + std::string(id) + ">");
    }
    std::string status() { return w().feedback->status_message; }
};

// ---- frame and refresh ----

TEST_F(RightSidebarTest, TabClicksRefreshOnlyTheirOwnData) {
    open();
    open_at(vault_dir / "Alpha.md");
    auto passes = [&] { return w().right_sidebar->sidebar_data_passes; };

    // Opening the window and the note may already have scanned, so only differences from this
    // count are compared.
    uint64_t before = passes();
    click("right-tab-tasks");
    EXPECT_EQ(passes(), before + 1);
    click("right-tab-tasks");  // the same tab again scans again
    EXPECT_EQ(passes(), before + 2);
    click("right-tab-outline");  // no scan of its own: the next frame's check does it
    EXPECT_EQ(passes(), before + 3);
    // Another frame with the same tab and note finds its data current and does not scan.
    tw->draw();
    EXPECT_EQ(passes(), before + 3);

    // A closed panel scans nothing, whatever changes.
    click("right-sidebar-collapse-btn");
    EXPECT_FALSE(tw->find("right-sidebar"));
    // Changes both the tab and the note while the panel is closed, which leaves the loaded data
    // stale in two ways.
    update([](AppWindow& win, auto& cx) {
        win.right_sidebar->right_panel_tab = RightPanelTab::Links;
        open_note(win, win.vault.root() / "Beta.md", cx);
    });
    EXPECT_EQ(passes(), before + 3);
    // Opening it with a stale key refreshes on the next frame.
    update([](AppWindow& win, auto& cx) {
        win.chrome->right_sidebar_open = true;
        cx.notify();
    });
    // One pass covers both changes made while the panel was closed.
    EXPECT_EQ(passes(), before + 4);
    EXPECT_EQ(w().right_sidebar->sidebar_data_title, "Beta");
}

TEST_F(RightSidebarTest, LinksTabFollowsTheOpenNote) {
    open();
    show_tab(RightPanelTab::Links);
    open_at(vault_dir / "Beta.md");
    EXPECT_EQ(text_of("backlink-mention-0"), "← AlphaL3Links to [[Beta]].");
    open_at(vault_dir / "Alpha.md");
    EXPECT_FALSE(tw->find("backlink-mention-0"));
    EXPECT_EQ(text_of("forward-Beta"), "→ Beta");
}

TEST_F(RightSidebarTest, TabStripLabelsAndTheAgentSlot) {
    // Three headings on three different levels; all of them count, which gives the 3 in the tab's
    // label.
    write_text(vault_dir / "Doc.md", "# One\n\n## Two\n\ntext\n\n### Three\n");
    open();
    open_at(vault_dir / "Doc.md");
    show_tab(RightPanelTab::Tasks);
    // The heading count shows on the Outline tab whatever tab is selected.
    EXPECT_EQ(text_of("right-tab-outline"), "大纲(3)");
    EXPECT_EQ(text_of("right-tab-ai"), "🤖AI");
    auto tasks = tw->find("right-tab-tasks");
    auto links = tw->find("right-tab-links");
    ASSERT_TRUE(tasks && links);
    // The selected tab is told apart by its background and peach text; an unselected one has faint
    // text.
    EXPECT_EQ(tasks->style.background, w().roles().border);
    EXPECT_EQ(tasks->style.text.color, w().roles().peach);
    EXPECT_EQ(links->style.text.color, w().roles().text_faint);

    // The agent tab replaces the scrolling list and the filter bar with its own panel, so neither
    // may remain in the frame.
    click("right-tab-ai");
    EXPECT_FALSE(tw->find("right-sidebar-scroll"));
    EXPECT_FALSE(tw->find("right-panel-filter-input"));
    EXPECT_TRUE(tw->find("acp-panel"));
}

// ---- links ----

TEST_F(RightSidebarTest, LinksRowsCountsAndMissingTargets) {
    write_text(vault_dir / "Target.md", "# Target\n\nSee [[Ideas]] and [[Alpha]].\n");
    write_text(vault_dir / "Source.md", "[[Target]] once\n\nand [[target|again]]\n");
    open();
    show_tab(RightPanelTab::Links);
    open_at(vault_dir / "Target.md");

    // Two linking lines of one note: two mention rows, no name row, and a
    // count of one linking note.
    EXPECT_EQ(text_of("backlink-mention-0"), "← SourceL1[[Target]] once");
    EXPECT_EQ(text_of("backlink-mention-1"), "← SourceL3and [[target|again]]");
    EXPECT_FALSE(tw->find("backlink-Source"));
    // The scroll area's text begins with the section heading, and the arrow right after the count
    // belongs to the first row.
    EXPECT_TRUE(text_of("right-sidebar-scroll").starts_with("反向链接 (Backlinks - 1)←"));

    // No Ideas note exists yet, so its row is marked as one to be created, while Alpha exists and
    // gets a plain arrow.
    EXPECT_EQ(text_of("forward-Ideas"), "✨ Ideas待创建");
    EXPECT_EQ(text_of("forward-Alpha"), "→ Alpha");

    // A note that links fifty times fills the mention scan; later linkers
    // show once each by name, and the count is of linking notes.
    std::string flood;
    // Sixty linking lines against a limit of fifty mentions: Flood alone uses up the limit, and
    // Source, which had two mention rows before, falls back to a single name row.
    for (int i = 0; i < 60; ++i) flood += fmt::format("line {} [[Target]]\n", i);
    write_text(vault_dir / "Flood.md", flood);
    // The file was written straight to disk, so the tree is refreshed first, then the graph is
    // indexed from the vault, and last the sidebar's lists are reloaded. The open note and the tab
    // stay the same, hence the forced refresh.
    update([](AppWindow& win, auto& cx) {
        win.vault.refresh_tree();
        win.graph.index_vault(win.vault);
        force_refresh_right_sidebar_data(win);
        cx.notify();
    });
    // Fifty cards are more than a screenful: the last ones are built once
    // the sidebar is scrolled to them.
    EXPECT_TRUE(tw->find("backlink-mention-0"));
    EXPECT_FALSE(tw->find("backlink-mention-49"));
    // The offset is far larger than the content, so the view ends up at the bottom without the
    // test knowing any row heights.
    w().right_sidebar->sidebar_scroll.set_offset({0, 1e7f});
    // Drawing new rows can call for a further frame. The first pass always runs, later ones only
    // while the window asks for a frame, and six is the upper bound so that the loop ends even if
    // it never settles.
    for (int i = 0; i < 6 && (i == 0 || tw->window().needs_frame()); ++i) {
        tw->window().refresh();
        tw->draw();
    }
    EXPECT_TRUE(tw->find("backlink-mention-49"));
    EXPECT_FALSE(tw->find("backlink-mention-50"));
    EXPECT_EQ(text_of("backlink-Source"), "← Source");
    // Flood already has mention rows, so it gets no name row, but it still counts as one of the
    // two linking notes.
    EXPECT_FALSE(tw->find("backlink-Flood"));
    EXPECT_EQ(w().right_sidebar->backlink_mentions.size(), 50u);
    EXPECT_TRUE(text_of("right-sidebar-scroll").starts_with("反向链接 (Backlinks - 2)←"));

    // Once the missing note exists the row turns into a plain link.
    update([&](AppWindow& win, auto& cx) {
        // This ASSERT leaves only the lambda; the check on the row below is what fails the test if
        // the write did not work.
        ASSERT_TRUE(win.vault.write_note(vault_dir / "Ideas.md", "# Ideas\n"));
        win.vault.refresh_tree();
        cx.notify();
    });
    EXPECT_EQ(text_of("forward-Ideas"), "→ Ideas");
}

// A link by path, by name with a shared name, or to an attachment names
// the same file in the status bar, the Links tab's rows and its counts.
TEST_F(RightSidebarTest, LinksByPathCountInEveryView) {
    write_text(vault_dir / "Daily/2026-12-16.md", "# Day\n\nBack to [[Welcome]].\n");
    // Three links of different kinds: by path to a note with a unique name, to an attachment, and
    // by path to a note whose name is shared with one in the root.
    write_text(vault_dir / "Welcome.md",
               "Today: [[Daily/2026-12-16]]\n\nManual: [[files/manual.pdf]]\n\nSee [[sub/b]].\n");
    write_text(vault_dir / "files/manual.pdf", "%PDF");
    write_text(vault_dir / "sub/b.md", "in a folder\n");
    write_text(vault_dir / "b.md", "in the root\n");
    open();
    show_tab(RightPanelTab::Links);
    open_at(vault_dir / "Welcome.md");
    // The attachment is no graph node: two notes linked, one linking.
    EXPECT_EQ(text_of("status-links-jump"), "🔗 2 出链 / 1 反链");
    // Each row names its note by the shortest link that opens it.
    EXPECT_EQ(text_of("forward-2026-12-16"), "→ 2026-12-16");
    // The name b alone would be ambiguous, so the folder stays in the label; the daily note's name
    // is unique and needs none.
    EXPECT_EQ(text_of("forward-sub/b"), "→ sub/b");
    EXPECT_FALSE(tw->find("forward-files/manual.pdf"));
    EXPECT_TRUE(text_of("right-sidebar-scroll").starts_with("反向链接 (Backlinks - 1)←"));

    open_at(vault_dir / "Daily/2026-12-16.md");
    EXPECT_EQ(text_of("status-links-jump"), "🔗 1 出链 / 1 反链");
    EXPECT_EQ(text_of("backlink-mention-0"), "← WelcomeL1Today: [[Daily/2026-12-16]]");
    EXPECT_TRUE(text_of("right-sidebar-scroll").starts_with("反向链接 (Backlinks - 1)←"));

    // Of two notes named b, the link by path counts for the one in sub/.
    open_at(vault_dir / "sub/b.md");
    EXPECT_EQ(text_of("status-links-jump"), "🔗 0 出链 / 1 反链");
    open_at(vault_dir / "b.md");
    EXPECT_EQ(text_of("status-links-jump"), "🔗 0 出链 / 0 反链");
}

TEST_F(RightSidebarTest, LinkingMentionsChangesFilesAndRefreshesTheList) {
    write_text(vault_dir / "Target.md", "# Target\n");
    // Two mentions here and one in Other give rows 0, 1 and 2 in that order.
    write_text(vault_dir / "Mention.md", "Target is here.\nTarget again.\n");
    write_text(vault_dir / "Other.md", "About Target.\n");
    open();
    show_tab(RightPanelTab::Links);
    open_at(vault_dir / "Target.md");
    EXPECT_EQ(text_of("unlinked-mention-0"), "📄 Mention :1🔗 链接Target is here.");
    EXPECT_EQ(text_of("unlinked-mention-2"), "📄 Other :1🔗 链接About Target.");

    click("unlinked-link-btn-0");
    EXPECT_EQ(read_text(vault_dir / "Mention.md"), "[[Target]] is here.\nTarget again.\n");
    EXPECT_EQ(status(), "已将 Mention 中的提及转为 [[Target]]");
    // The list follows the file: the converted line is gone, so the same
    // button now stands for the mention it shows.
    EXPECT_EQ(text_of("unlinked-mention-0"), "📄 Mention :2🔗 链接Target again.");
    EXPECT_FALSE(tw->find("unlinked-mention-2"));
    // The graph follows at once.
    EXPECT_TRUE(tw->find("backlink-mention-0"));

    click("unlinked-link-all-btn");
    EXPECT_EQ(read_text(vault_dir / "Mention.md"), "[[Target]] is here.\n[[Target]] again.\n");
    EXPECT_EQ(read_text(vault_dir / "Other.md"), "About [[Target]].\n");
    // The message counts changed notes: one line in Mention and one in Other were left, so two.
    EXPECT_EQ(status(), "已将 2 篇笔记中的提及全部转为 [[Target]]");
    // With no mentions left, the button for linking all of them goes too and a placeholder text
    // takes the list's place.
    EXPECT_FALSE(tw->find("unlinked-mention-0"));
    EXPECT_FALSE(tw->find("unlinked-link-all-btn"));
    EXPECT_TRUE(text_of("right-sidebar-scroll").find("暂无未加 [[]] 的纯文本提及") !=
                std::string::npos);
}

TEST_F(RightSidebarTest, GoingBackToANoteShowsItsListsAsTheVaultIsNow) {
    write_text(vault_dir / "Target.md", "# Target\n");
    write_text(vault_dir / "Mention.md", "Target is here.\n");
    open();
    show_tab(RightPanelTab::Links);
    open_at(vault_dir / "Target.md");
    EXPECT_EQ(text_of("unlinked-mention-0"), "📄 Mention :1🔗 链接Target is here.");
    // Row 1 has to be absent both now and after the round trip below, which shows that reloading
    // replaces the list instead of adding to it.
    EXPECT_FALSE(tw->find("unlinked-mention-1"));
    EXPECT_FALSE(tw->find("backlink-mention-0"));
    open_at(vault_dir / "Alpha.md");
    open_at(vault_dir / "Target.md");
    EXPECT_EQ(text_of("unlinked-mention-0"), "📄 Mention :1🔗 链接Target is here.");
    EXPECT_FALSE(tw->find("unlinked-mention-1"));

    // A note the program writes while another one is shown.
    open_at(vault_dir / "Alpha.md");
    // Only the vault's own write is called, with no tree refresh, graph indexing or forced reload.
    // Returning to Target must be enough to show both the new mention and the new link.
    update([&](AppWindow& win, auto&) {
        ASSERT_TRUE(win.vault.write_raw(vault_dir / "Beta.md", "Target too.\nSee [[Target]].\n"));
    });
    open_at(vault_dir / "Target.md");
    EXPECT_NE(text_of("unlinked-mention-0").find("Target too."), std::string::npos)
        << text_of("unlinked-mention-0");
    EXPECT_NE(text_of("backlink-mention-0").find("See [[Target]]."), std::string::npos)
        << text_of("backlink-mention-0");
}

// ---- tasks ----

TEST_F(RightSidebarTest, TasksCapTickAndStaleLines) {
    std::string many;
    // Five tasks more than the list's limit of eighty, so rows 0 to 79 exist and row 80 does not.
    // Task numbers start at 0 and file lines at 1, which puts task 79 on L80.
    for (int i = 0; i < 85; ++i) many += fmt::format("- [ ] task {}\n", i);
    write_text(vault_dir / "Many.md", many);
    open();
    show_tab(RightPanelTab::Tasks);
    // Eighty task cards are more than a screenful: the last ones are built
    // once the sidebar is scrolled to them.
    EXPECT_TRUE(tw->find("vault-task-item-0"));
    EXPECT_FALSE(tw->find("vault-task-item-79"));
    w().right_sidebar->sidebar_scroll.set_offset({0, 1e7f});
    for (int i = 0; i < 6 && (i == 0 || tw->window().needs_frame()); ++i) {
        tw->window().refresh();
        tw->draw();
    }
    EXPECT_TRUE(tw->find("vault-task-item-79"));
    EXPECT_FALSE(tw->find("vault-task-item-80"));
    EXPECT_EQ(text_of("vault-task-item-79"), "📄 Many : L80✓ 勾选完成task 79");

    fs::remove(vault_dir / "Many.md");
    write_text(vault_dir / "Todo.md", "# Todo\n- [ ] one\n- [ ] two\n- [ ] three\n");
    update([](AppWindow& win, auto& cx) {
        win.vault.refresh_tree();
        force_refresh_right_sidebar_data(win);
        cx.notify();
    });
    EXPECT_EQ(text_of("vault-task-item-0"), "📄 Todo : L2✓ 勾选完成one");

    click("vault-task-check-0");
    EXPECT_EQ(read_text(vault_dir / "Todo.md"), "# Todo\n- [x] one\n- [ ] two\n- [ ] three\n");
    EXPECT_EQ(status(), "已完成 Todo 第 2 行待办");
    EXPECT_EQ(text_of("vault-task-item-0"), "📄 Todo : L3✓ 勾选完成two");
    EXPECT_FALSE(tw->find("vault-task-item-2"));

    // Another program put a different task on line 3: the listed one is not
    // there any more, so nothing is ticked and the list is read again.
    update([&](AppWindow& win, auto&) {
        ASSERT_TRUE(win.vault.write_raw(vault_dir / "Todo.md",
                                        "# Todo\n- [x] one\n- [ ] other\n- [ ] three\n"));
    });
    click("vault-task-check-0");
    EXPECT_EQ(read_text(vault_dir / "Todo.md"), "# Todo\n- [x] one\n- [ ] other\n- [ ] three\n");
    EXPECT_EQ(status(), "未找到可勾选的未完成待办行");
    EXPECT_EQ(text_of("vault-task-item-0"), "📄 Todo : L3✓ 勾选完成other");
}

TEST_F(RightSidebarTest, TickingATaskOfTheOpenNoteKeepsItsUnsavedEdit) {
    write_text(vault_dir / "Todo.md", "- [ ] one\n");
    open();
    open_at(vault_dir / "Todo.md");
    show_tab(RightPanelTab::Tasks);
    // Editor content, raw text and dirty flag are set together to stand for an unsaved edit; the
    // file on disk still has its single line.
    update([](AppWindow& win, auto& cx) {
        win.update_editor(win.doc->editor, cx.app(), [](MarkdownEditor& e, EditorContext& ecx) {
            e.set_content("- [ ] one\nadded line\n", ecx);
        });
        win.doc->raw_text = "- [ ] one\nadded line\n";
        win.doc->note_dirty = true;
    });
    click("vault-task-check-0");
    // The tick is applied to the unsaved text and the result is saved, so the added line reaches
    // the disk with it and the note is no longer dirty. Ticking the disk version alone would have
    // lost that line.
    EXPECT_EQ(read_text(vault_dir / "Todo.md"), "- [x] one\nadded line\n");
    EXPECT_EQ(w().doc->raw_text, "- [x] one\nadded line\n");
    EXPECT_FALSE(w().doc->note_dirty);
}

TEST_F(RightSidebarTest, TaskLinkJumpsToTheLine) {
    write_text(vault_dir / "Todo.md", "---\ntitle: t\n---\n# Todo\n- [ ] one\n");
    open();
    open_at(vault_dir / "Alpha.md");
    show_tab(RightPanelTab::Tasks);
    click("vault-task-link-0");
    EXPECT_EQ(w().doc->path, vault_dir / "Todo.md");
    EXPECT_TRUE(w().doc->is_editing);
    // Line 5 of the file is line 2 of the body.
    EXPECT_EQ(status(), "已跳转至待办第 2 行");
}

// ---- the filter bar ----

TEST_F(RightSidebarTest, FilterAppliesPerTabAndSurvivesTabSwitches) {
    // One note feeds three tabs: two headings, two tasks and two tags, both of which contain
    // "proj".
    write_text(vault_dir / "Proj.md",
               "# Project SETUP guide\n\n## Notes\n\n- [ ] plan project #project\n- [ ] other "
               "#myproj\n");
    open();
    open_at(vault_dir / "Proj.md");
    show_tab(RightPanelTab::Tags);
    EXPECT_TRUE(tw->find("tag-panel-project"));

    // A filter of spaces only counts as empty: nothing is hidden and no clear button appears.
    set_filter("   ");
    EXPECT_FALSE(tw->find("right-panel-filter-clear"));
    EXPECT_TRUE(tw->find("tag-panel-project"));

    // The filter is compared with tag names without their #, so typing the sign matches nothing.
    set_filter("#proj");
    EXPECT_FALSE(tw->find("tag-panel-project"));
    EXPECT_EQ(text_of("right-sidebar-empty"), "暂无匹配的 #标签");
    // Matching ignores case and finds the text anywhere in the name, at the start of project as
    // well as at the end of myproj.
    set_filter("PROJ");
    EXPECT_TRUE(tw->find("tag-panel-project"));
    EXPECT_TRUE(tw->find("tag-panel-myproj"));

    // Set on the Tags tab and then carried over to Tasks, where it keeps "plan project" and hides
    // the other task.
    set_filter("plan");
    click("right-tab-tasks");
    EXPECT_EQ(w().editor_text(w().right_sidebar->sidebar_filter_input, *app), "plan");
    EXPECT_TRUE(tw->find("vault-task-item-0"));
    EXPECT_FALSE(tw->find("vault-task-item-1"));

    click("right-tab-outline");
    set_filter("setup");
    EXPECT_EQ(text_of("outline-item-0"), "H1Project SETUP guide🔗");
    EXPECT_FALSE(tw->find("outline-item-1"));
    click("right-panel-filter-clear");
    EXPECT_EQ(w().editor_text(w().right_sidebar->sidebar_filter_input, *app), "");
    EXPECT_TRUE(tw->find("outline-item-1"));
}

TEST_F(RightSidebarTest, OutlineRowsJumpAndCopyLinks) {
    write_text(vault_dir / "Doc.md", "# Intro\n\ntext\n\n## Setup\n\nmore\n");
    open();
    open_at(vault_dir / "Doc.md");
    show_tab(RightPanelTab::Outline);
    auto second = tw->find("outline-item-1");
    ASSERT_TRUE(second);
    // A level 2 heading is indented by 20 px.
    EXPECT_EQ(second->style.padding.left, ui::px(20));

    click("outline-item-1");
    EXPECT_EQ(w().doc->jump_heading, "Setup");
    // Moves the pointer away from the row, so the highlight checked next comes from the row being
    // the jump target and not from hovering.
    tw->mouse_move({0, 0});
    tw->draw();
    EXPECT_EQ(tw->find("outline-item-1")->style.background, w().roles().surface_hover);

    // The copy button lies within the heading's row, whose text includes its icon, so its click
    // must not reach the row as well.
    click("outline-copy-link-0");
    EXPECT_EQ(status(), "已复制 [[Doc#Intro]]");
    EXPECT_EQ(w().doc->jump_heading, "Setup");  // copying does not jump
}

// ---- tags ----

TEST_F(RightSidebarTest, TagRowsSearchAndRename) {
    write_text(vault_dir / "Tagged.md", "Some #reading here.\n");
    open();
    show_tab(RightPanelTab::Tags);
    click("tag-rename-reading");
    // The rename button must not also trigger the tag's search.
    EXPECT_FALSE(w().search->search_modal_open);
    EXPECT_EQ(w().tag_rename->tag_rename_source, "reading");
    // Clears the rename source so that the search part starts without a pending rename.
    update([](AppWindow& win, auto&) { win.tag_rename->tag_rename_source.reset(); });

    // Turned on beforehand so that the test can see the click turn it off: #reading stands in the
    // note's body, not in its file name.
    update([](AppWindow& win, auto&) { win.search->search_file_names_only = true; });
    click("tag-panel-reading");
    EXPECT_TRUE(w().search->search_modal_open);
    EXPECT_EQ(w().editor_text(w().search->search_input, *app), "#reading");
    EXPECT_FALSE(w().search->search_file_names_only);
    EXPECT_FALSE(w().search->search_hits.empty());
}

// ---- calendar ----

TEST_F(RightSidebarTest, CalendarMarksStepsAndCreatesDailyNotes) {
    // Five candidates, two of which count: the folder does not matter, but the name must be a
    // zero-padded, real date and the file a Markdown note.
    write_text(vault_dir / "Daily" / "2025-03-10.md", "# day\n");
    write_text(vault_dir / "Notes" / "2025-03-12.md", "# elsewhere\n");
    write_text(vault_dir / "2025-3-5.md", "# no zeros\n");
    write_text(vault_dir / "2025-03-07.canvas", "{}");
    write_text(vault_dir / "2025-02-30.md", "# no such day\n");
    open();  // the clock says 2025-03-14
    open_at(vault_dir / "Notes" / "2025-03-12.md");
    show_tab(RightPanelTab::Calendar);
    const ThemeRoles r = w().roles();

    // The row's text is the lone day 1 behind empty cells, so the week ends on Saturday and the
    // 2nd starts the next row.
    EXPECT_EQ(text_of("cal-week-0"), "1");  // March 2025 begins on a Saturday
    EXPECT_TRUE(tw->find("cal-empty-0-0"));
    // Returns a default style for a missing day, so the failure names the day and the remaining
    // checks still run.
    auto day = [&](const char* key) {
        auto e = tw->find(std::string("cal-day-") + key);
        EXPECT_TRUE(e) << key;
        return e ? e->style : ui::Style{};
    };
    EXPECT_EQ(day("2025-03-10").background, r.surface_raised);  // noted
    EXPECT_EQ(day("2025-03-10").border_color, r.success);
    EXPECT_EQ(day("2025-03-14").border_color, r.warning);  // today
    EXPECT_EQ(day("2025-03-14").text.color, r.warning);
    // This day has a note like the 10th, but being open takes precedence and gives it the accent
    // background.
    EXPECT_EQ(day("2025-03-12").background, r.accent_alt);  // open and noted
    EXPECT_EQ(day("2025-03-12").text.color, r.panel);
    for (const char* plain : {"2025-03-05", "2025-03-07"}) {
        EXPECT_EQ(day(plain).background, r.chrome) << plain;
        EXPECT_EQ(day(plain).border_color, r.surface_raised) << plain;
    }
    EXPECT_EQ(text_of("cal-month-caption"), "本月日记 (2 篇)");
    EXPECT_TRUE(tw->find("cal-list-2025-03-12"));
    EXPECT_FALSE(tw->find("cal-list-2025-3-5"));
    // The name has the right shape, but February has no 30th, so the date is rejected.
    EXPECT_FALSE(w().right_sidebar->calendar_note_dates.contains("2025-02-30"));

    ASSERT_TRUE(tw->save_png((fs::temp_directory_path() / "ombrix_calendar.png").string()));

    // Puts the calendar in December so that the next step has to cross into the new year.
    update([](AppWindow& win, auto&) {
        win.right_sidebar->calendar_year = 2025;
        win.right_sidebar->calendar_month = 12;
    });
    click("cal-next-month");
    EXPECT_EQ(text_of("cal-month-title"), "2026-01");
    // Two steps back from 2026-01 pass 2025-12, which covers the year change in the other
    // direction.
    click("cal-prev-month");
    click("cal-prev-month");
    EXPECT_EQ(text_of("cal-month-title"), "2025-11");
    click("cal-jump-today");
    EXPECT_EQ(text_of("cal-month-title"), "2025-03");

    // The 20th has no note yet, so clicking it creates one in Daily and opens it.
    click("cal-day-2025-03-20");
    fs::path created = vault_dir / "Daily" / "2025-03-20.md";
    EXPECT_TRUE(fs::exists(created));
    EXPECT_EQ(w().doc->path, created);

    // Steps from the open note's date, the 20th, and not from the clock's, which would give the
    // 15th.
    click("cal-next-day-note");
    EXPECT_EQ(w().doc->path, vault_dir / "Daily" / "2025-03-21.md");
    click("cal-today-note");
    EXPECT_EQ(w().doc->path, vault_dir / "Daily" / "2025-03-14.md");
}

// ---- screenshots on the demo vault ----

class DemoVaultSidebarTest : public RightSidebarTest {
protected:
    // Replaces the inherited SetUp without calling it. The demo vault is copied, so whatever the
    // tests do to notes leaves the source tree unchanged.
    void SetUp() override {
        fs::create_directories(home);
        fs::copy(fs::path(OMBRIX_SOURCE_DIR) / "demo_vault", vault_dir,
                 fs::copy_options::recursive);
    }
};

TEST_F(DemoVaultSidebarTest, EveryTabOnTheDemoVault) {
    AppEnvironment env = environment();
    env.clock = core::fixed_date_provider({.year = 2026, .month = 12, .day = 16, .hour = 9});
    // Fixes the date before the window opens, so that the calendar starts on December 2026 and
    // lists the demo note checked at the end.
    open(std::move(env));
    open_at(vault_dir / "Welcome.md");
    const std::pair<const char*, const char*> tabs[] = {
        {"right-tab-links", "links"},       {"right-tab-outline", "outline"},
        {"right-tab-tasks", "tasks"},       {"right-tab-tags", "tags"},
        {"right-tab-calendar", "calendar"}, {"right-tab-ai", "ai"},
    };
    // Each tab is drawn by click() and then saved under its own name in the temp directory. The
    // images are not compared with anything; only a failed save stops the test.
    for (const auto& [id, name] : tabs) {
        click(id);
        auto shot = fs::temp_directory_path() / fmt::format("ombrix_sidebar_{}.png", name);
        ASSERT_TRUE(tw->save_png(shot.string())) << name;
    }
    // The loop ended on the agent tab, so each list is selected again before its rows are looked
    // up.
    click("right-tab-links");
    EXPECT_TRUE(tw->find("backlink-mention-0"));
    EXPECT_TRUE(tw->find("forward-wiki-link"));
    click("right-tab-tasks");
    EXPECT_TRUE(tw->find("vault-task-item-0"));
    click("right-tab-calendar");
    EXPECT_TRUE(tw->find("cal-list-2026-12-16"));
}

}  // namespace
}  // namespace right_sidebar_test
