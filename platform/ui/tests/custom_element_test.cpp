// A custom element goes through request_layout → prepaint → paint with its
// laid-out bounds, and can measure itself.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ombrix/ui/test_window.hpp"
#include "ombrix/ui/ui.hpp"

namespace custom_element_test {

using namespace ombrix::ui;

namespace {

// Shared by the test and the element, so results can be read after the element is gone. `phases`
// grows with every frame, while the other fields keep the latest value.
struct Trace {
    std::vector<std::string> phases;
    Bounds prepaint_bounds, paint_bounds;
    std::optional<float> measured_width;
};

class RowsElement final : public Element {
public:
    RowsElement(std::shared_ptr<Trace> trace, int rows) : trace_(std::move(trace)), rows_(rows) {}
    LayoutId request_layout(Window& w) override {
        trace_->phases.push_back("layout");
        Style s;
        s.width = relative(1);
        // Local copies let the measuring callback own its share of the trace instead of pointing
        // back into the element.
        auto trace = trace_;
        int rows = rows_;
        // The second argument differs for each row count: 3 rows give 7 and 5 rows give 11.
        return w.request_measured_layout(
            s, static_cast<std::uint64_t>(rows) * 2 + 1,
            [trace, rows](std::optional<float> kw, std::optional<float>, AvailableSpace,
                          AvailableSpace) {
                trace->measured_width = kw;
                // Height is 24 px per row, so 3 rows measure 72 and 5 rows 120; an unknown width
                // counts as 0.
                return Size{kw.value_or(0), 24.0f * static_cast<float>(rows)};
            });
    }
    void prepaint(Bounds b, Window& w) override {
        trace_->phases.push_back("prepaint");
        trace_->prepaint_bounds = b;
        (void)w;
    }
    void paint(Bounds b, Window& w) override {
        trace_->phases.push_back("paint");
        trace_->paint_bounds = b;
        w.paint_quad({b, {}, rgb(0x00ff00), {}, {}});
    }

private:
    std::shared_ptr<Trace> trace_;
    int rows_;
};

struct Host {
    std::shared_ptr<Trace> trace;
    int rows = 3;
    AnyElement render(Window&, Context<Host>&) {
        return div()
            .size_full()
            .flex_col()
            .p(10)
            .child(div().h(30))
            .child(RowsElement(trace, rows))
            .child(div().id("after").h(5));
    }
};

}  // namespace

TEST(CustomElement, PhasesRunInOrderWithLaidOutBounds) {
    App app({.manual_clock = true});
    auto trace = std::make_shared<Trace>();
    auto host = app.make_value(Host{trace});
    TestWindow w(app, host, {300, 200});
    // Creating the window already drew one frame. The exact match also shows that no phase ran
    // twice.
    EXPECT_EQ(trace->phases, (std::vector<std::string>{"layout", "prepaint", "paint"}));
    // 10 px of padding and the 30 px spacer put the top at 40; the width is 300 less padding on
    // both sides.
    EXPECT_EQ(trace->prepaint_bounds, (Bounds{{10, 40}, {280, 72}}));
    EXPECT_EQ(trace->paint_bounds, trace->prepaint_bounds);
    EXPECT_EQ(trace->measured_width, 280.0f);
    // The sibling starts where the element ends, at 40 + 72.
    EXPECT_EQ(w.find("after")->bounds.top(), 112);
    EXPECT_EQ(w.pixel_at({20, 50}), 0x00ff00ffu);

    // More rows: the element grows and pushes its sibling down.
    host.update(app, [](Host& h, Context<Host>& cx) {
        h.rows = 5;
        cx.notify();
    });
    // Now 40 + 120, with no explicit draw call after the notify.
    EXPECT_EQ(w.find("after")->bounds.top(), 160);
    std::string dump = w.dump();
    EXPECT_NE(dump.find("div#after [10,160 280x5]"), std::string::npos) << dump;
}
}  // namespace custom_element_test
