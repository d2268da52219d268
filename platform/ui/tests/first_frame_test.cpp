// The window's first frame, and the first after a resize, shows views that
// fit themselves to what a frame measured already settled: a toolbar sized
// to its width, a strip scrolled to its tab.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ombrix/ui/test_window.hpp"
#include "ombrix/ui/ui.hpp"

namespace first_frame_test {

using namespace ombrix::ui;

namespace {

struct Scripted {
    std::function<AnyElement(Window&)> build;
    AnyElement render(Window& w, Context<Scripted>&) { return build(w); }
};

// A view that says the width its last frame measured, as a toolbar fitting
// its controls does: the measure asks for another frame when it changed.
AnyView measuring_view(App& app, std::shared_ptr<float> measured) {
    return app.make_value(Scripted{[measured](Window&) {
        return div()
            .size_full()
            .relative()
            .child(div().id("label").child(std::to_string(static_cast<int>(*measured))))
            .child(canvas([measured](Bounds b, Window& window) {
                       if (b.size.width != *measured) {
                           *measured = b.size.width;
                           window.refresh();
                       }
                   })
                       .absolute()
                       .inset_0());
    }});
}

// The label as the last frame drew it (no further frame is drawn).
std::string drawn_label(Window& window) {
    for (const ElementRecord& r : window.element_records()) {
        if (r.id == "label") return r.text;
    }
    return "(none)";
}

}  // namespace

TEST(FirstFrame, AViewMeasuringItselfIsSettledInTheFirstFrameAndAfterAResize) {
    App app({.manual_clock = true});
    auto measured = std::make_shared<float>(0.0f);
    TestWindow tw(app, measuring_view(app, measured), {240, 180});  // draws one frame
    EXPECT_EQ(drawn_label(tw.window()), "240");

    tw.window().resize({300, 180}, 1.0f);
    tw.window().draw();
    EXPECT_EQ(drawn_label(tw.window()), "300");
}

// A view that asks for a frame each time it is drawn (an animation) costs
// the first frame a bounded number of passes, not an endless loop.
TEST(FirstFrame, AViewAskingForFramesForeverStillEndsTheFirstFrame) {
    App app({.manual_clock = true});
    int painted = 0;
    auto view = app.make_value(Scripted{[&painted](Window&) {
        return div().size_full().child(canvas([&painted](Bounds, Window& window) {
                                           ++painted;
                                           window.refresh();
                                       }).size_full());
    }});
    TestWindow tw(app, view, {120, 80});
    EXPECT_GE(painted, 1);
    EXPECT_LE(painted, 3);
    EXPECT_TRUE(tw.window().needs_frame());
}

}  // namespace first_frame_test
