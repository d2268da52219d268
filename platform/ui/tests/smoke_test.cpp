/*
 * Opens a minimal view in a 200 by 100 window and checks that its first frame has the expected
 * layout and text.
 */
#include <gtest/gtest.h>

#include "ombrix/ui/ui.hpp"
#include "ombrix/ui/test_window.hpp"

namespace smoke_test {

using namespace ombrix::ui;

namespace {
struct Hello {
    AnyElement render(Window&, Context<Hello>&) {
        return div()
            .id("root")
            .size_full()
            .flex_col()
            .bg(rgb(0x1e1e2e))
            .child(div().id("a").h(20).child("hello"));
    }
};
}  // namespace

TEST(Smoke, DrawsAFrame) {
    App app({.manual_clock = true});
    auto view = app.make<Hello>([](Context<Hello>&) { return Hello{}; });
    TestWindow w(app, view, {200, 100});
    auto a = w.find("a");
    ASSERT_TRUE(a);
    // Only a height is set on "a"; the column stretches it to the window's 200 px.
    EXPECT_EQ(a->bounds.size.width, 200);
    EXPECT_EQ(a->text, "hello");
}
}  // namespace smoke_test
