/*
 * Runs the commands that create, open and copy notes and board files inside a test window, then
 * checks what reached the disk, the open document, the status line and the toasts. Commands run
 * inside update(), mostly called directly, once through the tree's context menu. The clock and the
 * clipboard are part of the environment handed to open(), so a test that replaces either must do
 * so before the window exists. Steps within a test build on each other: files, flags and clipboard
 * text left by one step are what the next one is measured against.
 */
#include "ui/dialogs/stats/stats_state.hpp"
#include "ui/file_tree/note_commands.hpp"

#include <fmt/format.h>

#include "ombrix/canvas/canvas_document.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/window_fixture.hpp"

namespace note_commands_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// Keeps only the last item written, in memory. A refused copy can therefore be recognised by the
// earlier text still being there.
class RecordingClipboard final : public Clipboard {
public:
    std::optional<ClipboardItem> read() override { return item; }
    core::VoidResult write(ClipboardItem i) override {
        item = std::move(i);
        return {};
    }
    // Gives "" both when nothing was written and when the item carries no text, so an empty result
    // does not tell the two apart.
    std::string text() const { return item ? item->text().value_or("") : ""; }
    std::optional<ClipboardItem> item;
};

class NoteCommandsTest : public WindowFixture {
protected:
    // Shared with the window's environment, so the test can read what a command wrote while the
    // window is still open.
    std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();

    void open_with_clipboard() {
        AppEnvironment env = environment();  // 2025-03-14 09:00
        env.clipboard = clipboard;
        open(std::move(env));
    }
    // Needs at least one toast to have been raised, since back() on an empty list is undefined.
    const ToastNotification& last_toast() { return w().feedback->toasts.back(); }
};

TEST_F(NoteCommandsTest, TimeStampedNotesTakeTheMinuteAndTheNextFreeName) {
    open();
    update([](AppWindow& win, auto& cx) { create_unique_note(win, nullptr, cx); });
    fs::path first = vault_dir / "202503140900.md";
    // The minute 2025-03-14 09:00 appears as 202503140900 in the id and heading, and spelled out
    // in "created".
    EXPECT_EQ(read_text(first),
              "---\nid: \"202503140900\"\ncreated: \"2025-03-14 09:00\"\ntags: [zettel]\n---\n"
              "# 202503140900\n\n");
    EXPECT_EQ(w().doc->path, first);
    EXPECT_TRUE(w().doc->is_editing);
    EXPECT_EQ(w().feedback->status_message, "已创建唯一编码笔记 202503140900");

    // The same minute again: the name gets a number, the stamp inside does not.
    update([](AppWindow& win, auto& cx) { create_unique_note(win, nullptr, cx); });
    fs::path second = vault_dir / "202503140900 1.md";
    EXPECT_EQ(read_text(second), read_text(first));
    EXPECT_EQ(w().doc->path, second);
    EXPECT_EQ(w().feedback->status_message, "已创建唯一编码笔记 202503140900 1");
}

// With no time to format, the word Zettel fills each place the stamp would take: file name, id,
// created and heading.
TEST_F(NoteCommandsTest, TimeStampedNoteWithoutAClockIsNamedZettel) {
    AppEnvironment env = environment();
    env.clock = [] { return std::optional<core::LocalDateTime>(); };
    open(std::move(env));
    update([](AppWindow& win, auto& cx) { create_unique_note(win, nullptr, cx); });
    EXPECT_EQ(read_text(vault_dir / "Zettel.md"),
              "---\nid: \"Zettel\"\ncreated: \"Zettel\"\ntags: [zettel]\n---\n# Zettel\n\n");
}

// The stats dialog flag serves as a probe here: it must go false when a note is opened, and stay
// true when the command does nothing or fails.
TEST_F(NoteCommandsTest, MissingLinkTargetsAreCreatedOnceAndInsideTheVault) {
    open();
    const std::string beta = read_text(vault_dir / "Beta.md");
    update([](AppWindow& win, auto& cx) {
        win.stats->stats_modal_open = true;
        create_missing_note_from_link(win, "   ", cx);
    });
    EXPECT_TRUE(w().stats->stats_modal_open);  // blank: nothing at all
    EXPECT_EQ(w().doc->path, vault_dir / "Alpha.md");

    // A name that resolves opens that note and writes nothing.
    update([](AppWindow& win, auto& cx) { create_missing_note_from_link(win, " beta ", cx); });
    EXPECT_EQ(w().doc->path, vault_dir / "Beta.md");
    // The flag was still true from the blank call, so it was this call that closed the dialog. "
    // beta " reaches Beta.md despite the blanks and the lower case.
    EXPECT_FALSE(w().stats->stats_modal_open);
    EXPECT_EQ(read_text(vault_dir / "Beta.md"), beta);

    update([](AppWindow& win, auto& cx) {
        win.stats->stats_modal_open = true;
        create_missing_note_from_link(win, " New Idea ", cx);
    });
    EXPECT_EQ(read_text(vault_dir / "New Idea.md"), "# New Idea\n\n> 从知识库断链体检自动补建\n");
    EXPECT_EQ(w().doc->path, vault_dir / "New Idea.md");
    EXPECT_FALSE(w().stats->stats_modal_open);
    EXPECT_TRUE(w().graph.find("New Idea"));  // the graph knows the new note

    // A link text that climbs out of the vault writes nothing and says why.
    update([](AppWindow& win, auto& cx) {
        win.stats->stats_modal_open = true;
        create_missing_note_from_link(win, "../Outside", cx);
    });
    // "../Outside" taken from the vault's root would land here, one level up, with .md added.
    EXPECT_FALSE(fs::exists(dir / "Outside.md"));
    EXPECT_TRUE(w().stats->stats_modal_open);
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // reason after it open.
    EXPECT_EQ(w().feedback->status_message.rfind("创建失败: ", 0), 0u)
        << w().feedback->status_message;
}

TEST_F(NoteCommandsTest, AdjacentDailyNotesStepFromTheOpenDateOrToday) {
    struct Case {
        const char* open_note;  // vault-relative; empty keeps the start note
        // Counted in days from the open note's date. Going back from 2026-03-01 gives 02-28, while
        // going on from 2024-02-28 gives 02-29, as 2024 is a leap year.
        int64_t offset;
        const char* expected;  // the daily note opened
        int32_t year;
        int32_t month;
    } cases[] = {
        {"Daily/2026-03-01.md", -1, "2026-02-28", 2026, 2},
        {"Daily/2024-02-28.md", +1, "2024-02-29", 2024, 2},
        {"Daily/2025-12-31.md", +1, "2026-01-01", 2026, 1},
        {"Alpha.md", -1, "2025-03-13", 2025, 3},  // not a date: from today
    };
    // Only the starting notes are written. The expected days do not exist yet, so the heading
    // checked below must come from the command itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open_note);
        write_text(vault_dir / c.open_note, "# x\n");
    }
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open_note);
        update([&](AppWindow& win, auto& cx) {
            open_note(win, vault_dir / c.open_note, cx);
            open_adjacent_daily_note(win, c.offset, nullptr, cx);
        });
        fs::path expected = vault_dir / "Daily" / (std::string(c.expected) + ".md");
        EXPECT_EQ(w().doc->path, expected);
        EXPECT_NE(read_text(expected).find(std::string("# ") + c.expected + " 日记"),
                  std::string::npos);
        // The sidebar calendar has to follow the opened day, also over a year's end: 2025-12-31
        // plus one day shows month 1 of 2026.
        EXPECT_EQ(w().right_sidebar->calendar_year, c.year);
        EXPECT_EQ(w().right_sidebar->calendar_month, c.month);
    }
    // An existing daily note is opened as it is.
    write_text(vault_dir / "Daily" / "2026-03-02.md", "kept\n");
    update([&](AppWindow& win, auto& cx) {
        open_note(win, vault_dir / "Daily" / "2026-03-01.md", cx);
        open_adjacent_daily_note(win, +1, nullptr, cx);
    });
    // Had the command written its starter text over an existing day, "kept" would be gone.
    EXPECT_EQ(read_text(vault_dir / "Daily" / "2026-03-02.md"), "kept\n");
}

TEST_F(NoteCommandsTest, CopyCommandsPutTheOpenNoteOnTheClipboard) {
    write_text(vault_dir / "Notes" / "Meta.md", "---\ntags: [a]\n---\n# Meta\n\nSaved.\n");
    write_text(vault_dir / "Board.canvas", "{}");
    open_with_clipboard();
    update([&](AppWindow& win, auto& cx) {
        open_note(win, vault_dir / "Notes" / "Meta.md", cx);
        // The text in memory now differs from the file and has no frontmatter, so the copies below
        // show which source each part comes from.
        win.doc->raw_text = "# Meta\n\nEdited, not saved.\n";
        win.doc->note_dirty = true;
        copy_current_wikilink(win, cx);
    });
    EXPECT_EQ(clipboard->text(), "[[Meta]]");
    EXPECT_EQ(last_toast().message, "已复制双链 [[Meta]]");
    EXPECT_EQ(last_toast().kind, ToastKind::Success);

    update(
        [](AppWindow& win, auto& cx) { copy_current_note_markdown(win, MarkdownCopy::Body, cx); });
    // "Edited, not saved." proves the body is taken from the open document and not from the file,
    // which still says "Saved."
    EXPECT_EQ(clipboard->text(), "# Meta\n\nEdited, not saved.\n");
    EXPECT_EQ(last_toast().message, "已复制正文 Markdown");
    update([](AppWindow& win, auto& cx) {
        copy_current_note_markdown(win, MarkdownCopy::WithFrontmatter, cx);
    });
    // The tags come back although raw_text lacks them: the frontmatter is joined to the unsaved
    // body at copying time.
    EXPECT_EQ(clipboard->text(), "---\ntags: [a]\n---\n# Meta\n\nEdited, not saved.\n");
    EXPECT_EQ(last_toast().message, "已复制完整 Markdown（含属性）");

    update([](AppWindow& win, auto& cx) { copy_current_relative_path(win, cx); });
    EXPECT_EQ(clipboard->text(), "Notes/Meta.md");
    EXPECT_EQ(last_toast().message, "已复制相对路径 Notes/Meta.md");

    // A title with blanks around it is trimmed; English messages by locale.
    update([](AppWindow& win, auto& cx) {
        win.doc->title = "  Meta  ";
        // The locale field and the active message code are separate state, so both are switched
        // before the English text is expected.
        win.appearance->locale = "en-US";
        win.appearance->i18n.set_active_code("en-US");
        copy_current_wikilink(win, cx);
    });
    EXPECT_EQ(clipboard->text(), "[[Meta]]");
    EXPECT_EQ(last_toast().message, "Copied wikilink [[Meta]]");

    // A board is not a note: its source is not copied.
    update([&](AppWindow& win, auto& cx) {
        open_file_by_path_internal(win, vault_dir / "Board.canvas", vault::NodeType::Canvas, cx);
        copy_current_note_markdown(win, MarkdownCopy::Body, cx);
    });
    // This is still the wikilink from the step before, which shows that the refused copy wrote
    // nothing.
    EXPECT_EQ(clipboard->text(), "[[Meta]]");
    EXPECT_EQ(last_toast().kind, ToastKind::Warning);
    EXPECT_EQ(last_toast().message, "Only Markdown notes support copying source");
}

TEST_F(NoteCommandsTest, BoardFilesAreCreatedWithStarterContentAndOpened) {
    write_text(vault_dir / "Notes" / "Inbox.md", "# Inbox\n");
    open();
    // From the menu of a collapsed folder: the folder opens, the menu closes.
    update([&](AppWindow& win, auto&) {
        win.tree->collapsed_folders = {vault_dir / "Notes"};
        // The collapsed set was changed directly, so rows cached from the earlier state must be
        // dropped before a click relies on them.
        win.tree->tree_rows_cache.invalidate();
    });
    ASSERT_TRUE(tw->click("tree-row-0", ui::MouseButton::Right));
    ASSERT_TRUE(tw->click("ctx-new-canvas"));
    fs::path canvas = vault_dir / "Notes" / "未命名白板.canvas";
    // The template's title equals the file's stem, and the whole file is compared, not just its
    // beginning.
    EXPECT_EQ(read_text(canvas),
              canvas::CanvasDocument::default_template("未命名白板").to_json_pretty());
    EXPECT_EQ(w().doc->path, canvas);
    EXPECT_EQ(w().doc->view_kind, ViewKind::Canvas);
    EXPECT_FALSE(w().tree->collapsed_folders.contains(vault_dir / "Notes"));
    EXPECT_FALSE(w().tree->tree_context_menu);

    struct Case {
        void (*create)(AppWindow&, const std::optional<fs::path>&, WindowCx&);
        // The canvas made from the menu already holds the plain name, so the next one gets " 1".
        // The base and the drawing are the first of their kind in the folder and get no number.
        const char* second_name;
        ViewKind kind;
        const char* starts_with;
    } cases[] = {
        {&create_canvas_in, "未命名白板 1.canvas", ViewKind::Canvas, "{"},
        {&create_base_in, "数据库.base", ViewKind::Base, "{\n  \"title\": \"知识库多维表\""},
        {&create_drawing_in, "Drawing.draw", ViewKind::Drawing, "{\n  \"shapes\": []\n}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second_name);
        update([&](AppWindow& win, auto& cx) { c.create(win, vault_dir / "Notes", cx); });
        fs::path made = vault_dir / "Notes" / c.second_name;
        // Only the opening characters are compared; the full text is printed on a mismatch.
        EXPECT_EQ(read_text(made).rfind(c.starts_with, 0), 0u) << read_text(made);
        EXPECT_EQ(w().doc->path, made);
        EXPECT_EQ(w().doc->view_kind, c.kind);
    }
}

}  // namespace
}  // namespace note_commands_test
