#include "ombrix/markdown/streamed_document.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace ombrix::markdown::streamed_document_test {
namespace {

using testing::describe;
using testing::describe_kind;

template <typename Blocks>
std::vector<std::string> described(const Blocks& blocks) {
    std::vector<std::string> out;
    for (const Block& b : blocks) {
        out.push_back(describe_kind(b.kind) + " «" + b.text + "» " + describe(b.spans));
    }
    return out;
}

// Texts whose blocks hang on the lines after them: a paragraph ended or
// continued by the next line, a table only with its separator, fences and
// math open until closed, footnotes continued by indented lines, an image
// line that stops being one when text follows, carriage returns.
const char* const kTexts[] = {
    "Some **prose** with `code` and a [link](https://example.test).\n\n- a point\n- another "
    "point\n\n```cpp\nint x = 1;\n\nint y;\n```\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nend\n",
    "para one\ncontinues\n- item\n1. first\n2. second\n> quote\n> more\n# Head\ntext\n",
    "| h | i |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\nafter\n\n| not | a table |\nplain\n",
    "```mermaid\ngraph TD\n  A-->B\n```\n\n$$\nx^2\n$$\n\n$$ y $$\n\n```\nunclosed\n\nfence",
    "[^1]: note\n    more note\n\tand tab\n\n![img](a.png)\n![img](a.png) trailing\n---\n[TOC]\n",
    "> [!NOTE] Title\n> body\n> body two\n\n- [ ] task\n- [x] done\n* star\n\nlast",
    "crlf line\r\nnext\r\n\r\n- item\r\n\r\n| a |\r\n|---|\r\n| 1 |\r\n",
    "",
    "\n\n\n",
    "one line only",
    // Blocks that grow in place: a fence and paragraphs full of openers
    // whose closers come later, carriage returns, CJK text and labels.
    "```js\nlet a = `x` * 2 * $y$ [[w]] #tag **b\n\n**c `d\n``\n```\nafter\n",
    "first line\nsecond *it* line `code\nmore` and **bold\nx** #tag [^n] $m$ [[a\nb]] end\n- "
    "item\n",
    "| a |\nnot a separator\nmore\n\n| b |\n|---|\n",
    "```\r\nline\r\n``\r\n```\r\npara\r\r\nnext\r",
    "中文段落\n第二行 #标签 和 `代码`\n```\n中文代码 #中\n```\n#中文\n",
    "```mermaid\ngraph TD\n  A-->B\n",
    "text\n```\nnot closed ```` yet\n````\n",
    // Escapes whose backslash ends a chunk, and escaped bars in a table.
    "\\*\\*not bold\\* *a\\*b* **c\\** d** \\\\*i* end\\\n| a \\| b | [[x|y]] |\n|---|---|\n| \\| "
    "| c |\n",
};

// Whatever the chunks, the blocks equal those of the whole text read at once.
TEST(StreamedDocumentTest, StreamedTextGivesTheBlocksOfTheWholeText) {
    const size_t chunk_sizes[] = {1, 2, 3, 7, 16, 64, 1000};
    for (const char* text : kTexts) {
        const std::string whole = text;
        const auto expected = described(DocumentTree::from_markdown(whole).blocks);
        for (size_t chunk : chunk_sizes) {
            StreamedDocument doc;
            for (size_t end = 0; end < whole.size();) {
                end = std::min(whole.size(), end + chunk);
                doc.update(std::string_view(whole).substr(0, end));
                ASSERT_EQ(described(doc.blocks()),
                          described(DocumentTree::from_markdown(whole.substr(0, end)).blocks))
                    << "chunk " << chunk << " at " << end << " of:\n"
                    << whole;
            }
            doc.update(whole);
            EXPECT_EQ(described(doc.blocks()), expected);
        }
    }
}

// Texts made of pieces that open and close blocks and spans in every
// order, streamed in small chunks.
TEST(StreamedDocumentTest, MixedPiecesGiveTheBlocksOfTheWholeText) {
    const char* const pieces[] = {"```\n", "```py\n", "`",       "*",   "**", "$",  "$$\n",
                                  "[[",    "]]",      "[^1]",    "#t",  " #", "\n", "\n\n",
                                  "- ",    "| a |\n", "|---|\n", "abc", " ",  "中", "\r",
                                  "> ",    "1. ",     "[",       "^",   "\\", "|"};
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 150; ++round) {
        std::string whole;
        const size_t count = 10 + next() % 40;
        for (size_t k = 0; k < count; ++k) whole += pieces[next() % std::size(pieces)];
        for (size_t chunk : {size_t{1}, size_t{5}}) {
            StreamedDocument doc;
            for (size_t end = 0; end < whole.size();) {
                end = std::min(whole.size(), end + chunk);
                doc.update(std::string_view(whole).substr(0, end));
                ASSERT_EQ(described(doc.blocks()),
                          described(DocumentTree::from_markdown(whole.substr(0, end)).blocks))
                    << "chunk " << chunk << " at " << end << " of:\n"
                    << whole;
            }
        }
    }
}

// A 1 MB code block streamed in 4 KB chunks grows in place: each update
// takes the new lines only, and the block equals a whole reading.
TEST(StreamedDocumentTest, HugeCodeBlockGrowsInPlace) {
    std::string whole = "Intro *text*\n\n```cpp\n";
    for (int i = 0; whole.size() < (1u << 20); ++i) {
        whole += "for (int i = 0; i < n; ++i) { a[i] = b[i] * c; } // `x` $y #z " +
                 std::to_string(i) + "\n";
    }
    whole += "```\n\nafter\n";
    StreamedDocument doc;
    size_t extended = 0;
    size_t updates = 0;
    for (size_t end = 0; end < whole.size();) {
        end = std::min(whole.size(), end + 4096);
        doc.update(std::string_view(whole).substr(0, end));
        ++updates;
        extended += doc.extended_last_block();
        if (updates % 64 == 0 || end == whole.size()) {
            ASSERT_EQ(described(doc.blocks()),
                      described(DocumentTree::from_markdown(whole.substr(0, end)).blocks))
                << "at " << end;
        }
        // Only the code block (after the intro) changed.
        if (doc.extended_last_block()) {
            EXPECT_EQ(doc.first_changed_block(), 1u);
        }
    }
    // Every chunk after the first extends the block, the closing one too;
    // text after the fence is read as new blocks.
    EXPECT_GE(extended, updates - 3);
}

// A long paragraph grows in place too, and stops doing so when a line ends
// it.
TEST(StreamedDocumentTest, ParagraphGrowsInPlaceUntilALineEndsIt) {
    StreamedDocument doc;
    doc.update("# Title\n\nfirst line\n");
    EXPECT_FALSE(doc.extended_last_block());
    doc.update("# Title\n\nfirst line\nsecond *line");
    EXPECT_TRUE(doc.extended_last_block());
    doc.update("# Title\n\nfirst line\nsecond *line* goes on\nthird");
    EXPECT_TRUE(doc.extended_last_block());
    EXPECT_EQ(doc.first_changed_block(), 1u);
    ASSERT_EQ(doc.blocks().size(), 2u);
    EXPECT_EQ(doc.blocks()[1].text, "first line\nsecond *line* goes on\nthird");
    doc.update("# Title\n\nfirst line\nsecond *line* goes on\nthird\n- item");
    EXPECT_FALSE(doc.extended_last_block());
    EXPECT_EQ(described(doc.blocks()),
              described(DocumentTree::from_markdown(
                            "# Title\n\nfirst line\nsecond *line* goes on\nthird\n- item")
                            .blocks));
}

// A copy of the growing block taken between updates keeps the spans it
// had, however far the block grows after (its spans view text the copy
// keeps, not the buffer that goes on growing).
TEST(StreamedDocumentTest, CopyOfTheGrowingBlockKeepsItsSpans) {
    StreamedDocument doc;
    std::string text = "first *line*\nsecond `code` and **bo";
    doc.update(text);
    doc.update(text += "ld**");
    ASSERT_TRUE(doc.extended_last_block());
    const Block copy = doc.blocks().back();
    const std::string before = describe(copy.spans);
    EXPECT_EQ(before,
              "Text«first » Italic«line» Text«\nsecond » Code«code» Text« and » Bold«bold»");
    for (int k = 0; k < 200; ++k) {
        doc.update(text += "\nmore *words* #t" + std::to_string(k));
        ASSERT_TRUE(doc.extended_last_block()) << k;
    }
    EXPECT_EQ(describe(copy.spans), before);
    EXPECT_EQ(described(doc.blocks()), described(DocumentTree::from_markdown(text).blocks));
}

// The final blocks are read once: they keep their ids while the text grows,
// and the part read again stays small.
TEST(StreamedDocumentTest, KeepsFinalBlocksAndReadsOnlyTheTail) {
    std::string text;
    StreamedDocument doc;
    for (int i = 0; i < 200; ++i) {
        text += "paragraph " + std::to_string(i) + "\n\n";
        doc.update(text);
    }
    const BlockId first = doc.blocks().front().id;
    text += "more\n\n";
    doc.update(text);
    EXPECT_EQ(doc.blocks().front().id, first);
    EXPECT_EQ(doc.blocks().size(), 201u);
    EXPECT_GT(doc.kept_bytes(), text.size() - 40);
}

// A text that does not continue the last one (an edited row) is read whole.
TEST(StreamedDocumentTest, ReplacedTextIsReadWhole) {
    StreamedDocument doc;
    doc.update("a\n\nb\n\nc\n\nd\n\ne\n");
    ASSERT_GT(doc.kept_bytes(), 0u);
    doc.update("x\n\ny\n");
    EXPECT_EQ(described(doc.blocks()), described(DocumentTree::from_markdown("x\n\ny\n").blocks));
    doc.update("");
    EXPECT_EQ(described(doc.blocks()), described(DocumentTree::from_markdown("").blocks));
}

}  // namespace
}  // namespace ombrix::markdown::streamed_document_test
