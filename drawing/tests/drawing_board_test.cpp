// The headless drawing board: input replayed as the view forwards it, the
// events it queues, undo and redo, the view's pan and zoom, text labels and
// a drawing that cannot be read.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ombrix/drawing/drawing_board.hpp"
#include "ombrix/drawing/drawing_reader.hpp"

namespace drawing_board_test {

namespace {

using namespace ombrix::drawing;

// Designated initialisers must follow the order in which the members are declared, so shift stands
// before control where both are set.
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.control = true};
constexpr Modifiers kCtrlShift{.shift = true, .control = true};

// A board whose surface sits at (0, 40) in the window, with helpers that
// speak in drawing coordinates at the current pan and zoom.
class DrawingBoardTest : public ::testing::Test {
public:
    // Public, like all the helpers, because one test passes the fixture to lambdas that reach the
    // board through a plain DrawingBoardTest reference.
    DrawingBoard board;
    static constexpr Point kOrigin{0.0f, 40.0f};

    // A new board has no surface bounds. They are needed here both to turn window positions into
    // drawing points and to find the middle of the surface for a paste.
    DrawingBoardTest() { board.set_surface_bounds({.origin = kOrigin, .size = {800, 600}}); }

    // Reads pan and zoom at the time of the call, so the same drawing point gives another window
    // position once the view has moved. At pan (100, 0) and zoom 2 the point (150, 150) maps to (0
    // + 100 + 300, 40 + 0 + 300) = (400, 340).
    Point window(Point p) const {
        return {kOrigin.x + board.pan().x + p.x * board.zoom(),
                kOrigin.y + board.pan().y + p.y * board.zoom()};
    }
    void down(Point p, Modifiers m = {}, PointerButton b = PointerButton::Left) {
        board.on_mouse_down({.position = window(p), .button = b, .modifiers = m});
    }
    void move(Point p, Modifiers m = {}) {
        board.on_mouse_move({.position = window(p), .modifiers = m});
    }
    void up(Point p, Modifiers m = {}) {
        board.on_mouse_up({.position = window(p), .modifiers = m});
    }
    // Press, move through `via`, release at the last point.
    void stroke(DrawTool tool, std::vector<Point> points, Modifiers m = {}) {
        // The tool stays chosen after the stroke, so a test that goes on with down() must set the
        // tool it wants. The list of points must not be empty, since its first and last entries
        // are read unchecked.
        board.set_tool(tool);
        down(points.front(), m);
        // The last point gets a move as well as the release. With a single point the loop does not
        // run and the stroke is a plain click.
        for (size_t i = 1; i < points.size(); ++i) move(points[i], m);
        up(points.back(), m);
    }
    void key(std::string name, Modifiers m = {}) {
        board.on_key_down({.key = std::move(name), .modifiers = m});
    }
    // The events queued since the last call.
    std::vector<DrawingBoardEvent::Value> events() { return board.take_outbox().events; }
    // How many `Changed` events were queued since the last call; the last
    // one must carry the drawing as it now is.
    int changes() {
        int n = 0;
        std::optional<std::string> last;
        for (const auto& e : events()) {
            if (const auto* c = std::get_if<DrawingBoardEvent::Changed>(&e)) {
                ++n;
                last = c->text;
            }
        }
        // Earlier events hold older states of the drawing, so only the newest text can be compared
        // with the document.
        if (last) {
            EXPECT_EQ(*last, board.document().to_json_pretty());
        }
        return n;
    }
    size_t count() const { return board.document().shapes.size(); }
};

TEST_F(DrawingBoardTest, NewBoardDefaults) {
    // A separate board, because the fixture has already given its own one surface bounds.
    DrawingBoard fresh;
    EXPECT_EQ(fresh.tool(), DrawTool::Pen);
    EXPECT_EQ(fresh.pen_color(), 0xF38BA8u);
    EXPECT_EQ(fresh.stroke_width(), 3.0f);
    EXPECT_EQ(fresh.zoom(), 1.0f);
    EXPECT_EQ(fresh.pan(), (Point{}));
    EXPECT_TRUE(fresh.show_grid());
    EXPECT_FALSE(fresh.light_background());
    EXPECT_TRUE(fresh.document().shapes.empty());
    EXPECT_FALSE(fresh.read_only());
    EXPECT_FALSE(fresh.surface_bounds());
}

TEST_F(DrawingBoardTest, PenStrokeSamplesAndSmoothsOnRelease) {
    board.set_tool(DrawTool::Pen);
    down({0, 0});
    move({1, 0});  // closer than 2 to the last point: not taken
    move({4, 0});
    move({4, 4});
    ASSERT_TRUE(board.current_stroke());
    // The starting point stands twice at the head of the stroke, and the move to (1, 0) left no
    // trace.
    EXPECT_EQ(board.current_stroke()->points, (std::vector<Point>{{0, 0}, {0, 0}, {4, 0}, {4, 4}}));
    EXPECT_EQ(changes(), 0) << "nothing is saved while drawing";
    // The release is at the last sampled point, at distance 0 from it, and adds no further point.
    up({4, 4});
    ASSERT_EQ(count(), 1u);
    EXPECT_FALSE(board.current_stroke());
    // Four points cut twice: sixteen, both ends kept.
    const DrawShape& s = board.document().shapes[0];
    // A pass keeps both ends and puts two points on each segment, which doubles the count: 4
    // points give 2 + 3 * 2 = 8, and those give 2 + 7 * 2 = 16.
    EXPECT_EQ(s.points.size(), 16u);
    EXPECT_EQ(s.points.front(), (Point{0, 0}));
    EXPECT_EQ(s.points.back(), (Point{4, 4}));
    EXPECT_EQ(s.color, 0xF38BA8u);
    EXPECT_EQ(s.stroke_width, 3.0f);
    EXPECT_EQ(changes(), 1);
}

TEST_F(DrawingBoardTest, ShapesDraggedOutWithAndWithoutShift) {
    // Each drag starts at (0, 0) and is released at `to`; `end` is the second point the shape
    // should then store. For a square the longer side wins and each axis keeps its sign, so (-5,
    // 12) becomes (-12, 12). Snapping a line keeps its length: (10, 9) is sqrt(181) = 13.4536
    // long, and at 45 degrees that is 9.5131 along each axis.
    struct Case {
        const char* name;
        DrawTool tool;
        Point to;
        Modifiers mods;
        Point end;
    } cases[] = {
        {"rect", DrawTool::Rect, {30, -10}, {}, {30, -10}},
        {"rect with shift is a square", DrawTool::Rect, {30, -10}, kShift, {30, -30}},
        {"circle with shift", DrawTool::Circle, {-5, 12}, kShift, {-12, 12}},
        {"line with shift snaps to 45 degrees",
         DrawTool::Line,
         {10, 9},
         kShift,
         {9.5131f, 9.5131f}},
        {"arrow with shift snaps to the axis", DrawTool::Arrow, {20, 1}, kShift, {20.025f, 0}},
        {"line", DrawTool::Line, {10, 9}, {}, {10, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty text loads as an empty drawing, so each case begins without the shape of the
        // one before.
        board.load_json("");
        stroke(c.tool, {{0, 0}, {c.to.x / 2, c.to.y / 2}, c.to}, c.mods);
        ASSERT_EQ(count(), 1u);
        const DrawShape& s = board.document().shapes[0];
        EXPECT_EQ(s.tool, c.tool);
        // The halfway move only updates the end point; these tools store the start and the end,
        // not the path.
        ASSERT_EQ(s.points.size(), 2u);
        EXPECT_EQ(s.points[0], (Point{0, 0}));
        EXPECT_NEAR(s.points[1].x, c.end.x, 1e-3);
        EXPECT_NEAR(s.points[1].y, c.end.y, 1e-3);
    }
}

TEST_F(DrawingBoardTest, AClickWithTheRectangleToolStoresAPointShape) {
    // One point means a press and a release without a move, and the shape is kept even though its
    // corners coincide.
    stroke(DrawTool::Rect, {{25, 25}});
    ASSERT_EQ(count(), 1u);
    EXPECT_EQ(board.document().shapes[0].points, (std::vector<Point>{{25, 25}, {25, 25}}));
}

TEST_F(DrawingBoardTest, UndoRedoAndANewStrokeEmptiesTheRedoStack) {
    for (float y : {0.0f, 50.0f, 100.0f}) stroke(DrawTool::Line, {{0, y}, {40, y}});
    (void)changes();
    // Three lines less two undone plus one redone leaves two. The last one undone, at y = 50,
    // comes back first, and the line at y = 100 stays on the redo stack.
    key("z", kCtrl);
    key("z", kCtrl);
    key("z", kCtrlShift);
    EXPECT_EQ(count(), 2u);
    EXPECT_EQ(board.redo_stack().size(), 1u);
    EXPECT_EQ(board.document().shapes[1].points[0], (Point{0, 50}));
    // Each undo and each redo queues its own event: two undos and one redo.
    EXPECT_EQ(changes(), 3);
    // A new stroke starts another course of edits, so the line still waiting for a redo is given
    // up.
    stroke(DrawTool::Line, {{0, 200}, {40, 200}});
    EXPECT_TRUE(board.redo_stack().empty());

    // Nothing to undo or redo changes nothing.
    DrawingBoard empty;
    // A fresh board has nothing on either side, so both calls must return without queueing an
    // event.
    empty.undo();
    empty.redo();
    EXPECT_TRUE(empty.take_outbox().events.empty());
}

TEST_F(DrawingBoardTest, DeleteThenRedoBringsTheShapeBackOnTop) {
    stroke(DrawTool::Rect, {{0, 0}, {40, 40}});
    stroke(DrawTool::Rect, {{100, 0}, {140, 40}});
    // A press with the select tool picks the shape under it; the second rectangle starts at x =
    // 100 and is out of reach.
    stroke(DrawTool::Select, {{20, 20}});
    // The value is an optional index, so this means that shape 0 is selected, which differs from
    // no selection.
    ASSERT_EQ(board.selected(), 0u);
    (void)changes();
    key("delete");
    EXPECT_EQ(count(), 1u);
    EXPECT_FALSE(board.selected());
    EXPECT_EQ(changes(), 1);
    // A deleted shape goes to the same redo stack that undo fills, so redo can bring it back. It
    // is appended rather than put back at its old index 0.
    key("y", kCtrl);
    ASSERT_EQ(count(), 2u);
    EXPECT_EQ(board.document().shapes[1].points[0], (Point{0, 0})) << "back as the topmost shape";
    // Delete without a selection does nothing.
    key("backspace");
    EXPECT_EQ(count(), 2u);
    // The one event is from the redo; the delete was counted above, and backspace without a
    // selection adds none.
    EXPECT_EQ(changes(), 1);
}

TEST_F(DrawingBoardTest, EraserDragRemovesOneShapePerMove) {
    for (float x : {0.0f, 100.0f, 200.0f}) stroke(DrawTool::Line, {{x, 0}, {x, 100}});
    stroke(DrawTool::Line, {{0, 300}, {200, 300}});  // stays
    (void)changes();
    board.set_tool(DrawTool::Eraser);
    // The press itself erases, before any move, so one of the four lines is already gone here.
    down({0, 50});
    EXPECT_EQ(count(), 3u);
    EXPECT_TRUE(board.erasing());
    // The nearest lines are 50 away on either side, well outside the eraser's reach.
    move({50, 50});  // nothing here
    move({100, 50});
    move({200, 50});
    up({200, 50});
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(board.redo_stack().size(), 3u);
    // One event for each line removed; the empty move and the release add none.
    EXPECT_EQ(changes(), 3);
    EXPECT_FALSE(board.erasing());

    // A copy of the whole board, stacks included, lets redo and undo both be tried from the same
    // state.
    DrawingBoard again = board;
    key("z", kCtrlShift);
    ASSERT_EQ(count(), 2u);
    EXPECT_EQ(board.document().shapes[1].points[0], (Point{200, 0})) << "the stroke erased last";
    // Undo does not restore erased shapes, which sit on the redo stack; it takes the last shape of
    // the drawing. The call goes to the copy directly because key() works on the fixture's board.
    again.on_key_down({.key = "z", .modifiers = kCtrl});
    EXPECT_TRUE(again.document().shapes.empty()) << "undo takes the remaining shape";
}

TEST_F(DrawingBoardTest, SelectMovesAShapeAndSavesOnRelease) {
    stroke(DrawTool::Rect, {{10, 10}, {50, 30}});
    (void)changes();
    board.set_tool(DrawTool::Select);
    down({30, 20});
    // Two moves in a row must add up to the distance from the press: (60, 40) - (30, 20) = (30,
    // 20), which takes the corner (10, 10) to (40, 30).
    move({40, 25});
    move({60, 40});
    EXPECT_EQ(changes(), 0) << "no write while moving";
    up({60, 40});
    EXPECT_EQ(changes(), 1);
    EXPECT_EQ(board.document().shapes[0].points, (std::vector<Point>{{40, 30}, {80, 50}}));
    // The moved shape is hit where it now is, not where it was.
    down({75, 45});
    EXPECT_EQ(board.selected(), 0u);
    up({75, 45});
    // The point (5, 5) lies within the old padded box, which began at (4, 4), so a box left over
    // from before the move would still be hit here.
    down({5, 5});
    EXPECT_FALSE(board.selected());
}

TEST_F(DrawingBoardTest, DuplicateMovesTheCopyAndSelectsIt) {
    // Without a selection there is nothing to copy, so neither a shape nor an event appears.
    key("d", kCtrl);
    EXPECT_EQ(count(), 0u);
    EXPECT_TRUE(events().empty());
    stroke(DrawTool::Rect, {{10, 10}, {50, 30}});
    stroke(DrawTool::Select, {{30, 20}});
    (void)changes();
    key("d", kCtrl);
    ASSERT_EQ(count(), 2u);
    // The copy is shifted by 20 on both axes, so that it does not cover the original, and goes on
    // top as shape 1.
    EXPECT_EQ(board.document().shapes[1].points, (std::vector<Point>{{30, 30}, {70, 50}}));
    EXPECT_EQ(board.selected(), 1u);
    EXPECT_EQ(changes(), 1);
}

TEST_F(DrawingBoardTest, PasteAddsTrimmedTextUnderTheSurfacePoint) {
    // The anchor is the middle of the 800 by 600 surface, (400, 300) at pan 0 and zoom 1. The
    // outer spaces are not stored.
    board.paste_text("  hello  ");
    ASSERT_EQ(count(), 1u);
    const DrawShape& s = board.document().shapes[0];
    EXPECT_EQ(s.tool, DrawTool::Text);
    EXPECT_EQ(s.text, "hello");
    EXPECT_EQ(s.points, (std::vector<Point>{{400, 300}, {580, 340}}));
    EXPECT_EQ(board.selected(), 0u);
    EXPECT_EQ(changes(), 1);
    // Nothing is left after trimming, so no empty label is added.
    board.paste_text(" \n\t ");
    EXPECT_EQ(count(), 1u);
    // At pan (100, 0) and zoom 2 the anchor is the drawing point (150, 150).
    board.set_view({100, 0}, 2.0f);
    board.paste_text("x");
    EXPECT_EQ(board.document().shapes[1].points[0], (Point{150, 150}));
}

TEST_F(DrawingBoardTest, ColourAndWidthChangesReachTheSelectedShapeOnly) {
    // With no shape selected, the colour only applies to what is drawn next.
    board.set_pen_color(0x89B4FA);
    EXPECT_EQ(board.pen_color(), 0x89B4FAu);
    EXPECT_EQ(changes(), 0) << "no selection: nothing saved";
    stroke(DrawTool::Line, {{0, 0}, {100, 0}});
    stroke(DrawTool::Select, {{50, 0}});
    (void)changes();
    // Versions are compared as well as events, because a look changed without a new version would
    // go unnoticed by whoever asks the document what has changed.
    uint64_t version = board.document().version();
    board.set_pen_color(0xA6E3A1);
    EXPECT_GT(board.document().version(), version) << "a new look is a new version";
    version = board.document().version();
    board.set_stroke_width(8.0f);
    EXPECT_GT(board.document().version(), version);
    EXPECT_EQ(changes(), 2);
    EXPECT_EQ(board.document().shapes[0].color, 0xA6E3A1u);
    EXPECT_EQ(board.document().shapes[0].stroke_width, 8.0f);
    // The wider line is hit farther away (8 + 4 = 12).
    down({50, 11.5f});
    EXPECT_EQ(board.selected(), 0u);
}

TEST_F(DrawingBoardTest, WheelZoomsAtThePointer) {
    // The sign of the amount sets the direction, and its size does not matter: 40 gives one step
    // up to 1.1, just as an amount of 1 does in the read-only test. Zoom stays between 0.2 and 4.
    struct Case {
        const char* name;
        float start_zoom;
        float amount;
        bool lines;
        float zoom;
    } cases[] = {
        {"away from the user zooms in", 1.0f, 40.0f, false, 1.1f},
        {"towards the user zooms out", 1.0f, -1.0f, true, 0.9f},
        {"held at the top", 4.0f, 10.0f, false, 4.0f},
        {"held at the bottom", 0.2f, -10.0f, false, 0.2f},
        {"a sideways turn does not zoom", 1.5f, 0.0f, false, 1.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        board.set_view({30, -20}, c.start_zoom);
        Point pointer{320, 260};  // window px
        // The drawing point under the pointer must not move. From zoom 1 it is (320 - 30, 260 - 40
        // + 20) = (290, 240), so at zoom 1.1 the pan has to become (320 - 319, 220 - 264) = (1,
        // -44).
        Point under = board.drawing_point(pointer);
        board.on_scroll_wheel({.position = pointer, .amount = c.amount, .in_lines = c.lines});
        EXPECT_FLOAT_EQ(board.zoom(), c.zoom);
        Point after = board.drawing_point(pointer);
        EXPECT_NEAR(after.x, under.x, 1e-3);
        EXPECT_NEAR(after.y, under.y, 1e-3);
        // At a limit, or with no vertical amount, the pan must stay as well, or the drawing would
        // drift on each turn of the wheel.
        if (c.zoom == c.start_zoom) {
            EXPECT_EQ(board.pan(), (Point{30, -20}));
        }
    }
}

TEST_F(DrawingBoardTest, SpaceAndMiddleButtonPanWithoutDrawing) {
    // The tool is still the pen, so without Space the press below would begin a stroke.
    key("space");
    EXPECT_TRUE(board.space_held());
    down({0, 0});
    EXPECT_TRUE(board.panning());
    board.on_key_up({.key = "space"});
    EXPECT_FALSE(board.space_held());
    // Raw window positions are used here because window() adds the current pan, which changes
    // during the drag. The press was at the origin of the surface, so the pan equals the distance
    // moved.
    board.on_mouse_move({.position = {kOrigin.x + 30, kOrigin.y - 15}});
    EXPECT_TRUE(board.panning()) << "releasing Space does not end the drag";
    EXPECT_EQ(board.pan(), (Point{30, -15}));
    board.on_mouse_up({});
    EXPECT_FALSE(board.panning());
    EXPECT_EQ(count(), 0u);
    EXPECT_FALSE(board.current_stroke());

    // The middle button pans without Space, and the 10 it moves adds to the pan already there: 30
    // + 10 = 40.
    board.on_mouse_down({.position = {100, 100}, .button = PointerButton::Middle});
    board.on_mouse_move({.position = {110, 100}});
    board.on_mouse_up({.position = {110, 100}, .button = PointerButton::Middle});
    EXPECT_EQ(board.pan(), (Point{40, -15}));
    EXPECT_EQ(count(), 0u);
    // The pan belongs to the view and not to the drawing, so nothing is queued for saving.
    EXPECT_EQ(changes(), 0);
}

TEST_F(DrawingBoardTest, EscapeDropsTheStrokeAndTheSelection) {
    board.set_tool(DrawTool::Pen);
    down({0, 0});
    move({10, 10});
    key("escape");
    EXPECT_FALSE(board.current_stroke());
    // The release still arrives after Escape and must not store the stroke that was dropped.
    up({10, 10});
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(changes(), 0);
}

TEST_F(DrawingBoardTest, TextToolAndPresets) {
    board.set_tool(DrawTool::Text);
    // One click places the label, selects it and opens it for editing, with the buffer holding the
    // same text as the shape.
    down({100, 50});
    up({100, 50});
    ASSERT_EQ(count(), 1u);
    EXPECT_EQ(board.document().shapes[0].text, "新文字标注");
    EXPECT_EQ(board.editing_text(), 0u);
    EXPECT_EQ(board.selected(), 0u);
    EXPECT_EQ(board.text_buffer(), "新文字标注");
    EXPECT_EQ(changes(), 1);
    board.apply_text_preset("API 网关");
    EXPECT_EQ(board.document().shapes[0].text, "API 网关");
    EXPECT_EQ(board.text_buffer(), "API 网关");
    EXPECT_EQ(changes(), 1);
    // The longer label widens the box the select tool hits.
    board.set_tool(DrawTool::Select);
    // The label has 6 characters, so its box ends at 100 + 6 * 14 + 16 + 4 = 204 and x = 203 is a
    // hit. With the 5 characters it started with the box would end at 190 and the press would
    // miss.
    down({100 + 6 * 14 + 19, 60});
    EXPECT_EQ(board.selected(), 0u);
    board.finish_text_edit();
    EXPECT_FALSE(board.editing_text());
    // A preset goes to the label being edited; once the edit is finished it has no target and
    // changes nothing.
    board.apply_text_preset("TODO 待办");
    EXPECT_EQ(board.document().shapes[0].text, "API 网关");
    EXPECT_EQ(changes(), 0);
}

// A board given another label (the English interface's) places text
// shapes with it; shapes placed before keep theirs.
TEST_F(DrawingBoardTest, TextToolTakesTheLabelItWasGiven) {
    board.set_tool(DrawTool::Text);
    down({100, 50});
    up({100, 50});
    // Ends the edit of the first label, so that the second click starts from a board that is
    // editing nothing.
    board.finish_text_edit();
    board.set_new_text_label("New text label");
    down({300, 200});
    up({300, 200});
    ASSERT_EQ(count(), 2u);
    EXPECT_EQ(board.document().shapes[0].text, "新文字标注");
    EXPECT_EQ(board.document().shapes[1].text, "New text label");
    EXPECT_EQ(board.text_buffer(), "New text label");
    EXPECT_EQ(board.editing_text(), 1u);
}

TEST_F(DrawingBoardTest, PresetsNeverWriteIntoOtherShapes) {
    // In each case the label being edited was shape 0 and another shape then takes that index. An
    // edit remembered by index alone would write the preset into the wrong shape.
    struct Case {
        const char* name;
        std::function<void(DrawingBoardTest&)> after_text_placed;
    } cases[] = {
        {"another drawing loaded",
         [](DrawingBoardTest& t) {
             // The loaded shape is a text too, so checking the tool would not be enough to tell it
             // from the old label.
             t.board.load_json(R"({"shapes": [{"tool": "Text", "points": [[0, 0]],
                 "color": 1, "stroke_width": 3, "text": "theirs"}]})");
         }},
        {"the label undone, then a pen stroke drawn in its place",
         [](DrawingBoardTest& t) {
             t.key("z", kCtrl);
             t.stroke(DrawTool::Pen, {{0, 0}, {10, 10}});
         }},
        {"cleared, then a text pasted in its place",
         [](DrawingBoardTest& t) {
             t.board.clear_all();
             t.board.paste_text("pasted");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        board.load_json("");
        stroke(DrawTool::Text, {{5, 5}});
        (void)changes();
        c.after_text_placed(*this);
        DrawingDocument before = board.document();
        (void)changes();
        board.apply_text_preset("🚨 风险预警");
        // The whole document is compared, so a change to any shape would show, not only one to
        // shape 0.
        EXPECT_EQ(board.document(), before);
        EXPECT_EQ(changes(), 0);
    }
    // An earlier shape erased: the bar keeps editing its own label.
    board.load_json("");
    stroke(DrawTool::Line, {{0, 500}, {100, 500}});
    stroke(DrawTool::Text, {{5, 5}});
    board.set_tool(DrawTool::Eraser);
    // Erasing the line moves the label from index 1 to 0, and the index being edited has to follow
    // it. Choosing the eraser does not end the edit.
    down({50, 500});
    up({50, 500});
    board.apply_text_preset("MySQL 存储");
    ASSERT_EQ(count(), 1u);
    EXPECT_EQ(board.document().shapes[0].text, "MySQL 存储");
}

TEST_F(DrawingBoardTest, LoadingReplacesTheDrawingAndKeepsTheView) {
    stroke(DrawTool::Line, {{0, 0}, {10, 0}});
    // Leaves the line on the redo stack, so the check below can show that loading empties it.
    board.undo();
    board.set_tool(DrawTool::Rect);
    board.set_view({5, 5}, 2.0f);
    board.toggle_grid();
    (void)events();
    const uint64_t loads = board.loads();
    board.load_json(R"({"shapes": [{"tool": "Pen", "points": [[1, 2]], "color": 255,
        "stroke_width": 2}]})");
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(board.loads(), loads + 1) << "a picture of the old drawing is not reused";
    board.load_unreadable("Permission denied");
    // A drawing that cannot be read counts as a load too, since it replaces what was shown.
    EXPECT_EQ(board.loads(), loads + 2);
    EXPECT_TRUE(board.redo_stack().empty());
    // Tool, zoom and grid belong to the board and not to the drawing, so they survive both loads.
    EXPECT_EQ(board.tool(), DrawTool::Rect);
    EXPECT_EQ(board.zoom(), 2.0f);
    EXPECT_FALSE(board.show_grid());
    EXPECT_TRUE(events().empty()) << "loading writes nothing";
}

TEST_F(DrawingBoardTest, UnreadableDrawingIsReadOnly) {
    // Tool names are matched exactly: "Pen" is read in the test above, while the lower-case "pen"
    // is refused.
    const std::string text = R"({"shapes": [{"tool": "pen", "points": [], "color": 1,
        "stroke_width": 1}]})";
    board.load_json(text);
    ASSERT_TRUE(board.read_only());
    EXPECT_NE(board.read_only_notice().find("unknown tool"), std::string::npos);
    // There is no text to save, so the empty drawing shown instead cannot be written over the
    // content that failed to load.
    EXPECT_FALSE(board.save_text());
    // Every way of editing tried here, by pointer, paste, key or call, must leave the drawing
    // empty and queue no change.
    stroke(DrawTool::Pen, {{0, 0}, {50, 50}});
    stroke(DrawTool::Rect, {{0, 0}, {50, 50}});
    stroke(DrawTool::Text, {{0, 0}});
    board.paste_text("x");
    key("z", kCtrl);
    key("y", kCtrl);
    board.clear_all();
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(changes(), 0);
    // The view still works.
    board.on_scroll_wheel({.position = {10, 10}, .amount = 1});
    EXPECT_FLOAT_EQ(board.zoom(), 1.1f);
    // So is a drawing whose file could not be read at all.
    board.load_json("");
    board.load_unreadable("Permission denied");
    EXPECT_TRUE(board.read_only());
    EXPECT_NE(board.read_only_notice().find("Permission denied"), std::string::npos);
    board.paste_text("x");
    EXPECT_EQ(changes(), 0);
    // A readable drawing makes the board editable again.
    board.load_json("");
    EXPECT_FALSE(board.read_only());
    // An empty text counts as a readable empty drawing, and saving it writes out the full JSON of
    // such a drawing.
    EXPECT_EQ(board.save_text().value(), DrawingDocument{}.to_json_pretty());
}

TEST_F(DrawingBoardTest, ExportsAndRequests) {
    stroke(DrawTool::Rect, {{0, 0}, {10, 10}});
    (void)events();
    // The picture is made at the time of the request, so switching the background afterwards does
    // not alter this event.
    board.request_svg_export();
    board.toggle_background();
    board.request_svg_export();
    key("c", kCtrl);
    // The board does not paste by itself; it queues a request, and the text comes in through
    // paste_text().
    key("v", kCtrl);
    board.request_canvas_conversion();
    auto queued = events();
    // Must stop the test on failure, because the lines below index the list. The switch of
    // background queues no event of its own.
    ASSERT_EQ(queued.size(), 5u);
    EXPECT_EQ(std::get<DrawingBoardEvent::ExportSvg>(queued[0]).svg,
              board.document().to_svg_with_bg(DrawingBackground::Dark));
    EXPECT_EQ(std::get<DrawingBoardEvent::ExportSvg>(queued[1]).svg,
              board.document().to_svg_with_bg(DrawingBackground::Light));
    EXPECT_TRUE(std::holds_alternative<DrawingBoardEvent::CopyEmbed>(queued[2]));
    EXPECT_TRUE(std::holds_alternative<DrawingBoardEvent::PasteRequest>(queued[3]));
    EXPECT_TRUE(std::holds_alternative<DrawingBoardEvent::ConvertToCanvas>(queued[4]));
}

TEST_F(DrawingBoardTest, ClearAllEmptiesTheDrawingAndForgetsTheSelection) {
    board.clear_all();
    EXPECT_EQ(changes(), 0);
    stroke(DrawTool::Rect, {{0, 0}, {10, 10}});
    stroke(DrawTool::Select, {{5, 5}});
    // Undo and redo put the rectangle back at index 0, so the clear below has to deal with history
    // as well as with a shape.
    board.undo();
    board.redo();
    board.clear_all();
    EXPECT_EQ(count(), 0u);
    EXPECT_TRUE(board.redo_stack().empty());
    EXPECT_FALSE(board.selected());
    stroke(DrawTool::Rect, {{0, 0}, {10, 10}});
    (void)changes();
    // The new rectangle has the index of the one that was selected before the clear, so a
    // selection left behind would recolour it.
    board.set_pen_color(0xCBA6F7);
    EXPECT_EQ(board.document().shapes[0].color, 0xF38BA8u) << "the new shape is not selected";
    EXPECT_EQ(changes(), 0);
}

// Clear is one undo step: the emptied drawing gets every shape back, in
// order, written once; shapes drawn after a clear are undone first, and a
// loaded drawing forgets the clears of the one before.
TEST_F(DrawingBoardTest, UndoBringsBackWhatClearTookOff) {
    stroke(DrawTool::Rect, {{0, 0}, {10, 10}});
    stroke(DrawTool::Line, {{0, 20}, {30, 20}});
    // A copy, because the board's own document is emptied below.
    const DrawingDocument drawn = board.document();
    (void)changes();
    board.clear_all();
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(changes(), 1);
    board.undo();
    EXPECT_EQ(board.document().shapes, drawn.shapes);
    EXPECT_EQ(changes(), 1);

    // Drawn over a clear: the new shape goes first, then the clear.
    board.clear_all();
    // The clear and the later circle have to be undone in reverse order, so the clear must
    // remember where it stands among the shapes drawn since.
    stroke(DrawTool::Circle, {{50, 50}, {60, 60}});
    key("z", kCtrl);
    EXPECT_EQ(count(), 0u);
    key("z", kCtrl);
    EXPECT_EQ(board.document().shapes, drawn.shapes);
    key("z", kCtrl);
    // The clear is used up by its undo, so the next one removes the line and leaves the rectangle.
    EXPECT_EQ(count(), 1u) << "an undo past the clear takes the last shape as before";

    // Another drawing loaded: nothing of this one comes back into it.
    board.clear_all();
    // The clear just made would bring two shapes back if its record outlived the load.
    board.load_json("");
    (void)changes();
    board.undo();
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(changes(), 0);
}

}  // namespace
}  // namespace drawing_board_test
