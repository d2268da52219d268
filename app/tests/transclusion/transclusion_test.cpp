/*
 * Checks which blocks of a note an embed shows for a given fragment. extract_transcluded_blocks
 * returns pointers to the chosen blocks and the kind of match: a "^id" picks one block, a
 * heading's text picks its section, and a fragment that finds nothing falls back to the whole
 * note. One test uses a hand-built list of blocks, the other parses Markdown first, so it also
 * depends on how the parser splits a note.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ombrix/markdown/block.hpp"
#include "ombrix/markdown/document_tree.hpp"
#include "transclusion/transclusion.hpp"

namespace ombrix::app::transclusion_test {
namespace {

class TransclusionTest : public ::testing::Test {
protected:
    core::UuidGenerator ids{5};
    std::vector<markdown::Block> blocks;

    void add(markdown::BlockKind kind, const char* text) {
        blocks.push_back(markdown::Block::create(std::move(kind), text, ids));
    }
    // Copies the texts out, so expectations compare content rather than block addresses.
    std::vector<std::string> texts(const std::vector<const markdown::Block*>& picked) {
        std::vector<std::string> out;
        for (const auto* b : picked) out.push_back(b->text);
        return out;
    }
    void SetUp() override {
        using K = markdown::BlockKind;
        add(K::Heading{1}, "Title");
        add(K::Paragraph{}, "intro ^abc");
        // The spaces and lower case are deliberate: the fragment "Setup" must still find this
        // heading.
        add(K::Heading{2}, " setup ");
        add(K::Paragraph{}, "install");
        add(K::Heading{3}, "Details");
        add(K::BulletItem{}, "more");
        add(K::Heading{2}, "Usage");
        add(K::Paragraph{}, "use it");
    }
};

TEST_F(TransclusionTest, BlockRefSectionAndWholeNote) {
    auto [ref, ref_kind] = extract_transcluded_blocks(blocks, " ^abc ");
    EXPECT_EQ(ref_kind, TransclusionKind::BlockRef);
    EXPECT_EQ(texts(ref), (std::vector<std::string>{"intro ^abc"}));

    auto [section, section_kind] = extract_transcluded_blocks(blocks, "Setup");
    EXPECT_EQ(section_kind, TransclusionKind::Section);
    // The section starts with its heading and runs to the next one of the same level: "Details" at
    // level 3 stays in, "Usage" at level 2 ends it.
    EXPECT_EQ(texts(section), (std::vector<std::string>{" setup ", "install", "Details", "more"}));

    auto [whole, whole_kind] = extract_transcluded_blocks(blocks, "Nowhere");
    EXPECT_EQ(whole_kind, TransclusionKind::WholeNote);
    EXPECT_EQ(whole.size(), blocks.size());

    auto [none, none_kind] = extract_transcluded_blocks(blocks, std::nullopt);
    EXPECT_EQ(none_kind, TransclusionKind::WholeNote);
    EXPECT_EQ(none.size(), blocks.size());

    auto [missing_ref, missing_kind] = extract_transcluded_blocks(blocks, "^zzz");
    // An unknown id is not an empty result; it falls back just as an unknown heading does.
    EXPECT_EQ(missing_kind, TransclusionKind::WholeNote);

    auto [empty, empty_kind] = extract_transcluded_blocks({}, "^abc");
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty_kind, TransclusionKind::WholeNote);

    auto [top, top_kind] = extract_transcluded_blocks(blocks, "title");
    EXPECT_EQ(top_kind, TransclusionKind::Section);
    // No later heading is at level 1, so the title's section covers all eight blocks.
    EXPECT_EQ(top.size(), blocks.size());
}

// Notes as written: what an embed of "#^id" shows. An id alone on the line
// after a callout, quote or list names that block; an id is matched as a
// word, so a longer id with the same start is not taken.
TEST(TransclusionOfNotes, BlockIdsFindTheirBlock) {
    // The expected text is the block's own: a paragraph keeps its trailing id, a callout gives its
    // body and not its title. Where "^abc" comes before "^ab", matching by prefix would pick the
    // wrong paragraph.
    struct Case {
        const char* name;
        const char* note;
        const char* fragment;
        std::optional<std::string> block;  // the block's text; none: no block found
    } cases[] = {
        {"id ending a paragraph", "Intro.\n\nThe answer is here. ^answer\n", "^answer",
         "The answer is here. ^answer"},
        {"id alone after a callout", "> [!note] Remember\n> Keep the keys.\n\n^callout-id\n",
         "^callout-id", "Keep the keys."},
        {"id alone after a quote", "> Quoted words.\n\n^quote-id\n\nAfter.\n", "^quote-id",
         "Quoted words."},
        {"id alone after a list item", "- first\n- second\n\n^list-id\n", "^list-id", "second"},
        {"a longer id is another id", "Para one ^abc\n\nPara two ^ab\n", "^ab", "Para two ^ab"},
        {"an id inside a word is no id", "see x^ab here\n", "^ab", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must outlive the picked pointers, which refer to blocks the tree owns.
        const auto tree = markdown::DocumentTree::from_markdown(c.note);
        auto [picked, kind] = extract_transcluded_blocks(tree.blocks, std::string_view(c.fragment));
        if (!c.block) {
            EXPECT_EQ(kind, TransclusionKind::WholeNote);
            continue;
        }
        ASSERT_EQ(kind, TransclusionKind::BlockRef);
        // Guards the index below, and shows that a line holding only an id is not picked along
        // with the block it names.
        ASSERT_EQ(picked.size(), 1u);
        EXPECT_EQ(picked[0]->text, *c.block);
    }
}

}  // namespace
}  // namespace ombrix::app::transclusion_test
