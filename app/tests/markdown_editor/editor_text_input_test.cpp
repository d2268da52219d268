/*
 * Checks text that arrives from an input method or the keyboard. While a composition runs,
 * replace_and_mark_text_in_range swaps the marked text for the next preedit without adding undo
 * steps. replace_text_in_range then commits, or unmark_text keeps what is there, and either way
 * the whole composition becomes one step. Typed text uses the same commit call, which adds auto
 * pairs in multi-line editors when nothing is being composed.
 */
#include <gtest/gtest.h>

#include "editor_test_support.hpp"

namespace ombrix::app::editor_text_input_test {
namespace {

using testing::editor_with;
using testing::RecordingContext;

// Types "にほん" as a composition, then commits "日本".
void compose_and_commit(MarkdownEditor& editor, RecordingContext& cx) {
    // With no range given, each call replaces the text marked by the call before, so the shorter
    // preedits do not pile up.
    editor.replace_and_mark_text_in_range(std::nullopt, "に", std::nullopt, cx);
    editor.replace_and_mark_text_in_range(std::nullopt, "にほ", std::nullopt, cx);
    editor.replace_and_mark_text_in_range(std::nullopt, "にほん", std::nullopt, cx);
    editor.replace_text_in_range(std::nullopt, "日本", cx);
}

TEST(Composition, MarksTheComposedTextWithoutUndoSteps) {
    RecordingContext cx;
    auto editor = editor_with("ab", 1, 1);
    // The selection counts from the start of the composition: {6, 6} plus the insertion point 1
    // gives 7. Three kana of three bytes each mark the range 1 to 10.
    editor.replace_and_mark_text_in_range(std::nullopt, "にほん", ByteRange{6, 6}, cx);
    EXPECT_EQ(editor.content(), "aにほんb");
    EXPECT_EQ(editor.marked_range(), (ByteRange{1, 10}));
    // The caret after the second kana: six bytes into the composition.
    EXPECT_EQ(editor.selected_range, (ByteRange{7, 7}));
    EXPECT_EQ(editor.history().undo_count(), 0u);
    EXPECT_EQ(cx.events_of<MarkdownEditorEvent::Changed>().size(), 1u);
    EXPECT_TRUE(cx.events_of<MarkdownEditorEvent::CursorMoved>().empty());
}

TEST(Composition, SelectionInsideTextIsSnappedToCharacters) {
    RecordingContext cx;
    auto editor = editor_with("", 0, 0);
    // Bytes 4 and 5 both lie inside the second kana, which fills bytes 3 to 6, so both ends fall
    // back to 3.
    editor.replace_and_mark_text_in_range(std::nullopt, "にほ", ByteRange{4, 5}, cx);
    EXPECT_EQ(editor.selected_range, (ByteRange{3, 3}));
}

TEST(Composition, UndoAfterCommitReturnsToTextBeforeComposition) {
    RecordingContext cx;
    auto editor = editor_with("ab", 1, 1);
    compose_and_commit(editor, cx);
    EXPECT_EQ(editor.content(), "a日本b");
    EXPECT_FALSE(editor.marked_range());
    // Three preedits and a commit add up to one step, and undoing it brings back the text and
    // caret from before the first preedit.
    EXPECT_EQ(editor.history().undo_count(), 1u);
    editor.undo(cx);
    EXPECT_EQ(editor.content(), "ab");
    EXPECT_EQ(editor.selected_range, (ByteRange{1, 1}));
    editor.redo(cx);
    EXPECT_EQ(editor.content(), "a日本b");
}

TEST(Composition, CommitOverASelectionUndoesToTheSelectedText) {
    RecordingContext cx;
    // The first preedit already replaces the selected "me", so the undo step has to remember the
    // text and selection from before that.
    auto editor = editor_with("replace me", 8, 10);
    compose_and_commit(editor, cx);
    EXPECT_EQ(editor.content(), "replace 日本");
    editor.undo(cx);
    EXPECT_EQ(editor.content(), "replace me");
    EXPECT_EQ(editor.selected_range, (ByteRange{8, 10}));
}

TEST(Composition, EarlierHistoryStaysReachableAfterCommit) {
    RecordingContext cx;
    MarkdownEditor editor("");
    editor.apply_text_edit(0, 0, "x", cx);
    compose_and_commit(editor, cx);
    editor.apply_text_edit(editor.cursor(), editor.cursor(), "y", cx);
    EXPECT_EQ(editor.content(), "x日本y");
    // The three undos take back "y", the whole composition and "x", one at a time.
    editor.undo(cx);
    EXPECT_EQ(editor.content(), "x日本");
    editor.undo(cx);
    EXPECT_EQ(editor.content(), "x");
    editor.undo(cx);
    EXPECT_EQ(editor.content(), "");
}

TEST(Composition, CancelledCompositionLeavesNoStep) {
    RecordingContext cx;
    auto editor = editor_with("ab", 1, 1);
    // An edit and its undo leave something to redo, which the cancelled composition below must not
    // throw away.
    editor.apply_text_edit(1, 1, "-", cx);
    editor.undo(cx);
    ASSERT_EQ(editor.history().redo_count(), 1u);
    editor.replace_and_mark_text_in_range(std::nullopt, "に", std::nullopt, cx);
    // An empty preedit cancels the composition and removes the marked text.
    editor.replace_and_mark_text_in_range(std::nullopt, "", std::nullopt, cx);
    EXPECT_EQ(editor.content(), "ab");
    EXPECT_FALSE(editor.marked_range());
    EXPECT_EQ(editor.history().undo_count(), 0u);
    EXPECT_EQ(editor.history().redo_count(), 1u);
    editor.redo(cx);
    EXPECT_EQ(editor.content(), "a-b");
}

TEST(Composition, UnmarkKeepsTheTextAsOneUndoableStep) {
    RecordingContext cx;
    auto editor = editor_with("ab", 1, 1);
    editor.replace_and_mark_text_in_range(std::nullopt, "ni", std::nullopt, cx);
    // Ending the composition this way keeps the preedit, so it has to enter the history like a
    // commit.
    editor.unmark_text();
    EXPECT_EQ(editor.content(), "anib");
    EXPECT_FALSE(editor.marked_range());
    EXPECT_EQ(editor.history().undo_count(), 1u);
    editor.undo(cx);
    EXPECT_EQ(editor.content(), "ab");
}

TEST(Composition, UndoWhileComposingDropsThePreedit) {
    RecordingContext cx;
    auto editor = editor_with("ab", 2, 2);
    editor.apply_text_edit(2, 2, "c", cx);
    editor.replace_and_mark_text_in_range(std::nullopt, "にほ", std::nullopt, cx);
    // The first undo drops just the unfinished preedit; the "c" typed earlier needs the second
    // one.
    editor.undo(cx);
    EXPECT_EQ(editor.content(), "abc");
    EXPECT_FALSE(editor.marked_range());
    editor.undo(cx);
    EXPECT_EQ(editor.content(), "ab");
}

TEST(Composition, SessionExportedMidCompositionRestoresConsistently) {
    RecordingContext cx;
    auto editor = editor_with("ab", 1, 1);
    editor.apply_text_edit(1, 1, "x", cx);
    editor.replace_and_mark_text_in_range(std::nullopt, "に", std::nullopt, cx);
    auto state = editor.export_session_state();
    // The exported content includes the preedit, so the history exported with it must hold a step
    // that leads back to "axb".
    EXPECT_EQ(state.content, "axにb");
    MarkdownEditor other;
    other.restore_session_state(std::move(state), "axにb", cx);
    other.undo(cx);
    EXPECT_EQ(other.content(), "axb");
    other.undo(cx);
    EXPECT_EQ(other.content(), "ab");
}

TEST(TypedText, GoesThroughAutoPairsInMultiLineEditors) {
    RecordingContext cx;
    auto editor = editor_with("f x", 1, 1);
    editor.replace_text_in_range(std::nullopt, "(", cx);
    EXPECT_EQ(editor.content(), "f() x");
    EXPECT_EQ(editor.cursor(), 2u);
    // The caret moves from 2 to 3 past the bracket already there, with no change to the text and
    // no new undo step.
    editor.replace_text_in_range(std::nullopt, ")", cx);  // steps over
    EXPECT_EQ(editor.content(), "f() x");
    EXPECT_EQ(editor.cursor(), 3u);
    EXPECT_EQ(editor.history().undo_count(), 1u);

    auto line = editor_with("f x", 1, 1, true);
    // A single-line input gets the bracket alone, without its partner.
    line.replace_text_in_range(std::nullopt, "(", cx);
    EXPECT_EQ(line.content(), "f( x");
}

TEST(TypedText, InsertsPlainlyWhileComposing) {
    RecordingContext cx;
    auto editor = editor_with("", 0, 0);
    editor.replace_and_mark_text_in_range(std::nullopt, "ka", std::nullopt, cx);
    // During a composition the bracket goes in without a closing partner, since pairing would add
    // text the input method did not send.
    editor.replace_text_in_range(ByteRange{2, 2}, "(", cx);
    EXPECT_EQ(editor.content(), "ka(");
}

}  // namespace
}  // namespace ombrix::app::editor_text_input_test
