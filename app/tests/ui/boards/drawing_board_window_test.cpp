// The drawing board in the window: input replayed through the test window
// (strokes, Shift constraints, eraser, undo and redo, delete, wheel zoom at
// the pointer, text labels and presets), each change written to the drawing
// file, the toolbar's look, the exports and the conversion to a canvas, the
// mends (unreadable drawing, failed write, a canvas of the same name, a
// sideways wheel) and screenshots.

#include <fmt/format.h>

#include <functional>

#include "ombrix/drawing/drawing_reader.hpp"
#include "ui/boards/drawing/drawing_board_view.hpp"
#include "ui/preview/preview_fixture.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::testing {
namespace {

using drawing::DrawShape;
using drawing::DrawTool;
using drawing::Point;

// A rectangle, an arrow out of it and a text label.
const char* kSketch = R"({
  "shapes": [
    {"tool": "Rect", "points": [[60, 60], [260, 160]], "color": 9024762, "stroke_width": 3},
    {"tool": "Arrow", "points": [[260, 110], [420, 110]], "color": 15961000, "stroke_width": 3},
    {"tool": "Text", "points": [[440, 96]], "color": 10937249, "stroke_width": 3, "text": "API 网关"}
  ]
})";

class DrawingBoardWindowTest : public WindowFixture {
public:
    fs::path drawing_path = vault_dir / "Sketch.draw";
    std::shared_ptr<MemoryClipboard> clipboard = std::make_shared<MemoryClipboard>();

    ui::TestWindow& win() { return *tw; }
    DrawingBoardView& view() {
        DrawingBoardView* v = drawing_board_view(w());
        EXPECT_NE(v, nullptr);
        return *v;
    }
    drawing::DrawingBoard& board() { return view().board; }
    const std::vector<DrawShape>& shapes() { return board().document().shapes; }

    void open_drawing(const std::string& text) {
        write_text(drawing_path, text);
        AppEnvironment env = environment();
        env.clipboard = clipboard;
        open(std::move(env));
        update([&](AppWindow& win, auto& cx) {
            open_file_by_path_internal(win, drawing_path, vault::NodeType::Drawing, cx);
        });
        tw->draw();
        tw->draw();  // the surface's place is known after the first paint
    }

    // Where a drawing point shows in the window.
    ui::Point screen(float x, float y) {
        auto bounds = board().surface_bounds();
        Point o = bounds ? bounds->origin : Point{};
        return {o.x + board().pan().x + x * board().zoom(),
                o.y + board().pan().y + y * board().zoom()};
    }

    // Press, move through the points with the button held, release.
    void drag(std::vector<ui::Point> points, ui::Modifiers mods = {}) {
        tw->mouse_down(points.front(), ui::MouseButton::Left, mods);
        for (size_t i = 1; i < points.size(); ++i) {
            tw->mouse_move(points[i], ui::MouseButton::Left);
        }
        tw->mouse_up(points.back(), ui::MouseButton::Left, mods);
        tw->draw();
    }
    void tool(DrawTool t) {
        ASSERT_TRUE(tw->click(fmt::format("draw-tool-{}", drawing::draw_tool_name(t))));
        tw->draw();
    }

    std::string on_disk() { return read_text(drawing_path); }
    // The drawing as the file holds it now.
    std::vector<DrawShape> saved_shapes() {
        auto read = drawing::read_drawing_text(on_disk());
        auto* doc = std::get_if<drawing::DrawingDocument>(&read);
        EXPECT_NE(doc, nullptr) << on_disk();
        return doc ? doc->shapes : std::vector<DrawShape>{};
    }

    void save_shot(const std::string& name) {
        tw->draw();
        const char* dir = std::getenv("OMBRIX_SCREENSHOT_DIR");
        fs::path out = dir ? fs::path(dir) : fs::path(::testing::TempDir());
        fs::create_directories(out);
        ASSERT_TRUE(tw->save_png((out / name).string())) << out;
        std::printf("screenshot: %s\n", (out / name).c_str());
    }
};

TEST_F(DrawingBoardWindowTest, OpensTheDrawingWithItsToolbar) {
    open_drawing(kSketch);
    ASSERT_TRUE(tw->find("drawing-board-surface"));
    // A new board's look: pen tool, red swatch ringed, no width active.
    EXPECT_TRUE(tw->find("draw-tool-Pen"));
    EXPECT_EQ(tw->find("draw-zoom-reset-btn")->text, "100%");
    EXPECT_EQ(tw->find("draw-grid-btn")->text, "#️⃣ 网格");
    EXPECT_EQ(tw->find("draw-bg-btn")->text, "🌙 深底");
    for (const char* id :
         {"draw-color-0xf38ba8", "draw-color-0xcdd6f4", "draw-width-细", "draw-width-粗",
          "draw-undo-btn", "draw-redo-btn", "draw-copy-wikilink-btn", "draw-to-canvas-btn",
          "draw-export-svg-btn", "draw-clear-btn"}) {
        EXPECT_TRUE(tw->find(id)) << id;
    }
    EXPECT_EQ(tw->find("draw-text-shape-2")->text, "API 网关");
    EXPECT_FALSE(tw->find("draw-text-editor-bar"));
    EXPECT_EQ(shapes().size(), 3u);
    EXPECT_EQ(on_disk(), kSketch) << "opening writes nothing";
    // The toolbar keeps every control on screen.
    auto surface = tw->find("drawing-board-surface")->bounds;
    auto clear = tw->find("draw-clear-btn")->bounds;
    EXPECT_LE(clear.origin.x + clear.size.width, surface.origin.x + surface.size.width + 0.5f);
}

TEST_F(DrawingBoardWindowTest, GridDotsFollowTheToggleAndTheBackground) {
    open_drawing("");
    auto origin = board().surface_bounds()->origin;
    ui::Point dot{origin.x + 48.5f, origin.y + 48.5f};  // a grid dot at pan (0, 0)
    ui::Point gap{origin.x + 60.5f, origin.y + 60.5f};  // between dots
    struct Case {
        const char* name;
        const char* click;  // a toolbar button pressed before looking
        uint32_t at_dot;
        uint32_t at_gap;
    } cases[] = {
        // 45475a at alpha 44 over 11111b; 9ca0b0 at alpha 66 over eff1f5.
        {"dark with grid", nullptr, 0x1f1f2bff, 0x11111bff},
        {"dark without grid", "draw-grid-btn", 0x11111bff, 0x11111bff},
        {"light without grid", "draw-bg-btn", 0xeff1f5ff, 0xeff1f5ff},
        {"light with grid", "draw-grid-btn", 0xcfd2dbff, 0xeff1f5ff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.click) {
            ASSERT_TRUE(tw->click(c.click));
        }
        tw->draw();
        tw->render(true);
        uint32_t at_dot = tw->pixel_at(dot);
        for (int shift : {24, 16, 8}) {
            EXPECT_NEAR((at_dot >> shift) & 0xff, (c.at_dot >> shift) & 0xff, 6) << shift;
        }
        EXPECT_EQ(tw->pixel_at(gap), c.at_gap);
    }
}

TEST_F(DrawingBoardWindowTest, InputTable) {
    struct Case {
        const char* name;
        std::function<void(DrawingBoardWindowTest&)> run;
        std::function<void(DrawingBoardWindowTest&)> check;
    } cases[] = {
        {"pen stroke is smoothed",
         [](auto& t) {
             t.tool(DrawTool::Pen);
             t.drag({t.screen(500, 300), t.screen(540, 300), t.screen(540, 340)});
         },
         [](auto& t) {
             ASSERT_EQ(t.shapes().size(), 4u);
             const DrawShape& s = t.shapes()[3];
             EXPECT_EQ(s.tool, DrawTool::Pen);
             EXPECT_EQ(s.points.size(), 16u) << "the press twice and two moves, cut twice";
             EXPECT_EQ(s.points.front(), (Point{500, 300}));
             EXPECT_EQ(s.points.back(), (Point{540, 340}));
         }},
        {"shift keeps a line at 45 degrees",
         [](auto& t) {
             t.tool(DrawTool::Line);
             t.drag({t.screen(500, 300), t.screen(505, 305), t.screen(510, 309)}, {.shift = true});
         },
         [](auto& t) {
             ASSERT_EQ(t.shapes().size(), 4u);
             EXPECT_NEAR(t.shapes()[3].points[1].x, 509.513f, 1e-2);
             EXPECT_NEAR(t.shapes()[3].points[1].y, 309.513f, 1e-2);
         }},
        {"shift makes a square",
         [](auto& t) {
             t.tool(DrawTool::Rect);
             t.drag({t.screen(500, 300), t.screen(520, 320), t.screen(530, 290)}, {.shift = true});
         },
         [](auto& t) {
             ASSERT_EQ(t.shapes().size(), 4u);
             EXPECT_EQ(t.shapes()[3].points, (std::vector<Point>{{500, 300}, {530, 270}}));
         }},
        {"eraser drag takes the arrow and the rectangle",
         [](auto& t) {
             t.tool(DrawTool::Eraser);
             t.drag({t.screen(340, 112), t.screen(300, 150), t.screen(160, 160)});
         },
         [](auto& t) {
             ASSERT_EQ(t.shapes().size(), 1u);
             EXPECT_EQ(t.shapes()[0].tool, DrawTool::Text);
             EXPECT_EQ(t.board().redo_stack().size(), 3u);
         }},
        {"undo then redo",
         [](auto& t) {
             t.win().type_keys("ctrl-z ctrl-z ctrl-shift-z");
             t.win().draw();
         },
         [](auto& t) {
             ASSERT_EQ(t.shapes().size(), 2u);
             EXPECT_EQ(t.shapes()[1].tool, DrawTool::Arrow);
             EXPECT_EQ(t.board().redo_stack().size(), 2u);
             EXPECT_EQ(t.win().find("draw-redo-btn")->style.text.color, ui::rgb(0xcdd6f4));
         }},
        {"delete the selected rectangle, ctrl-y puts it back on top",
         [](auto& t) {
             t.tool(DrawTool::Select);
             t.win().click_at(t.screen(150, 110));
             t.win().type_keys("delete");
             ASSERT_EQ(t.shapes().size(), 2u);
             t.win().type_keys("ctrl-y");
             t.win().draw();
         },
         [](auto& t) {
             ASSERT_EQ(t.shapes().size(), 3u);
             EXPECT_EQ(t.shapes()[2].tool, DrawTool::Rect);
         }},
        {"select and move the arrow",
         [](auto& t) {
             t.tool(DrawTool::Select);
             t.drag({t.screen(340, 110), t.screen(345, 120), t.screen(350, 130)});
         },
         [](auto& t) {
             EXPECT_EQ(t.shapes()[1].points, (std::vector<Point>{{270, 130}, {430, 130}}));
         }},
        {"text tool places a label and a preset renames it",
         [](auto& t) {
             t.tool(DrawTool::Text);
             t.win().click_at(t.screen(100, 300));
             t.win().draw();
             ASSERT_TRUE(t.win().find("draw-text-editor-bar"));
             EXPECT_EQ(t.win().find("draw-text-shape-3")->text, "新文字标注");
             ASSERT_TRUE(t.win().click("draw-preset-API 网关"));
             t.win().draw();
         },
         [](auto& t) {
             ASSERT_EQ(t.shapes().size(), 4u) << "a press on the bar adds no label";
             EXPECT_EQ(t.shapes()[3].text, "API 网关");
             EXPECT_EQ(t.win().find("draw-text-shape-3")->text, "API 网关");
             EXPECT_NE(t.win().find("draw-text-editor-text")->text.find("API 网关"),
                       std::string::npos);
             ASSERT_TRUE(t.win().click("draw-text-done-btn"));
             t.win().draw();
             EXPECT_FALSE(t.win().find("draw-text-editor-bar"));
         }},
        {"a click on a label with the text tool edits it and adds nothing",
         [](auto& t) {
             t.tool(DrawTool::Text);
             ASSERT_TRUE(t.win().click("draw-text-shape-2"));
             t.win().draw();
         },
         [](auto& t) {
             EXPECT_EQ(t.shapes().size(), 3u);
             EXPECT_EQ(t.board().editing_text(), 2u);
             EXPECT_NE(t.win().find("draw-text-editor-text")->text.find("API 网关"),
                       std::string::npos);
         }},
        {"pasted text lands under the surface point (400, 300)",
         [](auto& t) {
             t.clipboard->write(ClipboardItem::plain_text("  hello  "));
             t.win().type_keys("ctrl-v");
             t.win().draw();
         },
         [](auto& t) {
             ASSERT_EQ(t.shapes().size(), 4u);
             EXPECT_EQ(t.shapes()[3].text, "hello");
             EXPECT_EQ(t.shapes()[3].points, (std::vector<Point>{{400, 300}, {580, 340}}));
         }},
        {"colour swatch recolours the selected shape",
         [](auto& t) {
             t.tool(DrawTool::Select);
             t.win().click_at(t.screen(150, 110));
             ASSERT_TRUE(t.win().click("draw-color-0xa6e3a1"));
             ASSERT_TRUE(t.win().click("draw-width-粗"));
             t.win().draw();
         },
         [](auto& t) {
             EXPECT_EQ(t.shapes()[0].color, 0xa6e3a1u);
             EXPECT_EQ(t.shapes()[0].stroke_width, 8.0f);
             EXPECT_EQ(t.win().find("draw-width-粗")->style.background, ui::rgb(0xcba6f7));
         }},
        {"space drag pans and draws nothing",
         [](auto& t) {
             t.win().type_keys("space");
             t.drag({t.screen(600, 300), t.screen(650, 320), t.screen(700, 340)});
             t.win().key_up(*ui::Keystroke::parse("space"));
         },
         [](auto& t) {
             EXPECT_EQ(t.shapes().size(), 3u);
             EXPECT_EQ(t.board().pan(), (Point{100, 40}));
             EXPECT_FALSE(t.board().space_held());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open_drawing(kSketch);
        // Focus the board: the pen makes a dot, which Ctrl+Z takes away.
        tw->click_at(screen(600, 450));
        tw->type_keys("ctrl-z");
        tw->draw();
        ASSERT_EQ(shapes().size(), 3u);
        ASSERT_EQ(board().redo_stack().size(), 1u);
        c.run(*this);
        c.check(*this);
        // Whatever the board now holds is what the file holds.
        EXPECT_EQ(saved_shapes(), shapes());
    }
}

TEST_F(DrawingBoardWindowTest, WheelZoomsAtThePointer) {
    open_drawing(kSketch);
    ui::Point pointer = screen(260, 110);
    tw->scroll_at(pointer, {ui::ScrollDelta::Unit::Lines, {0, -1}});
    tw->draw();
    EXPECT_FLOAT_EQ(board().zoom(), 1.1f);
    EXPECT_EQ(tw->find("draw-zoom-reset-btn")->text, "110%");
    ui::Point after = screen(260, 110);
    EXPECT_NEAR(after.x, pointer.x, 1e-3);
    EXPECT_NEAR(after.y, pointer.y, 1e-3);
    // A sideways turn is not a zoom step.
    tw->scroll_at(pointer, {ui::ScrollDelta::Unit::Pixels, {30, 0}});
    EXPECT_FLOAT_EQ(board().zoom(), 1.1f);
    // Text labels follow the zoom.
    auto label = tw->find("draw-text-shape-2")->bounds;
    ui::Point anchor = screen(440, 96);
    EXPECT_NEAR(label.origin.x, anchor.x, 0.5);
    EXPECT_NEAR(label.origin.y, anchor.y, 0.5);
    ASSERT_TRUE(tw->click("draw-zoom-reset-btn"));
    EXPECT_EQ(board().zoom(), 1.0f);
    EXPECT_EQ(on_disk(), kSketch) << "the view is not saved";
}

TEST_F(DrawingBoardWindowTest, ExportCopyAndConvert) {
    open_drawing(kSketch);
    ASSERT_TRUE(tw->click("draw-export-svg-btn"));
    fs::path svg = vault_dir / "_exports" / "Sketch.svg";
    ASSERT_TRUE(fs::exists(svg));
    EXPECT_EQ(read_text(svg), board().document().to_svg_with_bg(drawing::DrawingBackground::Dark));

    ASSERT_TRUE(tw->click("draw-copy-wikilink-btn"));
    EXPECT_EQ(clipboard->text(), "![[Sketch.draw]]");
    EXPECT_EQ(w().feedback.status_message, "已复制嵌入语法 ![[Sketch.draw]] 到剪贴板");

    // A canvas of the drawing's name already exists: it is kept, and the
    // conversion takes the next free name.
    const std::string mine = R"({"nodes":[],"edges":[]})";
    write_text(vault_dir / "Sketch.canvas", mine);
    ASSERT_TRUE(tw->click("draw-to-canvas-btn"));
    tw->draw();
    EXPECT_EQ(read_text(vault_dir / "Sketch.canvas"), mine);
    EXPECT_EQ(w().doc.view_kind, ViewKind::Canvas);
    fs::path made = w().doc.path;
    EXPECT_NE(made, vault_dir / "Sketch.canvas");
    EXPECT_EQ(made.parent_path(), vault_dir);
    EXPECT_NE(read_text(made).find("draw-node-1"), std::string::npos);
    EXPECT_EQ(w().feedback.status_message,
              fmt::format("已将草图转换为结构化白板 {}.canvas", made.stem().string()));
}

TEST_F(DrawingBoardWindowTest, AFailedConversionOpensNothingAndSaysWhy) {
    // A drawing whose name leaves no room for ".canvas" in a file name.
    std::string name(250, 'x');
    name.append(".draw");
    drawing_path = vault_dir / name;
    open_drawing(kSketch);
    ASSERT_EQ(w().doc.view_kind, ViewKind::Drawing);
    ASSERT_TRUE(tw->click("draw-to-canvas-btn"));
    EXPECT_EQ(w().doc.view_kind, ViewKind::Drawing);
    EXPECT_EQ(w().doc.path, drawing_path);
    EXPECT_TRUE(w().feedback.status_message.starts_with("转换为白板失败: "))
        << w().feedback.status_message;
}

TEST_F(DrawingBoardWindowTest, AnUnreadableDrawingOpensReadOnlyAndIsNeverOverwritten) {
    const std::string broken = R"({"shapes": [{"tool": "pen", "points": [], "color": 1,
        "stroke_width": 1}]})";
    open_drawing(broken);
    EXPECT_TRUE(board().read_only());
    ASSERT_TRUE(tw->find("drawing-board-notice"));
    EXPECT_NE(w().feedback.status_message.find("只读"), std::string::npos);
    drag({screen(100, 100), screen(200, 150), screen(300, 100)});
    tw->click("draw-clear-btn");
    tw->type_keys("ctrl-s");
    tw->draw();
    EXPECT_TRUE(shapes().empty());
    EXPECT_EQ(on_disk(), broken);
}

TEST_F(DrawingBoardWindowTest, AFailedWriteSaysSoAndKeepsTheChange) {
    open_drawing(kSketch);
    // A folder in the file's place: the atomic rename over it fails.
    fs::remove(drawing_path);
    fs::create_directories(drawing_path);
    drag({screen(500, 300), screen(540, 300), screen(540, 340)});
    EXPECT_EQ(shapes().size(), 4u) << "the stroke stays on the board";
    EXPECT_TRUE(w().feedback.status_message.starts_with("保存失败: "))
        << w().feedback.status_message;
    EXPECT_TRUE(tw->find("drawing-board-notice"));
    fs::remove_all(drawing_path);
    drag({screen(500, 400), screen(540, 400)});
    EXPECT_EQ(w().feedback.status_message, "已自动保存");
    EXPECT_EQ(saved_shapes(), shapes());
    EXPECT_EQ(shapes().size(), 5u);
    EXPECT_FALSE(tw->find("drawing-board-notice"));
}

TEST_F(DrawingBoardWindowTest, OpeningAnotherDrawingClosesTheEditorBar) {
    open_drawing(kSketch);
    ASSERT_TRUE(tw->click("draw-text-shape-2"));
    tw->draw();
    ASSERT_TRUE(tw->find("draw-text-editor-bar"));
    fs::path other = vault_dir / "Other.draw";
    const std::string other_text = R"({"shapes": [{"tool": "Text", "points": [[0, 0]],
        "color": 1, "stroke_width": 3, "text": "theirs"}, {"tool": "Text", "points": [[0, 90]],
        "color": 1, "stroke_width": 3, "text": "also theirs"}]})";
    write_text(other, other_text);
    update([&](AppWindow& win, auto& cx) {
        open_file_by_path_internal(win, other, vault::NodeType::Drawing, cx);
    });
    EXPECT_FALSE(tw->find("draw-text-editor-bar"));
    update([](AppWindow& win, auto& cx) {
        drawing_board_view(win)->board.apply_text_preset("TODO 待办");
        drain_drawing_board(win, nullptr, cx);
    });
    EXPECT_EQ(read_text(other), other_text);
}

TEST_F(DrawingBoardWindowTest, Screenshots) {
    struct Shot {
        const char* name;
        const char* text;
        std::function<void(DrawingBoardWindowTest&)> setup;
    } shots[] = {
        {"new", "", [](auto&) {}},
        {"sketch", kSketch,
         [](auto& t) {
             t.tool(DrawTool::Circle);
             t.drag({t.screen(80, 220), t.screen(200, 300)});
             t.tool(DrawTool::Pen);
             t.drag(
                 {t.screen(300, 240), t.screen(340, 280), t.screen(380, 240), t.screen(420, 290)});
             t.tool(DrawTool::Select);
             t.win().click_at(t.screen(150, 110));
             t.win().click("draw-text-shape-2");
         }},
        {"sketch-light-board", kSketch,
         [](auto& t) {
             ASSERT_TRUE(t.win().click("draw-bg-btn"));
             ASSERT_TRUE(t.win().click("draw-grid-btn"));
         }},
    };
    for (bool light : {false, true}) {
        for (auto& s : shots) {
            SCOPED_TRACE(s.name);
            open_drawing(s.text);
            if (light) update([](AppWindow& win, auto& cx) { toggle_theme(win, cx); });
            s.setup(*this);
            save_shot(fmt::format("drawing-{}-{}.png", s.name, light ? "light" : "dark"));
        }
    }
    EXPECT_EQ(tw->find("draw-bg-btn")->text, "☀️ 浅底");
}

}  // namespace
}  // namespace ombrix::app::testing
