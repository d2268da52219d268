/*
 * Feeds pointer, wheel and key input to BoardModel and checks how the board responds. Pointer
 * positions are given in window coordinates, which the board converts by taking off the surface
 * origin and pan and dividing by the zoom. A drag runs as press, move and release: the press
 * chooses the drag mode, moves update the board without sending events, and the release ends the
 * mode and writes at most one change. Panning, zooming and selecting change only the view, so they
 * leave the outbox and undo stack empty.
 */
#include <gtest/gtest.h>

#include "ombrix/canvas/board_model.hpp"

namespace board_input_test {

using namespace ombrix::canvas;

namespace {

// Group g covers x from -20 to 380 and y from -20 to 280, so card a lies inside it while b and the
// locked l lie outside. Tests rely on this to tell carried cards from those left behind.
const char* kBoard = R"({
  "nodes": [
    {"id": "g", "type": "group", "x": -20, "y": -20, "width": 400, "height": 300},
    {"id": "a", "type": "text", "x": 10, "y": 10, "width": 200, "height": 100},
    {"id": "b", "type": "text", "x": 600, "y": 0, "width": 200, "height": 100},
    {"id": "l", "type": "text", "x": 600, "y": 400, "width": 200, "height": 100, "locked": true}
  ],
  "edges": []
})";

BoardModel loaded() {
    BoardModel board({.id_seed = 3});
    board.load_json(kBoard);
    // The surface starts 100 px right and 50 px down in the window.
    board.set_surface({100, 50}, {960, 640});
    (void)board.take_outbox();
    return board;
}

// Takes surface coordinates and adds the surface origin set in loaded(). With the default view
// these equal board coordinates, so at(610, 10) is a point on card b.
PointerInput at(float x, float y, bool shift = false) {
    return {.position = {x + 100, y + 50}, .modifiers = {.shift = shift}};
}

// The id must exist, because the result of find_node is used without a null check.
Point pos(const BoardModel& b, const char* id) {
    return {b.find_node(id)->x, b.find_node(id)->y};
}

}  // namespace

// Covers rounding, snapping and zoom, and the distance below which a drag is not recorded.
// Snapping applies to the final position: 620 goes to 616, which is 22 * 28, while snapping the
// displacement of 20 to 28 would give 628. At zoom 1.5, 10 pixels are 6.67 units, so 606.67 is
// rounded to 607. A drag of two units does move the card to 602 but is neither recorded nor sent.
TEST(BoardInputTest, MoveDrag) {
    struct Case {
        const char* name;
        bool snap;
        float zoom;
        Point to;  // pointer, surface coordinates; pressed at (400, 40) on card b... see below
        Point b;
        bool recorded;
    } cases[] = {
        {"plain", false, 1.0f, {420, 0}, {620, 0}, true},
        {"snapped position, not displacement", true, 1.0f, {420, 0}, {616, 0}, true},
        {"two units is not a move", false, 1.0f, {402, 0}, {602, 0}, false},
        // Cards land on whole units, as the file keeps them.
        {"two and a half units is", false, 1.0f, {402.5f, 0.4f}, {603, 0}, true},
        {"zoomed", false, 2.0f, {410, 0}, {605, 0}, true},
        {"zoomed to a fraction", false, 1.5f, {410, 1}, {607, 1}, true},
    };
    for (const auto& c : cases) {
        BoardModel board = loaded();
        board.set_snap_to_grid(c.snap);
        board.set_view({-800, 0}, c.zoom);  // card b's left edge at 1200 z - 800
        // Card b's left edge on the surface: -200 at zoom 1, 100 at 1.5 and 400 at 2. A negative
        // value does no harm, since the press is handed to the card directly.
        float bx = 600 * c.zoom - 800;
        board.on_card_mouse_down("b", at(bx, 0));
        // The x in the table counts from 400, so 420 means 20 pixels to the right of the press.
        // The press is at y 0, so the y value is already the displacement.
        board.on_board_mouse_move(at(bx + (c.to.x - 400), c.to.y));
        EXPECT_TRUE(board.take_outbox().events.empty()) << c.name << ": nothing before release";
        board.on_board_mouse_up(at(bx + (c.to.x - 400), c.to.y));
        EXPECT_NEAR(pos(board, "b").x, c.b.x, 1e-3) << c.name;
        EXPECT_NEAR(pos(board, "b").y, c.b.y, 1e-3) << c.name;
        EXPECT_EQ(board.take_outbox().events.size(), c.recorded ? 1u : 0u) << c.name;
        EXPECT_EQ(board.undo_stack().size(), c.recorded ? 1u : 0u) << c.name;
    }
}

TEST(BoardInputTest, GroupDragCarriesChildrenAndSelectionButNotLockedCards) {
    BoardModel board = loaded();
    board.select_node("l");
    board.toggle_node_selection("b");
    // This point lies on g but outside a. Pressing an unselected card replaces the selection,
    // which drops l and b. The drag of (50, 30) then moves g and the card inside it.
    board.on_card_mouse_down("g", at(-10, -10));
    board.on_board_mouse_move(at(40, 20));
    board.on_board_mouse_up(at(40, 20));
    EXPECT_EQ(pos(board, "g"), (Point{30, 10}));
    EXPECT_EQ(pos(board, "a"), (Point{60, 40}));
    EXPECT_EQ(pos(board, "b"), (Point{600, 0})) << "g was not selected before, so b stays";
    EXPECT_EQ(pos(board, "l"), (Point{600, 400}));

    BoardModel multi = loaded();
    multi.select_node("b");
    multi.toggle_node_selection("l");
    multi.toggle_node_selection("a");
    // Card a is already selected, so the press keeps the selection and all of it moves by (10,
    // 30), except the locked card.
    multi.on_card_mouse_down("a", at(20, 20));
    multi.on_board_mouse_move(at(30, 50));
    multi.on_board_mouse_up(at(30, 50));
    EXPECT_EQ(pos(multi, "b"), (Point{610, 30}));
    EXPECT_EQ(pos(multi, "l"), (Point{600, 400})) << "locked";

    BoardModel locked = loaded();
    // A locked card can still be selected by pressing it, but no drag starts.
    locked.on_card_mouse_down("l", at(610, 410));
    EXPECT_TRUE(std::holds_alternative<DragMode::None>(locked.drag()));
    EXPECT_EQ(*locked.primary_node_id(), "l");
}

// A group whose children lie at fractions (from another program) brings
// them to whole units as it moves them; the saved board holds no fraction.
TEST(BoardInputTest, DraggedCardsAreSavedAtWholeUnits) {
    BoardModel board({.id_seed = 3});
    board.load_json(R"({
  "nodes": [
    {"id": "g", "type": "group", "x": -20.25, "y": -20, "width": 400, "height": 300},
    {"id": "a", "type": "text", "x": 10.4, "y": 10.6, "width": 200.5, "height": 100}
  ],
  "edges": []
})");
    board.set_surface({100, 50}, {960, 640});
    // The zoom makes the displacement fractional too: 13 / 1.5 = 8.67 across and 14 / 1.5 = 9.33
    // down. For g, -20.25 + 8.67 = -11.58 is rounded to -12, and -20 + 9.33 = -10.67 to -11.
    board.set_view({0, 0}, 1.5f);
    (void)board.take_outbox();
    board.on_card_mouse_down("g", at(-10, -10));
    board.on_board_mouse_move(at(3, 4));
    board.on_board_mouse_up(at(3, 4));
    EXPECT_EQ(pos(board, "g"), (Point{-12, -11}));
    EXPECT_EQ(pos(board, "a"), (Point{19, 20}));
    const std::string saved = board.document().to_json_pretty();
    for (const char* key : {"\"x\": ", "\"y\": ", "\"width\": ", "\"height\": "}) {
        // Visits every occurrence of the key and reads up to the next comma or line end. The keys
        // include the space after the colon, so they must match the pretty printed form to find
        // anything. The width of 200.5 is covered as well, although the drag does not resize.
        for (size_t at = saved.find(key); at != std::string::npos; at = saved.find(key, at + 1)) {
            const size_t end = saved.find_first_of(",\n", at);
            EXPECT_EQ(saved.substr(at, end - at).find('.'), std::string::npos)
                << saved.substr(at, end - at);
        }
    }
}

// The limits depend on the type: cards stop at 640 by 480 and groups at 960 by 720, with 160 by 90
// as the minimum tested on a card. Snapping applies to the size, not to the far edge: width 250
// becomes 252, which is 9 * 28, while snapping b's right edge from 850 to 840 would give 240.
TEST(BoardInputTest, Resize) {
    struct Case {
        const char* name;
        const char* id;
        Point by;
        bool snap;
        Point size;
    } cases[] = {
        {"grow", "b", {50, 30}, false, {250, 130}},
        {"minimum", "b", {-500, -500}, false, {160, 90}},
        {"card maximum", "b", {5000, 5000}, false, {640, 480}},
        {"group maximum", "g", {5000, 5000}, false, {960, 720}},
        {"snapped", "b", {50, 30}, true, {252, 140}},
        {"a fraction of a unit", "b", {50.4f, 30.6f}, false, {250, 131}},
    };
    for (const auto& c : cases) {
        BoardModel board = loaded();
        board.set_snap_to_grid(c.snap);
        // The press need not be on the handle itself, because only the distance moved from it
        // counts.
        board.on_resize_handle_mouse_down(c.id, at(0, 0));
        board.on_board_mouse_move(at(c.by.x, c.by.y));
        board.on_board_mouse_up(at(c.by.x, c.by.y));
        EXPECT_EQ(board.find_node(c.id)->width, c.size.x) << c.name;
        EXPECT_EQ(board.find_node(c.id)->height, c.size.y) << c.name;
        EXPECT_EQ(board.take_outbox().events.size(), 1u) << c.name;
    }
}

TEST(BoardInputTest, PanAndMarquee) {
    BoardModel board = loaded();
    board.set_tool(CanvasTool::Pan);
    board.on_board_mouse_down(at(100, 100));
    board.on_board_mouse_move(at(130, 80));
    board.on_board_mouse_up(at(130, 80));
    // The pan follows the pointer pixel for pixel: 30 right and 20 up.
    EXPECT_EQ(board.pan(), (Point{30, -20}));
    EXPECT_TRUE(board.take_outbox().events.empty());

    // Each case starts with a selected, to show whether the marquee replaces or extends the
    // selection. The first one begins exactly on b's lower right corner (800, 100), so touching
    // counts. The second is 2.9 units wide, too small to select, and clears the selection like a
    // plain press. Results follow document order.
    struct Case {
        const char* name;
        Point from, to;
        bool shift;
        std::vector<std::string> selected;
    } cases[] = {
        {"touches a border", {800, 100}, {900, 200}, false, {"b"}},
        {"too small", {900, 900}, {902.9f, 902.9f}, false, {}},
        {"groups and locked included", {-30, -30}, {1000, 1000}, false, {"g", "a", "b", "l"}},
        {"shift adds", {590, 390}, {700, 450}, true, {"a", "l"}},
    };
    for (const auto& c : cases) {
        BoardModel b = loaded();
        b.select_node("a");
        b.on_board_mouse_down(at(c.from.x, c.from.y, c.shift));
        b.on_board_mouse_move(at(c.to.x, c.to.y, c.shift));
        // The mode is already a marquee for the tiny drag, so its size is judged on release and
        // not on the press.
        ASSERT_TRUE(std::holds_alternative<DragMode::Marquee>(b.drag())) << c.name;
        b.on_board_mouse_up(at(c.to.x, c.to.y, c.shift));
        EXPECT_EQ(b.selected_node_ids(), c.selected) << c.name;
        EXPECT_TRUE(b.take_outbox().events.empty()) << c.name;
    }
}

// Starts from pan (10, 20). One line counts as 28 pixels, so 20 becomes 48. For zooming, the
// window point (400, 250) is (300, 200) on the surface and (290, 180) on the board. The new pan is
// 300 - 290 * 1.12 across, which keeps that board point under the pointer. The handled result is
// false when nothing changes.
TEST(BoardInputTest, Wheel) {
    struct Case {
        const char* name;
        WheelInput wheel;
        Point pan;
        float zoom;
        bool handled;
    } cases[] = {
        {"pixels pan", {.position = {0, 0}, .delta = {3, -4}}, {13, 16}, 1.0f, true},
        {"lines pan",
         {.position = {0, 0}, .delta = {0, 1}, .in_lines = true},
         {10, 48},
         1.0f,
         true},
        {"nothing", {.position = {0, 0}, .delta = {0, 0}}, {10, 20}, 1.0f, false},
        {"zoom in at pointer",
         {.position = {400, 250}, .delta = {0, 10}, .modifiers = {.control = true}},
         {300 - 290 * 1.12f, 200 - 180 * 1.12f},
         1.12f,
         true},
        {"no vertical amount does not zoom",
         {.position = {400, 250}, .delta = {40, 0}, .modifiers = {.control = true}},
         {10, 20},
         1.0f,
         false},
    };
    for (const auto& c : cases) {
        BoardModel board = loaded();
        board.set_view({10, 20}, 1.0f);
        EXPECT_EQ(board.on_board_scroll_wheel(c.wheel), c.handled) << c.name;
        EXPECT_NEAR(board.pan().x, c.pan.x, 1e-3) << c.name;
        EXPECT_NEAR(board.pan().y, c.pan.y, 1e-3) << c.name;
        EXPECT_NEAR(board.zoom(), c.zoom, 1e-5) << c.name;
    }
    // The board point under the pointer stays there.
    BoardModel board = loaded();
    Point pointer{500, 300};
    Point before = board.board_point(pointer);
    // Zooms out by lines with the command key, the opposite direction and other modifier from the
    // table.
    board.on_board_scroll_wheel(
        {.position = pointer, .delta = {0, -3}, .in_lines = true, .modifiers = {.command = true}});
    Point after = board.board_point(pointer);
    EXPECT_NEAR(before.x, after.x, 1e-3);
    EXPECT_NEAR(before.y, after.y, 1e-3);
    // At the limit nothing changes.
    board.set_view({5, 5}, 2.5f);
    // 2.5 is the largest zoom, so zooming in further reports unhandled and must not shift the pan
    // either.
    EXPECT_FALSE(board.on_board_scroll_wheel(
        {.position = pointer, .delta = {0, 10}, .modifiers = {.command = true}}));
    EXPECT_EQ(board.pan(), (Point{5, 5}));
}

TEST(BoardInputTest, ConnectByClicksAndByDrag) {
    BoardModel board = loaded();
    board.set_tool(CanvasTool::Connect);
    board.on_card_mouse_down("a", at(20, 20));
    EXPECT_EQ(board.connect_source_id(), std::optional<std::string>("a"));
    // The second press on the source clears it, so the source has to be pressed again before b can
    // complete the connector.
    board.on_card_mouse_down("a", at(20, 20));
    EXPECT_FALSE(board.connect_source_id()) << "pressing the source again cancels";
    board.on_card_mouse_down("a", at(20, 20));
    board.on_card_mouse_down("b", at(620, 20));
    ASSERT_EQ(board.document().edges.size(), 1u);
    EXPECT_EQ(board.document().edges[0].from_node, "a");
    EXPECT_EQ(board.document().edges[0].to_node, "b");
    EXPECT_TRUE(board.document().edges[0].id.starts_with("edge-"));
    // The new connector becomes the selected one.
    EXPECT_EQ(board.selected_edge_id(), std::optional(board.document().edges[0].id));

    BoardModel dragged = loaded();
    // Dragging from a port connects without choosing the Connect tool first. The point is the
    // middle of a's right edge: 10 + 200 across and 10 + 50 down.
    dragged.on_port_mouse_down("a", {210, 60});
    dragged.on_board_mouse_move(at(5000, 5000));
    dragged.on_board_mouse_up(at(5000, 5000));
    EXPECT_TRUE(dragged.document().edges.empty()) << "released over empty board";
    dragged.on_port_mouse_down("b", {600, 50});
    // No move comes before this release, so the target is found from the release position itself.
    // The point (50, 50) lies in both a and g.
    dragged.on_board_mouse_up(at(50, 50));
    ASSERT_EQ(dragged.document().edges.size(), 1u);
    EXPECT_EQ(dragged.document().edges[0].to_node, "a") << "the card wins over its group";
}

TEST(BoardInputTest, ReleaseEndsEveryDrag) {
    BoardModel board = loaded();
    board.on_card_mouse_down("b", at(610, 10));
    board.on_board_mouse_move(at(700, 10));
    // Released far outside the surface: the drag ends and writes once.
    board.on_board_mouse_up({.position = {-3000, -3000}});
    EXPECT_TRUE(std::holds_alternative<DragMode::None>(board.drag()));
    EXPECT_EQ(board.take_outbox().events.size(), 1u);
    board.on_board_mouse_move(at(900, 10));
    // The last move went 90 to the right, from 600 to 690. The distant release did not pull the
    // card along, so a drag ends at its last move.
    EXPECT_EQ(board.find_node("b")->x, 690.0f) << "the card no longer follows the pointer";
    board.on_board_mouse_up(at(900, 10));
    EXPECT_TRUE(board.take_outbox().events.empty());
}

TEST(BoardInputTest, PressesByTool) {
    BoardModel text = loaded();
    text.set_tool(CanvasTool::Text);
    // False means the card did not take the press, so the caller passes it to the board, as the
    // next line does.
    EXPECT_FALSE(text.on_card_mouse_down("a", at(20, 20))) << "reaches the board";
    text.on_board_mouse_down(at(20, 20));
    // The Text tool serves for one card and then returns to Select, with the new card open for
    // editing.
    EXPECT_EQ(text.tool(), CanvasTool::Select);
    EXPECT_TRUE(text.editing_node_id());

    BoardModel pan = loaded();
    pan.set_tool(CanvasTool::Pan);
    pan.on_board_mouse_down({.position = {150, 150}, .click_count = 2});
    EXPECT_TRUE(pan.editing_node_id()) << "a double press makes a text card with any tool";

    BoardModel note = loaded();
    note.load_json(R"({"nodes":[{"id":"n","type":"file","x":0,"y":0,"width":9,"height":9,
                       "file":"a.md"}],"edges":[]})");
    (void)note.take_outbox();
    // Window point (105, 55) is (5, 5) on the surface, inside the 9 by 9 card. The double press
    // sends the path and no document change, so the outbox holds exactly one event.
    note.on_card_mouse_down("n", {.position = {105, 55}, .click_count = 2});
    auto out = note.take_outbox();
    ASSERT_EQ(out.events.size(), 1u);
    EXPECT_EQ(std::get<CanvasBoardEvent::OpenNote>(out.events[0]).path, "a.md");

    BoardModel shift = loaded();
    shift.select_node("a");
    shift.toggle_node_selection("b");
    // A shift press on a selected card removes it from the selection and starts no drag, so a
    // stays selected alone.
    shift.on_card_mouse_down("b", at(610, 10, true));
    EXPECT_EQ(shift.selected_node_ids(), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(std::holds_alternative<DragMode::None>(shift.drag()));
}

TEST(BoardInputTest, ControlASelectsEveryCardUnlessACardIsBeingEdited) {
    BoardModel board = loaded();
    // True means the board used the key. Locked cards and groups are selected too, and the last
    // card in the document becomes primary.
    EXPECT_TRUE(board.on_key_down({.key = "a", .modifiers = {.control = true}}));
    EXPECT_EQ(board.selected_node_ids(), (std::vector<std::string>{"g", "a", "b", "l"}));
    EXPECT_EQ(board.primary_node_id(), "l");
    EXPECT_TRUE(board.undo_stack().empty());
    EXPECT_TRUE(board.take_outbox().events.empty());

    BoardModel editing = loaded();
    editing.start_editing_node("a");
    (void)editing.take_outbox();
    EXPECT_FALSE(editing.on_key_down({.key = "a", .modifiers = {.control = true}}))
        << "the card editor selects its own text";
    EXPECT_EQ(editing.selected_node_ids(), std::vector<std::string>{});

    BoardModel labelling = loaded();
    // Card editing is known to the board itself, but focus in a connector's label editor arrives
    // with the key input. Either one makes the board leave the key alone.
    EXPECT_FALSE(labelling.on_key_down(
        {.key = "a", .modifiers = {.control = true}, .edge_label_editor_focused = true}));
    EXPECT_TRUE(labelling.selected_node_ids().empty());
}
}  // namespace board_input_test
