/*
 * Checks that the editor's layout stays equal to one computed from scratch while the text is
 * edited. expect_matches_text is the shared reference: it splits and highlights the current text
 * anew and compares line bounds, spans and row sums. The tests change the text through the editor
 * and then ask for editor.layout() again, which takes in the edits made since the last request.
 * Where cost matters, the fixed-width shaper's call counter shows how many lines were shaped
 * again.
 */
#include "markdown_editor/editor_layout.hpp"

#include <gtest/gtest.h>

#include <random>

#include "editor_test_support.hpp"
#include "fixed_width_shaper.hpp"
#include "ombrix/core/lines.hpp"
#include "ombrix/markdown/highlight.hpp"

namespace ombrix::app::editor_layout_test {
namespace {

using testing::FixedWidthShaper;
using testing::RecordingContext;

// The layout must describe the text exactly as a fresh split and a
// whole-text highlight would.
void expect_matches_text(EditorLayout& lay, std::string_view text) {
    auto lines = core::split_at_line_feeds(text);
    // The count is asserted first because the loop below uses the same index for the layout and
    // the fresh split.
    ASSERT_EQ(lay.line_count(), lines.size());
    auto spans = markdown::highlight_markdown_lines(lines);
    size_t start = 0;
    size_t rows = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lay.line_start(i), start) << "line " << i;
        // The line end leaves out the line feed, which is why the running start moves on by the
        // size plus one.
        ASSERT_EQ(lay.line_end(i), start + lines[i].size()) << "line " << i;
        ASSERT_EQ(lay.spans(text, i), spans[i]) << "line " << i << ": " << lines[i];
        ASSERT_EQ(lay.first_row(i), rows);
        // Rows are summed from the layout's own counts, so this holds whether a count is estimated
        // or comes from shaping.
        rows += lay.row_count(i);
        start += lines[i].size() + 1;
    }
    EXPECT_EQ(lay.total_rows(), rows);
}

TEST(EditorLayout, FollowsRandomEditsLikeAFreshSplit) {
    // The pieces mix fence markers, line breaks and multi-byte text, since a fence can change the
    // highlighting of the lines below it.
    const std::vector<std::string> pieces = {
        "\n",   "```",      "```cpp\n", "int x = 1;", "# Title", "- [ ] task", "\n\n",
        "中文", "[[link]]", " #tag",    "`code`",     "a",       "   ```\n",   "**bold**"};
    // The fixed seed makes a failing step reproducible with the same standard library.
    std::mt19937 rng(7);
    MarkdownEditor editor("# Start\n\nSome text\n```js\nlet a = 1;\n```\nend");
    RecordingContext cx;
    for (int step = 0; step < 1500; ++step) {
        const std::string& text = editor.content();
        // Any byte offset can come up, including the end of the text and the middle of a
        // multi-byte character.
        std::uniform_int_distribution<size_t> pos(0, text.size());
        size_t a = pos(rng), b = pos(rng);
        if (a > b) std::swap(a, b);
        if (rng() % 3 == 0) b = a;  // plain insertion
        // This may override the choice above and gives a short replacement of zero to two bytes,
        // cut off at the end of the text.
        if (rng() % 4 == 0) b = std::min(text.size(), a + rng() % 3);
        std::string inserted = rng() % 5 == 0 ? "" : pieces[rng() % pieces.size()];
        editor.apply_text_edit(a, b, inserted, cx);
        // Undo and redo change the text by another route than a direct edit, and the layout has to
        // follow them as well.
        if (step % 37 == 0) editor.undo(cx);
        if (step % 53 == 0) editor.redo(cx);
        // Sync only now and then, so changes pile up between syncs.
        if (step % 3 == 0) {
            SCOPED_TRACE(step);
            expect_matches_text(editor.layout(), editor.content());
            // A fatal assertion in the helper returns from the helper alone, so the loop has to
            // stop itself.
            if (HasFatalFailure()) return;
        }
    }
}

TEST(EditorLayout, WholeTextReplacementsKeepTheIndexRight) {
    RecordingContext cx;
    MarkdownEditor editor("a\nb\nc");
    expect_matches_text(editor.layout(), editor.content());
    editor.set_content_with_undo("a\nB\n```\nc", cx);
    expect_matches_text(editor.layout(), editor.content());
    editor.set_content("", cx);
    expect_matches_text(editor.layout(), editor.content());
    editor.set_content("x\n", cx);
    expect_matches_text(editor.layout(), editor.content());
}

std::string numbered_lines(size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += "line number " + std::to_string(i) + "\n";
    return text;
}

TEST(EditorLayout, AnEditReshapesOnlyTheLinesItTouches) {
    RecordingContext cx;
    MarkdownEditor editor(numbered_lines(1000));
    auto shaper = testing::lay_out(editor, 400);
    EditorLayout& lay = editor.layout();
    // Shapes all lines once, so that later calls count just what an edit made stale.
    for (size_t i = 0; i < lay.line_count(); ++i) lay.line_layout(editor.content(), i);

    // Typing on line 10.
    size_t at = lay.line_start(10) + 3;
    shaper->calls = 0;
    editor.apply_text_edit(at, at, "x", cx);
    EditorLayout& after = editor.layout();
    // Asks for each line again; a line whose shaping was kept adds nothing to the counter.
    for (size_t i = 0; i < after.line_count(); ++i) after.line_layout(editor.content(), i);
    EXPECT_EQ(shaper->calls, 1);

    // A line inserted above line 20 leaves line 20 and every later line alone.
    shaper->calls = 0;
    at = after.line_start(20);
    editor.apply_text_edit(at, at, "a new line\n", cx);
    EditorLayout& inserted = editor.layout();
    for (size_t i = 0; i < inserted.line_count(); ++i) inserted.line_layout(editor.content(), i);
    EXPECT_EQ(shaper->calls, 1);
    // The 1000 numbered lines end in a line feed, which makes 1001 lines with the empty last one,
    // and the insertion adds one.
    EXPECT_EQ(inserted.line_count(), 1002u);

    // Removing a line reshapes nothing.
    shaper->calls = 0;
    editor.apply_text_edit(inserted.line_start(20), inserted.line_start(21), "", cx);
    EditorLayout& removed = editor.layout();
    for (size_t i = 0; i < removed.line_count(); ++i) removed.line_layout(editor.content(), i);
    EXPECT_EQ(shaper->calls, 0);
    expect_matches_text(removed, editor.content());
}

TEST(EditorLayout, OpeningAFenceRehighlightsTheLinesBelowWhenAskedFor) {
    RecordingContext cx;
    MarkdownEditor editor("# Head\nint x = 1;\n[[link]]");
    EditorLayout& lay = editor.layout();
    EXPECT_EQ(lay.spans(editor.content(), 1), markdown::highlight_markdown_line("int x = 1;"));
    editor.apply_text_edit(7, 7, "```cpp\n", cx);
    EditorLayout& fenced = editor.layout();
    // The text of this line did not change, but it moved from index 1 to 2 and now lies inside a
    // cpp fence.
    EXPECT_EQ(fenced.spans(editor.content(), 2),
              markdown::highlight_code_line("int x = 1;", "cpp"));
    expect_matches_text(fenced, editor.content());
}

TEST(EditorLayout, ShapedRowCountsReplaceEstimates) {
    MarkdownEditor editor(std::string(200, 'a') + "\nshort");
    testing::lay_out(editor, 400);  // 50 characters a row
    EditorLayout& lay = editor.layout();
    LineLayoutInfo info = lay.line_layout(editor.content(), 0);
    EXPECT_EQ(info.rows.size(), 4u);
    EXPECT_EQ(lay.row_count(0), 4u);
    EXPECT_EQ(lay.first_row(1), 4u);
    EXPECT_EQ(lay.line_at_row(3), 0u);
    EXPECT_EQ(lay.line_at_row(4), 1u);
    EXPECT_EQ(lay.line_at_row(5), std::nullopt);
    EXPECT_EQ(lay.total_rows(), 5u);
}

}  // namespace
}  // namespace ombrix::app::editor_layout_test
