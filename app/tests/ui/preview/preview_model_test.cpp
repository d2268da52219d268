/*
 * Checks the preview's block logic on parsed Markdown, without opening a window. Most tests parse
 * a short note into blocks, compute section lengths from its headings and feed those lengths to
 * the folding functions, so the expected numbers are indices into the parsed list. Selection
 * ranges need only an anchor, a focus and a block count. The text tests cover copied forms,
 * heading sizes and the lookups by heading or footnote name.
 */
#include <gtest/gtest.h>

#include "ombrix/markdown/document_tree.hpp"
#include "ui/preview/preview_model.hpp"

namespace preview_model_test {

using namespace ombrix;
using namespace ombrix::app;

namespace {

std::vector<markdown::Block> parse(std::string_view text) {
    return markdown::DocumentTree::from_markdown(text).blocks;
}

}  // namespace

TEST(PreviewSelection, RangesFollowAnchorAndFocus) {
    struct Case {
        const char* name;
        std::optional<size_t> anchor, focus;
        size_t blocks;
        std::optional<BlockRange> expected;
    };
    // Both ends are clamped to the last block, then put in order. With anchor 12, focus 0 and four
    // blocks, the anchor becomes 3 and the range is 0 to 3.
    const std::vector<Case> cases = {
        {"no anchor", std::nullopt, 3, 10, std::nullopt},
        {"no blocks", 1, 1, 0, std::nullopt},
        {"anchor alone", 4, std::nullopt, 10, BlockRange{4, 4}},
        {"forward", 2, 5, 10, BlockRange{2, 5}},
        {"backward", 3, 1, 10, BlockRange{1, 3}},
        {"anchor past the end clamps", 9, std::nullopt, 4, BlockRange{3, 3}},
        {"both past the end", 12, 0, 4, BlockRange{0, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(selected_block_range(c.anchor, c.focus, c.blocks), c.expected) << c.name;
    }
}

TEST(PreviewSections, SectionLengthsStopAtSameOrHigherHeadings) {
    //                 0      1    2       3    4       5    6       7
    auto blocks = parse("# A\n\np\n\n## B\n\np\n\n### C\n\np\n\n## D\n\n# E\n");
    // A length counts the blocks below a heading up to the next one of its level or higher. B at 2
    // covers 3, 4 and 5 and stops at D; A covers 1 to 6 and stops at E. Blocks that are not
    // headings get 0.
    EXPECT_EQ(heading_section_lengths(blocks), (std::vector<size_t>{6, 0, 3, 0, 1, 0, 0, 0}));
}

TEST(PreviewSections, FoldedHeadingHidesItsWholeSection) {
    auto blocks = parse("# A\n\n## B\n\np1\n\n### C\n\np2\n\n## D\n\np3\n");
    auto lengths = heading_section_lengths(blocks);
    // Folding B at 1, whose length is 3, drops blocks 2 to 4. The pairs that remain hold a block's
    // index and its section length.
    auto visible = visible_blocks(blocks, lengths, {1});
    std::vector<VisibleBlock> expected = {{0, 6}, {1, 3}, {5, 1}, {6, 0}};
    EXPECT_EQ(visible, expected);
    // A fold on an index that is not a heading hides nothing.
    EXPECT_EQ(visible_blocks(blocks, lengths, {2}).size(), blocks.size());
    // The definition under C hides under B, the outermost fold.
    EXPECT_EQ(folded_heading_hiding(blocks, lengths, {1, 3}, 4), 1u);
    // Block 6 lies under D, outside B's section, so no fold hides it.
    EXPECT_EQ(folded_heading_hiding(blocks, lengths, {1}, 6), std::nullopt);
    // Block 5 is third in the visible list, hence position 2; block 3 is hidden and has no
    // position.
    EXPECT_EQ(visible_position(visible, 5), 2u);
    EXPECT_EQ(visible_position(visible, 3), std::nullopt);
}

TEST(PreviewText, PlainFormsAndHeadingSizes) {
    auto blocks =
        parse("- [x] done\n- [ ] open\n- item\n3. third\n\n| a | b |\n|---|---|\n| 1 | 2 |\n");
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(format_preview_block_plain(blocks[0]), "- [x] done");
    EXPECT_EQ(format_preview_block_plain(blocks[1]), "- [ ] open");
    EXPECT_EQ(format_preview_block_plain(blocks[2]), "• item");
    EXPECT_EQ(format_preview_block_plain(blocks[3]), "3. third");
    EXPECT_EQ(format_preview_block_plain(blocks[4]), "a\tb\n1\t2");
    EXPECT_EQ(heading_text_size(15, 1), 26);
    EXPECT_EQ(heading_text_size(15, 2), 22);
    EXPECT_EQ(heading_text_size(15, 3), 18);
    EXPECT_EQ(heading_text_size(15, 4), 16);
    EXPECT_EQ(heading_text_size(15, 6), 16);
    // Outer spaces and case are ignored, but a space inside the heading still counts.
    EXPECT_TRUE(heading_matches_active("  Setup ", "setup"));
    EXPECT_FALSE(heading_matches_active("Set up", "Setup"));
}

TEST(PreviewText, TocAndFootnoteLookups) {
    auto blocks = parse("# One\n\n[TOC]\n\n## Two\n\n[^n]: first\n\n## two\n\n[^n]: second\n");
    auto toc = toc_entries(blocks);
    ASSERT_EQ(toc.size(), 3u);
    EXPECT_EQ(toc[1], (TocEntry{2, "Two"}));
    // With a repeated name the first definition wins, here block 3 and not 5. Footnote names are
    // case-sensitive, while the heading lookup below is not.
    EXPECT_EQ(find_footnote_definition(blocks, "n"), 3u);
    EXPECT_EQ(find_footnote_definition(blocks, "N"), std::nullopt);
    EXPECT_EQ(find_heading(blocks, " TWO "), 2u);
    EXPECT_EQ(find_heading(blocks, "three"), std::nullopt);
}
}  // namespace preview_model_test
