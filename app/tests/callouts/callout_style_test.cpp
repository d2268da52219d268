/*
 * Pins the icon and colour that callout_visual_style gives for a sample of kind names.
 */
#include <gtest/gtest.h>

#include "callouts/callout_style.hpp"

namespace ombrix::app::callout_style_test {
namespace {

TEST(CalloutStyle, KindsAndFallback) {
    // Spaces around the kind and its letter case must not matter.
    EXPECT_EQ(callout_visual_style(" WARNING "), (CalloutStyle{"⚠️", 0xf9e2af}));
    // "Note" and "info" are two names for one style, so a change to it must update both lines.
    EXPECT_EQ(callout_visual_style("Note"), (CalloutStyle{"💡", 0x89b4fa}));
    EXPECT_EQ(callout_visual_style("info"), (CalloutStyle{"💡", 0x89b4fa}));
    EXPECT_EQ(callout_visual_style("风险"), (CalloutStyle{"🚨", 0xf38ba8}));
    EXPECT_EQ(callout_visual_style("已上线"), (CalloutStyle{"✅", 0x94e2d5}));
    EXPECT_EQ(callout_visual_style("Example"), (CalloutStyle{"📌", 0x74c7ec}));
    EXPECT_EQ(callout_visual_style("FAQ"), (CalloutStyle{"❓", 0xfab387}));
    EXPECT_EQ(callout_visual_style(""), (CalloutStyle{"💡", 0x89b4fa}));
}

}  // namespace
}  // namespace ombrix::app::callout_style_test
