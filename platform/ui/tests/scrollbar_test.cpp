// Overlay scrollbars: thumb geometry, fading by the app's clock, dragging,
// paging on the track, and the scrollers that get them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/ui/scrollbar.hpp"
#include "ombrix/ui/test_window.hpp"
#include "ombrix/ui/ui.hpp"

namespace scrollbar_test {

using namespace ombrix::ui;
using namespace std::chrono_literals;

namespace {

TEST(ScrollbarGeometry, ThumbFollowsViewportAndOffset) {
    struct Case {
        float viewport, content, offset, track, min_thumb;
        std::optional<ThumbSpan> thumb;
    };
    const Case cases[] = {
        {200, 200, 0, 200, 24, std::nullopt},           // fits: no bar
        {200, 100, 0, 200, 24, std::nullopt},           // shorter than the viewport
        {200, 400, 0, 200, 24, ThumbSpan{0, 100}},      // half the content: half the track
        {200, 400, 200, 200, 24, ThumbSpan{100, 100}},  // at the end: thumb at the end
        {200, 400, 100, 200, 24, ThumbSpan{50, 100}},
        {200, 400, 999, 200, 24, ThumbSpan{100, 100}},  // offset past the end is clamped
        {200, 100000, 0, 200, 24, ThumbSpan{0, 24}},    // never shorter than min_thumb
        {200, 100000, 99800, 200, 24, ThumbSpan{176, 24}},
        {10, 1000, 0, 10, 24, ThumbSpan{0, 10}},  // min_thumb never beyond the track
        {200, 400, 0, 0, 24, std::nullopt},       // no track
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scrollbar_thumb(c.viewport, c.content, c.offset, c.track, c.min_thumb), c.thumb)
            << c.viewport << " " << c.content << " " << c.offset;
    }
}

TEST(ScrollbarGeometry, ThumbPositionMapsBackToTheOffset) {
    for (float offset : {0.0f, 10.0f, 333.0f, 1800.0f}) {
        auto thumb = scrollbar_thumb(200, 2000, offset, 200, 24);
        ASSERT_TRUE(thumb);
        EXPECT_NEAR(scroll_offset_for_thumb(thumb->start, 200, 2000, 200, 24), offset, 0.01f);
    }
    EXPECT_EQ(scroll_offset_for_thumb(-50, 200, 2000, 200, 24), 0);
    EXPECT_EQ(scroll_offset_for_thumb(5000, 200, 2000, 200, 24), 1800);
}

TEST(ScrollbarGeometry, TrackPressesPageByAViewportLessAnOverlap) {
    EXPECT_FLOAT_EQ(paged_offset(0, 200, 1000, true), 180);
    EXPECT_FLOAT_EQ(paged_offset(180, 200, 1000, false), 0);
    EXPECT_FLOAT_EQ(paged_offset(700, 200, 1000, true), 800);  // stops at the end
    EXPECT_FLOAT_EQ(paged_offset(50, 200, 1000, false), 0);
}

TEST(ScrollbarFade, ShownForASecondThenFadesToRest) {
    struct Case {
        std::optional<Duration> since;
        bool held;
        float opacity;
    };
    constexpr float rest = kScrollbarRestOpacity;
    const Case cases[] = {
        {std::nullopt, false, rest},  // never scrolled, not hovered: still shown
        {std::nullopt, true, 1},      // hovered
        {0ms, false, 1},
        {999ms, false, 1},
        {1100ms, false, (1 + rest) / 2},  // half way through the fade
        {1200ms, false, rest},
        {60s, false, rest},
        {60s, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(scrollbar_opacity(c.since, c.held), c.opacity) << c.held;
    EXPECT_EQ(scrollbar_next_change(0ms), Duration(1000ms));
    EXPECT_EQ(scrollbar_next_change(1000ms), Duration(1050ms));
    EXPECT_EQ(scrollbar_next_change(1120ms), Duration(1150ms));
    EXPECT_EQ(scrollbar_next_change(1200ms), std::nullopt);
}

// A view whose tree is given by a function, rebuilt every frame.
struct Scripted {
    std::function<AnyElement(Window&)> build;
    AnyElement render(Window& w, Context<Scripted>&) { return build(w); }
};

struct Fixture {
    App app{App::Options{.manual_clock = true}};
    Entity<Scripted> view;
    std::unique_ptr<TestWindow> window;
    ScrollHandle handle;

    // A 200 px tall list of `rows` rows of 20 px at the window's top left,
    // as a scrolling div or as a uniform list.
    void open(int rows, bool uniform = false) {
        view = app.make<Scripted>([&, rows, uniform](Context<Scripted>&) {
            return Scripted{[rows, uniform, h = handle](Window&) -> AnyElement {
                if (uniform) {
                    return div().size_full().child(
                        uniform_list("rows", static_cast<std::size_t>(rows),
                                     [](std::size_t first, std::size_t last, Window&, App&) {
                                         std::vector<AnyElement> out;
                                         for (auto i = first; i < last; ++i)
                                             out.emplace_back(div().h(20).w_full());
                                         return out;
                                     })
                            .track_scroll(h)
                            .w(300)
                            .h(200));
                }
                Div list =
                    div().id("rows").w(300).h(200).flex_col().overflow_y_scroll().track_scroll(h);
                for (int i = 0; i < rows; ++i) list.child(div().h(20).w_full().flex_shrink_0());
                return div().size_full().child(std::move(list));
            }};
        });
        window = std::make_unique<TestWindow>(app, view, Size{400, 300});
        window->draw();
        window->mouse_move({390, 290});  // outside the list
    }
    std::optional<ElementRecord> bar() { return window->find("rows:scrollbar-y"); }
    float opacity() {
        auto b = bar();
        return b ? b->style.opacity : -1;
    }
};

TEST(Scrollbars, AppearWhileScrollingAndFadeAfterASecond) {
    for (bool uniform : {false, true}) {
        SCOPED_TRACE(uniform ? "uniform list" : "div");
        Fixture f;
        f.open(50, uniform);
        // At rest and not hovered: thin and faint, but there.
        EXPECT_EQ(f.opacity(), kScrollbarRestOpacity);
        EXPECT_LT(f.bar()->bounds.size.width, 6);
        f.window->scroll_at({100, 100}, ScrollDelta{ScrollDelta::Unit::Pixels, Point{0, 100}});
        f.window->mouse_move({390, 290});
        EXPECT_EQ(f.opacity(), 1);
        f.window->advance_clock(900ms);
        EXPECT_EQ(f.opacity(), 1);
        f.window->advance_clock(150ms);  // the kit's timer draws the fade
        EXPECT_GT(f.opacity(), kScrollbarRestOpacity);
        EXPECT_LT(f.opacity(), 1);
        f.window->advance_clock(300ms);
        EXPECT_EQ(f.opacity(), kScrollbarRestOpacity);
        // Hovering the list shows it again.
        f.window->mouse_move({100, 100});
        EXPECT_EQ(f.opacity(), 1);
    }
}

TEST(Scrollbars, NoBarWhenTheContentFits) {
    Fixture f;
    f.open(10);
    f.window->mouse_move({100, 100});
    EXPECT_FALSE(f.bar());
}

TEST(Scrollbars, ThumbSitsAtTheRightEdgeAndTracksTheOffset) {
    Fixture f;
    f.open(40);  // 800 px of content in 200: the thumb is a quarter of the track
    f.window->mouse_move({100, 100});
    auto b = f.bar();
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->bounds.size.height, 50, 0.01);
    EXPECT_NEAR(b->bounds.top(), 0, 0.01);
    EXPECT_LE(b->bounds.right(), 300);
    EXPECT_GE(b->bounds.left(), 285);
    f.handle.set_offset({0, 600});
    f.window->draw();
    EXPECT_NEAR(f.bar()->bounds.bottom(), 200, 0.01);
}

TEST(Scrollbars, DraggingTheThumbScrolls) {
    for (bool uniform : {false, true}) {
        SCOPED_TRACE(uniform ? "uniform list" : "div");
        Fixture f;
        f.open(40, uniform);
        f.window->mouse_move({295, 20});
        // The thumb is 50 px on a 200 px track over 600 px of travel: each
        // pixel of thumb moves the content 4 px.
        f.window->drag({295, 20}, {295, 60});
        EXPECT_NEAR(f.handle.offset().y, 160, 0.5);
        f.window->drag({295, 60}, {295, 400});  // past the end
        EXPECT_NEAR(f.handle.offset().y, 600, 0.5);
    }
}

TEST(Scrollbars, PressOnTheTrackPages) {
    Fixture f;
    f.open(40);
    f.window->mouse_move({295, 150});
    f.window->mouse_down({295, 150});  // below the thumb
    f.window->mouse_up({295, 150});
    EXPECT_NEAR(f.handle.offset().y, 180, 0.5);
    f.window->mouse_down({295, 10});  // above it
    f.window->mouse_up({295, 10});
    EXPECT_NEAR(f.handle.offset().y, 0, 0.5);
}

TEST(Scrollbars, PressesOnTheStripDoNotReachTheContent) {
    App app{App::Options{.manual_clock = true}};
    auto pressed = std::make_shared<int>(0);
    auto view = app.make<Scripted>([&](Context<Scripted>&) {
        return Scripted{[pressed](Window&) -> AnyElement {
            Div list = div().id("rows").w(300).h(200).flex_col().overflow_y_scroll();
            for (int i = 0; i < 40; ++i) {
                list.child(div().h(20).w_full().flex_shrink_0().on_mouse_down(
                    MouseButton::Left, [pressed](const auto&, Window&, App&) { ++*pressed; }));
            }
            return div().size_full().child(std::move(list));
        }};
    });
    TestWindow w(app, view, {400, 300});
    w.mouse_down({295, 150});
    w.mouse_up({295, 150});
    EXPECT_EQ(*pressed, 0);
    w.mouse_down({100, 150});
    EXPECT_EQ(*pressed, 1);
}

TEST(Scrollbars, ColoursComeFromTheWindowStyle) {
    Fixture f;
    f.open(40);
    f.window->window().set_scrollbar_style(
        {.thumb = rgba(0xff0000ff), .thumb_active = rgba(0xff0000ff)});
    f.window->mouse_move({100, 100});
    f.window->window().refresh();
    auto b = f.bar();
    ASSERT_TRUE(b);
    f.window->render(true);
    EXPECT_EQ(f.window->pixel_at({b->bounds.left() + 2, b->bounds.top() + 20}), 0xff0000ffu);
}

TEST(ScrollToItem, SidewaysRowsBringTheItemIntoViewMovingTheLeast) {
    App app{App::Options{.manual_clock = true}};
    ScrollHandle handle;
    auto view = app.make<Scripted>([&](Context<Scripted>&) {
        return Scripted{[handle](Window&) -> AnyElement {
            Div row =
                div().id("tabs").w(300).h(30).flex_row().overflow_x_scroll().track_scroll(handle);
            for (int i = 0; i < 10; ++i) row.child(div().w(100).h(30).flex_shrink_0());
            return div().size_full().child(std::move(row));
        }};
    });
    TestWindow w(app, view, {400, 100});
    handle.scroll_to_item(5, ScrollStrategy::Nearest);  // after the view: at its end
    w.draw();
    EXPECT_FLOAT_EQ(handle.offset().x, 300);
    handle.scroll_to_item(4, ScrollStrategy::Nearest);  // fully visible: nothing moves
    w.draw();
    EXPECT_FLOAT_EQ(handle.offset().x, 300);
    handle.scroll_to_item(1, ScrollStrategy::Nearest);  // before it: at its start
    w.draw();
    EXPECT_FLOAT_EQ(handle.offset().x, 100);
    EXPECT_FLOAT_EQ(handle.offset().y, 0);
}

}  // namespace
}  // namespace scrollbar_test
