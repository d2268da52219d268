// Hit testing, mouse selection and vertical movement over wrapped mixed
// Chinese and English lines (fixed-width shaping: 8 px a character, 16 px
// an ideograph; text area from x 64, y 16; rows 24 px).
#include <gtest/gtest.h>

#include "editor_test_support.hpp"
#include "fixed_width_shaper.hpp"
#include "markdown_editor/markdown_editor.hpp"

namespace ombrix::app::editor_positions_test {
namespace {

using testing::RecordingContext;

// Line 0 wraps after "abcd 中文中文中文 " (bytes 0-24) and holds "efgh" on
// its second row; "short" is row 2 and "第三行" row 3.
const std::string kText = "abcd 中文中文中文 efgh\nshort\n第三行";

constexpr float kLeft = 64;
float row_y(int row) {
    return 16 + 24 * static_cast<float>(row) + 12;
}

class EditorPositions : public ::testing::Test {
protected:
    EditorPositions() : editor(kText) { testing::lay_out(editor, 160); }
    MarkdownEditor editor;
    RecordingContext cx;
};

TEST_F(EditorPositions, PointsMapToOffsets) {
    struct Case {
        float x, y;
        size_t expected;
    };
    const std::vector<Case> cases = {
        {kLeft + 75, row_y(0), 11},        // nearest boundary between the ideographs
        {kLeft + 300, row_y(0), 23},       // right of a wrapped row: before its last character
        {kLeft + 16, row_y(1), 26},        // second row of the wrapped line
        {10, row_y(1), 24},                // in the gutter: start of that row
        {kLeft + 300, row_y(2), 34},       // right of an unwrapped line: its end
        {kLeft + 17, row_y(3), 38},        // between ideographs of the last line
        {kLeft, 5, 0},                     // above the text
        {kLeft, row_y(12), kText.size()},  // below the text
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editor.index_for_mouse_position(c.x, c.y), c.expected) << c.x << "," << c.y;
    }
}

TEST_F(EditorPositions, BeforeTheFirstPaintAClickGoesToTheEnd) {
    MarkdownEditor fresh(kText);
    EXPECT_EQ(fresh.index_for_mouse_position(kLeft, row_y(0)), kText.size());
    MarkdownEditor empty("");
    EXPECT_EQ(empty.index_for_mouse_position(kLeft, row_y(0)), 0u);
}

TEST_F(EditorPositions, ClickDoubleClickAndTripleClickSelect) {
    editor.on_mouse_down(kLeft + 75, row_y(0), 1, false, cx);
    EXPECT_EQ(editor.selected_range, (ByteRange{11, 11}));
    EXPECT_TRUE(editor.is_selecting);
    EXPECT_EQ(cx.events_of<MarkdownEditorEvent::CursorMoved>().back().offset, 11u);
    EXPECT_EQ(cx.focus_requests, 1);

    editor.on_mouse_down(kLeft + 75, row_y(0), 2, false, cx);  // the run of ideographs
    EXPECT_EQ(editor.selected_range, (ByteRange{5, 23}));
    EXPECT_FALSE(editor.is_selecting);

    editor.on_mouse_down(kLeft + 16, row_y(2), 2, false, cx);  // an English word
    EXPECT_EQ(editor.selected_range, (ByteRange{29, 34}));

    editor.on_mouse_down(kLeft + 16, row_y(1), 3, false, cx);  // the whole logical line
    EXPECT_EQ(editor.selected_range, (ByteRange{0, 28}));
    EXPECT_FALSE(editor.selection_reversed);
}

TEST(EditorWords, DoubleClickWordRules) {
    MarkdownEditor editor("x foo_bar9 (.) 中文，好");
    EXPECT_EQ(editor.word_range_at(4), (ByteRange{2, 10}));
    EXPECT_EQ(editor.word_range_at(12), (ByteRange{12, 12}));  // between punctuation
    EXPECT_EQ(editor.word_range_at(16), (ByteRange{15, 21}));  // ideographs count as letters
}

TEST_F(EditorPositions, ShiftClickExtendsAndFlips) {
    editor.on_mouse_down(kLeft + 75, row_y(0), 1, false, cx);
    editor.on_mouse_down(kLeft + 16, row_y(2), 1, true, cx);
    EXPECT_EQ(editor.selected_range, (ByteRange{11, 31}));
    EXPECT_FALSE(editor.selection_reversed);
    // Before the start of a forward selection: from the click to the old start.
    editor.on_mouse_down(kLeft + 40, row_y(0), 1, true, cx);
    EXPECT_EQ(editor.selected_range, (ByteRange{5, 11}));
    EXPECT_TRUE(editor.selection_reversed);
}

TEST_F(EditorPositions, DragSelectsUntilTheButtonIsReleased) {
    editor.on_mouse_down(kLeft + 16, row_y(1), 1, false, cx);
    editor.on_mouse_move(kLeft + 17, row_y(3), cx);
    EXPECT_EQ(editor.selected_range, (ByteRange{26, 38}));
    editor.on_mouse_move(kLeft + 40, row_y(0), cx);  // back above the anchor
    EXPECT_EQ(editor.selected_range, (ByteRange{5, 26}));
    EXPECT_TRUE(editor.selection_reversed);
    editor.is_selecting = false;  // the view clears it on release
    editor.on_mouse_move(kLeft, row_y(2), cx);
    EXPECT_EQ(editor.selected_range, (ByteRange{5, 26}));
}

TEST_F(EditorPositions, RightClickKeepsASelectionItFallsIn) {
    editor.selected_range = {5, 23};
    EXPECT_TRUE(editor.on_right_mouse_down(kLeft + 75, row_y(0), cx));
    EXPECT_EQ(editor.selected_range, (ByteRange{5, 23}));
    ASSERT_EQ(cx.events_of<MarkdownEditorEvent::ContextMenu>().size(), 1u);
    EXPECT_TRUE(editor.on_right_mouse_down(kLeft + 16, row_y(2), cx));
    EXPECT_EQ(editor.selected_range, (ByteRange{31, 31}));
    MarkdownEditor input("one line");
    input.single_line = true;
    testing::lay_out(input, 160);
    EXPECT_FALSE(input.on_right_mouse_down(kLeft, row_y(0), cx));
}

TEST_F(EditorPositions, VerticalMovesFollowVisualRows) {
    editor.selected_range = {11, 11};
    editor.move_down(cx);
    EXPECT_EQ(editor.cursor(), 28u);  // "efgh" is shorter: its end
    editor.move_up(cx);
    EXPECT_EQ(editor.cursor(), 11u);  // the goal column brings it back
    editor.move_up(cx);
    EXPECT_EQ(editor.cursor(), 0u);  // up on the first row: start of text
    editor.selected_range = {36, 36};
    editor.move_down(cx);
    EXPECT_EQ(editor.cursor(), kText.size());  // down on the last row: end of text
}

TEST(EditorVertical, GoalColumnSurvivesAShortLine) {
    RecordingContext cx;
    MarkdownEditor editor("0123456789\nab\n0123456789");
    testing::lay_out(editor, 600);
    editor.selected_range = {8, 8};
    editor.move_down(cx);
    EXPECT_EQ(editor.cursor(), 13u);
    editor.move_down(cx);
    EXPECT_EQ(editor.cursor(), 22u);  // column 8 again, not 2
    editor.move_up(cx);
    editor.move_up(cx);
    EXPECT_EQ(editor.cursor(), 8u);
    // Any other move forgets the goal.
    editor.move_down(cx);
    editor.move_left(cx);
    editor.move_down(cx);
    EXPECT_EQ(editor.cursor(), 15u);
    // Shift extends by rows.
    editor.selected_range = {3, 3};
    editor.select_down(cx);
    EXPECT_EQ(editor.selected_range, (ByteRange{3, 13}));
}

TEST_F(EditorPositions, HomeAndEndWorkOnRowsThenLines) {
    editor.selected_range = {26, 26};
    editor.move_home(cx);
    EXPECT_EQ(editor.cursor(), 24u);
    editor.move_home(cx);
    EXPECT_EQ(editor.cursor(), 0u);
    editor.selected_range = {11, 11};
    editor.move_end(cx);
    EXPECT_EQ(editor.cursor(), 23u);  // stays on the first row
    editor.move_end(cx);
    EXPECT_EQ(editor.cursor(), 28u);
    editor.selected_range = {31, 31};
    editor.move_home(cx);
    EXPECT_EQ(editor.cursor(), 29u);
}

TEST_F(EditorPositions, CaretRowsAndInputMethodRectangles) {
    EXPECT_EQ(editor.y_offset_for_byte_offset(26), 16 + 24.0f);
    EXPECT_EQ(editor.y_offset_for_byte_offset(30), 16 + 48.0f);
    auto r = editor.bounds_for_byte_range(35, 41, EditorBounds{100, 200, 800, 600});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->x, 100 + 64.0f);
    EXPECT_EQ(r->y, 200 + 16 + 72.0f);
    EXPECT_EQ(r->width, 32.0f);
    EXPECT_EQ(r->height, 24.0f);
    MarkdownEditor fresh(kText);
    EXPECT_FALSE(fresh.bounds_for_byte_range(0, 1, EditorBounds{}));
}

TEST(EditorPositionsEstimate, RowsBeforeShapingAreEstimated) {
    // 200 narrow characters at the default wrap of 720 px: 3 estimated rows.
    MarkdownEditor editor(std::string(200, 'a') + "\nb");
    EXPECT_EQ(editor.y_offset_for_byte_offset(201), 16 + 24.0f * 3);
}

}  // namespace
}  // namespace ombrix::app::editor_positions_test
