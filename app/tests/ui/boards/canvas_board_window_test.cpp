// The canvas board in the window: pointer input through the test window
// (pan, wheel zoom, marquee, move, resize, connect, release outside), each
// change written once to the canvas file, a canvas from another program kept
// whole, the mends (unreadable canvas, failed write, notes outside the
// vault, sideways wheel) and screenshots.

#include <fmt/format.h>

#include <QtGui/QImage>

#include <fstream>
#include <functional>
#include <map>

#include "markdown_editor/clipboard.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/canvas/canvas_colors.hpp"
#include "ombrix/canvas/canvas_reader.hpp"
#include "ombrix/canvas/connector_geometry.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/testing/temp_folder.hpp"
#include "ui/app_menu.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/document/document_state.hpp"
#include "ui/preview/embed_cache.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/image_difference.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::testing::canvas_board_window_test {
namespace {

// Cards a (text), b (text), n (note of Alpha.md), g (group around a),
// connector a → b.
const char* kBoard = R"({
  "nodes": [
    {"id": "g", "type": "group", "x": 40, "y": 40, "width": 300, "height": 220, "label": "Group"},
    {"id": "a", "type": "text", "x": 80, "y": 100, "width": 200, "height": 100, "text": "Card A"},
    {"id": "b", "type": "text", "x": 500, "y": 100, "width": 200, "height": 100, "text": "Card B"},
    {"id": "n", "type": "file", "x": 500, "y": 300, "width": 200, "height": 100, "file": "Alpha.md"}
  ],
  "edges": [{"id": "e1", "fromNode": "a", "toNode": "b", "label": "next"}]
})";

// Cards whose header titles are too long for them, in Latin and Chinese
// script, one of them locked.
const char* kLongTitles = R"({
  "nodes": [
    {"id": "g", "type": "group", "x": 40, "y": 40, "width": 320, "height": 150, "locked": true,
     "label": "一个标题非常非常长的分组用来检查省略号是否正确显示"},
    {"id": "n1", "type": "file", "x": 400, "y": 40, "width": 260, "height": 100,
     "file": "资料/二零二六年第一季度产品路线图与里程碑评审会议纪要.md"},
    {"id": "n2", "type": "file", "x": 400, "y": 180, "width": 260, "height": 100,
     "file": "projects/planning/Quarterly planning notes for the whole team.md", "color": "4"},
    {"id": "i", "type": "image", "x": 40, "y": 240, "width": 240, "height": 120,
     "file": "assets/Pasted_Image_1797514901139_with_a_long_name.png"}
  ],
  "edges": [{"id": "e", "fromNode": "n1", "toNode": "n2", "label": "依赖"}]
})";

// A clipboard holding one item, for pastes.
class HeldClipboard final : public Clipboard {
public:
    std::optional<ClipboardItem> read() override { return item; }
    core::VoidResult write(ClipboardItem i) override {
        item = std::move(i);
        return {};
    }
    std::optional<ClipboardItem> item;
};

class CanvasBoardWindowTest : public WindowFixture {
public:
    ui::TestWindow& win() { return *tw; }
    fs::path canvas_path = vault_dir / "Board.canvas";

    CanvasBoard& board() {
        CanvasBoard* b = canvas_board(w());
        EXPECT_NE(b, nullptr);
        return *b;
    }
    canvas::BoardModel& model() { return board().model; }

    void open_canvas(const std::string& text) {
        write_text(canvas_path, text);
        open();
        update([&](AppWindow& win, auto& cx) {
            open_file_by_path_internal(win, canvas_path, vault::NodeType::Canvas, cx);
        });
        tw->draw();
        tw->draw();  // the surface's place is known after the first paint
    }

    // Where a board point shows in the window.
    ui::Point screen(float x, float y) {
        canvas::Point o = model().surface_origin();
        return {o.x + model().pan().x + x * model().zoom(),
                o.y + model().pan().y + y * model().zoom()};
    }

    canvas::Point at(const char* id) {
        const canvas::CanvasNode* n = model().find_node(id);
        EXPECT_NE(n, nullptr) << id;
        return n ? canvas::Point{n->x, n->y} : canvas::Point{};
    }

    // Press, move in steps with the button held, release.
    void drag(ui::Point from, ui::Point to, ui::Modifiers mods = {}) {
        tw->mouse_down(from, ui::MouseButton::Left, mods);
        for (int i = 1; i <= 4; ++i) {
            float t = static_cast<float>(i) / 4.0f;
            tw->mouse_move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t},
                           ui::MouseButton::Left);
        }
        tw->mouse_up(to, ui::MouseButton::Left, mods);
        tw->draw();
    }

    std::string on_disk() { return read_text(canvas_path); }

    void save_shot(const std::string& name) {
        tw->draw();
        fs::path out = fs::path(::testing::TempDir()) / name;
        ASSERT_TRUE(tw->save_png(out.string())) << out;
        std::printf("screenshot: %s\n", out.c_str());
    }
};

TEST_F(CanvasBoardWindowTest, OpensTheCanvasAsABoard) {
    open_canvas(kBoard);
    ASSERT_TRUE(tw->find("canvas-board-surface"));
    for (const char* id : {"canvas-node-a", "canvas-node-b", "canvas-node-n", "canvas-node-g",
                           "canvas-edge-badge-e1", "canvas-viewport-controls"}) {
        EXPECT_TRUE(tw->find(id)) << id;
    }
    EXPECT_EQ(tw->find("canvas-zoom-label")->text, "缩放 100%");
    EXPECT_NE(tw->find("canvas-node-n")->text.find("📄 Alpha.md"), std::string::npos);
    EXPECT_EQ(on_disk(), kBoard) << "opening writes nothing";
}

// An image card's picture is decoded by the preview's background loader,
// never read during the frame; a file too large for it is never opened and
// the card keeps showing its name.
TEST_F(CanvasBoardWindowTest, ImageCardsDecodeInTheBackgroundAndSkipHugeFiles) {
    fs::create_directories(vault_dir / "assets");
    QImage small(40, 20, QImage::Format_RGB32);
    small.fill(0xff0000);
    ASSERT_TRUE(
        small.save(QString::fromStdString((vault_dir / "assets/small.png").string()), "PNG"));
    { std::ofstream(vault_dir / "assets/huge.png") << "not read"; }
    fs::resize_file(vault_dir / "assets/huge.png", kMaxPreviewImageBytes + 1);
    open_canvas(R"({"nodes": [
      {"id": "s", "type": "image", "x": 40, "y": 40, "width": 200, "height": 120,
       "file": "assets/small.png"},
      {"id": "h", "type": "image", "x": 300, "y": 40, "width": 200, "height": 120,
       "file": "assets/huge.png"}], "edges": []})");
    tw->run_until_parked();
    tw->draw();
    const auto& images = w().preview->embed_cache.images;
    auto small_entry = images.find(vault_dir / "assets/small.png");
    ASSERT_NE(small_entry, images.end());
    EXPECT_EQ(small_entry->second.state, ImageLoad::Ready);
    EXPECT_TRUE(tw->find("canvas-image-s"));
    EXPECT_FALSE(images.contains(vault_dir / "assets/huge.png"));
    EXPECT_FALSE(tw->find("canvas-image-h"));
    EXPECT_TRUE(tw->find("canvas-node-h"));
}

TEST_F(CanvasBoardWindowTest, LongTitlesEndInAnEllipsisAndLeaveTheirNeighboursWhole) {
    open_canvas(kLongTitles);
    // The painted lines of the frame, by what they start with, from `left`
    // rightwards.
    auto painted = [&](std::string_view start, float left = 0) -> std::optional<ui::PaintText> {
        for (const auto& op : tw->window().scene().ops()) {
            if (auto* t = std::get_if<ui::PaintText>(&op.primitive)) {
                if (t->line.text().starts_with(start) && t->origin.x >= left) return *t;
            }
        }
        return std::nullopt;
    };
    struct Case {
        const char* card;
        const char* title_start;
    } cases[] = {
        {"g", "📦 一个标题"},
        {"n1", "📄 资料/二零"},
        {"n2", "📄 projects/"},
        {"i", "🖼️ assets/Pasted_Image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        std::optional<ui::PaintText> title = painted(c.title_start);
        ASSERT_TRUE(title);
        EXPECT_TRUE(title->line.text().ends_with("…")) << title->line.text();
        auto button = tw->find(std::string("canvas-card-edit-") + c.card);
        ASSERT_TRUE(button);
        float title_end = title->origin.x + title->line.width();
        EXPECT_LE(title_end, button->bounds.origin.x) << title->line.text();
        if (std::string_view(c.card) == "g") {
            // The lock of the locked group stays in sight between them.
            std::optional<ui::PaintText> lock = painted("🔒");
            ASSERT_TRUE(lock);
            EXPECT_GE(lock->origin.x, title_end);
            EXPECT_LE(lock->origin.x + lock->line.width(), button->bounds.origin.x);
        }
    }
    // The properties panel's list of connections: the two ends give way to
    // the connector's label, which stays whole.
    model().set_show_inspector(true);
    tw->draw();
    auto panel = tw->find("canvas-property-inspector");
    ASSERT_TRUE(panel);
    const float panel_right = panel->bounds.origin.x + panel->bounds.size.width;
    std::optional<ui::PaintText> ends = painted("资料/二零", panel->bounds.origin.x);
    std::optional<ui::PaintText> label = painted("依赖", panel->bounds.origin.x);
    ASSERT_TRUE(ends && label);
    EXPECT_TRUE(ends->line.text().ends_with("…")) << ends->line.text();
    EXPECT_EQ(label->line.text(), "依赖");
    EXPECT_LE(ends->origin.x + ends->line.width(), label->origin.x);
    EXPECT_LE(label->origin.x + label->line.width(), panel_right);

    // The selected card: the name gives way to its key and ends in "…", and
    // so does a connection's end whose title was cut to 18 characters.
    model().select_node("n1");
    tw->draw();
    std::optional<ui::PaintText> key = painted("名称");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->line.text(), "名称");
    for (const char* start : {"资料/二零", "→ projects/planning/"}) {
        SCOPED_TRACE(start);
        std::optional<ui::PaintText> text = painted(start);
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->line.text().ends_with("…")) << text->line.text();
        EXPECT_LE(text->origin.x + text->line.width(), panel_right);
    }
    EXPECT_GE(painted("资料/二零")->origin.x, key->origin.x + key->line.width());

    // A title that fits is drawn whole.
    open_canvas(kBoard);
    std::optional<ui::PaintText> whole = painted("📄 Alpha.md");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->line.text(), "📄 Alpha.md");
}

TEST_F(CanvasBoardWindowTest, PointerInputTable) {
    struct Case {
        const char* name;
        std::function<void(CanvasBoardWindowTest&)> run;
        std::function<void(CanvasBoardWindowTest&)> check;
        int writes;  // changes of the file
    } cases[] = {
        {"pan with the pan tool",
         [](auto& t) {
             t.model().set_tool(canvas::CanvasTool::Pan);
             t.drag(t.screen(400, 500), t.screen(460, 470));
         },
         [](auto& t) {
             EXPECT_EQ(t.model().pan(), (canvas::Point{60, -30}));
         },
         0},
        {"wheel zoom keeps the point under the pointer",
         [](auto& t) {
             t.win().window().dispatch_scroll_wheel(
                 {t.screen(500, 150), {ui::ScrollDelta::Unit::Lines, {0, -1}}, {.control = true}});
             t.win().draw();
         },
         [](auto& t) {
             EXPECT_FLOAT_EQ(t.model().zoom(), 1.08f);
             ui::Point p = t.screen(500, 150);
             canvas::Point o = t.model().surface_origin();
             EXPECT_NEAR(p.x, o.x + 500, 1e-3);
             EXPECT_NEAR(p.y, o.y + 150, 1e-3);
         },
         0},
        {"sideways wheel with control neither zooms nor pans",
         [](auto& t) {
             t.win().window().dispatch_scroll_wheel(
                 {t.screen(500, 150), {ui::ScrollDelta::Unit::Pixels, {30, 0}}, {.control = true}});
             t.win().draw();
         },
         [](auto& t) {
             EXPECT_EQ(t.model().zoom(), 1.0f);
             EXPECT_EQ(t.model().pan(), (canvas::Point{}));
         },
         0},
        {"wheel pans",
         [](auto& t) {
             t.win().scroll_at(t.screen(500, 150), {ui::ScrollDelta::Unit::Pixels, {0, 40}});
         },
         [](auto& t) {
             EXPECT_EQ(t.model().pan(), (canvas::Point{0, -40}));
         },
         0},
        {"marquee selects what it touches",
         [](auto& t) { t.drag(t.screen(450, 60), t.screen(720, 420)); },
         [](auto& t) {
             EXPECT_EQ(t.model().selected_node_ids(), (std::vector<std::string>{"b", "n"}));
         },
         0},
        {"marquee with shift adds",
         [](auto& t) {
             t.model().select_node("a");
             t.drag(t.screen(450, 60), t.screen(720, 220), {.shift = true});
         },
         [](auto& t) {
             EXPECT_EQ(t.model().selected_node_ids(), (std::vector<std::string>{"a", "b"}));
         },
         0},
        {"move a card", [](auto& t) { t.drag(t.screen(600, 180), t.screen(650, 210)); },
         [](auto& t) {
             EXPECT_EQ(t.at("b"), (canvas::Point{550, 130}));
         },
         1},
        {"move a card on the grid",
         [](auto& t) {
             t.model().set_snap_to_grid(true);
             t.drag(t.screen(600, 180), t.screen(650, 210));
         },
         [](auto& t) {
             EXPECT_EQ(t.at("b"), (canvas::Point{560, 140}));
         },
         1},
        {"a group carries its cards",
         [](auto& t) { t.drag(t.screen(60, 250), t.screen(100, 270)); },
         [](auto& t) {
             EXPECT_EQ(t.at("g"), (canvas::Point{80, 60}));
             EXPECT_EQ(t.at("a"), (canvas::Point{120, 120}));
         },
         1},
        {"resize from the handle",
         [](auto& t) {
             t.model().select_node("b");
             t.win().draw();
             auto handle = t.win().center_of("canvas-resize-b");
             ASSERT_TRUE(handle);
             t.drag(*handle, {handle->x + 60, handle->y + 40});
         },
         [](auto& t) {
             EXPECT_EQ(t.model().find_node("b")->width, 260.0f);
             EXPECT_EQ(t.model().find_node("b")->height, 140.0f);
         },
         1},
        {"connect by two clicks",
         [](auto& t) {
             t.model().set_tool(canvas::CanvasTool::Connect);
             t.win().click_at(t.screen(600, 350));
             t.win().click_at(t.screen(150, 180));
         },
         [](auto& t) {
             ASSERT_EQ(t.model().document().edges.size(), 2u);
             EXPECT_EQ(t.model().document().edges[1].from_node, "n");
             EXPECT_EQ(t.model().document().edges[1].to_node, "a");
         },
         1},
        {"release outside the surface ends the drag",
         [](auto& t) {
             ui::Point from = t.screen(600, 180);
             t.win().mouse_down(from);
             t.win().mouse_move({from.x + 40, from.y}, ui::MouseButton::Left);
             t.win().mouse_up({5, 5});  // over the window's header, not the board
             t.win().mouse_move({from.x + 200, from.y});
             t.win().draw();
         },
         [](auto& t) {
             EXPECT_TRUE(std::holds_alternative<canvas::DragMode::None>(t.model().drag()));
             EXPECT_EQ(t.at("b"), (canvas::Point{540, 100}));
         },
         1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        open_canvas(kBoard);
        int writes = 0;
        std::string last = on_disk();
        // Count writes by watching the file after every step of the case.
        c.run(*this);
        if (on_disk() != last) ++writes;
        c.check(*this);
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(model().undo_stack().size(), static_cast<std::size_t>(c.writes));
        if (c.writes) {
            EXPECT_EQ(on_disk(), model().document().to_json_pretty());
            EXPECT_EQ(w().feedback->status_message, "已自动保存");
        }
    }
}

// A JSON Canvas file as another program writes it: keys this program does
// not know, a link card, a group background and a note subpath.
const char* kForeign = R"({
  "nodes": [
    {"id": "t1", "type": "text", "text": "Hello", "x": 0, "y": 0, "width": 250, "height": 60,
     "styleAttributes": {"border": "dashed"}},
    {"id": "l1", "type": "link", "url": "https://example.org/", "x": 300, "y": 0,
     "width": 250, "height": 60},
    {"id": "g1", "type": "group", "label": "Zone", "background": "images/bg.png",
     "backgroundStyle": "cover", "x": -40, "y": 200, "width": 400, "height": 300},
    {"id": "f1", "type": "file", "file": "Beta.md", "subpath": "#Intro", "x": 0, "y": 260,
     "width": 250, "height": 100}
  ],
  "edges": [
    {"id": "c1", "fromNode": "t1", "fromSide": "right", "toNode": "l1", "toSide": "left",
     "toEnd": "arrow", "customKey": 7}
  ],
  "metadata": {"version": "1.0", "frontmatter": {}}
})";

// Every key path of a JSON value with its value, for comparison.
void collect(const core::Json& v, const std::string& at, std::map<std::string, core::Json>& out) {
    if (v.is_object()) {
        for (const auto& [k, child] : v.items()) collect(child, at + "/" + k, out);
    } else if (v.is_array()) {
        for (std::size_t i = 0; i < v.size(); ++i) collect(v[i], at + "/" + std::to_string(i), out);
    } else {
        out[at] = v;
    }
}

TEST_F(CanvasBoardWindowTest, ACanvasFromAnotherProgramKeepsEveryKey) {
    open_canvas(kForeign);
    drag(screen(100, 30), screen(140, 50));
    ASSERT_EQ(at("t1"), (canvas::Point{40, 20}));
    auto before = core::parse_json_strict(kForeign);
    auto after = core::parse_json_strict(on_disk());
    ASSERT_TRUE(before && after) << on_disk();
    std::map<std::string, core::Json> old_keys, new_keys;
    collect(*before, "", old_keys);
    collect(*after, "", new_keys);
    for (const auto& [path, value] : old_keys) {
        if (path == "/nodes/0/x" || path == "/nodes/0/y") continue;
        ASSERT_TRUE(new_keys.contains(path)) << path;
        if (value.is_number()) {
            EXPECT_EQ(new_keys[path].get<double>(), value.get<double>()) << path;
        } else {
            EXPECT_EQ(new_keys[path].dump(), value.dump()) << path;
        }
    }
    EXPECT_EQ(new_keys["/nodes/0/x"].get<double>(), 40.0);
}

TEST_F(CanvasBoardWindowTest, AnUnreadableCanvasOpensReadOnlyAndIsNeverOverwritten) {
    const std::string broken = "{\"nodes\": [ {\"id\": \"x\", \"type\": ";
    open_canvas(broken);
    EXPECT_TRUE(model().read_only());
    ASSERT_TRUE(tw->find("canvas-board-notice"));
    EXPECT_NE(w().feedback->status_message.find("只读"), std::string::npos);
    tw->click_at(screen(300, 300), ui::MouseButton::Left, {}, 2);  // would make a text card
    tw->type_keys("ctrl-s");
    tw->draw();
    EXPECT_TRUE(model().document().nodes.empty());
    EXPECT_EQ(on_disk(), broken);
}

TEST_F(CanvasBoardWindowTest, AFailedWriteSaysSoAndKeepsTheChange) {
    open_canvas(kBoard);
    // A folder in the file's place: the atomic rename over it fails.
    fs::remove(canvas_path);
    fs::create_directories(canvas_path);
    drag(screen(600, 180), screen(650, 210));
    EXPECT_EQ(at("b"), (canvas::Point{550, 130})) << "the change stays on the board";
    EXPECT_TRUE(w().feedback->status_message.starts_with("保存失败: "))
        << w().feedback->status_message;
    EXPECT_TRUE(tw->find("canvas-board-notice"));
    // Once the file can be written again the next change saves everything.
    fs::remove_all(canvas_path);
    drag(screen(150, 150), screen(160, 150));
    EXPECT_EQ(w().feedback->status_message, "已自动保存");
    EXPECT_EQ(on_disk(), model().document().to_json_pretty());
    EXPECT_FALSE(tw->find("canvas-board-notice"));
}

TEST_F(CanvasBoardWindowTest, NoteCardsOpenOnlyNotesInsideTheVault) {
    struct Case {
        const char* name;
        std::string file;
        bool opens;
    } cases[] = {
        {"a note of the vault", "Alpha.md", true},
        {"a step out of the vault", "../outside.md", false},
        {"an absolute path elsewhere", "/etc/hostname", false},
    };
    write_text(dir / "outside.md", "# Outside\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string board = R"({"nodes":[{"id":"n","type":"file","x":0,"y":0,"width":200,)"
                            R"("height":100,"file":")" +
                            c.file + R"("}],"edges":[]})";
        open_canvas(board);
        tw->click_at(screen(100, 60), ui::MouseButton::Left, {}, 2);
        tw->draw();
        EXPECT_EQ(w().doc->view_kind == ViewKind::Markdown, c.opens);
        if (!c.opens) {
            EXPECT_NE(w().feedback->status_message.find(c.file), std::string::npos);
        }
    }
}

// A file card opens its file in the view of its kind, not as a note.
TEST_F(CanvasBoardWindowTest, FileCardsOpenInTheViewOfTheirKind) {
    write_text(vault_dir / "Other.canvas",
               R"({"nodes":[{"id":"o","type":"text","x":0,"y":0,"width":80,"height":40,)"
               R"("text":"Other"}],"edges":[]})");
    write_text(vault_dir / "Paper.pdf", "%PDF-1.4\n%%EOF\n");
    write_text(vault_dir / "Picture.png", "");
    struct Case {
        std::string file;
        ViewKind view;
    } cases[] = {
        {"Other.canvas", ViewKind::Canvas},
        {"Paper.pdf", ViewKind::Pdf},
        {"Picture.png", ViewKind::Image},
        {"Alpha.md", ViewKind::Markdown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string board = R"({"nodes":[{"id":"n","type":"file","x":0,"y":0,"width":200,)"
                            R"("height":100,"file":")" +
                            c.file + R"("}],"edges":[]})";
        open_canvas(board);
        tw->click_at(screen(100, 60), ui::MouseButton::Left, {}, 2);
        tw->draw();
        EXPECT_EQ(w().doc->view_kind, c.view);
        EXPECT_EQ(w().doc->path.filename(), c.file);
    }
    // The other canvas is on the board now, and the first one kept its text.
    open_canvas(R"({"nodes":[{"id":"n","type":"file","x":0,"y":0,"width":200,"height":100,)"
                R"("file":"Other.canvas"}],"edges":[]})");
    tw->click_at(screen(100, 60), ui::MouseButton::Left, {}, 2);
    tw->draw();
    ASSERT_EQ(model().document().nodes.size(), 1u);
    EXPECT_EQ(model().document().nodes[0].id, "o");
    EXPECT_NE(read_text(canvas_path).find("Other.canvas"), std::string::npos);
}

TEST_F(CanvasBoardWindowTest, AddToCanvasPutsTheNoteOnTheLoadedCanvas) {
    open();
    update([&](AppWindow& win, auto& cx) { add_note_to_canvas(win, vault_dir / "Beta.md", cx); });
    EXPECT_FALSE(fs::exists(canvas_path));
    ASSERT_FALSE(w().feedback->toasts.empty());
    EXPECT_EQ(w().feedback->toasts.back().message, "没有打开的白板，未添加卡片");

    open_canvas(kBoard);
    update([&](AppWindow& win, auto& cx) { add_note_to_canvas(win, vault_dir / "Beta.md", cx); });
    core::UuidGenerator ids(1);
    auto read = canvas::read_canvas_document(on_disk(), ids);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->nodes.size(), 5u);
    EXPECT_EQ(read->nodes[4].file, std::optional<std::string>("Beta.md"));
    EXPECT_EQ(read->nodes[4].label, std::optional<std::string>("Beta"));
    EXPECT_EQ(read->nodes[4].type, "file");
}

TEST_F(CanvasBoardWindowTest, ControlASelectsEveryCardWhenTheBoardHasFocus) {
    open_canvas(kBoard);
    tw->click_at(screen(420, 520));  // empty board: the board takes focus
    tw->type_keys("ctrl-a");
    tw->draw();
    EXPECT_EQ(model().selected_node_ids(), (std::vector<std::string>{"g", "a", "b", "n"}));
    for (const char* id : {"canvas-resize-a", "canvas-resize-b", "canvas-resize-n"}) {
        EXPECT_TRUE(tw->find(id)) << id << " shows its handle";
    }

    // In the card editor the keys belong to the text.
    tw->click_at(screen(420, 520));
    tw->click_at(screen(600, 150), ui::MouseButton::Left, {}, 2);
    ASSERT_TRUE(model().editing_node_id());
    tw->type_keys("ctrl-a");
    tw->draw();
    EXPECT_TRUE(model().selected_node_ids().empty());
    EXPECT_EQ(on_disk(), kBoard) << "selecting writes nothing";
}

// A card editor that opens takes the keys at once: a plain-text card made
// with the text tool or by a double click on the board, and an existing
// card opened by a double click, keep what is typed right after.
TEST_F(CanvasBoardWindowTest, TheCardEditorThatOpensTakesTheKeysAtOnce) {
    const char* kPlain = R"({
  "nodes": [
    {"id": "p", "type": "text", "x": 80, "y": 100, "width": 220, "height": 76, "text": "old",
     "color": "5", "shape": "plain_text"},
    {"id": "b", "type": "text", "x": 500, "y": 100, "width": 200, "height": 100, "text": "Card B"}
  ],
  "edges": []
})";
    struct Case {
        const char* name;
        std::function<void(CanvasBoardWindowTest&)> open_editor;
        const char* card;  // the card whose text the typing ends in; empty: a new one
        const char* text;
    } cases[] = {
        {"text tool",
         [](auto& t) {
             t.model().set_tool(canvas::CanvasTool::Text);
             t.win().click_at(t.screen(400, 450));
         },
         "", "typed"},
        {"double click on the board",
         [](auto& t) {
             t.win().click_at(t.screen(400, 450));
             t.win().click_at(t.screen(400, 450), ui::MouseButton::Left, {}, 2);
         },
         "", "typed"},
        {"double click on a plain-text card",
         [](auto& t) {
             t.win().click_at(t.screen(150, 130));
             t.win().click_at(t.screen(150, 130), ui::MouseButton::Left, {}, 2);
         },
         "p", "oldtyped"},
        {"double click on a card",
         [](auto& t) {
             t.win().click_at(t.screen(600, 160));
             t.win().click_at(t.screen(600, 160), ui::MouseButton::Left, {}, 2);
         },
         "b", "Card Btyped"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        open_canvas(kPlain);
        c.open_editor(*this);
        tw->draw();
        ASSERT_TRUE(model().editing_node_id());
        const std::string editing = *model().editing_node_id();
        if (*c.card) {
            EXPECT_EQ(editing, c.card);
        }
        tw->type_keys("end");
        tw->type_text("typed");
        tw->draw();
        EXPECT_EQ(board().card_editor.entity.read(*app).content(), c.text);
        // Done (on a card edited over the board) or a press on the empty
        // board ends the edit and writes it.
        if (tw->find("canvas-card-done-btn")) {
            ASSERT_TRUE(tw->click("canvas-card-done-btn"));
        } else {
            tw->click_at(screen(150, 400));
        }
        tw->draw();
        EXPECT_FALSE(model().editing_node_id());
        const canvas::CanvasNode* card = model().find_node(editing);
        ASSERT_NE(card, nullptr) << "the card was removed as empty";
        EXPECT_EQ(card->text.value_or(""), c.text);
        EXPECT_EQ(on_disk(), model().document().to_json_pretty());
    }
}

// Zoom keys on a focused board zoom the board; the note text's size and
// the saved window state stay as they were.
TEST_F(CanvasBoardWindowTest, ZoomKeysZoomAFocusedBoard) {
    open_canvas(kBoard);
    // The window's own zoom keys, bound as the program binds them.
    ASSERT_TRUE(app->bind_keys(global_key_bindings()));
    tw->click_at(screen(420, 520));  // empty board: the board takes focus
    const float font_size = w().appearance->preview_font_size;
    struct Step {
        const char* keys;
        float zoom;
    } steps[] = {{"ctrl-=", 1.15f}, {"ctrl-=", 1.3f},  {"ctrl--", 1.15f},
                 {"ctrl-0", 1.0f},  {"ctrl--", 0.85f}, {"ctrl-+", 1.0f}};
    for (const Step& step : steps) {
        ASSERT_TRUE(tw->type_keys(step.keys)) << step.keys;
        tw->draw();
        EXPECT_NEAR(model().zoom(), step.zoom, 1e-4) << step.keys;
        EXPECT_EQ(w().appearance->preview_font_size, font_size) << step.keys;
    }
    EXPECT_EQ(on_disk(), kBoard) << "zooming writes nothing";
}

TEST_F(CanvasBoardWindowTest, PasteTable) {
    // A one-pixel orange picture.
    const std::string png(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00"
        "\x00\x01\x08\x02\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63"
        "\xf8\xdf\xc0\x00\x00\x04\x01\x01\x80\xc5\x2a\x18\x5d\x00\x00\x00\x00\x49\x45\x4e\x44\xae"
        "\x42\x60\x82",
        69);
    struct Case {
        const char* name;
        std::optional<ClipboardItem> clipboard;
        std::function<void(const fs::path& vault)> spoil;  // before the paste
        std::optional<std::string> card_text;              // the new text card, none for no card
        bool image_card;
        const char* status_prefix;  // "" leaves the status to the write
    } cases[] = {
        {"text", ClipboardItem::plain_text("  hello board \n"), {}, "hello board", false, ""},
        {"a wiki-link", ClipboardItem::plain_text("[[Alpha]]"), {}, "[[Alpha]]", false, ""},
        {"an address",
         ClipboardItem::plain_text("https://example.org/x"),
         {},
         "https://example.org/x",
         false,
         ""},
        {"image bytes win over text",
         ClipboardItem{{ClipboardText{"alt text"}, ClipboardImage{ClipboardImageFormat::Png, png}}},
         {},
         std::nullopt,
         true,
         "已粘贴图片节点 assets/Pasted_Image_"},
        {"an image that cannot be written",
         ClipboardItem{{ClipboardImage{ClipboardImageFormat::Png, png}, ClipboardText{"alt"}}},
         [](const fs::path& vault) {
             write_text(vault / "assets", "a file where the folder goes");
         },
         std::nullopt, false, "粘贴图片保存失败: "},
        {"an attachment folder that leads out of the vault",
         ClipboardItem{{ClipboardImage{ClipboardImageFormat::Png, png}}},
         [this](const fs::path& vault) {
             fs::create_directories(dir / "elsewhere");
             fs::create_directory_symlink(dir / "elsewhere", vault / "assets");
         },
         std::nullopt, false, "粘贴图片保存失败: "},
        {"an empty clipboard", std::nullopt, {}, std::nullopt, false, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(vault_dir / "assets");
        open_canvas(kBoard);
        auto clipboard = std::make_shared<HeldClipboard>();
        clipboard->item = c.clipboard;
        update([&](AppWindow& win, auto&) { win.env.clipboard = clipboard; });
        if (c.spoil) c.spoil(vault_dir);
        update([](AppWindow& win, auto&) { set_status(win, ""); });
        tw->click_at(screen(420, 520));
        tw->type_keys("ctrl-v");
        tw->draw();

        const auto& nodes = model().document().nodes;
        bool added = c.card_text || c.image_card;
        ASSERT_EQ(nodes.size(), added ? 5u : 4u);
        EXPECT_EQ(model().undo_stack().size(), added ? 1u : 0u);
        if (added) {
            EXPECT_EQ(on_disk(), model().document().to_json_pretty());
        } else {
            EXPECT_EQ(on_disk(), kBoard);
        }
        if (c.card_text) {
            EXPECT_EQ(nodes[4].type, "text");
            EXPECT_EQ(nodes[4].text, c.card_text);
        }
        if (c.image_card) {
            EXPECT_EQ(nodes[4].type, "image");
            ASSERT_TRUE(nodes[4].file);
            EXPECT_TRUE(nodes[4].file->starts_with("assets/Pasted_Image_")) << *nodes[4].file;
            EXPECT_EQ(read_text(vault_dir / *nodes[4].file), png);
        }
        if (*c.status_prefix) {
            const std::string& status = w().feedback->status_message;
            EXPECT_TRUE(status.starts_with(c.status_prefix)) << status;
            EXPECT_EQ(status.find(c.status_prefix, 1), std::string::npos)
                << "said once: " << status;
        }
    }
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere")) << "nothing is written outside the vault";
}

// A board that takes no changes gets nothing from a paste: no image file in
// the vault, no card, no write, and the status says why.
TEST_F(CanvasBoardWindowTest, PasteOntoABoardThatTakesNoChangesLeavesEverythingAsItWas) {
    const std::string png("\x89PNG\r\n\x1a\n", 8);
    const std::string broken = "{\"nodes\": [ {\"id\": \"x\", \"type\": ";
    struct Case {
        const char* name;
        bool canvas_open;  // else the window has no canvas loaded
        ClipboardItem clipboard;
        const char* status;
    } cases[] = {
        {"an image onto an unreadable canvas", true,
         ClipboardItem{{ClipboardImage{ClipboardImageFormat::Png, png}, ClipboardText{"alt"}}},
         "此白板无法读取，已只读打开，未粘贴"},
        {"text onto an unreadable canvas", true, ClipboardItem::plain_text("hello"),
         "此白板无法读取，已只读打开，未粘贴"},
        {"an image with no canvas open", false,
         ClipboardItem{{ClipboardImage{ClipboardImageFormat::Png, png}}}, "没有打开的白板，未粘贴"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(vault_dir / "assets");
        auto clipboard = std::make_shared<HeldClipboard>();
        clipboard->item = c.clipboard;
        if (c.canvas_open) {
            open_canvas(broken);
            ASSERT_TRUE(model().read_only());
        } else {
            fs::remove(canvas_path);
            open();
        }
        update([&](AppWindow& win, auto&) {
            win.env.clipboard = clipboard;
            set_status(win, "");
        });
        const size_t files = w().vault.collect_files().size();
        const size_t cards = model().document().nodes.size();
        if (c.canvas_open) {
            tw->click_at(screen(420, 520));
            tw->type_keys("ctrl-v");
        } else {
            update([&](AppWindow& win, auto& cx) {
                ASSERT_TRUE(canvas_board(win));
                canvas_board(win)->model.on_key_down({.key = "v", .modifiers = {.control = true}});
                drain_canvas_board(win, nullptr, cx);
            });
        }
        tw->draw();
        EXPECT_EQ(model().document().nodes.size(), cards);
        EXPECT_TRUE(model().undo_stack().empty());
        EXPECT_FALSE(fs::exists(vault_dir / "assets")) << "no image file is written";
        EXPECT_EQ(w().vault.collect_files().size(), files);
        EXPECT_EQ(w().feedback->status_message, c.status);
        if (c.canvas_open) {
            EXPECT_EQ(on_disk(), broken);
        }
    }
}

TEST_F(CanvasBoardWindowTest, FramesOfADragPaintWhatAFullRepaintPaints) {
    // Frames repaint only where they changed: while a card and its
    // connector move, each frame must still look as if painted afresh.
    open_canvas(kBoard);
    tw->render();
    const ombrix::testing::TempFolder pictures;
    const fs::path& dir = pictures.path();
    auto picture = [&](const char* name) {
        fs::path out = dir / name;
        EXPECT_TRUE(tw->save_png(out.string()));
        return read_text(out);
    };
    tw->mouse_down(screen(180, 150));
    for (ui::Point to : {screen(200, 170), screen(320, 260), screen(460, 140), screen(90, 120)}) {
        SCOPED_TRACE(fmt::format("{},{}", to.x, to.y));
        tw->mouse_move(to, ui::MouseButton::Left);
        tw->render();
        std::string repainted = picture("canvas-drag-repainted.png");
        tw->render(true);
        EXPECT_TRUE(repainted == picture("canvas-drag-full.png"));
    }
    tw->mouse_up(screen(90, 120));
    tw->draw();
    EXPECT_EQ(at("a"), (canvas::Point{-10, 70}));
}

TEST_F(CanvasBoardWindowTest, AConnectorCrossingTheWholeBoardShowsWhereItCrossesTheView) {
    // Two cards 60,000 apart, far outside the view, joined by a connector
    // that runs level through the middle of it: only the part in view is
    // stroked, and that part must show, in every look and at every zoom.
    struct Case {
        const char* name;
        const char* routing;
        bool dashed;
        float zoom;
    } cases[] = {
        {"curve", "curve", false, 1.0f},
        {"curve far out", "curve", false, 0.3f},
        {"dashed curve", "curve", true, 1.0f},
        {"orthogonal", "orthogonal", false, 1.0f},
        {"dashed orthogonal far out", "orthogonal", true, 0.3f},
    };
    const canvas::Rgb red = *canvas::palette_code_rgb("1");
    auto is_red = [&](uint32_t pixel) {
        uint32_t rgb = pixel >> 8;
        for (int shift : {16, 8, 0}) {
            if (std::abs(static_cast<int>((rgb >> shift) & 0xff) -
                         static_cast<int>((red >> shift) & 0xff)) > 48) {
                return false;
            }
        }
        return true;
    };
    bool opened = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = fmt::format(R"({{
  "nodes": [
    {{"id": "l", "type": "text", "x": -30000, "y": 300, "width": 200, "height": 100, "text": "L"}},
    {{"id": "r", "type": "text", "x": 30000, "y": 300, "width": 200, "height": 100, "text": "R"}}
  ],
  "edges": [{{"id": "e", "fromNode": "l", "toNode": "r", "color": "1", "routing": "{}",
             "dashed": {}}}]
}})",
                                       c.routing, c.dashed ? "true" : "false");
        if (!opened) {
            open_canvas(text);
            opened = true;
        } else {
            write_text(canvas_path, text);
            update([&](AppWindow& win, auto& cx) {
                open_file_by_path_internal(win, canvas_path, vault::NodeType::Canvas, cx);
            });
            tw->draw();
        }
        ASSERT_EQ(model().document().edges.size(), 1u);
        // Where to look: a dashed curve is eleven long dashes (the 11th,
        // from t = 10/22 to 11/22, runs through the middle of this one);
        // the other looks show at any point.
        float first = 0.0f;
        if (c.dashed && std::string_view(c.routing) == "curve") {
            auto curve =
                canvas::edge_curve_points(*model().find_node("l"), *model().find_node("r"));
            first = canvas::bezier_point(curve, 10.2f / 22.0f).x;
        }
        // That point at the view's left third, the connector's line (y =
        // 350) in the middle of a pixel row.
        update([&](AppWindow&, auto& cx) {
            model().set_view({300.0f - first * c.zoom, std::round(250.0f - 350.0f * c.zoom) + 0.5f},
                             c.zoom);
            cx.notify();
        });
        tw->draw();
        tw->render(true);
        for (float x : {first, first + 300.0f / c.zoom}) {
            ui::Point at = screen(x, 350.0f);
            bool seen = false;
            // A dash or the gap after it: 20 pixels hold at least one dash.
            for (float dx = 0.0f; dx < 20.0f && !seen; dx += 2.0f) {
                seen = is_red(tw->pixel_at({at.x + dx, at.y}));
            }
            EXPECT_TRUE(seen) << "no connector at board x " << x;
        }
    }
}

TEST_F(CanvasBoardWindowTest, EveryKindOfChangeRepaintsWhatAFullRepaintPaints) {
    // Steps a user takes, one after the other; each frame between them is
    // repainted only where it changed, and after each step the picture
    // must be the one a full repaint gives.
    struct Step {
        const char* name;
        std::function<void(CanvasBoardWindowTest&)> run;
    };
    // Press, moves each followed by its frame, release.
    auto drag = [](CanvasBoardWindowTest& t, ui::Point from, ui::Point to) {
        t.win().mouse_down(from);
        for (int i = 1; i <= 4; ++i) {
            float f = static_cast<float>(i) / 4.0f;
            t.win().mouse_move({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f},
                               ui::MouseButton::Left);
            t.win().render();
        }
        t.win().mouse_up(to);
    };
    const Step steps[] = {
        {"hover a card", [](auto& t) { t.win().mouse_move(t.screen(600, 150)); }},
        {"select it", [](auto& t) { t.win().click_at(t.screen(600, 150)); }},
        {"select another", [](auto& t) { t.win().click_at(t.screen(180, 150)); }},
        {"shift-select a second",
         [](auto& t) {
             t.win().click_at(t.screen(600, 150), ui::MouseButton::Left, {.shift = true});
         }},
        {"drag the selection", [&](auto& t) { drag(t, t.screen(600, 150), t.screen(640, 260)); }},
        {"select the connector", [](auto& t) { t.model().select_edge("e1", false); }},
        {"marquee", [&](auto& t) { drag(t, t.screen(420, 20), t.screen(760, 340)); }},
        {"pan",
         [&](auto& t) {
             t.model().set_tool(canvas::CanvasTool::Pan);
             drag(t, t.screen(400, 500), t.screen(470, 450));
             t.model().set_tool(canvas::CanvasTool::Select);
         }},
        {"wheel zoom in",
         [](auto& t) {
             t.win().window().dispatch_scroll_wheel(
                 {t.screen(500, 150), {ui::ScrollDelta::Unit::Lines, {0, -2}}, {.control = true}});
         }},
        {"zoom far out",
         [](auto& t) {
             t.model().set_view({30, 20}, 0.35f);
         }},
        {"fit", [](auto& t) { t.model().fit_view(); }},
        {"open a menu", [](auto& t) { t.win().click("canvas-export-menu-btn"); }},
        {"close it", [](auto& t) { t.win().type_keys("escape"); }},
        {"hide the properties panel",
         [](auto& t) { t.win().click("canvas-toggle-inspector-btn"); }},
        {"show it again", [](auto& t) { t.win().click("canvas-toggle-inspector-btn"); }},
        {"clear the selection", [](auto& t) { t.win().click_at(t.screen(420, 480)); }},
    };
    open_canvas(kBoard);
    tw->render(true);
    const ombrix::testing::TempFolder pictures;
    const fs::path& dir = pictures.path();
    auto picture = [&](const std::string& name) {
        fs::path out = dir / name;
        EXPECT_TRUE(tw->save_png(out.string()));
        return QImage(QString::fromStdString(out.string()));
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run(*this);
        tw->draw();
        tw->render();
        // Numbered, so the pictures of a step that differs can be compared.
        QImage repainted = picture(fmt::format("canvas-step-{}-repainted.png", n));
        tw->render(true);
        QImage full = picture(fmt::format("canvas-step-{}-full.png", n++));
        ASSERT_EQ(repainted.size(), full.size());
        // Qt steps along a straight line from where the clip cuts it, so
        // its anti-aliased edge may round a level or two differently in a
        // repainted area; anything left over from an earlier frame differs
        // by far more.
        const int worst = largest_channel_difference(repainted, full);
        EXPECT_LE(worst, 2);
    }
}

TEST_F(CanvasBoardWindowTest, Screenshots) {
    struct Shot {
        const char* name;
        std::string text;
        std::function<void(CanvasBoardWindowTest&)> setup;
    } shots[] = {
        {"template", "", [](auto&) {}},
        {"preset0", canvas::CanvasDocument::from_preset(0).to_json_pretty(),
         [](auto& t) { t.model().fit_view(); }},
        {"preset1", canvas::CanvasDocument::from_preset(1).to_json_pretty(),
         [](auto& t) { t.model().fit_view(); }},
        {"selection", kBoard,
         [](auto& t) {
             t.model().select_node("a");
             t.model().toggle_node_selection("b");
             t.model().select_edge("e1", false);
             t.model().select_node("b");
         }},
        {"connect-preview", kBoard,
         [](auto& t) {
             t.model().on_port_mouse_down("a", {280, 150});
             t.win().mouse_move(t.screen(560, 140));
         }},
        {"marquee", kBoard,
         [](auto& t) {
             t.win().mouse_down(t.screen(420, 60));
             t.win().mouse_move(t.screen(720, 330), ui::MouseButton::Left);
         }},
        // Far out, cards keep their boxes, headers and connectors but drop
        // their shadows and text that no longer fits.
        {"small-zoom", kBoard,
         [](auto& t) {
             t.model().set_view({40, 40}, 0.35f);
         }},
        // A card on its way, the button still held.
        {"dragged", kBoard,
         [](auto& t) {
             t.win().mouse_down(t.screen(180, 150));
             t.win().mouse_move(t.screen(260, 230), ui::MouseButton::Left);
             t.win().mouse_move(t.screen(330, 300), ui::MouseButton::Left);
         }},
        {"properties", kBoard,
         [](auto& t) {
             t.model().set_show_inspector(true);
             t.model().select_node("b");
         }},
        {"long-titles", kLongTitles, [](auto&) {}},
        {"long-titles-selected", kLongTitles, [](auto& t) { t.model().select_node("n1"); }},
        {"editor", kBoard,
         [](auto& t) { t.win().click_at(t.screen(600, 150), ui::MouseButton::Left, {}, 2); }},
    };
    for (bool light : {false, true}) {
        for (auto& s : shots) {
            SCOPED_TRACE(s.name);
            open_canvas(s.text);
            // The theme is kept with the vault between openings: switch
            // only when the window is not in the one this shot is for.
            update([light](AppWindow& win, auto& cx) {
                if (win.appearance->light_mode != light) toggle_theme(win, cx);
            });
            s.setup(*this);
            tw->draw();
            save_shot(fmt::format("canvas-{}-{}.png", s.name, light ? "light" : "dark"));
        }
    }
    // The editor overlay is up in the last shot.
    EXPECT_TRUE(tw->find("canvas-card-editor-modal"));
}
}  // namespace
}  // namespace ombrix::app::testing::canvas_board_window_test
