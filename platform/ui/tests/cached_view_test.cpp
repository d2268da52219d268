// Cached views and cached subtrees: a frame after one of them notified (or
// changed version) lays out and renders only that one, paints the pixels a
// full rebuild paints, and the reused ones keep answering the pointer, keys
// and hover.

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/testing/process_temp_dir.hpp"
#include "ombrix/ui/cached_subtree.hpp"
#include "ombrix/ui/test_window.hpp"
#include "ombrix/ui/ui.hpp"

namespace cached_view_test {

using namespace ombrix::ui;

namespace {

// A column with a button (counting clicks), a key handler and a scrolling
// list of hover-styled rows.
struct Panel {
    // Board and Shell have no such member. The tests count 3 reused views for a board with three
    // panels, so the board itself is not among them.
    static constexpr bool kCachedView = true;
    std::string name;
    int clicks = 0;
    int rows = 30;
    std::string typed;
    FocusHandle focus;
    // Borrowed from the fixture and may be null. The counter has to outlive every render of the
    // panel.
    int* renders = nullptr;
    bool animating = false;  // asks for another frame while it is drawn

    // Ids all start with `name`, so several panels can sit in one window and a test can still look
    // up one part, such as "b-button".
    AnyElement render(Window& window, Context<Panel>& cx) {
        if (renders) ++*renders;
        // Called during the panel's own render, this keeps just this panel from being reused in
        // the next frame; its neighbours still are.
        if (animating) window.refresh();
        Div list = div().id(name + "-list").flex_1().overflow_y_scroll().flex_col();
        // Thirty rows of 20 px make 600 px, far more than a 240 px window leaves under the 24 px
        // button, so the list can scroll. Without flex_shrink_0 the column could squeeze the rows
        // to fit instead of overflowing.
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
                    // The button's label is built from `typed` in render, so without this notify a
                    // cached panel would be reused with its old label.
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
        // The child is the entity, not an element built from it, which leaves the window to decide
        // whether the panel is rendered or reused.
        for (const auto& p : panels) row.child(p);
        Div root = div()
                       .id("board")
                       .size_full()
                       .relative()
                       .bg(rgb(0x11111b))
                       .text_color(rgb(0xcdd6f4))
                       .text_size(px(13))
                       .child(std::move(row));
        // Added after the row, so it paints over the panels. It spans x 60 to 260: with the 4 px
        // gap that covers parts of the first panel (0 to 130) and the second (134 to 264), but not
        // the third, which starts at 268.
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

// One board shown in two windows, the second with view caching off, so its pixels are the
// reference for the first. Both windows render the same panel entities and so add to the same
// counters. `app` is declared first and is therefore destroyed last, after the handles and windows
// that use it.
struct Fixture {
    App app{{.manual_clock = true}};
    // Sized once, because the panels keep pointers to its elements. Growing it would leave those
    // pointers dangling.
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
        // Caching is switched off before the draw below, so the reference window starts out with a
        // frame in which every panel was rendered.
        full->window().set_view_caching(false);
        cached->window().draw();
        full->draw();
    }

    Entity<Panel> panel(int i) { return board.read(app).panels[static_cast<std::size_t>(i)]; }
    template <typename F>
    void update_panel(int i, F f) {
        // The notify comes with every edit, since a cached panel is rendered again only once it
        // has been notified.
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
        // A failed ASSERT returns from this helper only; the calling test is marked failed but
        // carries on.
        ASSERT_TRUE(cached->save_png(a));
        ASSERT_TRUE(full->save_png(b));
        QImage ia(QString::fromStdString(a)), ib(QString::fromStdString(b));
        // Two null images compare equal, so without this check two unreadable files would pass as
        // a match. Checking one side is enough, since a null image differs from a loaded one.
        ASSERT_FALSE(ia.isNull());
        EXPECT_TRUE(ia == ib) << name << ": " << a << " differs from " << b;
    }
};

}  // namespace

TEST(CachedViews, NotifyingOneViewLaysOutOnlyThatView) {
    Fixture f;
    Window& w = f.cached->window();
    // The full window lays out the same tree without reuse, which gives the node count to measure
    // savings against.
    const std::size_t all_nodes = f.full->window().layout_engine().node_count();

    // Nothing notified: all three panels stand for themselves.
    f.reset_renders();
    // A plain draw, not draw_if_needed, because nothing has been notified and the test still wants
    // a frame.
    f.cached->window().draw();
    EXPECT_EQ(w.reused_view_count(), 3u);
    EXPECT_EQ(f.renders, (std::vector<int>{0, 0, 0}));
    const std::size_t reused_nodes = w.layout_engine().node_count();
    EXPECT_LT(reused_nodes, 10u) << "only the board's own nodes and one per panel";

    // Reused for a few frames more.
    for (int i = 0; i < 3; ++i) f.cached->window().draw();

    // One panel notified: only its nodes are requested again.
    f.update_panel(1, [](Panel& p) { p.typed = "changed"; });
    // The full window draws before the counters are reset. Drawn after the reset, it would add one
    // render per panel and the counts would read 1, 2, 1 instead of 0, 1, 0.
    f.full->draw_if_needed();
    f.reset_renders();
    f.cached->draw_if_needed();
    EXPECT_EQ(f.renders, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(w.reused_view_count(), 2u);
    EXPECT_EQ(w.frame_passes(), 1u);
    // A full tree has the board's nodes plus three whole panels; a reused one has the board's
    // nodes plus one node per panel. With 2 board nodes and 40 per panel that is 122 and 5, and
    // (122 - 5) / 3 + 1 gives back 40. Rendering one panel swaps its single node for 40, hence 5 +
    // 40 - 1 = 44.
    const std::size_t per_panel = (all_nodes - reused_nodes) / 3 + 1;
    EXPECT_EQ(w.layout_engine().node_count(), reused_nodes + per_panel - 1);
    // The layout engine computed no more than a full rebuild computes: the
    // notified panel's changed path (its unchanged rows from the layout
    // cache, kept while the panel was reused) and nothing of the others.
    const auto& stats = w.layout_engine().stats();
    const auto& full_stats = f.full->window().layout_engine().stats();
    // The upper bounds below would also hold if no layout had run at all; this rules that out.
    EXPECT_GT(stats.computed, 0u);
    EXPECT_LE(stats.computed, full_stats.computed);
    EXPECT_LE(stats.measure_calls, full_stats.measure_calls);
    f.expect_same_pixels("one-notified");
    EXPECT_EQ(f.cached->find("b-button")->text, "b 0 changed");
}

TEST(CachedViews, ReusedViewsPaintWhatAFullRebuildPaintsAfterEachChange) {
    struct Case {
        const char* name;
        std::function<void(Fixture&)> change;
    };
    // The cases run in order on one fixture and their changes add up, so moving or removing one
    // alters what the later ones test.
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
                 // Shows on screen because the case before left the overlay open; the banner now
                 // reads "palette!".
                 b.banner += "!";
                 cx.notify();
             });
         }},
        {"panels moved by the board",
         [](Fixture& f) {
             f.board.update(f.app, [](Board& b, Context<Board>& cx) {
                 // Three 130 px panels with two gaps go from 398 px to 414 px, still inside the
                 // 420 px window. The panels keep their size while the second moves by 8 px and
                 // the third by 16, so reused content has to be painted at a new place.
                 b.panel_gap = 12;
                 cx.notify();
             });
         }},
        {"hover over a reused row",
         [](Fixture& f) {
             // The point is looked up once and sent to both windows. Each has its own pointer
             // position, and moving only one would make the images differ for the wrong reason.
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
        f.cached->window().draw();
        // The first comparison may have rendered panels anew, while this frame can reuse what that
        // one produced, so it checks the reuse path for the same state.
        f.expect_same_pixels(std::string("case-again-") + c.name);
    }
}

TEST(CachedViews, ReusedViewsKeepTheirListenersFocusAndKeys) {
    Fixture f;
    f.cached->window().draw();  // every panel reused
    ASSERT_EQ(f.cached->window().reused_view_count(), 3u);

    // A click reaches a reused panel's button, twice (listeners come back
    // after each reuse).
    EXPECT_TRUE(f.cached->click("c-button"));
    f.cached->window().draw();
    EXPECT_TRUE(f.cached->click("c-button"));
    EXPECT_EQ(f.panel(2).read(f.app).clicks, 2);
    // The label ends in a space because the separator before `typed` is always added, and `typed`
    // is still empty here.
    EXPECT_EQ(f.cached->find("c-button")->text, "c 2 ");

    // Focus moves into a reused panel by a click; keys go to it.
    f.cached->window().draw();
    // The row tracks no focus itself; the click focuses the panel around it, which does.
    f.cached->click("a-row-1");
    auto focus = f.panel(0).read(f.app).focus;
    EXPECT_TRUE(focus.is_focused(f.cached->window()));
    f.cached->window().draw();
    // Two keystrokes separated by a space. The space is not a key of its own, so the handler
    // appends "q" and then "w".
    f.cached->type_keys("q w");
    EXPECT_EQ(f.panel(0).read(f.app).typed, "qw");
    f.cached->window().draw();
    // A single entry, because only the panel sets a key context and the board around it sets none.
    EXPECT_EQ(f.cached->window().focused_key_contexts(), (std::vector<std::string>{"Panel"}));
    // The click left the cached window's pointer on this row. Without the same move here, the
    // row's hover background would show in one image only.
    f.full->mouse_move(*f.cached->center_of("a-row-1"));
    f.expect_same_pixels("after-keys");
}

TEST(CachedViews, AViewAskingForFramesWhileDrawnIsDrawnEachFrame) {
    Fixture f;
    f.update_panel(1, [](Panel& p) { p.animating = true; });
    // Uses up the render owed to the notify above, so the two counted frames below can be
    // explained only by the panel's own refresh calls.
    f.cached->window().draw();
    f.reset_renders();
    f.cached->window().draw();
    f.cached->window().draw();
    // One render per frame for the animating panel and none for its neighbours.
    EXPECT_EQ(f.renders, (std::vector<int>{0, 2, 0}));
}

TEST(CachedViews, CachingOffDrawsEveryView) {
    Fixture f;
    f.reset_renders();
    // No panel has been notified since the fixture was built. With caching on, a frame like this
    // renders none of them, as the first test shows.
    f.full->draw();
    EXPECT_EQ(f.full->window().reused_view_count(), 0u);
    EXPECT_EQ(f.renders, (std::vector<int>{1, 1, 1}));
}

// ---- Cached subtrees ----

namespace {

// What the side part shows, kept apart from the view drawing it.
struct SideModel {
    std::string title = "side";
};

// A view that is not cached itself but keeps two parts of its tree: a list
// built from `items`, kept under a key carrying `items_version` and reading
// no entity, and a column showing the model's title and a cached panel
// view, reading the model; an uncached footer shows `footer`.
struct Shell {
    std::vector<std::string> items{"alpha", "beta", "gamma"};
    // Part of the items key, so a change to `items` shows up only after this is raised too.
    std::uint64_t items_version = 1;
    std::string footer = "ready";
    Entity<SideModel> model;
    Entity<Panel> side;
    int* item_builds = nullptr;
    int* side_builds = nullptr;

    AnyElement render(Window&, Context<Shell>& cx) {
        // The builders below capture this handle instead of `this`, and reach the shell's current
        // state through the app when they run.
        auto self = cx.entity();
        // The list of entities read is empty, so a shell notify alone does not rebuild this part.
        // Raising the version from 1 to 2 turns the key "items-1" into "items-2", which no kept
        // part matches, and the builder runs.
        auto items_part =
            cached_subtree("items-" + std::to_string(items_version), {}, [self](Window&, App& app) {
                // Goes through update, not read, because the row listeners need a Context<Shell>
                // to be made from. Nothing is notified during the build.
                return self.update(app, [](Shell& s, Context<Shell>& scx) {
                    if (s.item_builds) ++*s.item_builds;
                    Div col = div().id("items").w(150).h_full().flex_col();
                    for (std::size_t i = 0; i < s.items.size(); ++i) {
                        col.child(div()
                                      .id("item-" + std::to_string(i))
                                      .h(22)
                                      .px(4)
                                      .hover([](StyleBuilder& st) { st.bg(rgb(0x45475a)); })
                                      .on_click(scx.listener([i](Shell& sh, const ClickEvent&,
                                                                 Window&, Context<Shell>& c) {
                                          // The row keeps its index, not its text, and looks the
                                          // name up at click time: row 1 gives "clicked beta".
                                          sh.footer = "clicked " + sh.items[i];
                                          c.notify();
                                      }))
                                      .child(s.items[i]));
                    }
                    return AnyElement(std::move(col));
                });
            });
        // The key stays the same, so rebuilding depends on the model listed as read and on the
        // panel inside. The panel is not listed, yet its notify rebuilds this part as well.
        auto side_part = cached_subtree("side", {model.entity_id()}, [self](Window&, App& app) {
            const Shell& s = self.read(app);
            if (s.side_builds) ++*s.side_builds;
            return AnyElement(
                div()
                    .id("side")
                    .h_full()
                    .flex_col()
                    .child(div().id("side-title").h(20).child(s.model.read(app).title))
                    .child(s.side));
        });
        // The footer is read right here, outside both parts, so a notify on the shell is enough to
        // show a new one.
        return div()
            .id("shell")
            .size_full()
            .flex_col()
            .bg(rgb(0x11111b))
            .text_color(rgb(0xcdd6f4))
            .text_size(px(13))
            .child(div()
                       .id("shell-body")
                       .flex_1()
                       .flex_row()
                       .gap(4)
                       .child(std::move(items_part))
                       .child(std::move(side_part)))
            .child(div().id("footer").h(24).child(footer));
    }
};

// The entities hold the addresses of these counters, so the fixture has to stay where it was built
// and must not be copied or moved.
struct ShellFixture {
    App app{{.manual_clock = true}};
    int item_builds = 0, side_builds = 0, panel_renders = 0;
    Entity<Shell> shell;
    std::unique_ptr<TestWindow> cached, full;

    ShellFixture() {
        Panel p;
        p.name = "p";
        p.focus = app.focus_handle();
        p.renders = &panel_renders;
        Shell s;
        s.side = app.make_value(std::move(p));
        s.model = app.make_value(SideModel{});
        s.item_builds = &item_builds;
        s.side_builds = &side_builds;
        shell = app.make_value(std::move(s));
        cached = std::make_unique<TestWindow>(app, shell, Size{360, 220});
        full = std::make_unique<TestWindow>(app, shell, Size{360, 220});
        full->window().set_view_caching(false);
        cached->window().draw();
        full->draw();
    }

    template <typename F>
    void update_shell(F f) {
        shell.update(app, [&](Shell& s, Context<Shell>& cx) {
            f(s);
            cx.notify();
        });
    }
    void reset() { item_builds = side_builds = panel_renders = 0; }
    // Draws what each window needs; counts the cached window's builds.
    void draw() {
        // The full window goes first so that its own builds are wiped by the reset and stay out of
        // the counts.
        full->draw_if_needed();
        reset();
        cached->draw_if_needed();
    }
    void expect_same_pixels(const std::string& name) {
        auto dir = ombrix::testing::process_temp_dir("ombrix_ui_cached_subtrees");
        auto a = (dir / (name + "-cached.png")).string(), b = (dir / (name + "-full.png")).string();
        ASSERT_TRUE(cached->save_png(a));
        ASSERT_TRUE(full->save_png(b));
        const bool same = QImage(QString::fromStdString(a)) == QImage(QString::fromStdString(b));
        EXPECT_TRUE(same) << name << ": " << a << " differs from " << b;
        // Matching images are deleted; a pair that differs stays on disk, at the paths printed in
        // the failure message.
        if (same) {
            std::filesystem::remove(a);
            std::filesystem::remove(b);
        }
    }
};

}  // namespace

TEST(CachedSubtrees, ASubtreeIsBuiltAgainOnlyWhenWhatItReadsChanged) {
    ShellFixture f;
    struct Case {
        const char* name;
        std::function<void(ShellFixture&)> change;
        // Builds expected in the cached window for the one frame after the change.
        int item_builds, side_builds, panel_renders;
    };
    const std::vector<Case> cases{
        {"the view notified, keys kept",
         [](ShellFixture& f) { f.update_shell([](Shell& s) { s.footer = "saving"; }); }, 0, 0, 0},
        {"a new key for the items",
         [](ShellFixture& f) {
             f.update_shell([](Shell& s) {
                 s.items.push_back("delta");
                 // The new row alone would not show: the key has to change along with the list.
                 // The side part's key and model are untouched, so it is kept.
                 ++s.items_version;
             });
         },
         1, 0, 0},
        {"the panel inside the side part notified",
         [](ShellFixture& f) {
             f.shell.read(f.app).side.update(f.app, [](Panel& p, Context<Panel>& cx) {
                 p.typed = "x";
                 cx.notify();
             });
         },
         0, 1, 1},
        {"the model the side part reads notified: the panel inside is drawn with it",
         [](ShellFixture& f) {
             f.shell.read(f.app).model.update(f.app, [](SideModel& m, Context<SideModel>& cx) {
                 m.title = "renamed";
                 cx.notify();
             });
         },
         0, 1, 1},
        {"window refreshed from outside a frame",
         [](ShellFixture& f) {
             // Called outside a frame, refresh rebuilds everything, unlike the call in
             // Panel::render, which affects only the panel being drawn.
             f.cached->window().refresh();
             f.full->window().refresh();
         },
         1, 1, 1},
        {"window resized",
         [](ShellFixture& f) {
             // Here the kept parts are not reused at the new size: both are built again and the
             // panel is rendered.
             f.cached->window().resize({340, 200}, 1);
             f.full->window().resize({340, 200}, 1);
         },
         1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(f);
        f.draw();
        EXPECT_EQ(f.item_builds, c.item_builds);
        EXPECT_EQ(f.side_builds, c.side_builds);
        EXPECT_EQ(f.panel_renders, c.panel_renders);
        f.expect_same_pixels(std::string("subtree-") + c.name);
        // Drawn again with nothing changed: everything kept, same pixels.
        f.reset();
        f.cached->window().draw();
        // The counters only go up after a reset, so a sum of zero means each of them is zero.
        EXPECT_EQ(f.item_builds + f.side_builds + f.panel_renders, 0);
        // The two are the items part and the side part. The panel adds nothing to the count, since
        // the part around it is kept whole.
        EXPECT_EQ(f.cached->window().reused_view_count(), 2u);
        f.expect_same_pixels(std::string("subtree-again-") + c.name);
    }
    // These texts come from three different cases above, and show that later rebuilds and reuses
    // lost none of the changes.
    EXPECT_EQ(f.cached->find("item-3")->text, "delta");
    EXPECT_EQ(f.cached->find("side-title")->text, "renamed");
    EXPECT_EQ(f.cached->find("p-button")->text, "p 0 x");
}

TEST(CachedSubtrees, AChangeItsReadsDoNotCoverShowsOnlyOnceItIsBuiltAgain) {
    // The entities read and the key are the caller's word: a change they do
    // not cover is not drawn by a frame that keeps the part, and is drawn by
    // the next build.
    ShellFixture f;
    // The shell is notified and rendered, but the key is still "items-1", so the kept part goes on
    // showing "alpha".
    f.update_shell([](Shell& s) { s.items[0] = "renamed"; });
    f.draw();
    EXPECT_EQ(f.cached->find("item-0")->text, "alpha");
    f.update_shell([](Shell& s) { ++s.items_version; });
    f.draw();
    EXPECT_EQ(f.cached->find("item-0")->text, "renamed");
    f.expect_same_pixels("subtree-rebuilt");
}

TEST(CachedSubtrees, AReusedSubtreeKeepsItsListenersAndHover) {
    ShellFixture f;
    f.cached->window().draw();
    // Clicks reach a kept row, whose handler changes only the footer.
    EXPECT_TRUE(f.cached->click("item-1"));
    f.draw();
    // The click changed the footer and notified the shell, while the items key stayed the same.
    EXPECT_EQ(f.item_builds, 0);
    EXPECT_EQ(f.cached->find("footer")->text, "clicked beta");
    // A second click, after one more frame that kept the part, shows that the listeners survive
    // repeated reuse.
    EXPECT_TRUE(f.cached->click("item-2"));
    f.draw();
    EXPECT_EQ(f.cached->find("footer")->text, "clicked gamma");
    // Hover over a kept row draws its hover style, as a full rebuild does.
    auto p = f.cached->center_of("item-0");
    ASSERT_TRUE(p);
    f.cached->mouse_move(*p);
    f.full->mouse_move(*p);
    f.draw();
    f.expect_same_pixels("subtree-hover");
    // The items column is 150 px wide and the panel ends at 150 + 4 + 130 = 284, so x 300 is clear
    // of the rows in both and the highlight has to go.
    f.cached->mouse_move({300, 200});
    f.full->mouse_move({300, 200});
    f.draw();
    f.expect_same_pixels("subtree-hover-left");
}
}  // namespace cached_view_test
