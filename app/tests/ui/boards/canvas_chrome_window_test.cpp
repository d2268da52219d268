// The canvas board's chrome in the window: the toolbar's menus open one at
// a time, added cards land and are written, presses and wheel turns on every
// panel stay there, keys typed into the chrome's inputs never act on the
// board, library imports from the clipboard (text or a copied file) run in
// the background, exports land beside the canvas, and screenshots.

#include <fmt/format.h>

#include <QtGui/QImage>

#include <algorithm>
#include <functional>

#include "markdown_editor/clipboard.hpp"
#include "markdown_editor/key_map.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/canvas/canvas_assets.hpp"
#include "ombrix/testing/temp_folder.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/image_difference.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::testing::canvas_chrome_window_test {
namespace {

// The tests count on these numbers: three cards, "a" first with its corner at x 80, and two
// connectors, of which only e1 touches "a". The label of e1 has two characters. Several tests also
// compare the file with this exact string, so reformatting it is harmless but saving the board in
// another layout is not.
const char* kBoard = R"({
  "nodes": [
    {"id": "a", "type": "text", "x": 80, "y": 100, "width": 200, "height": 100, "text": "Card A"},
    {"id": "b", "type": "text", "x": 420, "y": 100, "width": 200, "height": 100, "text": "Card B",
     "color": "4"},
    {"id": "n", "type": "file", "x": 420, "y": 300, "width": 200, "height": 100, "file": "Alpha.md"}
  ],
  "edges": [
    {"id": "e1", "fromNode": "a", "toNode": "b", "label": "关联"},
    {"id": "e2", "fromNode": "b", "toNode": "n"}
  ]
})";

// Two items in the version 2 layout: a rectangle and an ellipse.
const char* kLibrary = R"({"type": "excalidrawlib", "version": 2, "libraryItems": [
  {"id": "box", "name": "Box", "elements": [
    {"type": "rectangle", "x": 0, "y": 0, "width": 120, "height": 60, "strokeColor": "#1e1e1e",
     "backgroundColor": "transparent"}]},
  {"id": "oval", "name": "Oval <b>", "elements": [
    {"type": "ellipse", "x": 0, "y": 0, "width": 100, "height": 60, "strokeColor": "#1e1e1e",
     "backgroundColor": "transparent"}]}
]})";

// Stands in for the system clipboard. A test puts an item in and the window pastes it; reading
// hands out a copy and leaves the item in place, so it can be pasted again until the test replaces
// it.
class MemoryClipboard final : public Clipboard {
public:
    // No value means an empty clipboard, which is one of the import cases.
    std::optional<ClipboardItem> item;
    std::optional<ClipboardItem> read() override { return item; }
    core::VoidResult write(ClipboardItem i) override {
        item = std::move(i);
        return {};
    }
};

// Opens a board in a test window and drives it by element id. Clicks go through the window, while
// selections are often set straight on the model; after such a change the test draws before it
// looks for the elements that should appear. The helpers report a missing element as a failure of
// the test.
class CanvasChromeWindowTest : public WindowFixture {
public:
    fs::path canvas_path = vault_dir / "Board.canvas";
    // Shared with the window's environment, so an item set here after the canvas is open is what
    // the next paste or import reads.
    std::shared_ptr<MemoryClipboard> clipboard = std::make_shared<MemoryClipboard>();

    // Dereferenced without a check, so board() and model() may be called only while a canvas is
    // showing. The export test stays off them once its drawing has opened.
    CanvasBoard& board() { return *canvas_board(w()); }
    ui::TestWindow& win() { return *tw; }
    canvas::BoardModel& model() { return board().model; }

    // Writes the file first and then opens a window on it, so it can be called again within one
    // test to start over from a known board, as the screenshot loop does.
    void open_canvas(const std::string& text = kBoard) {
        write_text(canvas_path, text);
        AppEnvironment env = environment();
        env.clipboard = clipboard;
        open(std::move(env));
        ASSERT_TRUE(bind_editor_keys(*app));  // the chrome's inputs edit and submit
        update([&](AppWindow& win, auto& cx) {
            open_file_by_path_internal(win, canvas_path, vault::NodeType::Canvas, cx);
        });
        tw->draw();
        tw->draw();
    }

    ui::Point centre(const std::string& id) {
        auto found = tw->find(id);
        EXPECT_TRUE(found) << id;
        if (!found) return {};
        return {found->bounds.origin.x + found->bounds.size.width / 2,
                found->bounds.origin.y + found->bounds.size.height / 2};
    }

    // A point inside the element's edge, where no control of it sits.
    ui::Point inner_corner(const std::string& id) {
        auto found = tw->find(id);
        EXPECT_TRUE(found) << id;
        // The failure is already recorded; the default point only lets the caller carry on.
        if (!found) return {};
        return {found->bounds.origin.x + 3, found->bounds.origin.y + 3};
    }

    // Draws after the press, so that whatever it opened can be found by the next call. The assert
    // returns from this helper alone; a test whose element is missing still runs its remaining
    // lines.
    void click(const std::string& id) {
        ASSERT_TRUE(tw->find(id)) << id;
        tw->click(id);
        tw->draw();
    }

    // Gives the ids in the order of this list, not in the order they were opened. The colour row
    // and the inspector are not in it, so an empty result says nothing about those two.
    std::vector<std::string> open_panels() {
        std::vector<std::string> open;
        for (const char* id :
             {"canvas-note-picker", "canvas-image-picker", "canvas-layer-dropdown",
              "canvas-shape-dropdown", "canvas-align-dropdown", "canvas-asset-dropdown",
              "canvas-plugin-dropdown", "canvas-template-dropdown", "canvas-export-dropdown"}) {
            if (tw->find(id)) open.push_back(id);
        }
        return open;
    }

    // Draws first so that the picture shows the latest state, then prints the path for whoever
    // wants to look at it. The picture is not compared with anything.
    void save_shot(const std::string& name) {
        tw->draw();
        fs::path out = fs::path(::testing::TempDir()) / name;
        ASSERT_TRUE(tw->save_png(out.string())) << out;
        std::printf("screenshot: %s\n", out.c_str());
    }
};

struct MenuButton {
    const char* button;
    const char* panel;
};
// The tests that go through every menu loop over this table. A new menu needs a row here and its
// panel's id in open_panels(), or the check for a single open menu would not see it.
constexpr MenuButton kMenuButtons[] = {
    {"canvas-add-note-card", "canvas-note-picker"},
    {"canvas-add-image", "canvas-image-picker"},
    {"canvas-layer-menu-btn", "canvas-layer-dropdown"},
    {"canvas-add-flowchart", "canvas-shape-dropdown"},
    {"canvas-align-menu-btn", "canvas-align-dropdown"},
    {"canvas-asset-menu-btn", "canvas-asset-dropdown"},
    {"canvas-plugin-menu-btn", "canvas-plugin-dropdown"},
    {"canvas-template-menu-btn", "canvas-template-dropdown"},
    {"canvas-export-menu-btn", "canvas-export-dropdown"},
};

// Goes through every ordered pair of different menus, 9 times 8 or 72 switches, because a menu
// that fails to close another may do so in one direction only.
TEST_F(CanvasChromeWindowTest, ToolbarMenusOpenOneAtATime) {
    open_canvas();
    for (const MenuButton& first : kMenuButtons) {
        click(first.button);
        EXPECT_EQ(open_panels(), std::vector<std::string>{first.panel});
        for (const MenuButton& next : kMenuButtons) {
            // Compared as strings, since comparing the pointers would compare addresses. A button
            // is not paired with itself because its second press closes the menu instead of
            // switching.
            if (std::string(next.button) == first.button) continue;
            click(next.button);
            EXPECT_EQ(open_panels(), std::vector<std::string>{next.panel}) << first.button;
            // Back to the first menu, so that every inner round starts with it open and the last
            // press below finds it open too.
            click(first.button);
            EXPECT_EQ(open_panels(), std::vector<std::string>{first.panel});
        }
        click(first.button);
        EXPECT_TRUE(open_panels().empty()) << "a second press closes " << first.panel;
    }
    // Escape on the board closes the open one; the snap button closes it
    // too, the inspector toggle does not.
    click("canvas-export-menu-btn");
    ASSERT_TRUE(tw->type_keys("escape"));
    tw->draw();
    EXPECT_TRUE(open_panels().empty());
    click("canvas-layer-menu-btn");
    // The inspector shows from the start, so this press hides it, and the layer menu must stay
    // open meanwhile.
    click("canvas-toggle-inspector-btn");
    EXPECT_EQ(open_panels(), std::vector<std::string>{"canvas-layer-dropdown"});
    EXPECT_FALSE(tw->find("canvas-property-inspector"));
    click("canvas-toggle-snap");
    EXPECT_TRUE(open_panels().empty());
    EXPECT_EQ(tw->find("canvas-toggle-snap")->text, "🧲 吸附 开");
    // An exact comparison, so even a save that only changed the layout of the JSON would fail
    // here.
    EXPECT_EQ(read_text(canvas_path), kBoard) << "menus write nothing";
}

// Starts from an empty board because the place of a new card depends on how many were added before
// it.
TEST_F(CanvasChromeWindowTest, CardsAddedFromTheToolbarAndPickersAreWrittenAndSelected) {
    open_canvas(R"({"nodes": [], "edges": []})");
    struct Case {
        const char* name;
        std::function<void(CanvasChromeWindowTest&)> add;
        const char* type;
        // Each kind has its own base corner, shifted by 28 on both axes for every card already
        // there. The note is the third card, so its corner is 200 + 2 * 28 = 256 and 150 + 56 =
        // 206.
        canvas::Point at;  // the first card's corner, then the cascade
    } cases[] = {
        {"card", [](auto& t) { t.click("canvas-add-card"); }, "text", {180, 140}},
        {"group", [](auto& t) { t.click("canvas-add-group"); }, "group", {120 + 28, 96 + 28}},
        {"note",
         [](auto& t) {
             t.click("canvas-add-note-card");
             t.click("canvas-pick-note-0");
         },
         "file",
         {200 + 56, 150 + 56}},
        {"shape",
         [](auto& t) {
             t.click("canvas-add-flowchart");
             t.click("shape-diamond");
         },
         "text",
         {200 + 84, 150 + 84}},
        {"placeholder image",
         [](auto& t) {
             t.click("canvas-add-image");
             t.click("canvas-add-placeholder-image");
         },
         "image",
         {220 + 112, 170 + 112}},
    };
    // The cases share one board and build on each other. Reordering them, or adding one in the
    // middle, changes the expected corners of those after it and the index of the note checked
    // below.
    for (const auto& c : cases) {
        c.add(*this);
        // A new card goes to the end of the list, so the last one is the one just added.
        const canvas::CanvasNode& card = model().document().nodes.back();
        EXPECT_EQ(card.type, c.type) << c.name;
        EXPECT_EQ((canvas::Point{card.x, card.y}), c.at) << c.name;
        EXPECT_EQ(model().primary_node_id(), card.id) << c.name;
        EXPECT_TRUE(open_panels().empty()) << c.name << " closes its picker";
        // Nothing is run in between: the card must be in the file as soon as the click returns.
        EXPECT_NE(read_text(canvas_path).find(card.id), std::string::npos) << c.name;
    }
    // The note card names the note by its vault path and opens it.
    const canvas::CanvasNode& note = model().document().nodes[2];
    EXPECT_EQ(note.file, "Alpha.md");
    EXPECT_EQ(note.text, "# Alpha");
}

// A pasted image is in the vault's tree as soon as the paste is done, not
// once the watcher reports it, and an open image picker lists it; the
// picker follows any later change of the tree too.
TEST_F(CanvasChromeWindowTest, APastedImageJoinsTheTreeAndTheOpenPicker) {
    // Starts with the picker open and empty, so that a row found later can only come from the
    // paste.
    open_canvas();
    tw->click_at(inner_corner("canvas-board-surface"));  // the board takes the keys
    click("canvas-add-image");
    ASSERT_TRUE(tw->find("canvas-image-picker"));
    EXPECT_FALSE(tw->find("canvas-pick-img-0")) << "the vault holds no image yet";

    // Six bytes are not a whole picture, but they will do: the test looks at the card, the file's
    // name and the picker's row, not at the image. The length is given explicitly.
    clipboard->item =
        ClipboardItem{{ClipboardImage{ClipboardImageFormat::Png, std::string("\x89PNG\r\n", 6)}}};
    ASSERT_TRUE(tw->type_keys("ctrl-v"));
    tw->draw();
    const canvas::CanvasNode& card = model().document().nodes.back();
    ASSERT_EQ(card.type, "image");
    // The name after the prefix is left open, and the file is checked for being set before it is
    // read.
    ASSERT_TRUE(card.file && card.file->starts_with("assets/Pasted_Image_")) << card.id;
    const fs::path rel = *card.file;

    auto listed = [&](const fs::path& p) {
        for (const vault::FileTreeNode& f : w().vault.collect_files()) {
            if (f.rel_path == p) return true;
        }
        return false;
    };
    EXPECT_TRUE(listed(rel)) << "in the tree without waiting for the watcher";
    ASSERT_TRUE(tw->find("canvas-image-picker")) << "the paste leaves the picker open";
    ASSERT_TRUE(tw->find("canvas-pick-img-0"));
    EXPECT_EQ(tw->find("canvas-pick-img-0")->text, "🖼️ " + rel.filename().string());

    // Another change of the tree while the picker is open.
    update([&](AppWindow& win, auto&) {
        // Written through the vault and not by a paste, in a subfolder. The picker must pick up
        // the change by itself and show the file name without its folder.
        ASSERT_TRUE(win.vault.write_bytes("pics/b.png", "b").has_value());
    });
    tw->draw();
    ASSERT_TRUE(tw->find("canvas-pick-img-1"));
    std::vector<std::string> names = {tw->find("canvas-pick-img-0")->text,
                                      tw->find("canvas-pick-img-1")->text};
    // Sorted, so the test does not depend on the picker's row order. After the shared icon the
    // capital P of the pasted name sorts before the small b of "b.png", which is the order
    // expected below.
    std::ranges::sort(names);
    EXPECT_EQ(names,
              (std::vector<std::string>{"🖼️ " + rel.filename().string(), "🖼️ b.png"}));
}

// Every panel keeps presses and wheel turns: the board's selection, menus,
// pan and zoom stay as they were.
TEST_F(CanvasChromeWindowTest, PressesAndWheelTurnsOnPanelsNeverReachTheBoard) {
    // Each case says how to bring its panel up. The toolbar and the inspector are there from the
    // start and need nothing.
    struct Case {
        const char* panel;
        std::function<void(CanvasChromeWindowTest&)> show;
    } cases[] = {
        {"canvas-top-toolbar", [](auto&) {}},
        {"canvas-property-inspector", [](auto&) {}},
        {"canvas-floating-node-toolbar", [](auto& t) { t.model().select_node("a"); }},
        {"canvas-floating-edge-toolbar", [](auto& t) { t.model().select_edge("e1", false); }},
        {"canvas-floating-color-row",
         [](auto& t) {
             t.model().select_node("a");
             t.model().toggle_menu(canvas::BoardMenu::ColorRow);
         }},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // The nine dropdowns join the five panels above, for 14 cases in all.
    for (const MenuButton& m : kMenuButtons) {
        std::string button = m.button;
        all.push_back({m.panel, [button](auto& t) { t.click(button); }});
    }
    open_canvas();
    for (const auto& c : all) {
        SCOPED_TRACE(c.panel);
        // Reloaded for every case, so that no menu press or selection carries over in the board's
        // content. The messages queued by the load are taken out and dropped, so the window does
        // not act on them.
        update([](AppWindow& win, auto&) {
            canvas_board(win)->model.load_json(kBoard);
            (void)canvas_board(win)->model.take_outbox();
        });
        // Something is selected in every case, so a press that fell through to the board would
        // have a selection to change.
        model().select_node("b");
        c.show(*this);
        tw->draw();
        ASSERT_TRUE(tw->find(c.panel));
        // Taken after the panel is up, so that what opening it changes is not counted; only the
        // press and the wheel turns below are measured.
        auto selection = model().painted_selection();
        auto edge = model().selected_edge_id();
        auto menus = model().menus();
        canvas::Point pan = model().pan();
        float zoom = model().zoom();

        ui::Point p = inner_corner(c.panel);
        tw->mouse_down(p, ui::MouseButton::Left);
        tw->mouse_up(p, ui::MouseButton::Left);
        // Once plain and once with Control held, because the board could take a wheel turn as a
        // pan or as a zoom, and both must stay as they were.
        for (bool control : {false, true}) {
            tw->window().dispatch_scroll_wheel(
                {p, {ui::ScrollDelta::Unit::Lines, {0, -2}}, {.control = control}});
        }
        tw->draw();
        EXPECT_EQ(model().painted_selection(), selection);
        EXPECT_EQ(model().selected_edge_id(), edge);
        EXPECT_EQ(model().menus(), menus);
        EXPECT_EQ(model().pan(), pan);
        EXPECT_EQ(model().zoom(), zoom);
        // A press that reached the board could also start a drag, which the selection alone would
        // not show.
        EXPECT_TRUE(std::holds_alternative<canvas::DragMode::None>(model().drag()));
    }
}

// Every key sent here would do something on the board if it got through, so the board is set up
// with a card to delete, a step to undo and a file to compare.
TEST_F(CanvasChromeWindowTest, KeysTypedIntoTheAssetSearchStayThere) {
    open_canvas();
    click("canvas-add-card");  // something the board could undo
    // Read after the card was added, since that has already rewritten the file; from here on it
    // must not change.
    std::string written = read_text(canvas_path);
    model().select_node("a");
    click("canvas-asset-menu-btn");
    click("asset-search-box");
    tw->type_text("flow");
    // Backspace turns "flow" into "flo". Delete then finds nothing after the caret, and the other
    // keys change no text, so "flo" is what remains.
    for (const char* keys : {"backspace", "delete", "cmd-d", "cmd-=", "left"}) {
        tw->type_keys(keys);
    }
    tw->draw();
    EXPECT_EQ(board().chrome.asset_search.entity.read(*app).content(), "flo");
    tw->type_keys("cmd-z");  // the input's own undo
    tw->draw();
    EXPECT_NE(model().find_node("a"), nullptr) << "Backspace in the search deletes no card";
    // Three cards from the board and the one added. A duplicate would make five, an undo that
    // reached the board three.
    EXPECT_EQ(model().document().nodes.size(), 4u) << "no card duplicated, none undone";
    EXPECT_EQ(model().zoom(), 1.0f);
    EXPECT_EQ(read_text(canvas_path), written);
    // Escape leaves the search and closes the library; the board has the
    // keys again.
    ASSERT_TRUE(tw->type_keys("escape"));
    tw->draw();
    EXPECT_TRUE(open_panels().empty());
    // The same key that did nothing to the board before now deletes "a", which has stayed selected
    // all along.
    tw->type_keys("delete");
    tw->draw();
    EXPECT_EQ(model().find_node("a"), nullptr);
}

// The counterpart of the search test for the card editor's modal. Nothing was added here, so the
// count stays at the board's own three cards.
TEST_F(CanvasChromeWindowTest, KeysTypedIntoTheCardEditorStayThere) {
    open_canvas();
    model().select_node("a");
    tw->draw();
    click("float-card-edit");
    ASSERT_TRUE(tw->find("canvas-card-editor-modal"));
    for (const char* keys : {"backspace", "delete", "cmd-d", "cmd-="}) tw->type_keys(keys);
    tw->draw();
    EXPECT_EQ(model().document().nodes.size(), 3u);
    EXPECT_EQ(model().zoom(), 1.0f);
    // The editor is still open on the same card: none of the keys closed it or moved it to
    // another.
    EXPECT_EQ(model().editing_node_id(), "a");
}

// The connector stays selected through the whole test, so a Backspace that leaked would remove it,
// and the Delete at the end does.
TEST_F(CanvasChromeWindowTest, LabelInputAppliesOnEnterAndKeepsItsKeys) {
    open_canvas();
    click("canvas-edge-badge-e1");
    ASSERT_TRUE(tw->find("inspector-edge-card"));
    click("inspector-edge-label-input");
    // Two presses clear the old label of two characters. Each takes a whole character, although
    // each one is three bytes in UTF-8.
    for (int i = 0; i < 2; ++i) tw->type_keys("backspace");
    tw->type_text("依赖 x");
    // Enter both applies the label and gives the keys back to the board, which the Delete below
    // depends on.
    tw->type_keys("enter");
    tw->draw();
    ASSERT_NE(model().document().edges.size(), 0u);
    EXPECT_EQ(model().document().edges[0].label, "依赖 x");
    EXPECT_EQ(model().document().edges.size(), 2u) << "Backspace removed no connector";
    // The board has the keys back: Delete removes the selected connector.
    tw->type_keys("delete");
    tw->draw();
    EXPECT_EQ(model().document().edges.size(), 1u);
}

// Each import is started by a click and finished by run_until_parked(), so the results are looked
// at only after that call.
TEST_F(CanvasChromeWindowTest, LibraryImportsRunInTheBackground) {
    open_canvas();
    click("canvas-asset-menu-btn");
    // Moved along after every case, so that each one states only what it adds itself.
    std::size_t before = model().assets().size();
    // The cases fail one stage later each time: nothing to read, text that does not parse, JSON
    // that is not a library, and last a library that goes in.
    struct Case {
        const char* name;
        std::optional<ClipboardItem> clipboard;
        const char* notice;  // the start of it
        std::size_t added;
    } cases[] = {
        {"empty clipboard", std::nullopt, "剪贴板暂无 .excalidrawlib JSON 文本", 0},
        {"not JSON", ClipboardItem::plain_text("{\"libraryItems\": [tru"),
         "导入失败: JSON 解析失败", 0},
        {"not a library", ClipboardItem::plain_text("{\"nodes\": []}"),
         "导入失败: 未识别的 .excalidrawlib 格式", 0},
        {"a library", ClipboardItem::plain_text(kLibrary), "已导入 2 个 .excalidrawlib 素材", 2},
    };
    for (const auto& c : cases) {
        clipboard->item = c.clipboard;
        click("asset-import-clipboard");
        tw->run_until_parked();
        tw->draw();
        // Only the start is compared, as the notice may go on with details after it.
        EXPECT_TRUE(model().asset_notice().starts_with(c.notice))
            << c.name << ": " << model().asset_notice();
        EXPECT_EQ(model().assets().size(), before + c.added) << c.name;
        before = model().assets().size();
        // Checked after the failed imports as well as the good one: each must leave the flag
        // cleared.
        EXPECT_FALSE(board().chrome.importing);
    }
    // Names are shown as text, never read as markup; the imported items
    // have a category of their own, after the built-in ones.
    click("asset-cat-8");
    EXPECT_EQ(tw->find("asset-cat-8")->text, "导入素材");
    ASSERT_TRUE(tw->find("asset-item-1-oval"));
    EXPECT_NE(tw->find("asset-item-1-oval")->text.find("Oval <b>"), std::string::npos)
        << tw->find("asset-item-1-oval")->text;

    // A library file copied in the file manager: read off the interface
    // thread; one over 16 MB is refused before it is read.
    fs::path file = dir / "shapes.excalidrawlib";
    write_text(file, kLibrary);
    clipboard->item = ClipboardItem{{ClipboardFilePaths{{file}}}};
    click("asset-import-clipboard");
    tw->run_until_parked();
    // The same two items already came in as text. They are added again and not merged, so the
    // count still grows by two.
    EXPECT_EQ(model().assets().size(), before + 2);
    fs::path big = dir / "big.excalidrawlib";
    {
        std::ofstream out(big, std::ios::binary);
        // Moving past the limit and writing one byte gives a file 11 bytes over it, without
        // writing all the bytes in between.
        out.seekp(canvas::kMaxAssetLibraryBytes + 10);
        out.put(' ');
    }
    clipboard->item = ClipboardItem{{ClipboardFilePaths{{big}}}};
    click("asset-import-clipboard");
    tw->run_until_parked();
    EXPECT_TRUE(model().asset_notice().starts_with("导入失败: 素材包过大"))
        << model().asset_notice();
    // Still the two from the file before: the refused one added nothing.
    EXPECT_EQ(model().assets().size(), before + 2);
    EXPECT_EQ(read_text(canvas_path), kBoard) << "imports change no board";
}

// A library pasted onto the board is read in the background, then its
// items go on as one step; one that does not read says why and adds nothing.
TEST_F(CanvasChromeWindowTest, PastedLibrariesAreReadInTheBackground) {
    open_canvas();
    // Calls the model directly instead of going through the clipboard and a key, so the drain that
    // hands its request to the window has to be called here.
    auto paste = [&](const std::string& text) {
        update([&](AppWindow& win, auto& cx) {
            canvas_board(win)->model.paste_text_or_image(text);
            drain_canvas_board(win, nullptr, cx);
        });
    };
    paste(kLibrary);
    EXPECT_EQ(model().document().nodes.size(), 3u) << "nothing before the library is read";
    tw->run_until_parked();
    tw->draw();
    // Three cards and the library's two. Both new ones are selected, and a single undo step covers
    // them.
    EXPECT_EQ(model().document().nodes.size(), 5u);
    EXPECT_EQ(model().selected_node_ids().size(), 2u);
    EXPECT_EQ(model().undo_stack().size(), 1u);
    // The board as first written has no "asset-" anywhere, so finding it shows that the new cards
    // were saved.
    EXPECT_NE(read_text(canvas_path).find("asset-"), std::string::npos);

    paste(R"({"libraryItems": [tru)");
    tw->run_until_parked();
    EXPECT_EQ(model().document().nodes.size(), 5u);
    EXPECT_TRUE(model().asset_notice().starts_with("导入失败: JSON 解析失败"))
        << model().asset_notice();
}

// Exports go to "_exports" under the canvas's stem, a second one of a kind
// under a free name; the drawing goes to the vault's root folder and opens.
TEST_F(CanvasChromeWindowTest, ExportsLandInTheExportFolderUnderFreeNames) {
    // These two take the first-choice names, so the exports of the same kind must go to "Board
    // 1.md" and to the drawing's name with a 1, and leave these as they are.
    write_text(vault_dir / "_exports" / "Board.md", "an earlier export\n");
    write_text(vault_dir / "Board-手绘批注.draw", "an earlier drawing\n");
    open_canvas();
    struct Case {
        const char* row;
        const char* file;  // relative to the vault
        const char* contains;
    } cases[] = {
        {"export-svg", "_exports/Board.svg", "<svg"},
        {"export-svg", "_exports/Board 1.svg", "<svg"},
        {"export-mmd", "_exports/Board.mmd", "flowchart"},
        {"export-md", "_exports/Board 1.md", "Card A"},
        {"export-json", "_exports/Board.canvas", "\"nodes\""},
        {"export-pdf", "_exports/Board.pdf", "%PDF"},
        // Last: the drawing opens in place of the canvas.
        {"export-draw", "Board-手绘批注 1.draw", "\"shapes\""},
    };
    // Order matters: the second SVG gets its number only because the first is already there, and
    // the drawing replaces the canvas, so no menu could be opened after it.
    for (const auto& c : cases) {
        click("canvas-export-menu-btn");
        click(c.row);
        tw->run_until_parked();
        tw->draw();
        EXPECT_TRUE(open_panels().empty()) << c.row;
        fs::path out = vault_dir / c.file;
        // A missing file stops the test here, with the status line in the message since that is
        // where the window reports on the export.
        ASSERT_TRUE(fs::exists(out)) << c.file << "; status: " << w().feedback->status_message;
        EXPECT_NE(read_text(out).find(c.contains), std::string::npos)
            << c.file << ": " << read_text(out).substr(0, 200);
        EXPECT_NE(w().feedback->status_message.find(c.file), std::string::npos)
            << w().feedback->status_message;
    }
    EXPECT_FALSE(fs::exists(vault_dir / "Board.svg")) << "nothing lands beside the canvas";
    EXPECT_EQ(read_text(vault_dir / "_exports" / "Board.md"), "an earlier export\n");
    EXPECT_EQ(read_text(vault_dir / "Board-手绘批注.draw"), "an earlier drawing\n");
    EXPECT_EQ(w().doc->view_kind, ViewKind::Drawing);
    EXPECT_EQ(w().doc->path.filename(), "Board-手绘批注 1.draw");
    EXPECT_EQ(read_text(canvas_path), kBoard) << "the canvas itself is never overwritten";
}

// Each step acts on the card the one before left behind, so the numbers follow from the board as
// first loaded.
TEST_F(CanvasChromeWindowTest, FloatingBarAndInspectorAct) {
    open_canvas();
    model().select_node("a");
    tw->draw();
    click("float-text-size");
    EXPECT_EQ(model().find_node("a")->font_size, "lg");
    EXPECT_EQ(tw->find("float-text-size")->text, "Aa L");
    click("float-card-color");
    click("float-swatch-3");
    EXPECT_EQ(model().find_node("a")->color, "3");
    EXPECT_TRUE(tw->find("canvas-floating-color-row")) << "a colour keeps the row open";
    // One press moves the card by 28, from x 80 to 108.
    click("x+");
    EXPECT_EQ(model().find_node("a")->x, 108.0f);
    // Only the connectors of the selected card go: e1 touches "a" and is removed, e2 between "b"
    // and "n" stays.
    click("inspector-disconnect-all");
    EXPECT_EQ(model().document().edges.size(), 1u);
    // The note card opens its note from the bar.
    model().select_node("n");
    tw->draw();
    EXPECT_EQ(tw->find("float-card-edit")->text, "↗ 打开");
    click("float-card-edit");
    EXPECT_EQ(w().doc->title, "Alpha");
}

// The inspector lists every connector of a large board but builds only the
// rows in view; scrolling the list brings later ones in.
TEST_F(CanvasChromeWindowTest, ConnectionListsBuildOnlyTheRowsInView) {
    // All 2000 connectors run from the one card to itself, so the board's list and the card's own
    // list are both that long.
    std::string text = R"({"nodes": [{"id": "a", "type": "text", "x": 0, "y": 0, "width": 200,
      "height": 100, "text": "A"}], "edges": [)";
    for (int i = 0; i < 2000; ++i) {
        // The first entry takes no comma before it. Doubled braces come out of the formatting as
        // single ones.
        text +=
            fmt::format(R"({}{{"id": "e{}", "fromNode": "a", "toNode": "a"}})", i ? "," : "", i);
    }
    text += "]}";
    open_canvas(text);
    EXPECT_TRUE(tw->find("inspector-edge-item-e0"));
    EXPECT_FALSE(tw->find("inspector-edge-item-e1999"));
    // Scrolls by 60,000, an amount that grows with the number of rows, to bring the end of the
    // list into view.
    EXPECT_TRUE(tw->scroll("inspector-all-edges", {0, 30.0f * 2000}));
    tw->draw();
    EXPECT_TRUE(tw->find("inspector-edge-item-e1999"));
    EXPECT_FALSE(tw->find("inspector-edge-item-e0"));
    // The list ends inside the panel, so its last row shows on screen.
    auto panel = tw->find("canvas-property-inspector")->bounds;
    auto row = tw->find("inspector-edge-item-e1999")->bounds;
    EXPECT_LE(row.origin.y + row.size.height, panel.origin.y + panel.size.height);
    // A row built only after scrolling must still select its own connector and not one from the
    // top of the list.
    click("inspector-edge-item-e1999");
    EXPECT_EQ(model().selected_edge_id(), "e1999");

    // The card's own list too.
    model().select_node("a");
    tw->draw();
    // The heading counts every connector, although only the rows in view are built.
    EXPECT_NE(tw->find("inspector-links-card")->text.find("关联连线 (2000)"), std::string::npos);
    EXPECT_TRUE(tw->find("inspector-node-edge-e0"));
    EXPECT_FALSE(tw->find("inspector-node-edge-e1999"));
}

// The plugin menu and the GTD button read the open vault's plugin folder
// when a canvas opens or the menu opens, never the process's folder, and a
// vault switch leaves the old vault's plugins behind.
TEST_F(CanvasChromeWindowTest, PluginsComeFromTheOpenVault) {
    // Written before the canvas opens, since that is when the folder is read for the GTD button.
    // Empty files will do, as the plugins are listed here and never run.
    write_text(vault_dir / ".plugins" / "gtd_board.wasm", "");
    write_text(vault_dir / ".plugins" / "hello.js", "");
    open_canvas();
    EXPECT_TRUE(tw->find("canvas-quick-gtd-btn"));
    click("canvas-plugin-menu-btn");
    EXPECT_TRUE(tw->find("plugin-run-js:hello"));
    EXPECT_TRUE(tw->find("plugin-run-wasm:gtd_board"));

    // A plugin added while the menu is closed shows when it opens again.
    click("canvas-plugin-menu-btn");
    write_text(vault_dir / ".plugins" / "later.js", "");
    click("canvas-plugin-menu-btn");
    EXPECT_TRUE(tw->find("plugin-run-js:later"));
    click("canvas-plugin-menu-btn");

    // The second vault has a canvas of the same name but no plugin folder, so any plugin still
    // shown would come from the first one.
    fs::path other = dir / "other";
    write_text(other / "Gamma.md", "# Gamma\n");
    write_text(other / "Board.canvas", kBoard);
    // The switch is finished in an update of its own before the canvas of the new vault is opened.
    update([&](AppWindow& win, auto& cx) { switch_vault(win, other, cx); });
    update([&](AppWindow& win, auto& cx) {
        open_file_by_path_internal(win, other / "Board.canvas", vault::NodeType::Canvas, cx);
    });
    tw->draw();
    EXPECT_FALSE(tw->find("canvas-quick-gtd-btn"));
    click("canvas-plugin-menu-btn");
    EXPECT_FALSE(tw->find("plugin-run-js:hello"));
    EXPECT_FALSE(tw->find("plugin-run-wasm:gtd_board"));
}

// A plugin from the menu runs away from the interface thread: the click
// returns at once with the run under way, the answer lands later as one
// step written to the canvas, and a failure shows in the status bar as an
// error.
TEST_F(CanvasChromeWindowTest, PluginRunsLeaveTheWindowFreeAndFailuresShowAsFailures) {
    // One plugin adds a single card and the other throws, so the good and the failed run can be
    // told apart by the card count.
    write_text(vault_dir / ".plugins" / "cards.js",
               "function run() { host_add_node(JSON.stringify({id: 'p1', type: 'text', "
               "x: 0, y: 0, width: 100, height: 50, text: 'From plugin'})); }");
    write_text(vault_dir / ".plugins" / "boom.js", "function run() { throw new Error('boom'); }");
    open_canvas();
    const size_t before = model().document().nodes.size();

    click("canvas-plugin-menu-btn");
    click("plugin-run-js:cards");
    // click() draws but does not run background work, so this is the state while the plugin is
    // still under way.
    EXPECT_TRUE(w().feedback->status_message.starts_with("正在运行插件"))
        << w().feedback->status_message;
    EXPECT_EQ(model().document().nodes.size(), before) << "nothing applied inside the click";
    tw->run_until_parked();
    tw->draw();
    EXPECT_EQ(model().document().nodes.size(), before + 1);
    // The answer lands as one step, so a single undo takes it back.
    EXPECT_EQ(model().undo_stack().size(), 1u);
    EXPECT_NE(read_text(canvas_path).find("From plugin"), std::string::npos);
    EXPECT_FALSE(w().feedback->status_is_error);

    click("canvas-plugin-menu-btn");
    click("plugin-run-js:boom");
    tw->run_until_parked();
    tw->draw();
    EXPECT_TRUE(w().feedback->status_message.starts_with("插件执行失败: "))
        << w().feedback->status_message;
    EXPECT_TRUE(w().feedback->status_is_error);
    // Has to hold before the last toast is read, as back() on an empty list is undefined.
    ASSERT_FALSE(w().feedback->toasts.empty());
    EXPECT_EQ(w().feedback->toasts.back().kind, ToastKind::Error);
    EXPECT_EQ(model().document().nodes.size(), before + 1) << "a failed run changes nothing";

    // The next ordinary status is no longer an error.
    update([](AppWindow& win, auto&) { set_status(win, LocalText{"好", "Fine"}); });
    EXPECT_FALSE(w().feedback->status_is_error);
}

// The bar's open button takes notes from inside the vault only.
TEST_F(CanvasChromeWindowTest, OpenFromTheBarStaysInTheVault) {
    write_text(dir / "outside.md", "# Outside\n");
    // One path climbs out of the vault with "..", the other is absolute. Both must leave the
    // canvas showing and be named in the status line.
    for (const char* file : {"../outside.md", "/etc/hostname"}) {
        SCOPED_TRACE(file);
        // The braces of the JSON are doubled for the formatter; only the single pair takes the
        // file's path.
        open_canvas(fmt::format(R"({{"nodes":[{{"id":"n","type":"file","x":0,"y":0,"width":200,)"
                                R"("height":100,"file":"{}"}}],"edges":[]}})",
                                file));
        model().select_node("n");
        tw->draw();
        click("float-card-edit");
        EXPECT_EQ(w().doc->view_kind, ViewKind::Canvas);
        EXPECT_NE(w().feedback->status_message.find(file), std::string::npos)
            << w().feedback->status_message;
    }
}

// Screenshots, dark and light: look at them.
TEST_F(CanvasChromeWindowTest, LongNamesInThePickersEndInAnEllipsis) {
    const std::string image = "路线图配图_二零二六年第一季度产品发布会主视觉.png";
    const std::string note = "写作指南与团队协作约定（第二版，含示例和常见问题解答）";
    write_text(vault_dir / image,
               read_text(fs::path(OMBRIX_SOURCE_DIR) / "assets/ombrix_icon.png"));
    write_text(vault_dir / (note + ".md"),
               "这一行是笔记正文的第一行，它很长，长到在选择器里放不下为止。\n");
    open_canvas();
    struct Case {
        const char* button;
        const char* panel;
        // Kept short, so that it is still there in full after the cut.
        std::string start;  // how the cut line begins
    } cases[] = {
        {"canvas-add-image", "canvas-image-picker", "🖼️ 路线图配图"},
        {"canvas-add-note-card", "canvas-note-picker", "📄 写作指南"},
        {"canvas-add-note-card", "canvas-note-picker", "这一行是笔记正文"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // The last two cases share the note picker. Pressing its button again would close it, so
        // the press is left out when the panel is already open.
        if (open_panels() != std::vector<std::string>{c.panel}) click(c.button);
        auto panel = tw->find(c.panel);
        ASSERT_TRUE(panel);
        std::optional<ui::PaintText> line;
        // The line is copied out of the scene; if several match, the last one painted is kept.
        for (const auto& op : tw->window().scene().ops()) {
            if (auto* t = std::get_if<ui::PaintText>(&op.primitive)) {
                if (t->line.text().starts_with(c.start)) line = *t;
            }
        }
        ASSERT_TRUE(line);
        EXPECT_TRUE(line->line.text().ends_with("…")) << line->line.text();
        EXPECT_LE(line->origin.x + line->line.width(),
                  panel->bounds.origin.x + panel->bounds.size.width);
    }
}

TEST_F(CanvasChromeWindowTest, NoDropdownHidesTheFloatingBar) {
    // The bar as it looks, then with each toolbar dropdown open: it must look
    // the same, and the dropdown must begin below it.
    struct Selection {
        const char* name;
        const char* bar;
        std::function<void(CanvasChromeWindowTest&)> select;
    } selections[] = {
        {"a card", "canvas-floating-node-toolbar", [](auto& t) { t.model().select_node("a"); }},
        {"a card with the colour row", "canvas-floating-node-toolbar",
         [](auto& t) {
             t.model().select_node("a");
             t.model().toggle_menu(canvas::BoardMenu::ColorRow);
         }},
        {"a connector", "canvas-floating-edge-toolbar",
         [](auto& t) { t.model().select_edge("e1", false); }},
    };
    const ombrix::testing::TempFolder pictures;
    // Hides the fixture's own dir inside this test.
    const fs::path& dir = pictures.path();
    for (const Selection& s : selections) {
        SCOPED_TRACE(s.name);
        open_canvas();
        s.select(*this);
        tw->draw();
        auto bar = tw->find(s.bar);
        ASSERT_TRUE(bar);
        // The crop needs whole pixels: the corner is cut down and the size rounded up, so x 10.6
        // with width 20.2 becomes 10 and 21.
        const QRect area(static_cast<int>(bar->bounds.origin.x),
                         static_cast<int>(bar->bounds.origin.y),
                         static_cast<int>(std::ceil(bar->bounds.size.width)),
                         static_cast<int>(std::ceil(bar->bounds.size.height)));
        // Saves the whole window, loads it again and keeps only the bar's area. The result is a
        // copy of its own, so the next dropdown can reuse the file name.
        auto picture = [&](const char* name) {
            fs::path out = dir / name;
            EXPECT_TRUE(tw->save_png(out.string()));
            return QImage(QString::fromStdString(out.string())).copy(area);
        };
        const QImage alone = picture("canvas-bar-alone.png");
        // A toolbar button closes the colour row with the other menus; it is
        // opened again so that the bar is compared with itself.
        const bool colors = model().menus().color_row_open;
        auto keep_colors = [&] {
            if (colors && !model().menus().color_row_open) {
                model().toggle_menu(canvas::BoardMenu::ColorRow);
                tw->draw();
            }
        };
        for (const MenuButton& m : kMenuButtons) {
            SCOPED_TRACE(m.panel);
            click(m.button);
            // Needed after opening and again after closing, since both presses go to a toolbar
            // button.
            keep_colors();
            auto panel = tw->find(m.panel);
            ASSERT_TRUE(panel);
            // The dropdown may touch the bar's lower edge but not reach above it.
            EXPECT_GE(panel->bounds.origin.y, bar->bounds.origin.y + bar->bounds.size.height);
            const QImage with_panel = picture("canvas-bar-with-panel.png");
            // The pixel comparison below only makes sense for pictures of equal size.
            ASSERT_EQ(with_panel.size(), alone.size());
            // No tolerance: a single channel of a single pixel that differs fails the test.
            EXPECT_EQ(largest_channel_difference(alone, with_panel), 0);
            click(m.button);  // closed again
            keep_colors();
            EXPECT_TRUE(open_panels().empty());
        }
    }
}

// Compares nothing: it fails only when a step or a save does. The six shots below and the nine
// dropdowns, each dark and light, give 30 pictures.
TEST_F(CanvasChromeWindowTest, Screenshots) {
    struct Shot {
        const char* name;
        std::function<void(CanvasChromeWindowTest&)> setup;
    };
    std::vector<Shot> shots = {
        {"idle", [](auto&) {}},
        {"inspector-card", [](auto& t) { t.model().select_node("b"); }},
        {"inspector-edge", [](auto& t) { t.click("canvas-edge-badge-e1"); }},
        {"card-bar-colours",
         [](auto& t) {
             t.model().select_node("a");
             t.model().toggle_menu(canvas::BoardMenu::ColorRow);
         }},
        {"asset-library-imported",
         [](auto& t) {
             t.clipboard->item = ClipboardItem::plain_text(read_text(
                 fs::path(OMBRIX_SOURCE_DIR) / "assets/canvas_libraries" / "07-aws.excalidrawlib"));
             // The import button is inside this menu, so it is opened first, and the background
             // read must finish before the category of imported items is chosen.
             t.click("canvas-asset-menu-btn");
             t.click("asset-import-clipboard");
             t.win().run_until_parked();
             t.click("asset-cat-8");
         }},
        // An image pasted with the image picker open: the card and the
        // picker's new row.
        {"pasted-image",
         [](auto& t) {
             t.win().click_at(t.inner_corner("canvas-board-surface"));
             t.click("canvas-add-image");
             t.clipboard->item = ClipboardItem{{ClipboardImage{
                 ClipboardImageFormat::Png,
                 read_text(fs::path(OMBRIX_SOURCE_DIR) / "assets/ombrix_icon.png")}}};
             t.win().type_keys("ctrl-v");
         }},
    };
    for (const MenuButton& m : kMenuButtons) {
        std::string button = m.button;
        shots.push_back({m.panel, [button](auto& t) { t.click(button); }});
    }
    for (bool light : {false, true}) {
        for (auto& s : shots) {
            SCOPED_TRACE(s.name);
            // Every picture starts from a newly opened board, so no menu, card or import carries
            // over from the one before.
            open_canvas();
            // Set before the shot's own steps, so that they and the final draw already use the
            // chosen theme.
            update([light](AppWindow& win, auto&) {
                win.appearance->light_mode = light;
                win.appearance->theme_id = light ? "catppuccin-latte" : "catppuccin-mocha";
            });
            s.setup(*this);
            tw->draw();
            // The theme is part of the name, for example canvas-chrome-idle-dark.png, so the light
            // round does not overwrite the dark one.
            save_shot(fmt::format("canvas-chrome-{}-{}.png", s.name, light ? "light" : "dark"));
        }
    }
}

}  // namespace
}  // namespace ombrix::app::testing::canvas_chrome_window_test
