// Parses kept by the text they were made from.

#include <gtest/gtest.h>

#include "ui/document/parse_cache.hpp"

namespace parse_cache_test {

using namespace ombrix;
using namespace ombrix::app;

namespace {

const std::filesystem::path kA = "/vault/A.md";
const std::filesystem::path kB = "/vault/B.md";

TEST(NoteParseCacheTest, AParkedParseComesBackForTheSameTextOnly) {
    NoteParseCache cache;
    markdown::DocumentTree a = parse_note_text(cache, kA, "# A\n\nbody\n");
    auto a_first = a.blocks.front().id;
    EXPECT_TRUE(is_parse_of(cache, a, kA, "# A\n\nbody\n"));
    EXPECT_FALSE(is_parse_of(cache, a, kA, "# A\n\nbody changed\n"));
    EXPECT_FALSE(is_parse_of(cache, a, kB, "# A\n\nbody\n"));

    park_parse(cache, std::move(a));
    // The same text of another note, or another text of the note: parsed anew.
    EXPECT_NE(parse_note_text(cache, kB, "# A\n\nbody\n").blocks.front().id, a_first);
    EXPECT_NE(parse_note_text(cache, kA, "# A\n\nother\n").blocks.front().id, a_first);
    // The same text of the note: the parked parse, taken out of the cache.
    markdown::DocumentTree again = parse_note_text(cache, kA, "# A\n\nbody\n");
    EXPECT_EQ(again.blocks.front().id, a_first);
    EXPECT_EQ(again.blocks.front().text, "A");
    EXPECT_NE(parse_note_text(cache, kA, "# A\n\nbody\n").blocks.front().id, a_first);
}

TEST(NoteParseCacheTest, UnknownParsesAreDroppedAndFewAreKept) {
    NoteParseCache cache;
    // A parse made elsewhere cannot be matched to a text, so it is not kept.
    park_parse(cache, markdown::DocumentTree::from_markdown("# X\n", kA));
    EXPECT_TRUE(cache.entries.empty());

    std::vector<markdown::BlockId> firsts;
    for (int i = 0; i < 6; ++i) {
        std::string text = "# Note " + std::to_string(i) + "\n";
        markdown::DocumentTree tree = parse_note_text(cache, kA, text);
        firsts.push_back(tree.blocks.front().id);
        park_parse(cache, std::move(tree));
    }
    size_t parked = 0;
    for (const auto& e : cache.entries) parked += e.parked ? 1 : 0;
    EXPECT_EQ(parked, NoteParseCache::kMaxParked);
    // The most recent ones stay; the oldest went.
    EXPECT_EQ(parse_note_text(cache, kA, "# Note 5\n").blocks.front().id, firsts[5]);
    EXPECT_NE(parse_note_text(cache, kA, "# Note 0\n").blocks.front().id, firsts[0]);
}

}  // namespace
}  // namespace parse_cache_test
