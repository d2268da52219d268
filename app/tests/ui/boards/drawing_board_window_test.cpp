// The drawing board in the window: input replayed through the test window
// (strokes, Shift constraints, eraser, undo and redo, delete, wheel zoom at
// the pointer, text labels and presets), each change written to the drawing
// file, the toolbar's look, the exports and the conversion to a canvas, the
// mends (unreadable drawing, failed write, a canvas of the same name, a
// sideways wheel) and screenshots.

#include <fmt/format.h>

#include <QtGui/QImage>

#include <functional>

#include "ombrix/drawing/drawing_geometry.hpp"
#include "ombrix/drawing/drawing_reader.hpp"
#include "ombrix/drawing/shape_raster.hpp"
#include "ombrix/testing/temp_folder.hpp"
#include "ui/boards/drawing/drawing_board_view.hpp"
#include "ui/boards/drawing/shape_layer.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/preview/preview_fixture.hpp"
#include "ui/image_difference.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::testing::drawing_board_window_test {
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

// Pen strokes of every width, boxes, ellipses, lines, arrows and a few
// labels crowded over the first 1200 × 700 drawing px, in runs of one
// colour.
std::string crowded_drawing() {
    // The colours, widths, kinds and positions all come from the index or from a fixed seed, so
    // each call returns the same text. Tests rely on that to open the same drawing again and to
    // compare pictures of it.
    const uint32_t colours[] = {0xf38ba8, 0x89b4fa, 0xa6e3a1, 0xf9e2af, 0xcba6f7, 0xcdd6f4};
    const float widths[] = {1.0f, 2.0f, 3.0f, 5.0f, 8.0f};
    drawing::DrawingDocument doc;
    uint32_t seed = 7;
    // A small linear congruential generator. The unsigned seed wraps on overflow by design, and
    // the result lies from 0 up to but not including `range`, in steps of a ten-thousandth of it.
    // Adding or reordering calls changes the shapes that come after.
    auto next = [&seed](float range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) % 10000) / 10000.0f * range;
    };
    for (int i = 0; i < 240; ++i) {
        DrawShape s;
        // Seven neighbouring shapes share a colour before the next one is taken, while the width
        // changes with each shape.
        s.color = colours[(i / 7) % 6];
        s.stroke_width = widths[i % 5];
        Point p{20 + next(1160), 20 + next(660)};
        int kind = i % 6;
        // Labels take the place of whatever kind the index would have given: 19, 39 and so on up
        // to 239, which makes 12 of the 240 shapes.
        if (i % 20 == 19) {
            s.tool = DrawTool::Text;
            s.points = {p};
            s.text = fmt::format("标注 {}", i);
        } else if (kind < 2) {
            s.tool = DrawTool::Pen;
            std::vector<Point> raw;
            for (int k = 0; k < 12; ++k) {
                raw.push_back(p);
                // Each step goes at most 12 px either way on both axes, so the stroke wanders
                // around its start. The point computed after the twelfth push is dropped.
                p = {p.x + next(24) - 12, p.y + next(24) - 12};
            }
            s.points = drawing::smooth_polyline(raw);
        } else {
            static constexpr DrawTool kTools[] = {DrawTool::Rect, DrawTool::Circle, DrawTool::Line,
                                                  DrawTool::Arrow};
            s.tool = kTools[kind - 2];
            // The second point may lie left of or above the first, by up to 20 and 10 px, so boxes
            // and lines drawn backwards are covered too. In the other direction a shape reaches
            // less than 120 by 90 px.
            s.points = {p, {p.x + next(140) - 20, p.y + next(100) - 10}};
        }
        doc.shapes.push_back(std::move(s));
    }
    return doc.to_json_pretty();
}

// Fixture for tests that drive the board through real window input. `open_drawing` has to come
// first, as the other helpers need its window and the surface place found by painting. Tests speak
// in drawing coordinates, `screen` turns them into window points, and results are read from the
// board, the found elements, the pixels or the file.
class DrawingBoardWindowTest : public WindowFixture {
public:
    // Where `open_drawing` writes and `on_disk` reads. A test that wants another file name must
    // set it before calling `open_drawing`.
    fs::path drawing_path = vault_dir / "Sketch.draw";
    // Shared with the app through its environment, so a test can put text there for a paste and
    // read what a copy button wrote.
    std::shared_ptr<MemoryClipboard> clipboard = std::make_shared<MemoryClipboard>();

    ui::TestWindow& win() { return *tw; }
    DrawingBoardView& view() {
        DrawingBoardView* v = drawing_board_view(w());
        EXPECT_NE(v, nullptr);
        return *v;
    }
    drawing::DrawingBoard& board() { return view().board; }
    // A reference into the board's document and not a copy, so what it shows changes with the
    // board. Indices found before a delete or an erase may name another shape afterwards.
    const std::vector<DrawShape>& shapes() { return board().document().shapes; }

    void open_drawing(const std::string& text) {
        write_text(drawing_path, text);
        AppEnvironment env = environment();
        // The clipboard must be set before the environment is moved into `open`.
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
        // Window position = surface origin + pan + drawing position * zoom. With pan (10, 5) and
        // zoom 0.35 the drawing point (100, 100) shows at (45, 40) from the surface's corner. Pan
        // and zoom are read at the time of the call, so a point computed before a view change is
        // stale after it. Without known bounds the origin counts as zero.
        auto bounds = board().surface_bounds();
        Point o = bounds ? bounds->origin : Point{};
        return {o.x + board().pan().x + x * board().zoom(),
                o.y + board().pan().y + y * board().zoom()};
    }

    // Press, move through the points with the button held, release.
    void drag(std::vector<ui::Point> points, ui::Modifiers mods = {}) {
        // The list must hold at least one point. The modifiers go with the press and the release;
        // the moves between are sent without them.
        tw->mouse_down(points.front(), ui::MouseButton::Left, mods);
        for (size_t i = 1; i < points.size(); ++i) {
            tw->mouse_move(points[i], ui::MouseButton::Left);
        }
        tw->mouse_up(points.back(), ui::MouseButton::Left, mods);
        tw->draw();
    }
    // Opens another drawing of the vault in the window's board.
    void open_other(const std::string& name) {
        // `drawing_path` keeps its old value, so `on_disk` and `saved_shapes` still read the first
        // drawing after this.
        update([&](AppWindow& win, auto& cx) {
            open_file_by_path_internal(win, vault_dir / name, vault::NodeType::Drawing, cx);
        });
    }
    void set_view(Point pan, float zoom) {
        // Changes the view without calling for a frame, so a test can combine it with another
        // change before the next draw.
        update([&](AppWindow&, auto&) { board().set_view(pan, zoom); });
    }
    void tool(DrawTool t) {
        // Element ids carry the tool's name, as in "draw-tool-Pen". A failed click leaves only
        // this helper, and the calling test runs on.
        ASSERT_TRUE(tw->click(fmt::format("draw-tool-{}", drawing::draw_tool_name(t))));
        tw->draw();
    }

    // The last shape of `kind` whose first point shows well inside the
    // surface (the first shape when none does).
    size_t shown_shape(DrawTool kind) {
        const auto& s = *board().surface_bounds();
        // Goes from the last shape to the first because later shapes lie on top, which gives a
        // press there the best chance of hitting the shape found. The test `i-- > 0` lets the
        // unsigned index reach 0 without wrapping.
        for (size_t i = shapes().size(); i-- > 0;) {
            if (shapes()[i].tool != kind) continue;
            ui::Point p = screen(shapes()[i].points[0].x, shapes()[i].points[0].y);
            // The margin is wider on the right and at the bottom because shapes extend mostly that
            // way from their first point, and the drags that start here move down and mostly
            // right.
            if (p.x > s.origin.x + 60 && p.x < s.origin.x + s.size.x - 120 &&
                p.y > s.origin.y + 60 && p.y < s.origin.y + s.size.y - 120) {
                return i;
            }
        }
        // Marks the test as failed but still returns a usable index, so the caller does not index
        // past the list.
        ADD_FAILURE() << "no " << drawing::draw_tool_name(kind) << " shows";
        return 0;
    }
    // Where the middle of a shape's first and last points shows.
    ui::Point middle_of(size_t index) {
        const DrawShape& s = shapes()[index];
        return screen((s.points.front().x + s.points.back().x) / 2,
                      (s.points.front().y + s.points.back().y) / 2);
    }

    std::string on_disk() { return read_text(drawing_path); }
    // The drawing as the file holds it now.
    std::vector<DrawShape> saved_shapes() {
        // Parses the file anew at each call, so comparing the result with `shapes()` tests what
        // was written and not what the board remembers. Text that does not parse fails the test
        // and yields an empty list.
        auto read = drawing::read_drawing_text(on_disk());
        auto* doc = std::get_if<drawing::DrawingDocument>(&read);
        EXPECT_NE(doc, nullptr) << on_disk();
        return doc ? doc->shapes : std::vector<DrawShape>{};
    }

    void save_shot(const std::string& name) {
        tw->draw();
        // Without the environment variable the pictures go to the test framework's temporary
        // folder. Only the saving is asserted; no stored picture is compared.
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
    // The number in a label's id is its index among all the shapes: the label is the third shape
    // of the sketch, hence 2.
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
    // The rows build on one another in a single window: the grid goes off, then the background
    // turns light with the grid still off, then the grid comes back. Reordering them changes what
    // each click leads to.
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
        // Pixels come as RGBA, so these shifts pick red, green and blue and skip alpha. A
        // tolerance of 6 still tells a dot from bare board: the closest pair, red 0x1f against
        // 0x11 on the dark board, is 14 apart.
        for (int shift : {24, 16, 8}) {
            EXPECT_NEAR((at_dot >> shift) & 0xff, (c.at_dot >> shift) & 0xff, 6) << shift;
        }
        EXPECT_EQ(tw->pixel_at(gap), c.at_gap);
    }
}

// Each row starts from a freshly opened sketch of three shapes: rectangle 0, arrow 1, label 2.
// `run` sends the input and `check` looks at the result, and then the file must agree with the
// board. New shapes therefore appear at index 3.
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
             // Four points go in, and each cutting pass turns n points into 2n by replacing every
             // segment with two points and keeping both ends: 4, 8, 16. The next two checks
             // confirm that the ends stay in place.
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
             // The raw end is (10, 9) from the start, a length of 13.454. Shift keeps that length
             // and turns the line to 45 degrees, so both axes get 13.454 / 1.41421 = 9.513.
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
             // The raw end is (30, -10) from the start. The longer side, 30, is used for both axes
             // and each keeps its own sign, so the corner lands at (530, 270).
             EXPECT_EQ(t.shapes()[3].points, (std::vector<Point>{{500, 300}, {530, 270}}));
         }},
        {"eraser drag takes the arrow and the rectangle",
         [](auto& t) {
             t.tool(DrawTool::Eraser);
             // The press is 2 px below the arrow's line and takes it, the middle point touches
             // nothing, and the last point lies on the rectangle's lower edge.
             t.drag({t.screen(340, 112), t.screen(300, 150), t.screen(160, 160)});
         },
         [](auto& t) {
             ASSERT_EQ(t.shapes().size(), 1u);
             EXPECT_EQ(t.shapes()[0].tool, DrawTool::Text);
             // Erased shapes go onto the redo stack: the dot undone during setup, the arrow and
             // the rectangle make three.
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
             // Setup left one shape on the stack, two undos make it three and the redo takes one
             // back. The last shape undone is the first to return, which is why the arrow comes
             // back and not the label.
             EXPECT_EQ(t.board().redo_stack().size(), 2u);
             EXPECT_EQ(t.win().find("draw-redo-btn")->style.text.color, ui::rgb(0xcdd6f4));
         }},
        {"delete the selected rectangle, ctrl-y puts it back on top",
         [](auto& t) {
             t.tool(DrawTool::Select);
             t.win().click_at(t.screen(150, 110));
             t.win().type_keys("delete");
             ASSERT_EQ(t.shapes().size(), 2u);
             // Redo appends the deleted shape to the end of the list instead of its old place 0,
             // so the rectangle now lies above the arrow and the label.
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
             // The drag from (340, 110) to (350, 130) shifts both ends by (10, 20); the point in
             // between leaves no trace in the result.
             EXPECT_EQ(t.shapes()[1].points, (std::vector<Point>{{270, 130}, {430, 130}}));
         }},
        {"text tool places a label and a preset renames it",
         [](auto& t) {
             t.tool(DrawTool::Text);
             t.win().click_at(t.screen(100, 300));
             t.win().draw();
             ASSERT_TRUE(t.win().find("draw-text-editor-bar"));
             EXPECT_EQ(t.win().find("draw-text-shape-3")->text, "新文字标注");
             ASSERT_TRUE(t.win().click("draw-preset-0"));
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
             // The blanks around the text are trimmed. The label's second point is (180, 40) from
             // the first, and at pan (0, 0) and zoom 1 surface and drawing coordinates are the
             // same.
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
             // The key counts as held until the explicit release below. Setup left the pen as the
             // tool, so without the held key this drag would add a stroke.
             t.win().type_keys("space");
             t.drag({t.screen(600, 300), t.screen(650, 320), t.screen(700, 340)});
             t.win().key_up(*ui::Keystroke::parse("space"));
         },
         [](auto& t) {
             EXPECT_EQ(t.shapes().size(), 3u);
             // The pan equals the whole way of the pointer, from (600, 300) to (700, 340).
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
        // Pins the starting state the rows count from: three shapes, and the undone dot alone on
        // the redo stack.
        ASSERT_EQ(shapes().size(), 3u);
        ASSERT_EQ(board().redo_stack().size(), 1u);
        // An ASSERT that fails inside a row's function leaves that function only, so `check` and
        // the file comparison still run for the row.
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
    // The drawing point under the pointer must stay there. Starting from pan (0, 0), zoom 1.1
    // would move (260, 110) to (286, 121), so the pan has to become (-26, -11).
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

// The board keeps the shapes' picture between frames and moves, extends or
// remakes it as the view and the drawing change: after every step it holds
// exactly the picture made afresh, and the screen shows it.
TEST_F(DrawingBoardWindowTest, TheKeptPictureOfTheShapesFollowsEveryChange) {
    const std::string crowded = crowded_drawing();
    // Another drawing with as many shapes, each moved.
    drawing::DrawingDocument other = drawing::DrawingDocument::from_json_or_empty(crowded);
    // The second drawing has the same number of shapes with the same tools and colours, so a kept
    // picture that looked only at the count would not notice the switch.
    for (DrawShape& s : other.shapes) {
        for (Point& p : s.points) p = {p.x + 15, p.y + 9};
    }
    write_text(vault_dir / "Other.draw", other.to_json_pretty());
    open_drawing(crowded);
    // The steps run one after another in a single window, each starting from the picture the step
    // before left behind. Their order is part of the test: "back", for one, returns to a view
    // whose picture was given up while the view was off the drawing.
    struct Step {
        const char* name;
        std::function<void(DrawingBoardWindowTest&)> run;
    } steps[] = {
        {"opened", [](auto&) {}},
        {"moved by whole pixels",
         [](auto& t) {
             t.set_view({7, -3}, 1.0f);
         }},
        {"moved further",
         [](auto& t) {
             t.set_view({-40, 25}, 1.0f);
         }},
        {"moved by a fraction",
         [](auto& t) {
             // The view moves by (0.5, 0.25) px. On a screen of scale 1 that is no whole number of
             // pixels, so shifting the old pixels cannot give the right picture.
             t.set_view({-39.5f, 25.25f}, 1.0f);
         }},
        {"moved off the drawing",
         [](auto& t) {
             // The shapes end around x = 1300, so a pan of -3000 leaves none in view. The picture
             // must be empty, and the search for an opaque pixel below then finds nothing to
             // compare.
             t.set_view({-3000, 25.25f}, 1.0f);
         }},
        {"back",
         [](auto& t) {
             t.set_view({-39.5f, 25.25f}, 1.0f);
         }},
        {"a stroke appended",
         [](auto& t) {
             t.tool(DrawTool::Pen);
             t.drag({t.screen(300, 240), t.screen(340, 280), t.screen(380, 240)});
         }},
        {"undone", [](auto& t) { ASSERT_TRUE(t.win().type_keys("ctrl-z")); }},
        {"redone and moved in one frame",
         [](auto& t) {
             ASSERT_TRUE(t.win().type_keys("ctrl-shift-z"));
             // No draw is called between the redo and this move, so the next frame has to deal
             // with an added shape and a shifted view together.
             t.set_view({-20.5f, 5.25f}, 1.0f);
         }},
        {"a box dragged frame by frame",
         [](auto& t) {
             t.tool(DrawTool::Select);
             ui::Point from = t.middle_of(t.shown_shape(DrawTool::Rect));
             t.drag({from,
                     {from.x + 16, from.y + 9},
                     {from.x + 32, from.y + 18},
                     {from.x - 60, from.y + 40}});
             ASSERT_TRUE(t.board().selected());
         }},
        {"a shape under others deleted",
         [](auto& t) {
             t.tool(DrawTool::Select);
             const DrawShape& arrow = t.shapes()[t.shown_shape(DrawTool::Arrow)];
             t.win().click_at(t.screen(arrow.points[0].x, arrow.points[0].y));
             // Shapes are crowded, so the click may pick another one that crosses the arrow's
             // start. The step needs some shape selected, not that very arrow.
             ASSERT_TRUE(t.board().selected());
             ASSERT_TRUE(t.win().type_keys("delete"));
         }},
        {"widened and dragged while the view moves",
         [](auto& t) {
             t.tool(DrawTool::Select);
             const DrawShape& box = t.shapes()[t.shown_shape(DrawTool::Circle)];
             t.win().click_at(t.screen(box.points[0].x, box.points[0].y));
             ASSERT_TRUE(t.board().selected());
             ASSERT_TRUE(t.win().click("draw-width-粗"));
             t.win().mouse_down(t.screen(box.points[0].x, box.points[0].y));
             // The view shifts while the button is down. The points below are computed with the
             // new pan, so in drawing coordinates the pointer still ends (30, 5) from the pressed
             // point.
             t.set_view({t.board().pan().x + 16, t.board().pan().y - 9}, 1.0f);
             t.win().mouse_move(t.screen(box.points[0].x + 30, box.points[0].y + 5),
                                ui::MouseButton::Left);
             t.win().mouse_up(t.screen(box.points[0].x + 30, box.points[0].y + 5));
         }},
        {"a shape erased",
         [](auto& t) {
             t.tool(DrawTool::Eraser);
             const DrawShape& first = t.shapes()[0];
             Point p = first.points[0];
             t.drag({t.screen(p.x, p.y), t.screen(p.x, p.y)});
         }},
        {"recoloured",
         [](auto& t) {
             t.tool(DrawTool::Select);
             const DrawShape& last = t.shapes().back();
             t.win().click_at(t.screen(last.points[0].x, last.points[0].y));
             ASSERT_TRUE(t.win().click("draw-color-0xcdd6f4"));
         }},
        {"zoomed at the pointer",
         [](auto& t) {
             t.win().scroll_at(t.screen(400, 300), {ui::ScrollDelta::Unit::Lines, {0, -1}});
         }},
        {"another drawing of as many shapes", [](auto& t) { t.open_other("Other.draw"); }},
        {"a denser screen",
         [](auto& t) {
             t.win().window().resize({1280, 820}, 1.5f);
         }},
        {"a smaller window",
         [](auto& t) {
             t.win().window().resize({1000, 700}, 1.5f);
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.run(*this);
        tw->draw();
        ASSERT_TRUE(board().surface_bounds());
        const auto& s = *board().surface_bounds();
        const float scale = tw->window().scale_factor();
        // Gives the picture's size and position in device pixels for this surface, scale and view.
        // Using the same placement for the fresh picture is what makes an exact comparison
        // possible.
        ShapePicturePlace place =
            shape_picture_place({{s.origin.x, s.origin.y}, {s.size.x, s.size.y}}, scale, board());
        drawing::ShapeRaster fresh(place.width, place.height);
        fresh.stroke_shapes(board().document(), 0, place.mapping, fresh.whole());
        const auto& kept = view().shape_layer.raster().pixels();
        ASSERT_EQ(kept.size(), fresh.pixels().size());
        size_t differ = 0;
        // Counts the differing pixels so that a failure reports one number instead of a message
        // per pixel. No tolerance is allowed: a moved or patched picture must equal a fresh one
        // bit for bit.
        for (size_t i = 0; i < kept.size(); ++i) differ += kept[i] != fresh.pixels()[i];
        EXPECT_EQ(differ, 0u);
        // The screen shows the picture: the middle of the first opaque
        // pixel on row 40 of the picture has its colour.
        const int row = 40;
        for (int x = 0; x < place.width; ++x) {
            uint32_t pixel = fresh.pixels()[static_cast<size_t>(row * place.width + x)];
            // A pixel with partial alpha is mixed with the board and the grid on screen, so only a
            // fully opaque one can be compared directly.
            if (pixel >> 24 != 0xff) continue;
            // From device pixels back to window units, aiming at the pixel's centre. With scale
            // 1.5 and a top of 60, row 40 gives (60 + 40.5) / 1.5 = 67.
            ui::Point at{(place.left + static_cast<float>(x) + 0.5f) / scale,
                         (place.top + static_cast<float>(row) + 0.5f) / scale};
            // The picture stores ARGB and the window answers in RGBA, so the colour moves up one
            // byte and the opaque alpha goes to the bottom.
            EXPECT_EQ(tw->pixel_at(at), (pixel << 8) | 0xff) << x;
            break;
        }
    }
}

// Frames repaint only where they changed: while the view or a shape is
// dragged, at zoom 1 and zoomed out, with labels, the grid and a
// selection on screen, each frame must look as if painted afresh.
TEST_F(DrawingBoardWindowTest, FramesOfADragPaintWhatAFullRepaintPaints) {
    open_drawing(crowded_drawing());
    const ombrix::testing::TempFolder pictures;
    const fs::path& dir = pictures.path();
    auto picture = [&](const std::string& name) {
        fs::path out = dir / name;
        EXPECT_TRUE(tw->save_png(out.string()));
        return QImage(QString::fromStdString(out.string()));
    };
    // Press, moves of 16 × 9 px each followed by its frame, release; each
    // frame compared with a full repaint.
    int n = 0;
    // Keeps the area repainted by the latest move, so that its size can be checked once the drag
    // is over.
    ui::Bounds repainted_area;
    auto drag = [&](ui::Point from, ui::MouseButton button) {
        tw->mouse_down(from, button);
        // Paints what the press itself changed, such as a new selection, so that the first move's
        // frame covers the move alone.
        tw->render();
        ui::Point at = from;
        for (int i = 0; i < 6; ++i) {
            // Four moves to the right and two back to the left, always downwards, so remains of an
            // earlier frame would show on either side.
            at = {at.x + (i < 4 ? 16.0f : -16.0f), at.y + 9.0f};
            tw->mouse_move(at, button);
            // The partial frame must be saved before the full repaint, which paints over whatever
            // it left wrong. Each move thus starts from a complete frame, and a mistake is
            // reported at the move that made it.
            repainted_area = tw->render();
            QImage repainted = picture(fmt::format("drawing-drag-{}-repainted.png", n));
            tw->render(true);
            QImage full = picture(fmt::format("drawing-drag-{}-full.png", n++));
            ASSERT_EQ(repainted.size(), full.size());
            // Qt's anti-aliased edge of the selection frame may round a
            // level or two differently where a repainted area cuts it;
            // anything left from an earlier frame differs by far more.
            const int worst = largest_channel_difference(repainted, full);
            EXPECT_LE(worst, 2) << "frame " << i;
        }
        tw->mouse_up(at, button);
        tw->draw();
        tw->render();
    };
    // At zoom 0.35 the 1200 by 700 drawing shrinks to about 420 by 245 px, so many more shapes
    // share each repainted area than at zoom 1.
    for (float zoom : {1.0f, 0.35f}) {
        SCOPED_TRACE(zoom);
        set_view({10, 5}, zoom);
        tw->draw();
        {
            SCOPED_TRACE("the view");
            auto s = *board().surface_bounds();
            drag({s.origin.x + s.size.x / 2, s.origin.y + s.size.y / 2}, ui::MouseButton::Middle);
        }
        {
            SCOPED_TRACE("a box");
            tool(DrawTool::Select);
            drag(middle_of(shown_shape(DrawTool::Rect)), ui::MouseButton::Left);
            EXPECT_TRUE(board().selected());
            // Moving one box repaints the screen around it (the few tiles
            // of the shapes' picture it crosses), not the whole board.
            auto s = *board().surface_bounds();
            // The limit is three quarters of the surface, checked on the last move's frame.
            EXPECT_LT(repainted_area.size.width * repainted_area.size.height,
                      s.size.x * s.size.y * 0.75f);
        }
        {
            SCOPED_TRACE("a label");
            const DrawShape& label = shapes()[shown_shape(DrawTool::Text)];
            // Six drawing units inward from the label's first point, so the press lands inside its
            // box and not on the border; at zoom 0.35 that is still about 2 px.
            drag(screen(label.points[0].x + 6, label.points[0].y + 6), ui::MouseButton::Left);
            EXPECT_TRUE(board().selected());
        }
    }
}

// A label's box: its fill inside, its border along the edge, blended over
// the board as the colours' alphas say; the selected label in its own look.
TEST_F(DrawingBoardWindowTest, LabelBoxesShowTheirFillAndBorder) {
    open_drawing(kSketch);
    ASSERT_TRUE(tw->click("draw-grid-btn"));  // nothing but the board under the box
    // Mixes one colour over another per channel. Fill 181825 at alpha 0xaa over 11111b gives red
    // 17 + 7 * 170 / 255 = 21.7, so 0x16, and 161622 in all.
    auto over = [](uint32_t under, uint32_t rgb, uint32_t alpha) {
        uint32_t out = 0;
        for (int shift : {16, 8, 0}) {
            float u = static_cast<float>((under >> shift) & 0xff);
            float c = static_cast<float>((rgb >> shift) & 0xff);
            out |=
                static_cast<uint32_t>(std::lround(u + (c - u) * static_cast<float>(alpha) / 255.0f))
                << shift;
        }
        return out;
    };
    // The plain look is checked first, because the selection made for the second row would stay.
    struct Case {
        const char* name;
        bool selected;
        uint32_t fill, fill_alpha, border, border_alpha;
    } cases[] = {
        {"plain", false, 0x181825, 0xaa, 0x45475a, 0x88},
        {"selected", true, 0x313244, 0xcc, 0x89b4fa, 0xff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.selected) {
            tool(DrawTool::Select);
            ASSERT_TRUE(tw->click("draw-text-shape-2"));
            tw->draw();
        }
        // The view moved so the box starts on a whole pixel.
        auto box = tw->find("draw-text-shape-2")->bounds;
        const Point pan = board().pan();
        // Shifts the pan by the fraction missing to a whole pixel: a box starting at 440.4 moves
        // by -0.4. Otherwise the thin border would spread over two pixels and the probes at its
        // centre would read a mixture. The bounds are fetched again below because the box has
        // moved.
        set_view({pan.x + std::round(box.origin.x) - box.origin.x,
                  pan.y + std::round(box.origin.y) - box.origin.y},
                 1.0f);
        box = tw->find("draw-text-shape-2")->bounds;
        const uint32_t fill = over(0x11111b, c.fill, c.fill_alpha);
        // The border lies over the fill and not over the bare board, so its alpha is applied to
        // the colour just computed.
        const uint32_t edge = over(fill, c.border, c.border_alpha);
        // One point well inside, one in the middle of the left edge, one in the middle of the top
        // edge, and one just outside, where the board must show unchanged.
        struct Probe {
            ui::Point at;
            uint32_t rgb;
        } probes[] = {
            {{box.origin.x + 3.5f, box.origin.y + 2.5f}, fill},
            {{box.origin.x + 0.5f, box.origin.y + box.size.height / 2}, edge},
            {{box.origin.x + box.size.width / 2, box.origin.y + 0.5f}, edge},
            {{box.origin.x - 1.5f, box.origin.y + box.size.height / 2}, 0x11111b},
        };
        for (const auto& p : probes) {
            uint32_t got = tw->pixel_at(p.at) >> 8;
            for (int shift : {16, 8, 0}) {
                EXPECT_NEAR((got >> shift) & 0xff, (p.rgb >> shift) & 0xff, 2)
                    << p.at.x << "," << p.at.y;
            }
        }
    }
}

TEST_F(DrawingBoardWindowTest, ExportCopyAndConvert) {
    open_drawing(kSketch);
    ASSERT_TRUE(tw->click("draw-export-svg-btn"));
    fs::path svg = vault_dir / "_exports" / "Sketch.svg";
    ASSERT_TRUE(fs::exists(svg));
    // The expected text comes from the board's own document with the dark background, which is the
    // one a new board starts with.
    EXPECT_EQ(read_text(svg), board().document().to_svg_with_bg(drawing::DrawingBackground::Dark));

    ASSERT_TRUE(tw->click("draw-copy-wikilink-btn"));
    EXPECT_EQ(clipboard->text(), "![[Sketch.draw]]");
    EXPECT_EQ(w().feedback->status_message, "已复制嵌入语法 ![[Sketch.draw]] 到剪贴板");

    // A canvas of the drawing's name already exists: it is kept, and the
    // conversion takes the next free name.
    const std::string mine = R"({"nodes":[],"edges":[]})";
    write_text(vault_dir / "Sketch.canvas", mine);
    ASSERT_TRUE(tw->click("draw-to-canvas-btn"));
    tw->draw();
    EXPECT_EQ(read_text(vault_dir / "Sketch.canvas"), mine);
    EXPECT_EQ(w().doc->view_kind, ViewKind::Canvas);
    // The test does not fix the new name. It requires a file in the same folder that is not the
    // existing canvas, and the status message must name that file.
    fs::path made = w().doc->path;
    EXPECT_NE(made, vault_dir / "Sketch.canvas");
    EXPECT_EQ(made.parent_path(), vault_dir);
    EXPECT_NE(read_text(made).find("draw-node-1"), std::string::npos);
    EXPECT_EQ(w().feedback->status_message,
              fmt::format("已将草图转换为结构化白板 {}.canvas", made.stem().string()));
}

TEST_F(DrawingBoardWindowTest, AFailedConversionOpensNothingAndSaysWhy) {
    // A drawing whose name leaves no room for ".canvas" in a file name.
    std::string name(250, 'x');
    name.append(".draw");
    drawing_path = vault_dir / name;
    open_drawing(kSketch);
    ASSERT_EQ(w().doc->view_kind, ViewKind::Drawing);
    ASSERT_TRUE(tw->click("draw-to-canvas-btn"));
    EXPECT_EQ(w().doc->view_kind, ViewKind::Drawing);
    EXPECT_EQ(w().doc->path, drawing_path);
    EXPECT_TRUE(w().feedback->status_message.starts_with("转换为白板失败: "))
        << w().feedback->status_message;
}

TEST_F(DrawingBoardWindowTest, AnUnreadableDrawingOpensReadOnlyAndIsNeverOverwritten) {
    const std::string broken = R"({"shapes": [{"tool": "pen", "points": [], "color": 1,
        "stroke_width": 1}]})";
    // The text is well-formed JSON, yet the reader refuses it as a drawing. The board then holds
    // no shapes, and saving that empty state would wipe the file.
    open_drawing(broken);
    EXPECT_TRUE(board().read_only());
    ASSERT_TRUE(tw->find("drawing-board-notice"));
    EXPECT_NE(w().feedback->status_message.find("只读"), std::string::npos);
    // Three ways to cause a write are tried in turn: a stroke, the clear button and the save key.
    // The file must keep its exact bytes after all of them.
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
    EXPECT_TRUE(w().feedback->status_message.starts_with("保存失败: "))
        << w().feedback->status_message;
    EXPECT_TRUE(tw->find("drawing-board-notice"));
    fs::remove_all(drawing_path);
    // Each save writes the whole drawing, so the next successful one also brings the earlier
    // stroke to disk: the sketch's three shapes and both strokes make five.
    drag({screen(500, 400), screen(540, 400)});
    EXPECT_EQ(w().feedback->status_message, "已自动保存");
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
    // The bar is gone from the screen, so the preset is applied on the board directly and the
    // board is drained afterwards. With no label being edited any more, the preset must not reach
    // the drawing opened last.
    update([](AppWindow& win, auto& cx) {
        drawing_board_view(win)->board.apply_text_preset("TODO 待办");
        drain_drawing_board(win, nullptr, cx);
    });
    EXPECT_EQ(read_text(other), other_text);
}

TEST_F(DrawingBoardWindowTest, Screenshots) {
    struct Shot {
        const char* name;
        std::string text;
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
        {"crowded", crowded_drawing(), [](auto&) {}},
        {"crowded-zoomed-out", crowded_drawing(),
         [](auto& t) {
             t.set_view({40.5f, 30.25f}, 0.3f);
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
            // The toggle flips the theme instead of setting it, so this counts on `open_drawing`
            // starting in the dark theme each time.
            if (light) update([](AppWindow& win, auto& cx) { toggle_theme(win, cx); });
            s.setup(*this);
            save_shot(fmt::format("drawing-{}-{}.png", s.name, light ? "light" : "dark"));
        }
    }
    // The last shot pressed the background button once under the light window theme and ended on
    // light. The board's background is thus its own setting, which the theme toggle had left dark.
    EXPECT_EQ(tw->find("draw-bg-btn")->text, "☀️ 浅底");
}

// The crowded drawing on high-density screens, close up and zoomed out.
TEST_F(DrawingBoardWindowTest, ScreenshotsAtHighDensity) {
    for (float scale : {1.5f, 2.0f}) {
        open_drawing(crowded_drawing());
        // The logical size stays the same for both scales while the number of device pixels grows,
        // so the shots differ in sharpness and not in layout.
        tw->window().resize({1280, 820}, scale);
        tw->draw();
        save_shot(fmt::format("drawing-crowded-x{}.png", scale));
        // No draw is needed after this, because `save_shot` draws before it saves.
        set_view({40.5f, 30.25f}, 0.3f);
        save_shot(fmt::format("drawing-crowded-zoomed-out-x{}.png", scale));
    }
}

}  // namespace
}  // namespace ombrix::app::testing::drawing_board_window_test
