// Cached views: a frame after one of them notified lays out and renders
// only that one, paints the pixels a full rebuild paints, and the reused
// ones keep answering the pointer, keys and hover.

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/ui/test_window.hpp"
#include "ombrix/ui/ui.hpp"

using namespace ombrix::ui;

namespace {

// A column with a button (counting clicks), a key handler and a scrolling
// list of hover-styled rows.
struct Panel {
    static constexpr bool kCachedView = true;
    std::string name;
    int clicks = 0;
    int rows = 30;
    std::string typed;
    FocusHandle focus;
    int* renders = nullptr;
    bool animating = false;  // asks for another frame while it is drawn

    AnyElement render(Window& window, Context<Panel>& cx) {
        if (renders) ++*renders;
        if (animating) window.refresh();
        Div list = div().id(name + "-list").flex_1().overflow_y_scroll().flex_col();
        for (int i = 0; i < rows; ++i) {
            list.child(div()
                           .id(name + "-row-" + std::to_string(i))
                           .h(20)
                           .flex_shrink_0()
                           .px(4)
                           .hover([](StyleBuilder& s) { s.bg(rgb(0x585b70)); })
                           .child(name + " row " + std::to_string(i)));
        }
        return div()
            .id(name)
            .w(130)
            .h_full()
            .flex_col()
            .bg(rgb(0x1e1e2e))
            .track_focus(focus)
            .key_context("Panel")
            .on_key_down(
                cx.listener([](Panel& p, const KeyDownEvent& e, Window&, Context<Panel>& cx) {
                    p.typed += e.keystroke.key;
                    cx.notify();
                    cx.stop_propagation();
                }))
            .child(div()
                       .id(name + "-button")
                       .h(24)
                       .flex_shrink_0()
                       .bg(rgb(0x313244))
                       .child(name + " " + std::to_string(clicks) + " " + typed)
                       .on_click(cx.listener(
                           [](Panel& p, const ClickEvent&, Window&, Context<Panel>& cx) {
                               ++p.clicks;
                               cx.notify();
                           })))
            .child(std::move(list));
    }
};

// Three panels side by side and, when open, a box over them.
struct Board {
    std::vector<Entity<Panel>> panels;
    std::string banner;
    bool overlay = false;
    float panel_gap = 4;

    AnyElement render(Window&, Context<Board>&) {
        Div row = div().id("panels").size_full().flex_row().gap(panel_gap);
        for (const auto& p : panels) row.child(p);
        Div root = div()
                       .id("board")
                       .size_full()
                       .relative()
                       .bg(rgb(0x11111b))
                       .text_color(rgb(0xcdd6f4))
                       .text_size(px(13))
                       .child(std::move(row));
        if (overlay) {
            root.child(div()
                           .id("overlay")
                           .absolute()
                           .left(60)
                           .top(40)
                           .w(200)
                           .h(60)
                           .bg(rgb(0x89b4fa))
                           .text_color(rgb(0x11111b))
                           .child(banner));
        }
        return root;
    }
};

struct Fixture {
    App app{{.manual_clock = true}};
    std::vector<int> renders = std::vector<int>(3, 0);
    Entity<Board> board;
    std::unique_ptr<TestWindow> cached, full;

    Fixture() {
        Board b;
        for (int i = 0; i < 3; ++i) {
            Panel p;
            p.name = std::string(1, static_cast<char>('a' + i));
            p.focus = app.focus_handle();
            p.renders = &renders[static_cast<std::size_t>(i)];
            b.panels.push_back(app.make_value(std::move(p)));
        }
        board = app.make_value(std::move(b));
        cached = std::make_unique<TestWindow>(app, board, Size{420, 240});
        full = std::make_unique<TestWindow>(app, board, Size{420, 240});
        full->window().set_view_caching(false);
        cached->draw();
        full->draw();
    }

    Entity<Panel> panel(int i) { return board.read(app).panels[static_cast<std::size_t>(i)]; }
    template <typename F>
    void update_panel(int i, F f) {
        panel(i).update(app, [&](Panel& p, Context<Panel>& cx) {
            f(p);
            cx.notify();
        });
    }
    void reset_renders() { std::fill(renders.begin(), renders.end(), 0); }

    // Both windows draw what they need; the cached one's pixels must be the
    // full rebuild's.
    void expect_same_pixels(const std::string& name) {
        auto dir = std::filesystem::temp_directory_path() / "ombrix_ui_cached_views";
        std::filesystem::create_directories(dir);
        auto a = (dir / (name + "-cached.png")).string(), b = (dir / (name + "-full.png")).string();
        ASSERT_TRUE(cached->save_png(a));
        ASSERT_TRUE(full->save_png(b));
        QImage ia(QString::fromStdString(a)), ib(QString::fromStdString(b));
        ASSERT_FALSE(ia.isNull());
        EXPECT_TRUE(ia == ib) << name << ": " << a << " differs from " << b;
    }
};

}  // namespace

TEST(CachedViews, NotifyingOneViewLaysOutOnlyThatView) {
    Fixture f;
    Window& w = f.cached->window();
    const std::size_t all_nodes = f.full->window().layout_engine().node_count();

    // Nothing notified: all three panels stand for themselves.
    f.reset_renders();
    f.cached->draw();
    EXPECT_EQ(w.reused_view_count(), 3u);
    EXPECT_EQ(f.renders, (std::vector<int>{0, 0, 0}));
    const std::size_t reused_nodes = w.layout_engine().node_count();
    EXPECT_LT(reused_nodes, 10u) << "only the board's own nodes and one per panel";

    // One panel notified: only its nodes are requested again.
    f.update_panel(1, [](Panel& p) { p.typed = "changed"; });
    f.full->draw_if_needed();
    f.reset_renders();
    f.cached->draw_if_needed();
    EXPECT_EQ(f.renders, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(w.reused_view_count(), 2u);
    EXPECT_EQ(w.frame_passes(), 1u);
    const std::size_t per_panel = (all_nodes - reused_nodes) / 3 + 1;
    EXPECT_EQ(w.layout_engine().node_count(), reused_nodes + per_panel - 1);
    f.expect_same_pixels("one-notified");
    EXPECT_EQ(f.cached->find("b-button")->text, "b 0 changed");
}

TEST(CachedViews, ReusedViewsPaintWhatAFullRebuildPaintsAfterEachChange) {
    struct Case {
        const char* name;
        std::function<void(Fixture&)> change;
    };
    const std::vector<Case> cases{
        {"nothing", [](Fixture&) {}},
        {"panel text", [](Fixture& f) { f.update_panel(2, [](Panel& p) { p.typed = "xyz"; }); }},
        {"overlay over reused panels",
         [](Fixture& f) {
             f.board.update(f.app, [](Board& b, Context<Board>& cx) {
                 b.overlay = true;
                 b.banner = "palette";
                 cx.notify();
             });
         }},
        {"banner typed",
         [](Fixture& f) {
             f.board.update(f.app, [](Board& b, Context<Board>& cx) {
                 b.banner += "!";
                 cx.notify();
             });
         }},
        {"panels moved by the board",
         [](Fixture& f) {
             f.board.update(f.app, [](Board& b, Context<Board>& cx) {
                 b.panel_gap = 12;
                 cx.notify();
             });
         }},
        {"hover over a reused row",
         [](Fixture& f) {
             auto p = f.cached->center_of("a-row-3");
             f.cached->mouse_move(*p);
             f.full->mouse_move(*p);
         }},
        {"hover moves to another panel",
         [](Fixture& f) {
             auto p = f.cached->center_of("c-row-5");
             f.cached->mouse_move(*p);
             f.full->mouse_move(*p);
         }},
        {"list scrolled",
         [](Fixture& f) {
             f.cached->scroll("b-list", {0, 90});
             f.full->scroll("b-list", {0, 90});
         }},
        {"window resized",
         [](Fixture& f) {
             f.cached->window().resize({400, 230}, 1);
             f.full->window().resize({400, 230}, 1);
         }},
        {"more rows", [](Fixture& f) { f.update_panel(0, [](Panel& p) { p.rows = 3; }); }},
    };
    Fixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(f);
        f.expect_same_pixels(std::string("case-") + c.name);
        // Drawn again with nothing changed: the same again.
        f.cached->draw();
        f.expect_same_pixels(std::string("case-again-") + c.name);
    }
}

TEST(CachedViews, ReusedViewsKeepTheirListenersFocusAndKeys) {
    Fixture f;
    f.cached->draw();  // every panel reused
    ASSERT_EQ(f.cached->window().reused_view_count(), 3u);

    // A click reaches a reused panel's button, twice (listeners come back
    // after each reuse).
    EXPECT_TRUE(f.cached->click("c-button"));
    f.cached->draw();
    EXPECT_TRUE(f.cached->click("c-button"));
    EXPECT_EQ(f.panel(2).read(f.app).clicks, 2);
    EXPECT_EQ(f.cached->find("c-button")->text, "c 2 ");

    // Focus moves into a reused panel by a click; keys go to it.
    f.cached->draw();
    f.cached->click("a-row-1");
    auto focus = f.panel(0).read(f.app).focus;
    EXPECT_TRUE(focus.is_focused(f.cached->window()));
    f.cached->draw();
    f.cached->type_keys("q w");
    EXPECT_EQ(f.panel(0).read(f.app).typed, "qw");
    f.cached->draw();
    EXPECT_EQ(f.cached->window().focused_key_contexts(), (std::vector<std::string>{"Panel"}));
    f.full->mouse_move(*f.cached->center_of("a-row-1"));
    f.expect_same_pixels("after-keys");
}

TEST(CachedViews, AViewAskingForFramesWhileDrawnIsDrawnEachFrame) {
    Fixture f;
    f.update_panel(1, [](Panel& p) { p.animating = true; });
    f.cached->draw();
    f.reset_renders();
    f.cached->draw();
    f.cached->draw();
    EXPECT_EQ(f.renders, (std::vector<int>{0, 2, 0}));
}

TEST(CachedViews, CachingOffDrawsEveryView) {
    Fixture f;
    f.reset_renders();
    f.full->draw();
    EXPECT_EQ(f.full->window().reused_view_count(), 0u);
    EXPECT_EQ(f.renders, (std::vector<int>{1, 1, 1}));
}
