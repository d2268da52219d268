// Repainting only where a frame differs from the last one: which areas are
// repainted, and that the picture is the one a full repaint gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/ui/test_window.hpp"
#include "ombrix/ui/ui.hpp"
#include "scene_damage.hpp"

namespace repaint_test {

using namespace ombrix::ui;

namespace {

// Two tests hand scene_damage a list of ops before and after a change, then probe the returned
// rectangles at chosen points. The third goes through App and TestWindow: a shared board is drawn,
// changed and drawn again in one window, and its saved PNG must match, byte for byte, that of a
// window opened after the change. kScreen goes into each op that box() makes, and the boxes of the
// first two tests lie inside it.
const Bounds kScreen{{0, 0}, {400, 300}};

DrawOp box(float x, float y, float w, float h, std::uint32_t color) {
    Bounds b{{x, y}, {w, h}};
    return {PaintQuad{b, {}, rgb(color), {}, {}}, kScreen, {}, b};
}

// A row of ten boxes along the top, 30 px apart.
std::vector<DrawOp> row() {
    // Box i spans x from 40 * i to 40 * i + 30, so its centre is at (40 * i + 15, 15): box 8 is
    // probed at (335, 15).
    std::vector<DrawOp> ops;
    for (int i = 0; i < 10; ++i) ops.push_back(box(i * 40.0f, 0, 30, 30, 0x223344));
    return ops;
}

// An empty list covers nothing, so the unchanged case passes its kept points when no rectangles
// come back.
bool covers(const std::vector<Bounds>& rects, Point p) {
    for (const Bounds& r : rects)
        if (r.contains(p)) return true;
    return false;
}

// A view that calls build on each render, so whatever the closure captured by pointer is read anew
// each time.
struct Scripted {
    std::function<AnyElement(Window&)> build;
    AnyElement render(Window& w, Context<Scripted>&) { return build(w); }
};

// Binary mode keeps the bytes untranslated. A file that can't be opened reads as an empty string,
// so callers must know that the save succeeded before comparing two results.
std::string file_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(SceneDamage, OnlyOpsWithoutAnEqualPartnerInOrderAreRepainted) {
    struct Case {
        const char* name;
        std::vector<DrawOp> before;
        std::function<void(std::vector<DrawOp>&)> change;
        // Points that some rectangle must contain. A moved box needs two, one where it was and one
        // where it is now.
        std::vector<Point> repainted;
        // Points that no rectangle may contain; these catch damage that is correct but too large.
        std::vector<Point> kept;
    };
    // The pair lands at indices 10 and 11, behind the ten boxes of row(), and overlaps from 120 to
    // 150 on both axes.
    auto with_pair = [](std::uint32_t under, std::uint32_t over) {
        std::vector<DrawOp> ops = row();
        ops.push_back(box(100, 100, 50, 50, under));
        ops.push_back(box(120, 120, 50, 50, over));
        return ops;
    };
    const std::vector<Case> cases = {
        {"nothing changed", row(), [](auto&) {}, {}, {{15, 15}, {375, 15}}},
        {"two boxes far apart recoloured: not the boxes between",
         row(),
         [](auto& ops) {
             ops[1] = box(40, 0, 30, 30, 0xff0000);
             ops[8] = box(320, 0, 30, 30, 0xff0000);
         },
         {{55, 15}, {335, 15}},
         {{95, 15}, {215, 15}, {295, 15}}},
        {"a box moved down keeps its place in the list",
         row(),
         [](auto& ops) { ops[4] = box(160, 100, 30, 30, 0x223344); },
         {{175, 15}, {175, 115}},
         {{135, 15}, {215, 15}}},
        {"a box removed and one added",
         row(),
         [](auto& ops) {
             // The erase shifts later boxes down by one, so the insert lands between those at x
             // 240 and 280. The box at 240 goes from index 6 to 5 yet must not be repainted: order
             // counts, not index.
             ops.erase(ops.begin() + 2);
             ops.insert(ops.begin() + 6, box(200, 200, 20, 20, 0x00ff00));
         },
         {{95, 15}, {210, 210}},
         {{55, 15}, {135, 15}, {255, 15}}},
        {"a box drawn last instead of first",
         row(),
         [](auto& ops) {
             // Copied before the erase, which moves the next box into slot 0. The other nine keep
             // their relative order.
             DrawOp first = ops[0];
             ops.erase(ops.begin());
             ops.push_back(first);
         },
         {{15, 15}},
         {{55, 15}, {375, 15}}},
        {"two overlapping boxes swap places in the list",
         with_pair(0xff0000, 0x0000ff),
         [](auto& ops) { std::swap(ops[10], ops[11]); },
         // Where they overlap; the rest of one of them paints alike.
         {{110, 110}, {130, 130}},
         {{15, 15}, {375, 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DrawOp> after = c.before;
        c.change(after);
        auto rects = scene_damage(c.before, after);
        EXPECT_LE(rects.size(), kMaxDamageRects);
        for (Point p : c.repainted) EXPECT_TRUE(covers(rects, p)) << p.x << "," << p.y;
        for (Point p : c.kept) EXPECT_FALSE(covers(rects, p)) << p.x << "," << p.y;
    }
}

TEST(SceneDamage, ManyChangesAreMergedIntoFewRectanglesThatCoverThemAll) {
    std::vector<DrawOp> before, after;
    for (int i = 0; i < 40; ++i) {
        // Eight columns by five rows at a 50 px pitch: box 13 sits at (250, 50). Each box changes
        // colour, giving 40 separate changes.
        before.push_back(box((i % 8) * 50.0f, (i / 8) * 50.0f, 20, 20, 0x111111));
        after.push_back(box((i % 8) * 50.0f, (i / 8) * 50.0f, 20, 20, 0x222222));
    }
    auto rects = scene_damage(before, after);
    EXPECT_LE(rects.size(), kMaxDamageRects);
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(covers(rects, {(i % 8) * 50.0f + 10, (i / 8) * 50.0f + 10})) << i;
    }
    // Each pair is checked once; disjoint rectangles mean that no area is repainted twice.
    for (std::size_t a = 0; a < rects.size(); ++a) {
        for (std::size_t b = a + 1; b < rects.size(); ++b) {
            EXPECT_FALSE(rects[a].intersects(rects[b]));
        }
    }
}

TEST(Painting, RepaintingWhatChangedGivesThePictureOfAFullRepaint) {
    // Each case draws a board of overlapping boxes, changes it, and
    // compares the window repainted where it changed with a window that
    // painted the changed board afresh.
    struct Board {
        std::vector<std::pair<Bounds, std::uint32_t>> boxes;  // painted in order
        bool rounded = false;
    };
    struct Case {
        const char* name;
        std::function<void(Board&)> change;
    };
    auto start = [] {
        Board b;
        for (int i = 0; i < 12; ++i) {
            // The pitch of 45 by 40 is smaller than the 60 by 50 boxes, so neighbours overlap and
            // paint order shows. The colour steps never carry between channels: box 11 gets
            // 0x99bffb.
            b.boxes.push_back({{{10.0f + (i % 4) * 45.0f, 10.0f + (i / 4) * 40.0f}, {60, 50}},
                               0x203040u + static_cast<std::uint32_t>(i) * 0x0b0d11u});
        }
        return b;
    };
    const std::vector<Case> cases = {
        {"a box dragged across others",
         [](Board& b) {
             // The box keeps its index, so later boxes still paint over it at the new place.
             b.boxes[5].first.origin = {150, 90};
         }},
        {"a box raised to the top",
         [](Board& b) {
             auto top = b.boxes[1];
             b.boxes.erase(b.boxes.begin() + 1);
             b.boxes.push_back(top);
         }},
        {"a box removed, another recoloured",
         [](Board& b) {
             b.boxes.erase(b.boxes.begin() + 3);
             // After the erase, index 9 holds the box that started as number 10.
             b.boxes[9].second = 0xffcc00;
         }},
        {"corners rounded everywhere", [](Board& b) { b.rounded = true; }},
        {"far corners changed",
         [](Board& b) {
             b.boxes.front().second = 0xff0000;
             b.boxes.back().first.origin = {170, 110};
         }},
    };
    const auto dir = std::filesystem::temp_directory_path() / "ombrix_ui_repaint";
    std::filesystem::create_directories(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app({.manual_clock = true});
        // The view's closure and this loop share one Board, so c.change alters what the next build
        // reads.
        auto board = std::make_shared<Board>(start());
        auto view = app.make_value(Scripted{[board](Window&) {
            Div root = div().size_full().relative().bg(rgb(0x101010));
            for (const auto& [bounds, color] : board->boxes) {
                Div d = div()
                            .absolute()
                            .left(px(bounds.origin.x))
                            .top(px(bounds.origin.y))
                            .w(px(bounds.size.width))
                            .h(px(bounds.size.height))
                            .bg(rgb(color))
                            .border_1()
                            .border_color(rgb(0xeeeeee));
                if (board->rounded) d.rounded(px(8));
                root.child(std::move(d));
            }
            return root;
        }});
        TestWindow incremental(app, view, {240, 180});
        // Puts the old board in the window first; without this there would be no earlier frame to
        // differ from.
        incremental.render();
        c.change(*board);
        incremental.draw();
        incremental.render();
        TestWindow fresh(app, view, {240, 180});
        // Both saves must succeed before the comparison, since the file names are reused and a
        // failed save could leave the previous case's picture to be read.
        ASSERT_TRUE(incremental.save_png((dir / "incremental.png").string()));
        ASSERT_TRUE(fresh.save_png((dir / "fresh.png").string()));
        EXPECT_TRUE(file_bytes(dir / "incremental.png") == file_bytes(dir / "fresh.png"));
    }
}
}  // namespace repaint_test
