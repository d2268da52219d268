// Which tabs of a long strip are built, and the blanks that stand for the rest.

#include "ui/chrome/tab_strip/tab_window.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tab_window_test {

using namespace ombrix::app;

namespace {

TEST(TabWindowTest, BuildsOnlyWhatMeetsTheVisiblePart) {
    // Ten tabs of 100 px with 10 px gaps: tab i spans [110 i, 110 i + 100).
    const std::vector<float> ten(10, 100.0f);
    struct Case {
        const char* name;
        float offset;
        float viewport;
        float margin;
        // The range is half-open, followed by the widths of the lead and trail blanks. A blank
        // holds the gaps between its own tabs but not the one next to the built tabs: for first =
        // 3 it is 3 * 100 + 2 * 10 = 320, and the strip's own gap brings tab 3 to 330.
        TabWindow want;
    };
    // The margin widens the view on both sides: 330 to 530 becomes 315 to 545, which reaches tab 2
    // (ends at 320) but not tab 5 (starts at 550). Without a margin, a view from 320 leaves tab 2
    // out because its end is exclusive.
    const Case cases[] = {
        {"unknown size builds all", 0, 0, 0, {0, 10, 0, 0}},
        {"start", 0, 250, 0, {0, 3, 0, 7 * 100 + 6 * 10}},
        {"middle", 330, 200, 0, {3, 5, 3 * 100 + 2 * 10, 5 * 100 + 4 * 10}},
        {"a gap's edge is not a tab", 320, 100, 0, {3, 4, 3 * 100 + 2 * 10, 6 * 100 + 5 * 10}},
        {"margin adds neighbours", 330, 200, 15, {2, 5, 2 * 100 + 10, 5 * 100 + 4 * 10}},
        {"end", 840, 250, 0, {7, 10, 7 * 100 + 6 * 10, 0}},
        {"wider than all", 0, 5000, 0, {0, 10, 0, 0}},
        {"scrolled past the end builds the last", 5000, 100, 0, {9, 10, 9 * 100 + 8 * 10, 0}},
    };
    for (const Case& c : cases) {
        TabWindow got = visible_tab_window({.widths = ten,
                                            .gap = 10,
                                            .scroll_offset = c.offset,
                                            .viewport_width = c.viewport,
                                            .margin = c.margin});
        EXPECT_EQ(got, c.want) << c.name << ": " << got.first << ".." << got.last << " lead "
                               << got.lead_width << " trail " << got.trail_width;
    }
}

TEST(TabWindowTest, BlanksAndBuiltTabsAddUpToTheWholeStrip) {
    const std::vector<float> widths{80, 140, 95, 300, 60, 120, 75, 210};
    const float gap = 6;
    float whole = 0;
    for (float w : widths) whole += w;
    whole += gap * static_cast<float>(widths.size() - 1);
    for (float offset = 0; offset < whole; offset += 37) {
        TabWindow got = visible_tab_window(
            {.widths = widths, .gap = gap, .scroll_offset = offset, .viewport_width = 180});
        // Children of the strip: the blanks, the built tabs, gaps between all.
        float sum = 0;
        size_t children = 0;
        // A blank of zero width is not a child of the strip; counting it would add a gap that is
        // not there.
        if (got.lead_width > 0) sum += got.lead_width, ++children;
        for (size_t i = got.first; i < got.last; ++i) sum += widths[i], ++children;
        if (got.trail_width > 0) sum += got.trail_width, ++children;
        // n children have n - 1 gaps. At offset 0 the view ends at 180, so tabs 0 and 1 are built:
        // 80 + 140 + 890 of trail + 2 * 6 = 1122, the whole strip.
        sum += gap * static_cast<float>(children - 1);
        EXPECT_FLOAT_EQ(sum, whole) << "offset " << offset;
        EXPECT_LT(got.first, got.last) << "offset " << offset;
    }
    // The viewport is non-zero here, so the result comes from having no tabs and not from an
    // unknown size.
    EXPECT_EQ(visible_tab_window({.widths = {}, .gap = 6, .viewport_width = 100}), TabWindow{});
}

TEST(TabWidthCacheTest, MeasuredWidthsWinOverTheEstimate) {
    TabWidthCache cache;
    const std::string key = TabWidthCache::key("Plan", "📝", 0b1100, true, 12);
    EXPECT_FALSE(cache.measured(key));
    // The estimate need only be positive; its exact value is left free to change.
    EXPECT_GT(cache.width(key, "Plan", 0b1100), 0);
    cache.remember(key, 123.5f);
    EXPECT_EQ(cache.width(key, "Plan", 0b1100), 123.5f);
    // Anything that changes the tab's width is part of its key.
    EXPECT_NE(key, TabWidthCache::key("Plan", "📝", 0b1100, false, 12));
    EXPECT_NE(key, TabWidthCache::key("Plan", "📝", 0b0100, true, 12));
    EXPECT_NE(key, TabWidthCache::key("Plan", "📝", 0b1100, true, 13));
    EXPECT_NE(key, TabWidthCache::key("Plans", "📝", 0b1100, true, 12));
    // Bounded: a full cache starts over.
    for (size_t i = 0; i < TabWidthCache::kMaxEntries + 1; ++i)
        cache.remember(std::to_string(i), 1.0f);
    // The loop's keys are distinct and one more than the limit, so the cache has to drop entries
    // to pass.
    EXPECT_LE(cache.size(), TabWidthCache::kMaxEntries);
}

}  // namespace
}  // namespace tab_window_test
