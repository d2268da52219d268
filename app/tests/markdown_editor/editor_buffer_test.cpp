/*
 * Checks the editor's text buffer: edits, undo history, whole-text replacement, session hand-over,
 * font size and selection wrapping. An edit snaps its range to character boundaries, records the
 * old state, changes the text, then reports Changed and CursorMoved. Undo and redo swap the
 * present text and selection with a recorded state, so the selection comes back too. Positions are
 * byte offsets, which is why many cases use accents, CJK text or emoji. The recording context
 * collects events, redraws, beeps and focus requests, and is reset where only the next call should
 * count.
 */
#include <gtest/gtest.h>

#include "editor_test_support.hpp"
#include "markdown_editor/text_boundaries.hpp"

namespace ombrix::app::editor_buffer_test {
namespace {

using testing::editor_with;
using testing::RecordingContext;

TEST(MarkdownEditorNew, StartsWithCursorAtEndAndEmptyHistory) {
    MarkdownEditor editor("héllo");
    EXPECT_EQ(editor.content(), "héllo");
    // The accented letter takes two bytes, so the end of the five characters is 6.
    EXPECT_EQ(editor.selected_range, (ByteRange{6, 6}));
    EXPECT_FALSE(editor.selection_reversed);
    EXPECT_FALSE(editor.marked_range());
    EXPECT_EQ(editor.history().undo_count(), 0u);
    EXPECT_TRUE(editor.layout_dirty);
    EXPECT_EQ(editor.font_size, 14);
    EXPECT_EQ(editor.line_height, 24);
    EXPECT_EQ(editor.gutter_width, 48);
    EXPECT_EQ(editor.visual_row_count, 1u);
}

TEST(ApplyTextEdit, RaisesEndToStartAndPlacesCursorAfterInsert) {
    RecordingContext cx;
    MarkdownEditor editor("hello world");
    // The end lies before the start, so it is raised to 5 and the call becomes a plain insertion
    // at 5.
    editor.apply_text_edit(5, 2, "X", cx);
    EXPECT_EQ(editor.content(), "helloX world");
    EXPECT_EQ(editor.cursor(), 6u);
    // Changed must come before CursorMoved, so that the reported offset fits the text a listener
    // already holds.
    ASSERT_EQ(cx.events.size(), 2u);
    EXPECT_EQ(cx.events[0], MarkdownEditorEvent(MarkdownEditorEvent::Changed{"helloX world"}));
    EXPECT_EQ(cx.events[1], MarkdownEditorEvent(MarkdownEditorEvent::CursorMoved{6}));
    EXPECT_EQ(cx.redraws, 1);
}

TEST(ApplyTextEdit, SnapsRangeIntoCharactersAndText) {
    RecordingContext cx;
    MarkdownEditor editor("aéb");  // é is bytes 1..3
    // Offset 2 is inside é and moves back to 1; 99 is cut to the text length of 4. The edit
    // therefore replaces bytes 1 to 4.
    editor.apply_text_edit(2, 99, "Z", cx);
    EXPECT_EQ(editor.content(), "aZ");
}

TEST(ApplyTextEdit, SingleLineDropsLineBreaksAndEmitsNoCursorMoves) {
    RecordingContext cx;
    MarkdownEditor editor("");
    editor.single_line = true;
    // The pieces arrive one by one, as from typing, so a line break on its own must also insert
    // nothing.
    for (const char* piece : {"a", "\r", "\n", "b"}) {
        editor.apply_text_edit(editor.cursor(), editor.cursor(), piece, cx);
    }
    EXPECT_EQ(editor.content(), "ab");
    EXPECT_TRUE(cx.events_of<MarkdownEditorEvent::CursorMoved>().empty());
    // Replacing the whole text filters line breaks as well, taking out both bytes of a CRLF pair.
    editor.set_content("one\ntwo\r\n", cx);
    EXPECT_EQ(editor.content(), "onetwo");
}

TEST(ApplyTextEdit, ClosesCompositionAndSetsLayoutDirty) {
    RecordingContext cx;
    MarkdownEditor editor("ab");
    // Text from an input method that is not yet committed leaves a marked range behind.
    editor.replace_and_mark_text_in_range(std::nullopt, "に", std::nullopt, cx);
    ASSERT_TRUE(editor.marked_range());
    // Cleared by hand, so that a true value below can only come from the edit.
    editor.layout_dirty = false;
    editor.apply_text_edit(0, 0, "x", cx);
    EXPECT_FALSE(editor.marked_range());
    EXPECT_TRUE(editor.layout_dirty);
}

// Edit 201 pushes out the oldest step. After 200 undos the text is therefore the one left by the
// first edit, "x", and a further undo only beeps.
TEST(Undo, HistoryKeepsAtMost200Steps) {
    RecordingContext cx;
    MarkdownEditor editor("");
    for (int i = 0; i < 201; ++i) editor.apply_text_edit(editor.cursor(), editor.cursor(), "x", cx);
    EXPECT_EQ(editor.history().undo_count(), 200u);
    for (int i = 0; i < 200; ++i) editor.undo(cx);
    // The step before the first edit (the empty text) is gone.
    EXPECT_EQ(editor.content(), "x");
    cx.reset();
    editor.undo(cx);
    EXPECT_EQ(cx.beeps, 1);
    EXPECT_TRUE(cx.events.empty());
    EXPECT_EQ(cx.redraws, 0);
}

TEST(Undo, UndoThenRedoRestoresTextAndSelectionExactly) {
    RecordingContext cx;
    MarkdownEditor editor("one two");
    editor.selected_range = {4, 7};
    editor.selection_reversed = true;
    editor.apply_text_edit(4, 7, "three", cx);
    // This selection change is no step of its own. Undo saves it along with the text it leaves,
    // which is why redo brings back 0 to 3 and not the cursor position right after the edit.
    editor.selected_range = {0, 3};
    editor.selection_reversed = false;
    editor.undo(cx);
    EXPECT_EQ(editor.content(), "one two");
    EXPECT_EQ(editor.selected_range, (ByteRange{4, 7}));
    EXPECT_TRUE(editor.selection_reversed);
    editor.redo(cx);
    EXPECT_EQ(editor.content(), "one three");
    EXPECT_EQ(editor.selected_range, (ByteRange{0, 3}));
    EXPECT_FALSE(editor.selection_reversed);
}

TEST(Undo, NewEditEmptiesRedo) {
    RecordingContext cx;
    MarkdownEditor editor("a");
    editor.apply_text_edit(1, 1, "b", cx);
    editor.undo(cx);
    EXPECT_EQ(editor.history().redo_count(), 1u);
    // A new edit starts another line of history, so the undone "b" can no longer be reached and
    // redo only beeps.
    editor.apply_text_edit(1, 1, "c", cx);
    EXPECT_EQ(editor.history().redo_count(), 0u);
    cx.reset();
    editor.redo(cx);
    EXPECT_EQ(cx.beeps, 1);
    EXPECT_EQ(editor.content(), "ac");
}

// Undo reports the same two events in the same order as an edit, with the restored text and
// cursor.
TEST(Undo, EmitsChangedAndCursorMovedWithSnappedCursor) {
    RecordingContext cx;
    MarkdownEditor editor("ab");
    editor.apply_text_edit(2, 2, "c", cx);
    cx.reset();
    editor.undo(cx);
    ASSERT_EQ(cx.events.size(), 2u);
    EXPECT_EQ(cx.events[0], MarkdownEditorEvent(MarkdownEditorEvent::Changed{"ab"}));
    EXPECT_EQ(cx.events[1], MarkdownEditorEvent(MarkdownEditorEvent::CursorMoved{2}));
}

// Even an empty insertion counts as a step, so callers that want no step must not make the call.
TEST(Undo, EditThatChangesNothingStillRecordsAStep) {
    RecordingContext cx;
    MarkdownEditor editor("abc");
    editor.apply_text_edit(1, 1, "", cx);
    EXPECT_EQ(editor.history().undo_count(), 1u);
}

// Grapheme-wise deletion and undo over multi-byte text and emoji with
// modifiers: every step lands on a cluster boundary and undo restores the
// bytes exactly.
TEST(Undo, DeletingClustersOfEmojiAndAccentsUndoesExactly) {
    RecordingContext cx;
    // Seven clusters: a, the thumb with its skin tone, é, 中, the family joined by zero-width
    // joiners, the flag made of two regional indicators, and z. Cutting inside one of them would
    // leave a different visible character.
    const std::string original = "a👍🏽é中👨‍👩‍👧🇩🇪z";
    MarkdownEditor editor(original);
    std::vector<std::string> seen{original};
    while (editor.cursor() > 0) {
        size_t end = editor.cursor();
        // Because the range runs from the previous cluster boundary to the cursor, the loop
        // removes one cluster per pass and ends at offset 0.
        size_t start = previous_boundary(editor.content(), end);
        editor.apply_text_edit(start, end, "", cx);
        seen.push_back(editor.content());
    }
    EXPECT_EQ(seen.size(), 8u);  // seven clusters deleted one by one
    EXPECT_EQ(seen[1], "a👍🏽é中👨‍👩‍👧🇩🇪");
    EXPECT_EQ(seen[2], "a👍🏽é中👨‍👩‍👧");
    EXPECT_EQ(seen[3], "a👍🏽é中");
    // Undo runs through the recorded texts backwards; seen[i] is the present text and seen[i - 1]
    // the one expected next.
    for (size_t i = seen.size() - 1; i > 0; --i) {
        editor.undo(cx);
        EXPECT_EQ(editor.content(), seen[i - 1]);
    }
    EXPECT_EQ(editor.cursor(), original.size());
}

// Loading text this way drops the history and the search matches, since both refer to the old
// text, and puts the cursor at the end. It redraws but sends no event, so owners are not told of a
// change they made themselves.
TEST(SetContent, ReplacesWithoutHistoryAndClearsMatches) {
    RecordingContext cx;
    MarkdownEditor editor("a");
    editor.apply_text_edit(1, 1, "b", cx);
    editor.match_ranges = {{0, 1}};
    editor.active_match = ByteRange{0, 1};
    cx.reset();
    editor.set_content("x\r\ny", cx);
    EXPECT_EQ(editor.content(), "x\r\ny");  // line endings kept
    EXPECT_EQ(editor.selected_range, (ByteRange{4, 4}));
    EXPECT_EQ(editor.history().undo_count(), 0u);
    EXPECT_TRUE(editor.match_ranges.empty());
    EXPECT_FALSE(editor.active_match);
    EXPECT_TRUE(cx.events.empty());
    EXPECT_EQ(cx.redraws, 1);
}

// Equal text must not add a step, or an undo would seem to do nothing.
TEST(SetContentWithUndo, SameTextDoesNothing) {
    RecordingContext cx;
    MarkdownEditor editor("same");
    editor.set_content_with_undo("same", cx);
    EXPECT_EQ(editor.history().undo_count(), 0u);
    EXPECT_EQ(cx.redraws, 0);
}

TEST(SetContentWithUndo, NormalisesCrlfOnlyAndIsOneUndoStep) {
    // CRLF becomes LF while the lone CR stays, giving five bytes. The old selection, 4 to 8, is
    // then cut to 4 to 5, and one undo restores both the old text and the full selection.
    RecordingContext cx;
    MarkdownEditor editor("old text");
    editor.selected_range = {4, 8};
    editor.set_content_with_undo("a\r\nb\rc", cx);
    EXPECT_EQ(editor.content(), "a\nb\rc");
    EXPECT_EQ(editor.selected_range, (ByteRange{4, 5}));  // snapped to the new text
    EXPECT_TRUE(cx.events.empty());
    editor.undo(cx);
    EXPECT_EQ(editor.content(), "old text");
    EXPECT_EQ(editor.selected_range, (ByteRange{4, 8}));
}

// When the file on disk still equals the session's text, both stacks carry over. The state taken
// after one undo of two edits holds one step each way: redo leads to "abc", and two undos from
// there lead to "a".
TEST(SessionState, SameDiskTextKeepsHistory) {
    RecordingContext cx;
    MarkdownEditor editor("a");
    editor.apply_text_edit(1, 1, "b", cx);
    editor.apply_text_edit(2, 2, "c", cx);
    editor.undo(cx);
    auto state = editor.export_session_state();
    EXPECT_EQ(state.content, "ab");
    EXPECT_EQ(state.undo_stack().size(), 1u);
    EXPECT_EQ(state.redo_stack().size(), 1u);

    MarkdownEditor other("");
    other.restore_session_state(std::move(state), "ab", cx);
    EXPECT_EQ(other.content(), "ab");
    EXPECT_EQ(other.history().undo_count(), 1u);
    EXPECT_EQ(other.history().redo_count(), 1u);
    other.redo(cx);
    EXPECT_EQ(other.content(), "abc");
    other.undo(cx);
    other.undo(cx);
    EXPECT_EQ(other.content(), "a");
}

// When the disk text differs, it becomes the content and the session's text becomes the newest
// undo step. Redo steps are dropped, as they would lead on from a text that is no longer shown.
TEST(SessionState, ChangedDiskTextWinsAndOneUndoBringsSessionBack) {
    RecordingContext cx;
    MarkdownEditor editor("hello");
    editor.apply_text_edit(5, 5, " world", cx);
    editor.selected_range = {0, 5};
    editor.selection_reversed = true;
    editor.undo(cx);
    editor.redo(cx);
    // Taken after the redo, this state has an empty redo stack. The second one, after another
    // undo, has an entry for the restore to drop.
    auto state = editor.export_session_state();
    ASSERT_EQ(state.redo_stack().size(), 0u);
    editor.undo(cx);
    state = editor.export_session_state();
    ASSERT_EQ(state.redo_stack().size(), 1u);

    MarkdownEditor other("");
    other.restore_session_state(std::move(state), "disk", cx);
    EXPECT_EQ(other.content(), "disk");
    EXPECT_EQ(other.history().undo_count(), 1u);
    EXPECT_EQ(other.history().redo_count(), 0u);
    // The session's cursor was at 5, behind "hello", and is cut to the four bytes of "disk".
    EXPECT_EQ(other.selected_range, (ByteRange{4, 4}));  // beyond the shorter text
    other.undo(cx);
    EXPECT_EQ(other.content(), "hello");
}

// The session brings 200 steps and the changed disk text adds one, so the oldest is dropped. The
// first undo gives back the session text of 200 letters, and the next one goes on through its own
// history.
TEST(SessionState, RestoreKeepsTheLimitOf200) {
    RecordingContext cx;
    MarkdownEditor editor("");
    for (int i = 0; i < 200; ++i) editor.apply_text_edit(editor.cursor(), editor.cursor(), "x", cx);
    auto state = editor.export_session_state();
    MarkdownEditor other("");
    other.restore_session_state(std::move(state), "changed on disk", cx);
    EXPECT_EQ(other.history().undo_count(), 200u);
    other.undo(cx);
    EXPECT_EQ(other.content(), std::string(200, 'x'));
    other.undo(cx);
    EXPECT_EQ(other.content(), std::string(199, 'x'));
}

// Sizes are held between 11 and 26. The expected heights equal 1.7 times the font size, rounded,
// but at least 20: 26 gives 44.2 and so 44, while 11 gives 18.7 and is raised to 20.
TEST(SetFontSize, ClampsAndDerivesLineHeight) {
    struct Case {
        float size;
        float font;
        float line;
    };
    for (auto c : {Case{30, 26, 44}, Case{10, 11, 20}, Case{12, 12, 20}, Case{13, 13, 22},
                   Case{16, 16, 27}, Case{20, 20, 34}}) {
        RecordingContext cx;
        MarkdownEditor editor;
        editor.set_font_size(c.size, cx);
        EXPECT_EQ(editor.font_size, c.font) << c.size;
        EXPECT_EQ(editor.line_height, c.line) << c.size;
        EXPECT_TRUE(editor.line_shapes_stale);
        EXPECT_EQ(cx.redraws, 1);
    }
    RecordingContext cx;
    MarkdownEditor editor;
    // A change of 0.05 from the default 14 is too small to count, which spares a redraw.
    editor.set_font_size(14.05f, cx);
    EXPECT_EQ(editor.font_size, 14);
    EXPECT_EQ(cx.redraws, 0);
}

TEST(SelectedText, SnapsEndsAndHandlesCollapsed) {
    auto editor = editor_with("aé中", 2, 5);
    EXPECT_EQ(editor.selected_text(), "é");  // 2 -> 1, 5 -> 3
    editor.selected_range = {3, 3};
    EXPECT_EQ(editor.selected_text(), "");
    // A range whose end lies before its start yields empty text instead of failing.
    editor.selected_range = {4, 1};
    EXPECT_EQ(editor.selected_text(), "");
}

// Wrapping keeps the inner text selected, 7 to 11 behind the two asterisks, so a second call finds
// the markers around the selection and removes them. With nothing selected, the placeholder goes
// in between the markers and is selected, ready to be typed over.
TEST(WrapSelection, TogglesMarkersAndFocuses) {
    RecordingContext cx;
    auto editor = editor_with("make bold", 5, 9);
    editor.wrap_selection("**", "**", "text", cx, true);
    EXPECT_EQ(editor.content(), "make **bold**");
    EXPECT_EQ(editor.selected_range, (ByteRange{7, 11}));
    EXPECT_EQ(cx.focus_requests, 1);
    editor.wrap_selection("**", "**", "text", cx);
    EXPECT_EQ(editor.content(), "make bold");
    EXPECT_EQ(editor.selected_range, (ByteRange{5, 9}));
    editor.selected_range = {0, 0};
    editor.wrap_selection("`", "`", "code", cx);
    EXPECT_EQ(editor.content(), "`code`make bold");
    EXPECT_EQ(editor.selected_range, (ByteRange{1, 5}));
}

}  // namespace
}  // namespace ombrix::app::editor_buffer_test
