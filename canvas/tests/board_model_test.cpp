/*
 * Drives a BoardModel directly with pointer, key and editing calls, then checks what comes out:
 * the document, the selection, the view, the undo and redo stacks, and the outbox. Events and
 * redraw or focus requests collect in the outbox until take_outbox() drains it, so a check sees
 * only what was queued since the last drain. Most tests start from loaded(), which parses a small
 * board and empties the outbox first. The free functions for snapping, shortcuts, group children
 * and connect targets are checked through tables of inputs and expected results.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ombrix/canvas/board_model.hpp"
#include "ombrix/canvas/canvas_reader.hpp"

namespace board_model_test {

using namespace ombrix::canvas;

namespace {

// Two text cards and a group around the first, one connector a → b.
const char* kBoard = R"({
  "nodes": [
    {"id": "g", "type": "group", "x": -20, "y": -20, "width": 400, "height": 300, "label": "G"},
    {"id": "a", "type": "text", "x": 0, "y": 0, "width": 200, "height": 100, "text": "A"},
    {"id": "b", "type": "text", "x": 600, "y": 0, "width": 200, "height": 100, "text": "B"},
    {"id": "f", "type": "file", "x": 0, "y": 400, "width": 200, "height": 100, "file": "notes/x.md"}
  ],
  "edges": [{"id": "e", "fromNode": "a", "toNode": "b"}]
})";

// Draining the outbox here lets a test count only what its own calls queue. The history test, for
// example, expects redraw to be false after an undo that does nothing, which a leftover request
// from loading would spoil.
BoardModel loaded(const char* text = kBoard) {
    BoardModel board({.id_seed = 7});
    board.load_json(text);
    (void)board.take_outbox();
    return board;
}

// Counts only the Changed alternative of the event variant, so events of other kinds may sit in
// the outbox without upsetting a test that expects one change or none.
int changed_count(const BoardOutbox& out) {
    int n = 0;
    for (const auto& e : out.events) n += std::holds_alternative<CanvasBoardEvent::Changed>(e);
    return n;
}

// Builds the input for one pointer event. A click_count of 2 is how the tests express a double
// click, which on_board_mouse_down turns into a new card.
PointerInput at(float x, float y, int clicks = 1, bool shift = false) {
    return {.position = {x, y}, .modifiers = {.shift = shift}, .click_count = clicks};
}

}  // namespace

// A gesture made of several calls still has to count as one edit: one undo entry and one Changed
// event, however many mouse moves lie between press and release. Calls that touch only selection,
// view, tool or snapping must leave the document equal and the history empty.
TEST(BoardModelTest, EachEditGivesOneUndoEntryAndOneChangedViewChangesGiveNone) {
    struct Case {
        const char* name;
        std::function<void(BoardModel&)> run;
        bool edits;
    } cases[] = {
        {"delete selected",
         [](BoardModel& b) {
             b.select_node("a");
             b.delete_selected();
         },
         true},
        {"duplicate selected",
         [](BoardModel& b) {
             b.select_node("b");
             b.duplicate_selected();
         },
         true},
        {"remove edge", [](BoardModel& b) { b.remove_edge("e"); }, true},
        {"add file card", [](BoardModel& b) { b.add_file_card_at("n.md", "n"); }, true},
        {"connect by two clicks",
         [](BoardModel& b) {
             // The first press picks the source and the second the target, so only the second one
             // can change the document. The board already has an edge from a to b, and the new one
             // still counts as an edit.
             b.set_tool(CanvasTool::Connect);
             b.on_card_mouse_down("a", at(10, 10));
             b.on_card_mouse_down("b", at(610, 10));
         },
         true},
        {"move drag",
         [](BoardModel& b) {
             // Two moves before the release check that the intermediate positions do not each
             // leave an undo entry.
             b.on_card_mouse_down("b", at(650, 50));
             b.on_board_mouse_move(at(700, 80));
             b.on_board_mouse_move(at(720, 90));
             b.on_board_mouse_up(at(720, 90));
         },
         true},
        {"resize drag",
         [](BoardModel& b) {
             // The press is on the bottom right corner of b, whose box runs from (600, 0) to (800,
             // 100). The release is 50 further right and 40 further down.
             b.on_resize_handle_mouse_down("b", at(800, 100));
             b.on_board_mouse_move(at(850, 140));
             b.on_board_mouse_up(at(850, 140));
         },
         true},
        {"connect drag",
         [](BoardModel& b) {
             // The drag starts at the middle of a's right side and ends at (700, 50), inside b.
             // Releasing over a card is what creates the edge.
             b.on_port_mouse_down("a", {200, 50});
             b.on_board_mouse_move(at(700, 50));
             b.on_board_mouse_up(at(700, 50));
         },
         true},
        {"finish edit",
         [](BoardModel& b) {
             // The model gets the edited text through this callback, so it must be set before
             // finish_editing_node() is called.
             b.set_card_editor_reader([] { return std::string("new text"); });
             b.start_editing_node("a");
             b.finish_editing_node();
         },
         true},
        {"select", [](BoardModel& b) { b.select_node("a"); }, false},
        {"toggle", [](BoardModel& b) { b.toggle_node_selection("a"); }, false},
        {"select edge", [](BoardModel& b) { b.select_edge("e", true); }, false},
        {"pan and zoom",
         [](BoardModel& b) {
             b.set_view({30, 40}, 1.5f);
             b.zoom_step(1);
         },
         false},
        {"fit", [](BoardModel& b) { b.fit_view(); }, false},
        {"tool and snap",
         [](BoardModel& b) {
             b.set_tool(CanvasTool::Pan);
             b.set_snap_to_grid(true);
         },
         false},
        {"marquee",
         [](BoardModel& b) {
             // The rectangle from (-100, -100) to (900, 900) encloses the boxes of all four cards.
             // Selecting them is still no edit.
             b.on_board_mouse_down(at(-100, -100));
             b.on_board_mouse_move(at(900, 900));
             b.on_board_mouse_up(at(900, 900));
         },
         false},
        {"click without moving",
         [](BoardModel& b) {
             // A move event at the very point of the press has zero distance. It must not leave an
             // undo entry, or every plain click on a card would add one.
             b.on_card_mouse_down("a", at(10, 10));
             b.on_board_mouse_move(at(10, 10));
             b.on_board_mouse_up(at(10, 10));
         },
         false},
        {"start edit only", [](BoardModel& b) { b.start_editing_node("a"); }, false},
        {"escape", [](BoardModel& b) { b.on_key_down({.key = "escape"}); }, false},
    };
    for (const auto& c : cases) {
        BoardModel board = loaded();
        // A separate copy, because the board goes on changing while this state is compared with
        // the result of the call and again after the undo.
        CanvasDocument before = board.document();
        c.run(board);
        BoardOutbox out = board.take_outbox();
        EXPECT_EQ(board.undo_stack().size(), c.edits ? 1u : 0u) << c.name;
        EXPECT_EQ(changed_count(out), c.edits ? 1 : 0) << c.name;
        if (!c.edits) {
            EXPECT_EQ(board.document(), before) << c.name;
            continue;
        }
        EXPECT_NE(board.document(), before) << c.name;
        CanvasDocument after = board.document();
        // std::get throws if the last event is of another kind, so this also requires Changed to
        // be the final event of an edit. Its text must match the pretty-printed form of the
        // document as it stands after the edit.
        auto changed = std::get<CanvasBoardEvent::Changed>(out.events.back());
        EXPECT_EQ(changed.text, after.to_json_pretty()) << c.name;
        board.undo();
        EXPECT_EQ(board.document(), before) << c.name << " undo";
        // Undo and redo change the document too, so each has to emit its own Changed. Draining the
        // outbox here keeps the undo's event out of the redo's count below.
        EXPECT_EQ(changed_count(board.take_outbox()), 1) << c.name << " undo emits";
        board.redo();
        EXPECT_EQ(board.document(), after) << c.name << " redo";
        EXPECT_EQ(changed_count(board.take_outbox()), 1) << c.name << " redo emits";
    }
}

// The history is a bounded list that drops its oldest entry first, and a new edit after an undo
// discards what could have been redone.
TEST(BoardModelTest, HistoryKeepsFortyEntriesAndSkipsEqualSnapshots) {
    BoardModel board = loaded();
    CanvasDocument first = board.document();
    // Each added card stores the state before it, so 41 additions try to store 41 states. The
    // first, with the 4 loaded cards, is pushed out, and the oldest one left has 5 cards. That is
    // why 40 undos end at one card more than the start.
    for (int i = 0; i < 41; ++i) board.add_file_card_at(std::to_string(i) + ".md", "n");
    EXPECT_EQ(board.undo_stack().size(), 40u);
    for (int i = 0; i < 40; ++i) board.undo();
    EXPECT_NE(board.document(), first) << "the first state is gone";
    EXPECT_EQ(board.document().nodes.size(), first.nodes.size() + 1);

    // A snapshot of a document equal to the newest entry adds nothing; after
    // undo a real change empties the redo stack.
    BoardModel fresh = loaded();
    fresh.add_file_card_at("x.md", "x");
    // The stack holds the loaded board after the addition. The first call stores the current
    // document, which differs from that entry, giving 2. The second finds the same document on top
    // and stores nothing.
    fresh.push_undo_snapshot();
    fresh.push_undo_snapshot();
    EXPECT_EQ(fresh.undo_stack().size(), 2u);
    fresh.undo();
    ASSERT_EQ(fresh.redo_stack().size(), 1u);
    fresh.add_file_card_at("z.md", "z");
    EXPECT_TRUE(fresh.redo_stack().empty());

    // Undo with no history neither emits nor redraws.
    BoardModel empty = loaded();
    empty.undo();
    BoardOutbox out = empty.take_outbox();
    EXPECT_TRUE(out.events.empty());
    EXPECT_FALSE(out.redraw);
}

// Snapshots stay cheap because cards are held through shared pointers and only a card that changes
// is copied. Code that writes to a card in place would alter the saved states as well.
TEST(BoardModelTest, UndoSnapshotsShareUnchangedCards) {
    BoardModel board = loaded();
    board.on_card_mouse_down("b", at(650, 50));
    board.on_board_mouse_move(at(700, 80));
    board.on_board_mouse_up(at(700, 80));
    const CanvasDocument& before = board.undo_stack().back();
    // Compares addresses, not contents: index 1 is a, which must be the same object in both
    // documents. Index 2 is b, the card that was dragged, and must be a new object.
    EXPECT_EQ(before.nodes.shared(1).get(), board.document().nodes.shared(1).get())
        << "card a was not copied";
    EXPECT_NE(before.nodes.shared(2).get(), board.document().nodes.shared(2).get());
}

// Undo can remove things that are still selected. The selection has to drop ids that are no longer
// in the document and keep the rest in order.
TEST(BoardModelTest, HistoryRepairsSelection) {
    BoardModel board = loaded();
    board.add_file_card_at("n.md", "n");
    std::string added = *board.primary_node_id();
    board.select_node("a");
    board.toggle_node_selection("b");
    // The card toggled last becomes the primary one. When undo removes it, the primary falls back
    // to b, the last id still selected.
    board.toggle_node_selection(added);
    ASSERT_EQ(*board.primary_node_id(), added);
    board.undo();
    EXPECT_EQ(board.selected_node_ids(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*board.primary_node_id(), "b");

    BoardModel connecting = loaded();
    connecting.on_port_mouse_down("a", {200, 50});
    connecting.on_board_mouse_up(at(700, 50));
    // A finished connect drag selects the edge it made. Undo removes that edge, so the selection
    // must be cleared and not left pointing at a missing id.
    ASSERT_TRUE(connecting.selected_edge_id());
    connecting.undo();
    EXPECT_FALSE(connecting.selected_edge_id());
}

// Blank text opens a starter board of 3 cards, while text that is not a valid board gives an empty
// read-only one. Loading resets the tool, zoom and read-only state but keeps the snap and
// inspector settings.
TEST(BoardModelTest, Loading) {
    struct Case {
        const char* name;
        const char* text;
        std::size_t cards;
        bool read_only;
    } cases[] = {
        {"empty", "", 3, false},        {"white space", "  \n\t ", 3, false},
        {"not json", "{nope", 0, true}, {"wrong type", R"({"nodes": 3, "edges": []})", 0, true},
        {"board", kBoard, 4, false},
    };
    for (const auto& c : cases) {
        BoardModel board({.id_seed = 1});
        // Each setting is moved away from the value expected later or set to one that must
        // survive, so that a reset and a kept setting can be told apart.
        board.set_snap_to_grid(true);
        board.set_show_inspector(false);
        board.set_tool(CanvasTool::Connect);
        board.set_view({10, 10}, 2.0f);
        (void)board.take_outbox();
        board.load_json(c.text);
        BoardOutbox out = board.take_outbox();
        EXPECT_TRUE(out.events.empty()) << c.name;
        EXPECT_EQ(board.document().nodes.size(), c.cards) << c.name;
        EXPECT_EQ(board.read_only(), c.read_only) << c.name;
        EXPECT_EQ(board.tool(), CanvasTool::Select) << c.name;
        EXPECT_EQ(board.zoom(), 1.0f) << c.name;
        EXPECT_TRUE(board.snap_to_grid()) << c.name;
        EXPECT_FALSE(board.show_inspector()) << c.name;
    }
    BoardModel blank({.id_seed = 1});
    blank.load_json("");
    EXPECT_EQ(blank.document(), CanvasDocument::default_template("白板"));
}

// After a failed load the model shows no cards and must not emit Changed, because that event
// carries the whole document as text and would describe an empty board.
TEST(BoardModelTest, UnreadableBoardRefusesEveryChange) {
    // Text that does not read, and a file that could not be read at all
    // (which must not become the editable starter board).
    const std::function<void(BoardModel&)> loads[] = {
        [](BoardModel& b) { b.load_json("{\"nodes\": ["); },
        [](BoardModel& b) { b.load_unreadable("File content is not valid UTF-8"); },
    };
    for (size_t i = 0; i < std::size(loads); ++i) {
        SCOPED_TRACE(i);
        BoardModel board({.id_seed = 1});
        board.load_json(kBoard);
        // The double click leaves a new card open for editing when the load arrives. Nothing from
        // that edit may show up in the outbox after the load.
        board.on_board_mouse_down(at(10, 10, 2));
        loads[i](board);
        ASSERT_TRUE(board.read_only());
        EXPECT_FALSE(board.load_error()->empty());
        EXPECT_TRUE(board.take_outbox().events.empty());
        // One attempt for each way in: a direct call, a double click, a shortcut, and
        // apply_change(), which reports the refusal by returning false.
        board.add_file_card_at("n.md", "n");
        board.on_board_mouse_down(at(10, 10, 2));
        board.on_key_down({.key = "d", .modifiers = {.control = true}});
        EXPECT_FALSE(board.apply_change([](CanvasDocument& d) { d.nodes.push_back({.id = "x"}); }));
        EXPECT_EQ(changed_count(board.take_outbox()), 0);
        EXPECT_TRUE(board.document().nodes.empty());
        // Read-only is a state of the loaded text and not of the model, so a good load makes the
        // same object editable again.
        board.load_json(kBoard);
        EXPECT_FALSE(board.read_only());
    }
    BoardModel named({.id_seed = 1});
    named.load_unreadable("Permission denied");
    EXPECT_EQ(named.load_error(), std::optional<std::string>("Permission denied"));
}

// The content box is centred at a zoom held between 0.35 and 1.5. For one card of 220 by 76 the
// zoom is 1.5 and pan x is (960 - 330) / 2 = 315. Pan y is 230 = (640 - 180) / 2, which shows the
// height being counted as 120, not 76.
TEST(BoardModelTest, FitView) {
    struct Case {
        const char* name;
        Point surface;
        const char* text;
        Point pan;
        float zoom;
    } cases[] = {
        {"one card",
         {960, 640},
         R"({"nodes":[{"id":"a","type":"text","x":0,"y":0,"width":220,"height":76}],"edges":[]})",
         {315, 230},
         1.5f},
        {"no cards", {960, 640}, R"({"nodes":[],"edges":[]})", {0, 0}, 1.0f},
        {"narrow surface",
         {40, 600},
         R"({"nodes":[{"id":"a","type":"text","x":0,"y":0,"width":220,"height":76}],"edges":[]})",
         {0, 0},
         1.0f},
        {"wide board",
         {960, 640},
         R"({"nodes":[{"id":"a","type":"text","x":-1000,"y":0,"width":100,"height":100},
                      {"id":"b","type":"text","x":3000,"y":0,"width":100,"height":100}],"edges":[]})",
         {(960 - 4100 * 0.35f) * 0.5f + 1000 * 0.35f, (640 - 120 * 0.35f) * 0.5f},
         0.35f},
    };
    for (const auto& c : cases) {
        BoardModel board = loaded(c.text);
        // Starts from a view that matches no expected result. The cases without cards or with a 40
        // wide surface therefore show that the view is reset to pan 0 and zoom 1, not left as it
        // was.
        board.set_view({50, 50}, 2.0f);
        board.set_surface({0, 0}, c.surface);
        board.fit_view();
        EXPECT_NEAR(board.zoom(), c.zoom, 1e-4) << c.name;
        // For the wide board the content spans 4100, from -1000 to 3100. At 0.35 that is 1435,
        // wider than the surface, so pan x is (960 - 1435) / 2 + 350 = 112.5, where 350 makes up
        // for the left edge at -1000.
        EXPECT_NEAR(board.pan().x, c.pan.x, 1e-3) << c.name;
        EXPECT_NEAR(board.pan().y, c.pan.y, 1e-3) << c.name;
        EXPECT_TRUE(board.take_outbox().events.empty()) << c.name;
    }
}

// Two cards may share an id. Lookup then returns the first, and the index behind it has to follow
// deletion, undo and insertion.
TEST(BoardModelTest, IdIndexFindsFirstCardAndFollowsChanges) {
    BoardModel board = loaded(R"({"nodes":[
        {"id":"d","type":"text","x":1,"y":0,"width":10,"height":10},
        {"id":"d","type":"text","x":2,"y":0,"width":10,"height":10}],"edges":[]})");
    ASSERT_NE(board.find_node("d"), nullptr);
    EXPECT_EQ(board.find_node("d")->x, 1.0f);
    board.select_node("d");
    board.delete_selected();
    // Deleting by id removes both cards, since a remaining second one would be found here. After
    // the undo they take positions 0 and 1 again, so the next card lands at 2.
    EXPECT_EQ(board.find_node("d"), nullptr);
    board.undo();
    EXPECT_EQ(board.node_position("d"), std::optional<std::size_t>(0));
    board.add_file_card_at("z.md", "z");
    EXPECT_EQ(board.node_position(*board.primary_node_id()), std::optional<std::size_t>(2));
}

// The grid step is 28. 13.9 is just under half a step and goes to 0, 14 is exactly half and goes
// to 28, and 42 is one and a half steps and goes to 56. Negative halves mirror this: -14 goes to
// -28.
TEST(BoardModelTest, SnapRoundsHalvesAwayFromZero) {
    struct Case {
        float in, out;
    } cases[] = {{0, 0}, {13.9f, 0}, {14, 28}, {-14, -28}, {41, 28}, {42, 56}, {-13, 0}};
    for (const auto& c : cases) EXPECT_EQ(snap_to_grid_step(c.in), c.out) << c.in;
}

// Shift matters key by key: it turns undo into redo, is ignored for "=" and backspace, and cancels
// duplicate, paste and select all. Delete and escape work only without the command key.
TEST(BoardModelTest, Shortcuts) {
    struct Case {
        const char* key;
        bool command;
        bool shift;
        CanvasShortcut expected;
    } cases[] = {
        {"z", true, false, CanvasShortcut::Undo},
        {"z", true, true, CanvasShortcut::Redo},
        {"y", true, false, CanvasShortcut::Redo},
        {"z", false, false, CanvasShortcut::None},
        {"=", true, true, CanvasShortcut::ZoomIn},
        {"+", true, false, CanvasShortcut::ZoomIn},
        {"-", true, false, CanvasShortcut::ZoomOut},
        {"0", true, false, CanvasShortcut::ResetView},
        {"d", true, false, CanvasShortcut::Duplicate},
        {"d", true, true, CanvasShortcut::None},
        {"v", true, false, CanvasShortcut::Paste},
        {"v", true, true, CanvasShortcut::None},
        {"a", true, false, CanvasShortcut::SelectAll},
        {"a", true, true, CanvasShortcut::None},
        {"a", false, false, CanvasShortcut::None},
        {"backspace", true, false, CanvasShortcut::None},
        {"backspace", false, true, CanvasShortcut::Delete},
        {"delete", false, false, CanvasShortcut::Delete},
        {"escape", false, false, CanvasShortcut::Escape},
        {"escape", true, false, CanvasShortcut::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(match_canvas_shortcut(c.key, c.command, c.shift), c.expected)
            << c.key << " " << c.command << c.shift;
    }
    BoardModel board = loaded();
    // Control counts as the command key here, and EditingKeys below does the same with the command
    // modifier. Five steps out from 1.0 end at 0.4 and leave no undo entry.
    for (int i = 0; i < 5; ++i) board.on_key_down({.key = "-", .modifiers = {.control = true}});
    EXPECT_FLOAT_EQ(board.zoom(), 0.4f);
    EXPECT_TRUE(board.undo_stack().empty());
}

// While a card is being edited, the return value of on_key_down() tells whether the board used the
// key. False leaves it to the text editor.
TEST(BoardModelTest, EditingKeys) {
    BoardModel board = loaded();
    board.set_card_editor_reader([] { return std::string("changed"); });
    board.start_editing_node("a");
    BoardOutbox out = board.take_outbox();
    EXPECT_EQ(out.card_editor_text, std::optional<std::string>("A"));
    EXPECT_EQ(out.focus, std::optional(BoardFocus::CardEditor));
    EXPECT_FALSE(board.on_key_down({.key = "enter"})) << "plain Enter goes to the editor";
    EXPECT_TRUE(board.on_key_down({.key = "escape"}));
    // The reader would have returned "changed", so the old text proves that escape discards the
    // edit without committing it.
    EXPECT_EQ(board.find_node("a")->text, std::optional<std::string>("A"));
    EXPECT_TRUE(board.take_outbox().events.empty());

    board.start_editing_node("a");
    EXPECT_TRUE(board.on_key_down({.key = "enter", .modifiers = {.command = true}}));
    EXPECT_EQ(board.find_node("a")->text, std::optional<std::string>("changed"));
    EXPECT_EQ(board.take_outbox().focus, std::optional(BoardFocus::Board));

    // A plain-text card made by a double click and left empty goes again.
    board.set_card_editor_reader([] { return std::string("  "); });
    board.on_board_mouse_down(at(300, 300, 2));
    ASSERT_TRUE(board.editing_node_id());
    std::string made = *board.editing_node_id();
    // The new card starts 90 to the left of the click at x 300.
    EXPECT_EQ(board.find_node(made)->x, 210.0f);
    // A press on the board ends the open edit. The reader now returns only spaces, so the card is
    // removed and nothing stays selected.
    board.on_board_mouse_down(at(0, 0));
    EXPECT_EQ(board.find_node(made), nullptr);
    EXPECT_FALSE(board.primary_node_id());
}

// The group covers x from -20 to 380 and y from -20 to 280. Card a lies inside it, while b and f
// lie outside, and a card that is not a group has no children.
TEST(BoardModelTest, GroupChildrenAndConnectTargets) {
    BoardModel board = loaded();
    auto children = collect_group_children(board.document().nodes, "g");
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0].id, "a");
    EXPECT_TRUE(collect_group_children(board.document().nodes, "a").empty());

    struct Case {
        const char* name;
        const char* source;
        Point point;
        std::optional<std::string> target;
    } cases[] = {
        {"card inside group", "b", {50, 50}, "a"},
        {"group only", "b", {300, 250}, "g"},
        {"source inside group joins group", "a", {50, 50}, "g"},
        {"empty board", "a", {5000, 5000}, std::nullopt},
        {"edge of box counts", "a", {600, 100}, "b"},
    };
    // A card wins over the group around it, and the source itself is skipped: (50, 50) gives a
    // when starting from b, but g when starting from a. Box edges are inclusive, so the corner
    // (600, 100) still hits b.
    for (const auto& c : cases) {
        EXPECT_EQ(find_connect_target_node(board.document().nodes, c.source, c.point), c.target)
            << c.name;
    }
}
}  // namespace board_model_test
