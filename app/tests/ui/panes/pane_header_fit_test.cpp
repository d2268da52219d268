// Fitting a pane's header into a narrow pane: which buttons give way and how
// wide the title may be.

#include <gtest/gtest.h>

#include <cmath>

#include "ui/panes/pane_header_fit.hpp"

namespace pane_header_fit_test {

using namespace ombrix::app;

namespace {

using Shown = std::array<bool, kPaneHeaderButtons>;

// Five buttons of 60 px: all of them with their gaps take 324 px, plus the
// 8 px before the title.
constexpr std::array<float, kPaneHeaderButtons> kButtons = {60, 60, 60, 60, 60};

TEST(PaneHeaderFitTest, ButtonsGiveWayInOrderAndTheTitleTakesTheRest) {
    struct Case {
        const char* name;
        float width;
        float title;
        Shown shown;
        float title_max;
    };
    const Case cases[] = {
        // 24 padding + 332 buttons + 72 kept title = 428.
        {"wide: everything", 800, 200, {true, true, true, true, true}, 800 - 24 - 332},
        {"just wide enough", 428, 200, {true, true, true, true, true}, 72},
        {"terminal goes first", 427, 200, {true, true, true, false, true}, 427 - 24 - 266},
        {"then the agent", 300, 200, {true, true, false, false, true}, 300 - 24 - 200},
        {"then split down", 240, 200, {true, false, false, false, true}, 240 - 24 - 134},
        {"close stays longest", 170, 200, {false, false, false, false, true}, 170 - 24 - 68},
        {"nothing fits", 60, 200, {false, false, false, false, false}, 60 - 24},
        {"a short title keeps less", 380, 20, {true, true, true, true, true}, 380 - 24 - 332},
        {"no width at all", 10, 200, {false, false, false, false, false}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaneHeaderFit fit = fit_pane_header(
            {.header_width = c.width, .title_width = c.title, .button_widths = kButtons});
        EXPECT_EQ(fit.shown, c.shown);
        EXPECT_FLOAT_EQ(fit.title_max_width, c.title_max);
    }
}

TEST(PaneHeaderFitTest, AnUnknownWidthShowsEverything) {
    PaneHeaderFit fit =
        fit_pane_header({.header_width = 0, .title_width = 500, .button_widths = kButtons});
    EXPECT_EQ(fit.shown, (Shown{true, true, true, true, true}));
    EXPECT_TRUE(std::isinf(fit.title_max_width));
}

}  // namespace
}  // namespace pane_header_fit_test
