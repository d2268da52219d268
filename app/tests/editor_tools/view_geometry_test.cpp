#include "editor_tools/view_geometry.hpp"

#include <gtest/gtest.h>

namespace ombrix::app::view_geometry_test {
namespace {

TEST(Zoom, StaysWithinBoundsAndResets) {
    struct Case {
        float preview;
        ZoomStep step;
        ZoomSizes want;
    };
    for (const Case& c : std::vector<Case>{
             {15, ZoomStep::Larger, {16, 15}},
             {24, ZoomStep::Larger, {24, 23}},
             {12, ZoomStep::Smaller, {12, 11}},
             {13, ZoomStep::Smaller, {12, 11}},
             {20, ZoomStep::Reset, {15, 14}},
             {40, ZoomStep::Smaller, {24, 23}},  // a stored size out of range comes back in
         }) {
        EXPECT_EQ(zoomed_font_sizes(c.preview, c.step), c.want) << c.preview;
    }
}

TEST(CaretScroll, OnlyAsFarAsNeededNeverAboveTheText) {
    // View 400 px, rows 24 px: margin 36 px.
    ScrollView view{.height = 400, .top = 100};
    EXPECT_FALSE(top_to_show_caret(250, 24, view));               // well inside
    EXPECT_EQ(top_to_show_caret(110, 24, view), 110.0f - 36.0f);  // too close to the top
    EXPECT_EQ(top_to_show_caret(480, 24, view), 480.0f + 24 + 36 - 400);
    EXPECT_EQ(top_to_show_caret(0, 24, view), 0.0f);  // the first line: the very top
    EXPECT_FALSE(top_to_show_caret(0, 24, {.height = 30, .top = 100}));  // not laid out
}

TEST(RevealScroll, HeadRoomByViewHeight) {
    EXPECT_EQ(top_to_reveal_offset(500, 1000), 180.0f);
    EXPECT_EQ(top_to_reveal_offset(500, 100), 428.0f);
    EXPECT_FLOAT_EQ(top_to_reveal_offset(500, 0), 500.0f - 147.2f);
    EXPECT_EQ(top_to_reveal_offset(10, 1000), 0.0f);
}

TEST(SplitPreviewItem, FollowsTheCaretShare) {
    EXPECT_EQ(split_preview_item(0, 100, 10), 0u);
    EXPECT_EQ(split_preview_item(100, 100, 10), 10u);
    EXPECT_EQ(split_preview_item(500, 100, 10), 10u);
    EXPECT_EQ(split_preview_item(45, 100, 10), 5u);  // 4.5 rounds away from zero
    EXPECT_EQ(split_preview_item(0, 0, 10), 0u);
    EXPECT_FALSE(split_preview_item(5, 100, 0));
}

TEST(ImageFit, ShrinksIntoTheBoxKeepingTheAspectNeverEnlarges) {
    struct Case {
        ShownSize natural, want;
    };
    for (const Case& c : std::vector<Case>{
             {{1760, 580}, {880, 290}},   // too wide
             {{400, 1160}, {200, 580}},   // too high
             {{2000, 2000}, {580, 580}},  // both: the tighter side wins
             {{100, 50}, {100, 50}},      // small images keep their size
             {{0, 50}, {0, 0}},
         }) {
        EXPECT_EQ(shrink_to_fit(c.natural, 880, 580), c.want) << c.natural.width;
    }
}

TEST(Slides, StepStaysWithinTheDeck) {
    EXPECT_EQ(stepped_slide_index(0, 3, 10), 2u);
    EXPECT_EQ(stepped_slide_index(0, 3, -1), 0u);
    EXPECT_EQ(stepped_slide_index(1, 3, 1), 2u);
    EXPECT_EQ(stepped_slide_index(9, 3, -1), 1u);
    EXPECT_EQ(stepped_slide_index(0, 1, 1), 0u);
}

}  // namespace
}  // namespace ombrix::app::view_geometry_test
