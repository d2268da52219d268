/*
 * Feeds generated, random and damaged Markdown to the parser and checks that writing the blocks
 * and reading them back gives the same blocks. The tests differ only in how they make input:
 * joined fragments, raw bytes, edits of a sample note, and very deep or large structures. Each
 * input goes through check_round_trip, which also runs the HTML, share card and highlighting code
 * on it. The random engines have fixed seeds, so a failing input comes up again on the next run
 * with the same standard library.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ombrix/core/file_io.hpp"
#include "ombrix/markdown/document_tree.hpp"
#include "ombrix/markdown/highlight.hpp"
#include "ombrix/core/lines.hpp"
#include "test_support.hpp"

namespace ombrix::markdown::robustness_test {
namespace {

using testing::describe;

// Kinds with payloads and texts; an image alt that is present but empty is
// written without alt and comes back absent.
bool same_block(const Block& a, const Block& b) {
    // Only text and kind are compared; block ids take no part.
    if (a.text != b.text) return false;
    const auto* ia = a.kind.get_if<BlockKind::Image>();
    const auto* ib = b.kind.get_if<BlockKind::Image>();
    // If just one of the two is an image, the comparison of kinds below reports the difference.
    if (ia && ib) {
        auto alt = [](const BlockKind::Image& i) { return i.alt.value_or(std::string()); };
        return ia->src == ib->src && alt(*ia) == alt(*ib);
    }
    return a.kind == b.kind;
}

// Returns void because the ASSERT macros need it. A fatal failure leaves only this helper, so a
// caller that loops has to test HasFatalFailure itself.
void check_round_trip(MarkdownParser& parser, const std::string& input) {
    auto blocks = parser.parse(input);
    // Holds for empty input too: even "" must give at least one block.
    ASSERT_FALSE(blocks.empty());
    std::string written = MarkdownParser::serialize(blocks);
    ASSERT_TRUE(written.ends_with("\n"));
    auto again = parser.parse(written);
    // Has to come before the loop, which indexes both lists with the same k.
    ASSERT_EQ(again.size(), blocks.size()) << "input: " << ::testing::PrintToString(input)
                                           << "\nwritten: " << ::testing::PrintToString(written);
    for (size_t k = 0; k < blocks.size(); ++k) {
        ASSERT_TRUE(same_block(blocks[k], again[k]))
            << "block " << k << ": " << describe(blocks[k]) << " vs " << describe(again[k])
            << "\ninput: " << ::testing::PrintToString(input)
            << "\nwritten: " << ::testing::PrintToString(written);
    }
    // The normal form is a fixed point.
    EXPECT_EQ(MarkdownParser::serialize(again), written);
    // The other consumers of a tree take it as well.
    DocumentTree tree{std::move(blocks), std::nullopt, false};
    // The blocks have been moved into the tree, so nothing from here on may read them.
    EXPECT_FALSE(tree.to_html_with_theme("t", true).empty());
    EXPECT_FALSE(tree.to_share_card_svg("t", std::nullopt, false).empty());
    auto lines = core::split_lines(input, core::LineEnds::LfAfterAnyCrs);
    // One result for each line, so that the two lists can be paired by index.
    EXPECT_EQ(highlight_markdown_lines(lines).size(), lines.size());
}

// Pieces are joined with nothing between them, so "#" followed by " " can form a heading and cut
// UTF-8 sequences can meet other bytes. Adding, removing or reordering entries changes the
// documents the fixed seeds produce. The list must not be empty, as its size minus one is an upper
// bound.
const std::vector<std::string> fragments{
    "``` ```",
    "``` `x",
    "#",
    "# ",
    "###### ",
    "####### ",
    "- ",
    "* ",
    "- [ ] ",
    "- [x] ",
    "- [X]",
    "> ",
    ">",
    ">> ",
    "> [!",
    "]",
    "> [!note] ",
    "```",
    "````py",
    "$$",
    "$",
    "|",
    "| a | b |",
    "|---|",
    "| :-: |",
    "[^",
    "[^a]: ",
    "]:",
    "    ",
    "\t",
    " ",
    "1. ",
    "007. ",
    "99999999999999999999. ",
    "![[",
    "]]",
    "![",
    "](",
    ")",
    "[TOC]",
    "[[_toc_]]",
    "---",
    "***",
    "___",
    "**",
    "*",
    "`",
    "[[",
    "|",
    "\r",
    "\r\n",
    "\n",
    "\n\n",
    "text",
    "中文",
    "\xff",
    "\xc3",
    "\xe4\xb8",
    "\xf0\x9f\x98\x80",
    "\u3000",
    "\u00a0",
    "#tag",
    "mermaid",
    "[!tip]",
    "x",
    "0",
    "\\",
    "\"",
    "'",
    "<",
    "&",
};

std::string random_markdown(std::mt19937& rng, size_t pieces) {
    std::uniform_int_distribution<size_t> pick(0, fragments.size() - 1);
    std::string out;
    for (size_t k = 0; k < pieces; ++k) out += fragments[pick(rng)];
    return out;
}

std::string random_bytes(std::mt19937& rng, size_t length) {
    // Drawn as int because the standard does not allow character types for this distribution.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string out(length, '\0');
    for (auto& c : out) c = static_cast<char>(byte(rng));
    return out;
}

// Makes 1 to 12 random edits on its own copy of the text, each at a byte offset, so an edit may
// cut a character in half.
std::string mutate(std::mt19937& rng, std::string text) {
    std::uniform_int_distribution<int> op(0, 3);
    std::uniform_int_distribution<int> count(1, 12);
    // Erasing can empty the text, and then size() - 1 would wrap around.
    for (int n = count(rng); n > 0 && !text.empty(); --n) {
        // Built anew in each round because the length changes.
        std::uniform_int_distribution<size_t> pos(0, text.size() - 1);
        size_t p = pos(rng);
        switch (op(rng)) {
            case 0:
                // Removes 1 to 7 bytes but never past the end: with 12 bytes and p = 10 the
                // formula asks for 4 and 2 are removed.
                text.erase(p, std::min<size_t>(text.size() - p, 1 + p % 7));
                break;
            case 1:
                text.insert(p, fragments[p % fragments.size()]);
                break;
            case 2:
                text[p] = static_cast<char>(rng() & 0xFF);
                break;
            default: {
                size_t q = pos(rng);
                // substr makes a separate string first, so the copied range may overlap the place
                // of insertion.
                text.insert(p, text.substr(q, std::min<size_t>(40, text.size() - q)));
            }
        }
    }
    return text;
}

TEST(Robustness, GeneratedDocumentsParseAndRoundTrip) {
    std::mt19937 rng(12345);
    MarkdownParser parser(core::UuidGenerator(99));
    for (int k = 0; k < 2500; ++k) {
        // Runs through 1 to 80 pieces: k = 79 gives 80 and k = 80 starts again at 1.
        std::string doc = random_markdown(rng, 1 + k % 80);
        check_round_trip(parser, doc);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(Robustness, RandomBytesParseAndRoundTrip) {
    std::mt19937 rng(777);
    MarkdownParser parser(core::UuidGenerator(98));
    for (int k = 0; k < 1000; ++k) {
        // Lengths go from 0 to 399, so empty input is covered as well.
        check_round_trip(parser, random_bytes(rng, static_cast<size_t>(k % 400)));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(Robustness, MutatedNotesParseAndRoundTrip) {
    auto note = core::read_file_bytes(std::string(OMBRIX_TEST_DATA_DIR) + "/rich_note.md");
    ASSERT_TRUE(note.has_value());
    std::mt19937 rng(4242);
    MarkdownParser parser(core::UuidGenerator(97));
    // The unchanged note goes first, so that a fault in reading it is not put down to a mutation.
    check_round_trip(parser, *note);
    for (int k = 0; k < 1500; ++k) {
        check_round_trip(parser, mutate(rng, *note));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(Robustness, DeepNestingAndHugeTables) {
    MarkdownParser parser(core::UuidGenerator(96));
    std::string quotes, lists, table = "| h |";
    for (int k = 0; k < 3000; ++k) {
        // Up to 499 markers in front, plus the two in the tail of the line.
        quotes += std::string(static_cast<size_t>(k % 500), '>') + " > > level\n";
        lists += std::string(static_cast<size_t>(k % 400), ' ') + (k % 2 ? "- " : "1. ") + "item\n";
    }
    // The header gets 201 cells while the delimiter row has one, and the rows below vary in
    // length; it must still read as one table.
    for (int c = 0; c < 200; ++c) table += " c |";
    table += "\n|---|\n";
    for (int r = 0; r < 3000; ++r)
        table += "| " + std::to_string(r) + " | x |" + std::string(r % 50, '|') + "\n";
    for (const auto* doc : {&quotes, &lists, &table}) {
        check_round_trip(parser, *doc);
    }
    // Parsed again because check_round_trip keeps its blocks to itself.
    auto blocks = parser.parse(table);
    ASSERT_EQ(blocks.size(), 1u);
    // The header and delimiter lines are not counted as rows.
    EXPECT_EQ(blocks[0].kind.get_if<BlockKind::Table>()->rows.size(), 3000u);
}

}  // namespace
}  // namespace ombrix::markdown::robustness_test
