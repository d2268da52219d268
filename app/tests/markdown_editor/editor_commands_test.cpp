/*
 * Checks the editor's text helpers and the commands that rewrite its text. List prefixes, code
 * fences and text search are called directly with literal strings, while the commands run on an
 * editor from editor_with and report to a RecordingContext. Commands are judged by the new text,
 * the selection and the undo count, because one that changes nothing must add no undo step. Ranges
 * are half-open UTF-8 byte offsets, so they differ from character counts in non-ASCII text.
 */
#include <gtest/gtest.h>

#include "editor_test_support.hpp"
#include "markdown_editor/list_prefix.hpp"
#include "markdown_editor/text_search.hpp"

namespace ombrix::app::editor_commands_test {
namespace {

using testing::editor_with;
using testing::RecordingContext;

// The marker has to start at the first byte and be followed by a space, so "-", "-item", "1.5 x"
// and an indented "- " give nullopt. "[X]" comes back as "[x]", so the result is not always a
// slice of the line.
TEST(DetectListPrefix, Markers) {
    struct Case {
        const char* line;
        std::optional<std::string> prefix;
    };
    for (const auto& c : std::vector<Case>{
             {"- [ ] task", "- [ ] "},
             {"- [x] done", "- [x] "},
             {"- [X] done", "- [x] "},
             {"- item", "- "},
             {"* item", "* "},
             {"> quote", "> "},
             {"12. item", "12. "},
             {"1. ", "1. "},
             {"a. item", std::nullopt},
             {". item", std::nullopt},
             {"-", std::nullopt},
             {"-item", std::nullopt},
             {"1.5 x", std::nullopt},
             {"  - indented", std::nullopt},
             {"", std::nullopt},
         }) {
        EXPECT_EQ(detect_list_prefix(c.line), c.prefix) << c.line;
    }
}

TEST(CodeFence, TogglesOnFenceLinesBeforeTheOffset) {
    // Three fence lines start at bytes 2, 13 and 23. One lies before "code" (odd, inside), two
    // before "after" (even, outside) and three before the end (odd, inside).
    std::string text = "a\n```js\ncode\n```\nafter\n  ~~~\nx";
    EXPECT_FALSE(is_inside_code_fence(text, 0));
    EXPECT_TRUE(is_inside_code_fence(text, text.find("code")));
    EXPECT_FALSE(is_inside_code_fence(text, text.find("after")));
    EXPECT_TRUE(is_inside_code_fence(text, text.size()));  // indented fence counts
    // A "~~~" closes what "```" opened.
    EXPECT_FALSE(is_inside_code_fence("```\r\n~~~\r\nx", 10));
}

TEST(FindOccurrences, CaseInsensitiveAndTrimmed) {
    using Ranges = std::vector<std::pair<size_t, size_t>>;
    // A query of blanks is empty once trimmed, and must give no ranges rather than a match at each
    // position.
    EXPECT_TRUE(find_occurrences("abc", "   ").empty());
    EXPECT_EQ(find_occurrences("ABC abc", " abc "), (Ranges{{0, 3}, {4, 7}}));
    // Matches do not overlap: after {0, 2} the search goes on at byte 2, so {1, 3} is not
    // reported.
    EXPECT_EQ(find_occurrences("aaaa", "aa"), (Ranges{{0, 2}, {2, 4}}));
    // "Ä" and "ä" take two bytes each, which makes the five-letter word six bytes long.
    EXPECT_EQ(find_occurrences("Ärger ärger", "ÄRGER"), (Ranges{{0, 6}, {7, 13}}));
}

TEST(FindOccurrences, RangesStayOnTheOriginalTextWhenLowerCasingResizes) {
    using Ranges = std::vector<std::pair<size_t, size_t>>;
    // U+0130 (2 bytes) lower-cases to "i" plus a combining dot (3 bytes);
    // U+212A KELVIN SIGN (3 bytes) lower-cases to "k" (1 byte).
    std::string text = "İstanbul \u212Aelvin kelvin ISTANBUL";
    // The first match is eight bytes long although the query has six, so a range cannot be
    // computed as start plus query length.
    auto kelvin = find_occurrences(text, "KELVIN");
    ASSERT_EQ(kelvin.size(), 2u);
    EXPECT_EQ(text.substr(kelvin[0].first, kelvin[0].second - kelvin[0].first), "\u212Aelvin");
    EXPECT_EQ(text.substr(kelvin[1].first, kelvin[1].second - kelvin[1].first), "kelvin");
    auto istanbul = find_occurrences(text, "istanbul");
    // The leading "İstanbul" is no match, because its lower-case form has a combining dot between
    // "i" and "s".
    ASSERT_EQ(istanbul.size(), 1u);
    EXPECT_EQ(text.substr(istanbul[0].first), "ISTANBUL");
    // A match on part of a character's lower-case form covers the character.
    EXPECT_EQ(find_occurrences("xİy", "i"), (Ranges{{1, 3}}));
    // Lower-casing keeps "ß", so "straße" does not match "strasse". It fills bytes 0 to 7, which
    // puts the second word at 8.
    EXPECT_EQ(find_occurrences("straße STRASSE", "strasse"), (Ranges{{8, 15}}));
}

TEST(EditorFind, ReturnsByteRanges) {
    MarkdownEditor editor("Note note NOTE");
    EXPECT_EQ(editor.find_occurrences("note"), (std::vector<ByteRange>{{0, 4}, {5, 9}, {10, 14}}));
}

TEST(TransformCommands, PerformOneUndoStepAndSelect) {
    RecordingContext cx;
    auto editor = editor_with("b\na\nc", 0, 5);
    editor.trigger_sort_lines(SortOrder::Ascending, cx);
    EXPECT_EQ(editor.content(), "a\nb\nc");
    // The selection covers the sorted block, so the same command can be repeated on it at once.
    EXPECT_EQ(editor.selected_range, (ByteRange{0, 5}));
    EXPECT_EQ(editor.history().undo_count(), 1u);
    EXPECT_EQ(cx.events_of<MarkdownEditorEvent::Changed>().size(), 1u);
    editor.trigger_sort_lines(SortOrder::Ascending, cx);  // already sorted: nothing
    EXPECT_EQ(editor.history().undo_count(), 1u);
    editor.undo(cx);
    EXPECT_EQ(editor.content(), "b\na\nc");
}

TEST(TransformCommands, EachCommandReachesItsTransform) {
    struct Case {
        const char* name;
        void (*run)(MarkdownEditor&, EditorContext&);
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"callout",
         [](MarkdownEditor& e, EditorContext& c) {
             // The second string does not appear in the expected text, because the current line
             // becomes the body of the callout.
             e.trigger_wrap_callout({"提示", "内容"}, c);
         },
         "> [!NOTE] 提示\n> line"},
        {"raise",
         [](MarkdownEditor& e, EditorContext& c) {
             e.trigger_heading_level(HeadingStep::Raise, c);
         },
         "# line"},
        {"comment", [](MarkdownEditor& e, EditorContext& c) { e.trigger_toggle_comment(c); },
         "<!-- line -->"},
        {"checkbox", [](MarkdownEditor& e, EditorContext& c) { e.trigger_toggle_checkbox(c); },
         "- [ ] line"},
        {"code", [](MarkdownEditor& e, EditorContext& c) { e.trigger_wrap_code_block(c); },
         "```\nline\n```"},
        {"quote", [](MarkdownEditor& e, EditorContext& c) { e.trigger_toggle_blockquote(c); },
         "> line"},
    };
    for (const auto& c : cases) {
        RecordingContext cx;
        // The caret sits inside the word with nothing selected, so each command has to widen its
        // target to the whole line by itself.
        auto editor = editor_with("line", 2, 2);
        c.run(editor, cx);
        EXPECT_EQ(editor.content(), c.expected) << c.name;
        EXPECT_EQ(editor.history().undo_count(), 1u) << c.name;

        // The same command on a single-line input must leave the text as it is.
        auto input = editor_with("line", 2, 2, true);
        c.run(input, cx);
        EXPECT_EQ(input.content(), "line") << c.name << " in a single-line input";
    }
}

TEST(WholeTextCommands, KeepCursorOffsetAndSkipNoOps) {
    RecordingContext cx;
    std::string text = "|a|b|\n|-|-|\n|1|2|\n\n\n\nend";
    auto editor = editor_with(text, 3, 3);
    editor.trigger_format_tables(cx);
    EXPECT_EQ(editor.content(), "| a   | b   |\n| --- | --- |\n| 1   | 2   |\n\n\n\nend");
    // The byte offset is kept, not the character under it: byte 3 was "b" before formatting and is
    // a padding space afterwards.
    EXPECT_EQ(editor.selected_range, (ByteRange{3, 3}));
    EXPECT_EQ(editor.history().undo_count(), 1u);
    editor.trigger_format_tables(cx);
    EXPECT_EQ(editor.history().undo_count(), 1u);

    editor.selected_range = {200, 200};  // beyond the new length: limited
    editor.trigger_collapse_blank_lines(cx);
    // Four line feeds in a row are three blank lines, and they shrink to two line feeds, which is
    // one blank line.
    EXPECT_EQ(editor.content(), "| a   | b   |\n| --- | --- |\n| 1   | 2   |\n\nend");
    EXPECT_EQ(editor.history().undo_count(), 2u);
    EXPECT_EQ(editor.cursor(), editor.content().size());
    editor.trigger_collapse_blank_lines(cx);
    EXPECT_EQ(editor.history().undo_count(), 2u);
    editor.undo(cx);
    editor.undo(cx);
    EXPECT_EQ(editor.content(), text);
}

TEST(CaseTransform, SelectsTheConvertedText) {
    RecordingContext cx;
    auto editor = editor_with("x straße y", 2, 9);
    editor.trigger_case_transform(LetterCase::Upper, cx);
    EXPECT_EQ(editor.content(), "x STRASSE y");
    // The range stays {2, 9} because the two bytes of "ß" become the two bytes of "SS".
    EXPECT_EQ(editor.selected_range, (ByteRange{2, 9}));
    editor.selected_range = {2, 9};
    editor.trigger_case_transform(LetterCase::Lower, cx);
    // Lower-casing does not bring "ß" back, so the two transforms are not inverses.
    EXPECT_EQ(editor.content(), "x strasse y");

    // With an empty selection there is nothing to convert, and no undo step may appear.
    auto collapsed = editor_with("abc", 1, 1);
    collapsed.trigger_case_transform(LetterCase::Upper, cx);
    EXPECT_EQ(collapsed.content(), "abc");
    EXPECT_EQ(collapsed.history().undo_count(), 0u);

    // Case conversion also works in a single-line input, unlike the commands in the table above.
    auto input = editor_with("ab", 0, 2, true);
    input.trigger_case_transform(LetterCase::Upper, cx);
    EXPECT_EQ(input.content(), "AB");
}

TEST(CaseTransform, SelectionOfEmojiAndCjkKeepsBoundaries) {
    RecordingContext cx;
    std::string text = "👍🏽 Émile 中";
    auto editor = editor_with(text, 0, text.size());
    editor.trigger_case_transform(LetterCase::Lower, cx);
    // "É" and "é" are both two bytes and the emoji with its skin tone modifier is untouched, so
    // the selection still spans the whole text.
    EXPECT_EQ(editor.content(), "👍🏽 émile 中");
    EXPECT_EQ(editor.selected_text(), "👍🏽 émile 中");
}

}  // namespace
}  // namespace ombrix::app::editor_commands_test
