#include <gtest/gtest.h>

#include "markdown_editor/text_boundaries.hpp"

namespace ombrix::app::text_boundaries_test {
namespace {

using Range = std::pair<size_t, size_t>;

TEST(SnapOffset, ClampsAndMovesBackToCharacterStart) {
    std::string text = "aé中😀";  // 1 + 2 + 3 + 4 bytes
    EXPECT_EQ(snap_offset(text, 0), 0u);
    EXPECT_EQ(snap_offset(text, 2), 1u);  // inside é
    EXPECT_EQ(snap_offset(text, 5), 3u);  // inside 中
    EXPECT_EQ(snap_offset(text, 8), 6u);  // inside 😀
    EXPECT_EQ(snap_offset(text, 10), 10u);
    EXPECT_EQ(snap_offset(text, 99), 10u);
}

TEST(LineRangeAt, FindsLogicalLines) {
    EXPECT_EQ(line_range_at("", 0), Range(0, 0));
    std::string text = "ab\ncd\n\nef";
    EXPECT_EQ(line_range_at(text, 0), Range(0, 2));
    // The offset of a line feed belongs to the line that feed ends.
    EXPECT_EQ(line_range_at(text, 2), Range(0, 2));
    EXPECT_EQ(line_range_at(text, 3), Range(3, 5));
    EXPECT_EQ(line_range_at(text, 6), Range(6, 6));
    EXPECT_EQ(line_range_at(text, 100), Range(7, 9));
}

struct ClusterCase {
    const char* name;
    std::string text;
    std::vector<size_t> boundaries;  // every cluster boundary, 0 and the end included
};

class GraphemeSteps : public ::testing::TestWithParam<ClusterCase> {};

TEST_P(GraphemeSteps, StepOverWholeClustersBothWays) {
    const auto& c = GetParam();
    for (size_t i = 0; i + 1 < c.boundaries.size(); ++i) {
        EXPECT_EQ(next_boundary(c.text, c.boundaries[i]), c.boundaries[i + 1])
            << "at " << c.boundaries[i];
        EXPECT_EQ(previous_boundary(c.text, c.boundaries[i + 1]), c.boundaries[i])
            << "at " << c.boundaries[i + 1];
    }
    EXPECT_EQ(next_boundary(c.text, c.text.size()), c.text.size());
    EXPECT_EQ(previous_boundary(c.text, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Clusters, GraphemeSteps,
    ::testing::Values(
        ClusterCase{"ascii", "ab", {0, 1, 2}},
        ClusterCase{"combining_accent", "e\xCC\x81x", {0, 3, 4}},
        ClusterCase{"cjk", "中文", {0, 3, 6}},
        // Thumbs up with a skin-tone modifier is one cluster of 8 bytes.
        ClusterCase{"skin_tone",
                    "a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
                    "b",
                    {0, 1, 9, 10}},
        // Family: man ZWJ woman ZWJ girl.
        ClusterCase{"zwj_family",
                    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
                    {0, 18}},
        // Two regional indicators (a flag), then another flag.
        ClusterCase{"flags",
                    "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
                    {0, 8, 16}},
        ClusterCase{"crlf", "a\r\nb", {0, 1, 3, 4}}),
    [](const auto& info) { return info.param.name; });

TEST(GraphemeSteps, OffsetInsideCharacterIsSnappedFirst) {
    std::string text = "中文";
    EXPECT_EQ(next_boundary(text, 1), 3u);
    EXPECT_EQ(previous_boundary(text, 4), 0u);
}

TEST(Utf16Offsets, CountSurrogatePairsAsTwoUnits) {
    std::string text = "a中😀b";  // 1 + 3 + 4 + 1 bytes; 1 + 1 + 2 + 1 units
    EXPECT_EQ(offset_to_utf16(text, 0), 0u);
    EXPECT_EQ(offset_to_utf16(text, 1), 1u);
    EXPECT_EQ(offset_to_utf16(text, 2), 1u);  // inside 中: only the characters before it
    EXPECT_EQ(offset_to_utf16(text, 4), 2u);
    EXPECT_EQ(offset_to_utf16(text, 8), 4u);
    EXPECT_EQ(offset_to_utf16(text, 9), 5u);
    EXPECT_EQ(range_from_utf16(text, 2, 4), Range(4, 8));
    // Inside the surrogate pair: the end of the emoji.
    EXPECT_EQ(range_from_utf16(text, 3, 3), Range(8, 8));
    EXPECT_EQ(range_from_utf16(text, 0, 50), Range(0, 9));
    EXPECT_EQ(range_from_utf16("", 3, 5), Range(0, 0));
}

}  // namespace
}  // namespace ombrix::app::text_boundaries_test
