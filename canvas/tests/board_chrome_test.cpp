// The board operations behind its chrome: the menu flags of every toolbar
// button, the mode chips, where added cards land, the floating bar's text
// and label buttons, disconnecting a card and the asset library's state.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ombrix/canvas/asset_shelf.hpp"
#include "ombrix/canvas/board_model.hpp"
#include "ombrix/canvas/canvas_paste.hpp"

namespace board_chrome_test {

using namespace ombrix::canvas;

namespace {

// The tests depend on these details: four cards, three connectors, "ab" starting at the first
// label of the label cycle, and "aa" looping from a card to itself with a label outside that
// cycle. Changing one of them shifts expected counts in several tests.
const char* kBoard = R"({
  "nodes": [
    {"id": "a", "type": "text", "x": 10, "y": 10, "width": 200, "height": 100, "text": "A"},
    {"id": "b", "type": "text", "x": 300, "y": 10, "width": 200, "height": 100, "text": "B"},
    {"id": "n", "type": "file", "x": 600, "y": 10, "width": 200, "height": 100, "file": "Plan.md"},
    {"id": "g", "type": "group", "x": 0, "y": 300, "width": 400, "height": 300, "label": "G"}
  ],
  "edges": [
    {"id": "ab", "fromNode": "a", "toNode": "b", "label": "关联"},
    {"id": "bn", "fromNode": "b", "toNode": "n"},
    {"id": "aa", "fromNode": "a", "toNode": "a", "label": "odd"}
  ]
})";

// The fixed seed keeps generated ids repeatable from run to run.
BoardModel loaded(const char* text = kBoard) {
    BoardModel board({.id_seed = 11});
    // The outbox is emptied after loading, so later event counts cover only what the test itself
    // does.
    board.load_json(text);
    (void)board.take_outbox();
    return board;
}

// Adds up the bools from holds_alternative, so events of other kinds are ignored.
std::size_t changed_events(const BoardOutbox& out) {
    std::size_t n = 0;
    for (const auto& e : out.events) n += std::holds_alternative<CanvasBoardEvent::Changed>(e);
    return n;
}

// Gives null when no connector has the id. Callers look the connector up again after each step
// instead of keeping the pointer, since edits may move or erase elements of the vector.
const CanvasEdge* edge(const BoardModel& b, std::string_view id) {
    for (const auto& e : b.document().edges) {
        if (e.id == id) return &e;
    }
    return nullptr;
}

// ColorRow is left out because it can stay open beside one of these menus; open_menus checks it
// separately.
constexpr BoardMenu kToolbarMenus[] = {
    BoardMenu::NotePicker,   BoardMenu::ImagePicker,  BoardMenu::ShapeMenu,
    BoardMenu::TemplateMenu, BoardMenu::AssetLibrary, BoardMenu::PluginMenu,
    BoardMenu::AlignMenu,    BoardMenu::LayerMenu,    BoardMenu::ExportMenu,
};

// The result follows the order of kToolbarMenus with ColorRow last, whatever order the menus were
// opened in. Expected lists have to be written in that order, because vectors compare element by
// element.
std::vector<BoardMenu> open_menus(const BoardMenus& m) {
    std::vector<BoardMenu> open;
    for (BoardMenu menu : kToolbarMenus) {
        if (m.is_open(menu)) open.push_back(menu);
    }
    if (m.is_open(BoardMenu::ColorRow)) open.push_back(BoardMenu::ColorRow);
    return open;
}

}  // namespace

// Every toolbar button against every state it can meet: opening one closes
// the others (the colour row too), a second press closes it, Escape closes
// the open one.
TEST(BoardChromeTest, MenuFlagTableOverEveryToolbarButton) {
    // Nine menus against nine give 81 pairs, each on a fresh board so no flag carries over from
    // the pair before.
    for (BoardMenu pressed : kToolbarMenus) {
        for (BoardMenu before : kToolbarMenus) {
            BoardModel b = loaded();
            b.select_node("a");
            // The colour row is opened first so that the assertion below also proves that opening
            // a menu closes it.
            b.toggle_menu(BoardMenu::ColorRow);
            b.toggle_menu(before);
            // Asserted, not just expected: the press that follows means nothing unless exactly the
            // one menu is open.
            ASSERT_EQ(open_menus(b.menus()), std::vector<BoardMenu>{before});

            b.toggle_menu(pressed);
            if (pressed == before) {
                EXPECT_TRUE(open_menus(b.menus()).empty()) << static_cast<int>(pressed);
            } else {
                EXPECT_EQ(open_menus(b.menus()), std::vector<BoardMenu>{pressed})
                    << static_cast<int>(pressed) << " after " << static_cast<int>(before);
            }
            // Menu presses must leave the document and the undo history alone.
            EXPECT_TRUE(b.document().nodes.size() == 4 && b.undo_stack().empty());
        }
        BoardModel b = loaded();
        b.toggle_menu(pressed);
        EXPECT_TRUE(b.on_key_down({.key = "escape"}));
        EXPECT_TRUE(open_menus(b.menus()).empty());
        // Opening and closing menus must not report a change to the document.
        EXPECT_EQ(changed_events(b.take_outbox()), 0u);
    }
}

TEST(BoardChromeTest, ColourRowTogglesAloneAndOtherButtonsCloseMenus) {
    // Each row starts with the layer menu open and lists what should remain after one action. The
    // colour row may join the menu and the inspector switch leaves it alone, while snapping, a
    // mode chip, adding a card and a press on the board all close it.
    struct Case {
        const char* name;
        std::function<void(BoardModel&)> press;
        std::vector<BoardMenu> open_after;  // starting with the layer menu open
    } cases[] = {
        {"colour row joins a menu",
         [](BoardModel& b) { b.toggle_menu(BoardMenu::ColorRow); },
         {BoardMenu::LayerMenu, BoardMenu::ColorRow}},
        {"snap closes", [](BoardModel& b) { b.toggle_snap(); }, {}},
        {"inspector leaves it",
         [](BoardModel& b) { b.set_show_inspector(false); },
         {BoardMenu::LayerMenu}},
        {"mode chip closes", [](BoardModel& b) { b.choose_tool(CanvasTool::Pan); }, {}},
        {"add card closes", [](BoardModel& b) { b.add_text_card(); }, {}},
        {"press on the board closes",
         [](BoardModel& b) {
             // The point lies to the right of all cards in kBoard, whose furthest edge is 600 +
             // 200 = 800, so the press meets the empty board.
             b.on_board_mouse_down({.position = {900, 600}});
         },
         {}},
    };
    for (const auto& c : cases) {
        // A new board per row, so that one action's open menus and added cards cannot affect the
        // next.
        BoardModel b = loaded();
        b.toggle_menu(BoardMenu::LayerMenu);
        c.press(b);
        EXPECT_EQ(open_menus(b.menus()), c.open_after) << c.name;
    }
}

TEST(BoardChromeTest, ModeChipsPickAndForgetTheConnectSource) {
    BoardModel b = loaded();
    b.select_node("a");
    // Choosing Connect with a card selected takes that card as the source of the new connector.
    b.choose_tool(CanvasTool::Connect);
    EXPECT_EQ(b.connect_source_id(), "a");
    b.select_node("b");
    // The selection is now "b", yet choosing Connect again must not replace the source that was
    // already picked.
    b.choose_tool(CanvasTool::Connect);
    EXPECT_EQ(b.connect_source_id(), "a") << "a picked source stays";
    // Leaving Connect drops the source, so a later connection cannot start from a forgotten card.
    b.choose_tool(CanvasTool::Select);
    EXPECT_EQ(b.connect_source_id(), std::nullopt);
    EXPECT_EQ(b.tool(), CanvasTool::Select);

    // "Empty" refers to the selection: the board has its usual cards, but none is selected and so
    // there is no source to take.
    BoardModel empty = loaded();
    empty.choose_tool(CanvasTool::Connect);
    EXPECT_EQ(empty.connect_source_id(), std::nullopt);
    EXPECT_EQ(changed_events(empty.take_outbox()), 0u);
}

// Seven cards added in turn without moving the view: six step by 28, the
// seventh lands where the first did; snapping rounds after the cascade.
TEST(BoardChromeTest, PlacementOfAddedCards) {
    // Lists the ways to add a card with the place where the first one lands. The start points
    // differ by kind, while the cascade that follows is the same for all of them.
    struct Case {
        const char* name;
        std::function<void(BoardModel&)> add;
        Point first;  // at pan (0, 0), zoom 1 on an empty board
    } cases[] = {
        {"card", [](BoardModel& b) { b.add_text_card(); }, {180, 140}},
        {"group", [](BoardModel& b) { b.add_group_card(); }, {120, 96}},
        {"note picker", [](BoardModel& b) { b.add_file_card("Plan.md", "excerpt"); }, {200, 150}},
        {"image picker", [](BoardModel& b) { b.add_image_card("cat.png"); }, {220, 170}},
        {"placeholder image", [](BoardModel& b) { b.add_image_card(std::nullopt); }, {220, 170}},
        {"shape menu", [](BoardModel& b) { b.add_flowchart_shape("diamond"); }, {200, 150}},
    };
    for (const auto& c : cases) {
        for (bool snap : {false, true}) {
            // The board has to start empty, because cards already present would shift the cascade.
            BoardModel b = loaded(R"({"nodes": [], "edges": []})");
            b.set_snap_to_grid(snap);
            std::vector<Point> at;
            for (int i = 0; i < 7; ++i) {
                c.add(b);
                // Reads the last node, so this also requires new cards to be appended at the end.
                at.push_back({b.document().nodes.back().x, b.document().nodes.back().y});
            }
            for (int i = 0; i < 7; ++i) {
                // The remainder makes the cascade wrap after six cards. For a text card starting
                // at (180, 140), card index 5 lands at (320, 280) and index 6 is back at (180,
                // 140).
                float step = static_cast<float>(i % 6) * 28.0f;
                Point want{c.first.x + step, c.first.y + step};
                // The step is added first and the sum snapped afterwards; snapping the start point
                // and then adding the step could give another place. Using snap_to_grid_step keeps
                // the grid size out of this loop.
                if (snap) want = {snap_to_grid_step(want.x), snap_to_grid_step(want.y)};
                EXPECT_EQ(at[i], want) << c.name << " snap " << snap << " card " << i;
            }
            // Each added card is its own undo step.
            EXPECT_EQ(b.undo_stack().size(), 7u);
        }
    }
    // The cascade counts every card, groups too, and follows pan and zoom.
    BoardModel b = loaded(R"({"nodes": [
      {"id": "g", "type": "group", "x": 196, "y": 168, "width": 400, "height": 300}], "edges": []})");
    // With this pan and zoom the start point becomes ((180 - 20) / 2, (140 + 40) / 2) = (80, 90).
    // The group counts as one card, so one step of 28 is added and the card lands at (108, 118).
    // The step is added after the division, so zoom does not shrink it.
    b.set_view({20, -40}, 2.0f);
    b.add_text_card();
    EXPECT_EQ(b.document().nodes.back().x, (180.0f - 20.0f) / 2.0f + 28.0f);
    EXPECT_EQ(b.document().nodes.back().y, (140.0f + 40.0f) / 2.0f + 28.0f);
    // Two cards are present by now, the group and the text card, so the next one is moved by two
    // steps.
    b.set_view({}, 1.0f);
    b.set_snap_to_grid(true);
    b.add_text_card();
    EXPECT_EQ(b.document().nodes.back().x, 224.0f) << "180 + 2 × 28 = 236 snaps to 224";
    EXPECT_EQ(b.document().nodes.back().y, 196.0f) << "140 + 56 = 196";
}

// One click moves to the next value and the last click returns to absent, so the lists below
// describe a full round for each style.
TEST(BoardChromeTest, TextStyleCyclesOnThePrimaryTextCard) {
    struct Case {
        BoardModel::TextStyle style;
        std::vector<std::optional<std::string>> values;  // from absent, click by click
    } cases[] = {
        {BoardModel::TextStyle::Shape,
         {"terminator", "diamond", "parallelogram", "subroutine", std::nullopt}},
        {BoardModel::TextStyle::Size, {"lg", "xl", "sm", std::nullopt}},
        {BoardModel::TextStyle::Align, {"center", "right", std::nullopt}},
        {BoardModel::TextStyle::Font, {"mono", "serif", std::nullopt}},
    };
    // Copies the field that belongs to the style. The branches have to return the same optional
    // type for the lambda to compile, and the return after the switch covers an enum value outside
    // the listed cases.
    auto field = [](const CanvasNode& n, BoardModel::TextStyle s) {
        switch (s) {
            case BoardModel::TextStyle::Shape:
                return n.shape;
            case BoardModel::TextStyle::Size:
                return n.font_size;
            case BoardModel::TextStyle::Align:
                return n.text_align;
            case BoardModel::TextStyle::Font:
                return n.font_family;
        }
        return std::optional<std::string>();
    };
    for (const auto& c : cases) {
        BoardModel b = loaded();
        b.select_node("a");
        for (const auto& want : c.values) {
            b.cycle_primary_text_style(c.style);
            EXPECT_EQ(field(*b.find_node("a"), c.style), want);
            // Taking the outbox inside the loop checks one change per click, not merely the right
            // total at the end.
            EXPECT_EQ(changed_events(b.take_outbox()), 1u);
        }
        // The click that clears the value is an undo step too: the shape row makes five clicks and
        // expects five steps.
        EXPECT_EQ(b.undo_stack().size(), c.values.size());
    }
    // "plain_text" and unknown values go back to absent; a note card keeps
    // its fields but the step is still taken.
    BoardModel b = loaded(R"({"nodes": [
      {"id": "p", "type": "text", "x": 0, "y": 0, "width": 200, "height": 100, "shape": "plain_text",
       "fontSize": "sm"},
      {"id": "n", "type": "file", "x": 0, "y": 0, "width": 200, "height": 100, "file": "x.md"}],
      "edges": []})");
    // The size begins at "sm", the last value of its cycle, so a single click is enough to clear
    // it.
    b.select_node("p");
    b.cycle_primary_text_style(BoardModel::TextStyle::Shape);
    b.cycle_primary_text_style(BoardModel::TextStyle::Size);
    EXPECT_EQ(b.find_node("p")->shape, std::nullopt);
    EXPECT_EQ(b.find_node("p")->font_size, std::nullopt);
    // Emptied again here because the two clicks on "p" left their own change events behind.
    b.select_node("n");
    (void)b.take_outbox();
    b.cycle_primary_text_style(BoardModel::TextStyle::Font);
    EXPECT_EQ(b.find_node("n")->font_family, std::nullopt);
    EXPECT_EQ(changed_events(b.take_outbox()), 1u);
}

// A file card with a path asks the host to open the note and starts no editor. A text card, or a
// file card whose path is empty, is edited in place instead.
TEST(BoardChromeTest, EditButtonOpensNotesOrTheEditor) {
    BoardModel b = loaded();
    b.select_node("n");
    b.open_or_edit_primary();
    auto out = b.take_outbox();
    ASSERT_EQ(out.events.size(), 1u);
    // std::get throws if the event is of another kind, which fails the test, so the kind is
    // checked together with the path.
    EXPECT_EQ(std::get<CanvasBoardEvent::OpenNote>(out.events[0]).path, "Plan.md");
    EXPECT_EQ(b.editing_node_id(), std::nullopt);

    b.select_node("a");
    b.open_or_edit_primary();
    EXPECT_EQ(b.editing_node_id(), "a");
    // Besides recording the card being edited, the board asks for keyboard focus to go to the card
    // editor.
    EXPECT_EQ(b.take_outbox().focus, BoardFocus::CardEditor);

    BoardModel empty_file = loaded(R"({"nodes": [
      {"id": "f", "type": "file", "x": 0, "y": 0, "width": 200, "height": 100, "file": ""}],
      "edges": []})");
    empty_file.select_node("f");
    empty_file.open_or_edit_primary();
    EXPECT_EQ(empty_file.editing_node_id(), "f");
}

TEST(BoardChromeTest, LabelButtonShowsTheInspectorThenStepsTheLabel) {
    BoardModel b = loaded();
    // With the inspector hidden, the first press only shows it and selects the connector; the
    // label and the document stay as they were. Later presses step the label.
    b.set_show_inspector(false);
    b.press_edge_label_button("ab");
    EXPECT_TRUE(b.show_inspector());
    EXPECT_EQ(b.selected_edge_id(), "ab");
    EXPECT_EQ(changed_events(b.take_outbox()), 0u);

    // The label starts at "关联", so four presses go through the rest of the cycle, pass the absent
    // label once and come back to the start.
    for (std::optional<std::string> want :
         {std::optional<std::string>("依赖"), std::optional<std::string>("输出"),
          std::optional<std::string>(), std::optional<std::string>("关联")}) {
        b.press_edge_label_button("ab");
        EXPECT_EQ(edge(b, "ab")->label, want);
        auto out = b.take_outbox();
        EXPECT_EQ(changed_events(out), 1u);
        // The outbox carries the new text for the label field. An absent label is sent as an empty
        // string, which differs from nullopt, where there is no text to set.
        EXPECT_EQ(out.edge_label_text, want.value_or(""));
    }
    // "ab" is still the selected connector here, and stepping "aa" must change the document
    // without overwriting the text shown for "ab".
    b.press_edge_label_button("aa");
    EXPECT_EQ(edge(b, "aa")->label, std::nullopt) << "a label outside the cycle is dropped";
    EXPECT_EQ(b.take_outbox().edge_label_text, std::nullopt) << "not the selected connector";
    std::size_t steps = b.undo_stack().size();
    // An id without a connector must be ignored and leave no undo step.
    b.press_edge_label_button("gone");
    EXPECT_EQ(b.undo_stack().size(), steps);
}

TEST(BoardChromeTest, DisconnectRemovesEveryConnectorOfThePrimaryCard) {
    BoardModel b = loaded();
    b.select_node("a");
    // Card "a" touches "ab" and also both ends of the loop "aa". The two go together as one change
    // and one undo step, leaving "bn".
    b.disconnect_primary();
    EXPECT_EQ(b.document().edges.size(), 1u);
    EXPECT_NE(edge(b, "bn"), nullptr);
    EXPECT_EQ(changed_events(b.take_outbox()), 1u);
    EXPECT_EQ(b.undo_stack().size(), 1u);

    b.disconnect_primary();  // nothing left to remove
    // The group has no connectors, so this covers a card with nothing to remove, as well as the
    // repeated call above.
    b.select_node("g");
    b.disconnect_primary();
    // Nothing is selected on this board, so there is no primary card and its three connectors must
    // survive.
    BoardModel none = loaded();
    none.disconnect_primary();
    EXPECT_EQ(b.undo_stack().size(), 1u);
    EXPECT_EQ(changed_events(b.take_outbox()), 0u);
    EXPECT_EQ(none.document().edges.size(), 3u);
}

TEST(BoardChromeTest, AssetLibraryStateOutlivesLoads) {
    BoardModel b = loaded();
    b.toggle_favourite_asset("x");
    b.toggle_favourite_asset("y");
    // The second toggle of "x" takes it out again, which leaves only "y".
    b.toggle_favourite_asset("x");
    EXPECT_EQ(b.favourite_asset_ids(), std::vector<std::string>{"y"});
    b.set_asset_category("__fav__");
    b.add_imported_assets({{.id = "i1", .name = "One", .category = "导入素材"}});
    EXPECT_EQ(b.asset_notice(), "已导入 1 个 .excalidrawlib 素材");
    // Loading replaces the document, but favourites, the chosen category and imported assets
    // belong to the board and must survive it.
    b.load_json(kBoard);
    EXPECT_EQ(b.favourite_asset_ids(), std::vector<std::string>{"y"});
    EXPECT_EQ(b.asset_category(), "__fav__");
    EXPECT_EQ(b.assets().size(), 1u);
    EXPECT_TRUE(b.undo_stack().empty());
}

TEST(AssetShelfTest, CategoriesFiltersAndSearch) {
    std::vector<CanvasAssetItem> built = {
        {.id = "d", .name = "Decision", .category = "流程图符号"},
        {.id = "s", .name = "Server", .category = "系统架构"},
        {.id = "q", .name = "Queue", .category = "系统架构"},
    };
    // Shares the id "d" with a built-in item on purpose: ids need not be unique across the two
    // lists, and a favourite "d" has to show both.
    std::vector<CanvasAssetItem> added = {
        {.id = "d", .name = "Imported", .category = "导入素材"},
    };
    // Collects names, since the id "d" could not tell the built-in item from the imported one.
    auto ids = [](const AssetShelf& s) {
        std::vector<std::string> out;
        for (const auto* item : s.visible) out.push_back(item->name);
        return out;
    };
    // An empty filter shows everything, "__fav__" shows the favourites and other text must match a
    // category. The search ignores case and surrounding spaces and looks at the category as well
    // as the name. Both must match: "queue" under "流程图符号" finds nothing because Queue is in the
    // other category.
    struct Case {
        const char* filter;
        std::vector<std::string> favourites;
        const char* search;
        std::vector<std::string> visible;
    } cases[] = {
        {"", {}, "", {"Decision", "Server", "Queue", "Imported"}},
        {"系统架构", {}, "", {"Server", "Queue"}},
        {"__fav__", {}, "", {}},
        {"__fav__", {"d"}, "", {"Decision", "Imported"}},
        {"", {}, "  SERV ", {"Server"}},
        {"", {}, "系统", {"Server", "Queue"}},
        {"流程图符号", {}, "queue", {}},
        {"nothing", {}, "", {}},
    };
    for (const auto& c : cases) {
        AssetShelf shelf = shelve_assets(built, added, c.filter, c.favourites, c.search);
        EXPECT_EQ(ids(shelf), c.visible) << c.filter << " / " << c.search;
        // The categories keep the order of first appearance, built-in items before imported ones,
        // and neither they nor the total shrink with the filter or the search.
        EXPECT_EQ(shelf.categories,
                  (std::vector<std::string>{"流程图符号", "系统架构", "导入素材"}));
        EXPECT_EQ(shelf.total, 4u);
    }
}

TEST(BoardChromeTest, PastedLibrariesInsertTheirItemsAsOneStep) {
    const char* library = R"({"type": "excalidrawlib", "version": 2, "libraryItems": [
      {"id": "box", "name": "Box", "elements": [{"type": "rectangle", "x": 0, "y": 0,
        "width": 120, "height": 60, "strokeColor": "#1e1e1e", "backgroundColor": "transparent"}]},
      {"id": "oval", "name": "Oval", "elements": [{"type": "ellipse", "x": 0, "y": 0,
        "width": 100, "height": 60, "strokeColor": "#1e1e1e", "backgroundColor": "transparent"}]}
    ]})";
    EXPECT_EQ(classify_canvas_paste(library).kind, PasteKind::AssetLibrary);
    EXPECT_EQ(classify_canvas_paste(R"({"nodes": [], "edges": []})").kind,
              PasteKind::CanvasFragment);
    // The older "library" key is recognised as well as "libraryItems", even when the list is
    // empty.
    EXPECT_EQ(classify_canvas_paste(R"({"type": "excalidrawlib", "library": []})").kind,
              PasteKind::AssetLibrary);

    // The board hands the text back to be read away from the interface
    // thread, changing nothing yet.
    BoardModel b = loaded(R"({"nodes": [], "edges": []})");
    b.paste_text_or_image(library);
    auto out = b.take_outbox();
    ASSERT_EQ(out.events.size(), 1u);
    auto* paste = std::get_if<CanvasBoardEvent::PasteAssets>(&out.events[0]);
    // Must stop the test on failure, as paste is dereferenced below.
    ASSERT_NE(paste, nullptr);
    EXPECT_TRUE(b.undo_stack().empty());
    auto items = parse_excalidrawlib_json(paste->text);
    ASSERT_TRUE(items);
    // The second half of the paste: the host gives the parsed items back, and only now does the
    // document change.
    b.insert_asset_items(*items);
    ASSERT_EQ(b.document().nodes.size(), 2u);
    const CanvasNode& first = b.document().nodes[0];
    const CanvasNode& second = b.document().nodes[1];
    EXPECT_EQ(first.y, second.y);
    EXPECT_GE(second.x, first.x + first.width + 28.0f) << "items side by side, not stacked";
    EXPECT_EQ(b.selected_node_ids().size(), 2u);
    // Both items arrive in one undo step, so a single undo removes the whole paste.
    EXPECT_EQ(b.undo_stack().size(), 1u);
    EXPECT_EQ(changed_events(b.take_outbox()), 1u);

    b.insert_asset_items({});
    EXPECT_EQ(b.undo_stack().size(), 1u) << "nothing to insert, no step";
    EXPECT_EQ(changed_events(b.take_outbox()), 0u);
}
}  // namespace board_chrome_test
