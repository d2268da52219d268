// The key handlers on the model: Enter with list continuation, Tab,
// Shift-Tab, deletion, horizontal moves and the keys owners take over.
#include <gtest/gtest.h>

#include "editor_test_support.hpp"
#include "markdown_editor/markdown_editor.hpp"

namespace ombrix::app::editor_actions_test {
namespace {

using testing::editor_with;
using testing::RecordingContext;

// One Enter press with a collapsed cursor. Both cursor values are byte offsets, the second into
// the expected text.
struct EnterCase {
    std::string text;
    size_t cursor;
    std::string expected;
    size_t expected_cursor;
};

// Enter copies the marker of the current line to the new one: numbers go up by one, a ticked task
// becomes an open one, and the indentation before a marker is kept. On an item with no text it
// removes the marker instead of adding a line. The marker is repeated only when the cursor stands
// behind it.
TEST(EditorEnter, ContinuesListsAndEndsEmptyItems) {
    // Tracing "9. nine": the break takes the cursor from 7 to 8, and the four bytes of "10. " take
    // it to 12. The long numbers guard against overflow: 18446744073709551615 is the largest
    // unsigned 64-bit value, so it is repeated instead of wrapping to 0, and so is the larger run
    // of nines.
    const std::vector<EnterCase> cases = {
        {"- item", 6, "- item\n- ", 9},
        {"  * item", 8, "  * item\n  * ", 13},
        {"9. nine", 7, "9. nine\n10. ", 12},
        {"- [x] done", 10, "- [x] done\n- [ ] ", 17},
        {"- [X] done", 10, "- [X] done\n- [ ] ", 17},
        {"- [ ] open", 10, "- [ ] open\n- [ ] ", 17},
        {"> quote", 7, "> quote\n> ", 10},
        {"- ", 2, "", 0},  // an empty item ends the list
        {"  - ", 4, "", 0},
        {"3. ", 3, "", 0},
        {"a\n- \nb", 4, "a\n\nb", 2},
        {"+ plus", 6, "+ plus\n", 7},  // not a marker of ours
        {"1) one", 6, "1) one\n", 7},
        {"  indented", 10, "  indented\n", 11},  // indentation alone is not repeated
        {"- split here", 5, "- spl\n- it here", 8},
        {"- a", 1, "-\n a", 2},  // the cursor has not passed the marker
        {"18446744073709551615. big", 25, "18446744073709551615. big\n18446744073709551615. ", 48},
        {"99999999999999999999. big", 25, "99999999999999999999. big\n99999999999999999999. ", 48},
    };
    for (const auto& c : cases) {
        // A fresh context and editor for each case keep state from leaking into the next.
        RecordingContext cx;
        MarkdownEditor editor = editor_with(c.text, c.cursor, c.cursor);
        editor.enter(cx);
        EXPECT_EQ(editor.content(), c.expected) << c.text;
        EXPECT_EQ(editor.cursor(), c.expected_cursor) << c.text;
    }
}

TEST(EditorEnter, SelectionAndSingleLine) {
    RecordingContext cx;
    // Bytes 2 to 4 are "it". With a selection, Enter puts a plain line break in its place and does
    // not repeat the marker.
    MarkdownEditor editor = editor_with("- item", 2, 4);
    editor.enter(cx);
    EXPECT_EQ(editor.content(), "- \nem");
    // In a single-line input Enter only reports Submitted. The selected text must survive, as a
    // replaced selection would alter the query being submitted.
    MarkdownEditor input = editor_with("query", 1, 3, true);
    input.enter(cx);
    EXPECT_EQ(input.content(), "query");
    EXPECT_EQ(input.selected_range, (ByteRange{1, 3}));
    EXPECT_EQ(cx.events_of<MarkdownEditorEvent::Submitted>().size(), 1u);
}

// Tab inserts two blanks at the cursor or over the selection, but on a list line it indents the
// whole line wherever the cursor is.
TEST(EditorTab, IndentsListsElseInsertsBlanks) {
    RecordingContext cx;
    MarkdownEditor plain = editor_with("ab", 1, 1);
    plain.tab(cx);
    EXPECT_EQ(plain.content(), "a  b");
    MarkdownEditor selected = editor_with("abcd", 1, 3);
    selected.tab(cx);
    EXPECT_EQ(selected.content(), "a  d");
    MarkdownEditor list = editor_with("- item", 6, 6);
    // Drops the events of the two editors above, so the last move read below comes from the list.
    cx.reset();
    list.tab(cx);
    EXPECT_EQ(list.content(), "  - item");
    // The two blanks go in at the line start, so the cursor shifts from 6 to 8 and stays behind
    // the same letter; outdenting brings it back to 6.
    EXPECT_EQ(list.cursor(), 8u);
    EXPECT_EQ(cx.events_of<MarkdownEditorEvent::CursorMoved>().back().offset, 8u);
    list.outdent(cx);
    EXPECT_EQ(list.content(), "- item");
    EXPECT_EQ(list.selected_range, (ByteRange{6, 6}));
    MarkdownEditor prose = editor_with("text", 2, 2);
    prose.outdent(cx);
    EXPECT_EQ(prose.content(), "text");
}

// A single-line input hands over Up, Down and Tab without completion_active being set, while a
// multi-line editor does so once the flag is on. In both, text and cursor stay as they were.
TEST(EditorKeys, CompletionKeysGoToTheOwner) {
    RecordingContext cx;
    MarkdownEditor input = editor_with("abc", 1, 1, true);
    input.move_up(cx);
    input.move_down(cx);
    input.tab(cx);
    EXPECT_EQ(cx.events_of<MarkdownEditorEvent::CompletionPrev>().size(), 1u);
    EXPECT_EQ(cx.events_of<MarkdownEditorEvent::CompletionNext>().size(), 1u);
    EXPECT_EQ(cx.events_of<MarkdownEditorEvent::CompletionAccept>().size(), 1u);
    EXPECT_EQ(input.content(), "abc");
    EXPECT_EQ(input.cursor(), 1u);

    cx.reset();
    MarkdownEditor note = editor_with("a\nb", 3, 3);
    // Without this flag, Up would be an ordinary cursor move and Tab would insert blanks.
    note.completion_active = true;
    note.move_up(cx);
    note.tab(cx);
    EXPECT_EQ(note.cursor(), 3u);
    EXPECT_EQ(cx.events_of<MarkdownEditorEvent::CompletionPrev>().size(), 1u);
    EXPECT_EQ(cx.events_of<MarkdownEditorEvent::CompletionAccept>().size(), 1u);
    note.enter(cx);  // Enter still breaks the line
    EXPECT_EQ(note.content(), "a\nb\n");
}

TEST(EditorKeys, DeletionAndTheBell) {
    RecordingContext cx;
    // Deleting past either end of the text changes nothing and beeps once.
    MarkdownEditor start = editor_with("ab", 0, 0);
    start.backspace(cx);
    MarkdownEditor end = editor_with("ab", 2, 2);
    end.delete_forward(cx);
    EXPECT_EQ(cx.beeps, 2);
    EXPECT_EQ(start.content(), "ab");
    EXPECT_EQ(end.content(), "ab");

    // Between an empty pair, backspace takes both brackets in a multi-line editor but only the
    // left one in a single-line input.
    MarkdownEditor pair = editor_with("()", 1, 1);
    pair.backspace(cx);
    EXPECT_EQ(pair.content(), "");
    MarkdownEditor single_pair = editor_with("()", 1, 1, true);
    single_pair.backspace(cx);
    EXPECT_EQ(single_pair.content(), ")");
    // The thumb and its skin tone are four bytes each, so the cursor is at 1 + 4 + 4 = 9. Both
    // code points go in one step, since they form one character to the user.
    MarkdownEditor emoji = editor_with("a👍🏽b", 9, 9);
    emoji.backspace(cx);
    EXPECT_EQ(emoji.content(), "ab");
    MarkdownEditor del = editor_with("a中b", 1, 1);
    del.delete_forward(cx);
    EXPECT_EQ(del.content(), "ab");
}

TEST(EditorKeys, HorizontalMovesAndSelectAll) {
    RecordingContext cx;
    // Bytes 1 to 4 hold the one character 中. With a selection, a plain move only collapses it to
    // the edge on that side; without one, it steps a whole character, here from 1 to 4.
    MarkdownEditor editor = editor_with("a中b", 1, 4);
    editor.move_left(cx);
    EXPECT_EQ(editor.selected_range, (ByteRange{1, 1}));
    editor.move_right(cx);
    EXPECT_EQ(editor.cursor(), 4u);
    editor.select_left(cx);
    EXPECT_EQ(editor.selected_range, (ByteRange{1, 4}));
    // The range stays ordered from low to high, and this flag alone tells that the cursor is at
    // its start.
    EXPECT_TRUE(editor.selection_reversed);
    editor.move_right(cx);
    EXPECT_EQ(editor.selected_range, (ByteRange{4, 4}));
    cx.reset();
    // Selecting everything reports no cursor move, so an owner following that event is not told of
    // it.
    editor.select_all(cx);
    EXPECT_EQ(editor.selected_range, (ByteRange{0, 5}));
    EXPECT_TRUE(cx.events_of<MarkdownEditorEvent::CursorMoved>().empty());
}

TEST(EditorKeys, LineTransformsAndEvents) {
    RecordingContext cx;
    MarkdownEditor editor = editor_with("one\ntwo\nthree", 5, 5);
    editor.move_lines(LineDirection::Up, cx);
    EXPECT_EQ(editor.content(), "two\none\nthree");
    editor.duplicate_lines(LineDirection::Down, cx);
    EXPECT_EQ(editor.content(), "two\ntwo\none\nthree");
    // The cursor is still in one of the two equal lines, so removing its line leaves a single
    // "two".
    editor.delete_lines(cx);
    EXPECT_EQ(editor.content(), "two\none\nthree");

    // Offset 8 lies inside "Target", which begins at 6. The event carries the target without its
    // alias.
    MarkdownEditor link = editor_with("see [[Target|alias]] now", 8, 8);
    link.follow_wikilink(cx);
    link.request_save(cx);
    link.request_toggle_preview(cx);
    ASSERT_EQ(cx.events_of<MarkdownEditorEvent::FollowWikiLink>().size(), 1u);
    EXPECT_EQ(cx.events_of<MarkdownEditorEvent::FollowWikiLink>()[0].target, "Target");
    EXPECT_EQ(cx.events_of<MarkdownEditorEvent::SaveRequested>().size(), 1u);
    EXPECT_EQ(cx.events_of<MarkdownEditorEvent::TogglePreview>().size(), 1u);

    MarkdownEditor input = editor_with("one", 1, 1, true);
    input.delete_lines(cx);
    EXPECT_EQ(input.content(), "one");
}

}  // namespace
}  // namespace ombrix::app::editor_actions_test
