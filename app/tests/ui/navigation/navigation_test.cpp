/*
 * Drives a window over a small vault and checks how a user gets around in it and acts on notes
 * without typing: ticking tasks, jumping to headings and lines, walking the history, opening a
 * random note, focus writing and hover cards. A test usually writes its notes first, then calls
 * open(), and from there acts through update() or by clicking elements. Results are read from the
 * window's state, from the status message, or from the file on disk where a write matters. Block
 * indices tie the parts together: the parsed document, the checkbox ids and the folded headings
 * all count the same blocks.
 */
#include <fmt/format.h>

#include <cstdlib>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/lines.hpp"
#include "note_text/hover_card_text.hpp"
#include "ombrix/core/unicode.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/window_fixture.hpp"

namespace navigation_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

class NavigationTest : public WindowFixture {
protected:
    void open_at(const fs::path& note) {
        update([&](AppWindow& win, auto& cx) { open_note(win, note, cx); });
    }
    // A failed ASSERT leaves only this helper, and the calling test goes on. The draw at the end
    // brings the elements up to date for the next lookup.
    void click(std::string_view id) {
        ASSERT_TRUE(tw->find(id)) << id;
        ASSERT_TRUE(tw->click(id)) << id;
        tw->draw();
    }
    std::string status() { return w().feedback->status_message; }
    // The editor is reached only inside an update of the window, so the selection is copied out
    // through a local.
    std::string selected_text() {
        std::string text;
        update([&](AppWindow& win, auto& cx) {
            win.update_editor(win.doc->editor, cx.app(),
                              [&](MarkdownEditor& e, EditorContext&) { text = e.selected_text(); });
        });
        return text;
    }
    // The index counts all blocks of the open note, not just tasks. It is the number
    // toggle_checklist_item() takes and the one in the "checklist-item-N" ids. A note without
    // tasks gives nullopt.
    std::optional<size_t> first_task_block() {
        const auto& blocks = w().doc->document.blocks;
        for (size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i].kind.is<markdown::BlockKind::Todo>()) return i;
        return std::nullopt;
    }
};

// Line ends are not part of the result, so comparing two such lists does not show a change from
// CRLF to LF. The tick test compares the file sizes for that reason.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    core::for_each_line<core::LineEnds::LfOrCrLf>(text, [&](const core::TextLine& line) {
        lines.emplace_back(line.text);
        return true;
    });
    return lines;
}

// ---- ticking tasks from the preview ----

TEST_F(NavigationTest, TickingATaskInEveryGeneratedNoteChangesOnlyThatLine) {
    // The sample-vault tool beside the checkout (or beside the worktrees).
    fs::path tool;
    // There is no break, so if the tool exists in both places the one further up is used.
    for (const char* up : {"..", "../.."}) {
        fs::path candidate = fs::path(OMBRIX_SOURCE_DIR) / up / "shared" / "tools" / "make-vault";
        if (fs::exists(candidate)) tool = candidate;
    }
    if (tool.empty()) GTEST_SKIP() << "make-vault is not available";
    fs::path generated = vault_dir / "gen";
    // Both paths are ours (no outside text), quoted for the shell.
    std::string command =
        fmt::format("'{}' '{}' --notes 300 > /dev/null 2>&1", tool.string(), generated.string());
    // The tool's output is discarded, so the command is printed on failure and can be run by hand.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    open();

    size_t notes = 0, ticked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(generated)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".md") continue;
        ++notes;
        // Read before the note is opened, so that a write caused by opening alone would count as a
        // change too.
        std::string before = read_text(entry.path());
        std::optional<size_t> task;
        entity.update(*app, [&](AppWindow& win, auto& cx) { open_note(win, entry.path(), cx); });
        // If the note did not open, the block index below would belong to the note before it, so
        // the test stops.
        ASSERT_EQ(w().doc->path, entry.path());
        task = first_task_block();
        if (!task) continue;
        entity.update(*app,
                      [&](AppWindow& win, auto& cx) { toggle_checklist_item(win, *task, cx); });
        ++ticked;
        std::string after = read_text(entry.path());
        auto old_lines = lines_of(before);
        auto new_lines = lines_of(after);
        // The loop below reads both lists with one index, so a different number of lines has to
        // stop the test.
        ASSERT_EQ(old_lines.size(), new_lines.size()) << entry.path();
        size_t changed = 0;
        for (size_t i = 0; i < old_lines.size(); ++i) {
            if (old_lines[i] == new_lines[i]) continue;
            ++changed;
            std::string expected = old_lines[i];
            // The first task of a note may be open or done, so both boxes are looked for and the
            // expected state is the opposite one. In "- [ ] a" the box starts at 2, and the
            // character at 3 becomes "x".
            size_t box = expected.find("[ ]");
            if (box == std::string::npos) box = expected.find("[x]");
            ASSERT_NE(box, std::string::npos) << new_lines[i];
            expected[box + 1] = expected[box + 1] == ' ' ? 'x' : ' ';
            EXPECT_EQ(new_lines[i], expected) << entry.path();
        }
        EXPECT_EQ(changed, 1u) << entry.path();
        // A tick swaps one byte for another, so the size stays equal. This catches changed line
        // ends, which the line comparison leaves out.
        EXPECT_EQ(after.size(), before.size()) << entry.path();
    }
    EXPECT_GE(notes, 300u);
    // Notes without a task are skipped above; without this check a vault that had none would pass
    // untested.
    EXPECT_GT(ticked, 0u);
}

TEST_F(NavigationTest, ClickingABoxTicksItAndAStaleTaskIsRefused) {
    // Uneven indents and a loosely spaced table stand above the tasks, so any reformatting of the
    // rest of the note shows up when the file is compared.
    std::string note =
        "# Jobs\n\n  - nested\n      - deeper\n\n| a  |  b |\n|:--|--:|\n| 1 | 2 |\n\n"
        "- [ ] first\n- [ ] second\n";
    write_text(vault_dir / "Jobs.md", note);
    open();
    open_at(vault_dir / "Jobs.md");
    auto task = first_task_block();
    ASSERT_TRUE(task);
    click(fmt::format("checklist-item-{}", *task));
    // The tick waits to see whether a second press makes a double click.
    tw->advance_clock(kTaskTickWait);
    tw->draw();
    std::string expected = note;
    // The 5 characters replaced are "- [ ]"; the task's text after them is left alone.
    expected.replace(expected.find("- [ ] first"), 5, "- [x]");
    EXPECT_EQ(read_text(vault_dir / "Jobs.md"), expected);

    // The source changed under the preview: the shown block is no longer
    // that task, so nothing is written.
    update([&](AppWindow& win, auto& cx) {
        win.doc->is_editing = true;
        win.update_editor(win.doc->editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
            // "# Jobs" and its two line breaks are 8 characters, so the new paragraph lands right
            // under the heading and the rest follows unchanged.
            e.set_content("# Jobs\n\nnew paragraph\n\n" + win.doc->raw_text.substr(8), ecx);
        });
    });
    // The second task is the block after the first in the preview as it was drawn. In the edited
    // source the new paragraph has moved both tasks one block down, so this index no longer names
    // it.
    size_t second = *task + 1;
    update([&](AppWindow& win, auto& cx) { toggle_checklist_item(win, second, cx); });
    EXPECT_EQ(status(), "未找到可勾选的未完成待办行");
    // The file still holds the result of the first tick: neither the refused tick nor the unsaved
    // edit reached it.
    EXPECT_EQ(read_text(vault_dir / "Jobs.md"), expected);
}

// ---- jumps ----

TEST_F(NavigationTest, HeadingJumpTakesTheFirstMatchAndOpensTheFoldsAboveIt) {
    write_text(vault_dir / "Doc.md", "# Top\n\ntext\n\n## Dup\n\nbody\n\n## dup\n\nmore\n");
    open();
    open_at(vault_dir / "Doc.md");
    const fs::path doc = vault_dir / "Doc.md";
    // The folds are kept as block indices: Top is 0, Dup is 2 and dup is 4, with one paragraph
    // after each.
    update([&](AppWindow& win, auto&) { win.preview->folded_headings[doc] = {0, 2, 4}; });
    update([&](AppWindow& win, auto& cx) { jump_to_heading(win, "  DUP ", cx); });
    // Blanks and case are ignored in the match, but the heading is kept as the note spells it.
    // "Dup" instead of "dup" shows that the first of the two was taken.
    EXPECT_EQ(w().doc->jump_heading, "Dup");
    // The folds above and on the heading open; the ones below stay.
    EXPECT_EQ(w().preview->folded_headings[doc], (std::set<size_t>{4}));
    // No match changes nothing.
    update([&](AppWindow& win, auto& cx) { jump_to_heading(win, "missing", cx); });
    EXPECT_EQ(w().doc->jump_heading, "Dup");
}

// Lines are numbered as the editor's gutter numbers the body, front
// matter and the blank lines after it left out.
TEST_F(NavigationTest, LineJumpSelectsTheLineTheEditorNumbers) {
    write_text(vault_dir / "Head.md", "---\na: 1\n---\n\nL1\nL2\nL3\n");
    open();
    open_at(vault_dir / "Head.md");
    // Each entry holds the line asked for, the message and the selected text. The message repeats
    // the number asked for even when the jump ends on an earlier line.
    const std::tuple<size_t, std::string, std::string> jumps[] = {
        {2, "已跳转至第 2 行", "L2"},
        {1, "已跳转至第 1 行", "L1"},
        // Past the end: the last body line, the empty one after the last
        // line break.
        {99, "已跳转至第 99 行", ""},
    };
    for (const auto& [line, shown, text] : jumps) {
        update([&](AppWindow& win, auto& cx) {
            jump_to_note_line(win, line, LineJumpFrom::Search, nullptr, cx);
        });
        EXPECT_TRUE(w().doc->is_editing);
        EXPECT_EQ(status(), shown) << line;
        EXPECT_EQ(selected_text(), text) << line;
    }
}

// ---- history, random note, focus-writing mode ----

TEST_F(NavigationTest, BackAndForwardThroughHistory) {
    write_text(vault_dir / "Gamma.md", "# Gamma\n");
    open();
    open_at(vault_dir / "Alpha.md");
    open_at(vault_dir / "Beta.md");
    update([](AppWindow& win, auto& cx) { go_back(win, cx); });
    EXPECT_EQ(w().doc->path, vault_dir / "Alpha.md");
    update([](AppWindow& win, auto& cx) { go_forward(win, cx); });
    EXPECT_EQ(w().doc->path, vault_dir / "Beta.md");
    update([](AppWindow& win, auto& cx) { go_forward(win, cx); });  // at the end: nothing
    EXPECT_EQ(w().doc->path, vault_dir / "Beta.md");
    // Back, then another open, drops the forward entries.
    update([](AppWindow& win, auto& cx) { go_back(win, cx); });
    // Gamma is opened from Alpha, so it takes the place of Beta in the history: forward has
    // nowhere to go, and back leads to Alpha.
    open_at(vault_dir / "Gamma.md");
    update([](AppWindow& win, auto& cx) { go_forward(win, cx); });
    EXPECT_EQ(w().doc->path, vault_dir / "Gamma.md");
    update([](AppWindow& win, auto& cx) { go_back(win, cx); });
    EXPECT_EQ(w().doc->path, vault_dir / "Alpha.md");
}

TEST_F(NavigationTest, RandomNotePicksAnotherNoteAndReportsAnEmptyVault) {
    open();
    open_at(vault_dir / "Alpha.md");
    for (int i = 0; i < 3; ++i) {
        update([](AppWindow& win, auto& cx) { open_random_note(win, cx); });
        // The open note is never picked, so with just two notes the outcome is certain: Beta,
        // Alpha, Beta.
        fs::path expected = vault_dir / (i % 2 == 0 ? "Beta.md" : "Alpha.md");
        EXPECT_EQ(w().doc->path, expected);
        EXPECT_EQ(status(), fmt::format("🎲 随机漫步: {}", expected.filename().string()));
    }
}

TEST_F(NavigationTest, RandomNoteInAVaultWithoutNotesSaysSo) {
    fs::remove(vault_dir / "Alpha.md");
    fs::remove(vault_dir / "Beta.md");
    // The canvas keeps the vault from being empty, which shows that only notes are candidates.
    write_text(vault_dir / "Board.canvas", "{}");
    open();
    update([](AppWindow& win, auto& cx) { open_random_note(win, cx); });
    EXPECT_EQ(status(), "🎲 没有可随机打开的笔记");
}

TEST_F(NavigationTest, FocusWritingModeRestoresTheSidebarsExactly) {
    open();
    update([](AppWindow& win, auto&) {
        // The two sidebars start out different, so a restore that simply opened or closed both
        // would fail.
        win.chrome->left_sidebar_open = true;
        win.chrome->right_sidebar_open = false;
    });
    update([](AppWindow& win, auto& cx) { toggle_zen_mode(win, cx); });
    EXPECT_FALSE(w().chrome->left_sidebar_open);
    EXPECT_EQ(status(), "🧘 已进入专注写作模式");
    update([](AppWindow& win, auto& cx) { toggle_zen_mode(win, cx); });
    EXPECT_TRUE(w().chrome->left_sidebar_open);
    EXPECT_FALSE(w().chrome->right_sidebar_open);
    EXPECT_EQ(status(), "已退出专注写作模式");
}

// ---- hover card ----

TEST_F(NavigationTest, HoverCardShowsOtherNotesOnlyAndStaysSmall) {
    std::string long_body = "# Long\n\n";
    for (int i = 0; i < 200; ++i) long_body += fmt::format("word{} ", i);
    write_text(vault_dir / "Long.md", "---\ntags:\n  - x\n---\n" + long_body + "\n");
    write_text(vault_dir / "Empty.md", "---\ntitle: e\n---\n");
    open();
    open_at(vault_dir / "Alpha.md");
    // The open note and a missing note show no card.
    update([](AppWindow& win, auto& cx) { show_hover_preview(win, "Alpha#Top", cx); });
    // No card is up yet, so the checks below can tell that neither call made one.
    update([](AppWindow& win, auto& cx) { show_hover_preview(win, "Nowhere", cx); });
    EXPECT_FALSE(w().nav->hover_preview);
    EXPECT_FALSE(tw->find("wikilink-hover-preview-card"));

    // The stray blanks, the lower case and the heading part must not keep the link from finding
    // Long.md.
    update([](AppWindow& win, auto& cx) { show_hover_preview(win, " long #Part", cx); });
    ASSERT_TRUE(w().nav->hover_preview);
    EXPECT_EQ(w().nav->hover_preview->title, "Long");
    // The body has 200 numbered words plus "#" and "Long", which makes 202. The front matter is
    // not counted.
    EXPECT_EQ(w().nav->hover_preview->word_count, 202u);
    // The limit is in characters and not in bytes.
    EXPECT_LE(core::char_count(w().nav->hover_preview->excerpt), 420u);
    auto card = tw->find("wikilink-hover-preview-card");
    ASSERT_TRUE(card);
    EXPECT_LE(card->bounds.size.height, 260.0f);
    // The card's text is its parts run together: title, word count, the open and close buttons,
    // then the start of the excerpt.
    EXPECT_TRUE(card->text.starts_with("🔍 Long202 词打开 ↗✕# Long"));
    ASSERT_TRUE(tw->save_png((fs::temp_directory_path() / "ombrix_hover_card.png").string()));

    // A link to the open note leaves the shown card in place.
    update([](AppWindow& win, auto& cx) { show_hover_preview(win, "Alpha", cx); });
    EXPECT_EQ(w().nav->hover_preview->title, "Long");

    // This note has front matter and no body, so the card shows a placeholder and counts no words.
    update([](AppWindow& win, auto& cx) { show_hover_preview(win, "Empty", cx); });
    EXPECT_TRUE(tw->find("hover-preview-body")->text == "（空白笔记）");
    EXPECT_EQ(w().nav->hover_preview->word_count, 0u);
    click("hover-preview-close-btn");
    EXPECT_FALSE(w().nav->hover_preview);

    update([](AppWindow& win, auto& cx) { show_hover_preview(win, "Long", cx); });
    // Opening from the card must also take the card away, since it would now describe the open
    // note.
    click("hover-preview-open-btn");
    EXPECT_EQ(w().doc->path, vault_dir / "Long.md");
    EXPECT_FALSE(w().nav->hover_preview);
}

TEST_F(NavigationTest, HoverCardCountsWordsOncePerVersionOfTheNote) {
    const fs::path counted = vault_dir / "Counted.md";
    write_text(counted, "---\ntitle: c\n---\n\n  one two\tthree\n");
    for (int i = 0; i < 9; ++i) write_text(vault_dir / fmt::format("Other {}.md", i), "x\n");
    open();
    open_at(vault_dir / "Alpha.md");
    auto hover = [&](std::string_view target) {
        update([&](AppWindow& win, auto& cx) {
            // The old card is cleared first. Otherwise a call that showed nothing would leave it
            // in place, and its text would pass for the new result.
            win.nav->hover_preview.reset();
            show_hover_preview(win, target, cx);
        });
        EXPECT_TRUE(w().nav->hover_preview) << target;
        return w().nav->hover_preview ? HoverCardText{w().nav->hover_preview->excerpt,
                                                      w().nav->hover_preview->word_count}
                                      : HoverCardText{};
    };
    // Gives the address of the cached text, which is compared and never read through. The kept
    // count holds the same address, and that ties it to one loaded version of the note.
    auto cached_text = [&] {
        const char* text = nullptr;
        update([&](AppWindow& win, auto&) {
            text = win.vault.read_cached_note(counted)->raw().data();
        });
        return text;
    };

    // The card shows what the whole body gives, header left out.
    EXPECT_EQ(hover("Counted"), hover_card_text("\n  one two\tthree\n"));
    ASSERT_EQ(w().nav->hover_word_counts.size(), 1u);
    EXPECT_EQ(w().nav->hover_word_counts.front().text, cached_text());
    // The same version again is not counted again: a count planted in the
    // kept entry shows.
    update([](AppWindow& win, auto&) { win.nav->hover_word_counts.front().words = 999; });
    // Another case and a heading part still lead to the same entry, so the planted 999 comes back.
    EXPECT_EQ(hover("counted#Part").word_count, 999u);
    EXPECT_EQ(w().nav->hover_word_counts.size(), 1u);

    // A write through the vault is a new version: counted afresh.
    update([&](AppWindow& win, auto&) { ASSERT_TRUE(win.vault.write_note(counted, "a b\n")); });
    EXPECT_EQ(hover("Counted"), (HoverCardText{"a b", 2}));
    // So is a change by another program once the watcher dropped the note.
    write_text(counted, "w x y z\n\nv\n");
    // Stands in for the watcher: the file was written behind the vault's back, so the cached text
    // has to be dropped before the new one is read.
    update([&](AppWindow& win, auto&) { win.vault.drop_cached(counted); });
    EXPECT_EQ(hover("Counted"), (HoverCardText{"w x y z\n\nv", 5}));
    EXPECT_EQ(w().nav->hover_word_counts.front().text, cached_text());
    // The new version replaced the note's old entry instead of adding a second one.
    EXPECT_EQ(w().nav->hover_word_counts.size(), 1u);

    // Only the most recently hovered notes keep their counts.
    for (int i = 0; i < 9; ++i) hover(fmt::format("Other {}", i));
    EXPECT_EQ(w().nav->hover_word_counts.size(), kHoverWordCountsKept);
    // The newest hover stands at the front, and the older entries beyond the limit are dropped.
    EXPECT_EQ(w().nav->hover_word_counts.front().path, vault_dir / "Other 8.md");
    // The count is right whether or not the entry for this note survived: "w x y z" and "v" are
    // five words.
    EXPECT_EQ(hover("Counted").word_count, 5u);
}

}  // namespace
}  // namespace navigation_test
