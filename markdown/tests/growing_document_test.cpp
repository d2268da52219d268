#include "ombrix/markdown/growing_document.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.hpp"

namespace ombrix::markdown {
namespace {

using testing::describe;
using testing::describe_kind;

std::vector<std::string> described(const std::vector<Block>& blocks) {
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
};

// Whatever the chunks, the blocks equal those of the whole text read at once.
TEST(GrowingDocumentTest, StreamedTextGivesTheBlocksOfTheWholeText) {
    const size_t chunk_sizes[] = {1, 2, 3, 7, 16, 64, 1000};
    for (const char* text : kTexts) {
        const std::string whole = text;
        const auto expected = described(DocumentTree::from_markdown(whole).blocks);
        for (size_t chunk : chunk_sizes) {
            GrowingDocument doc;
            for (size_t end = 0; end < whole.size();) {
                end = std::min(whole.size(), end + chunk);
                doc.update(std::string_view(whole).substr(0, end));
                ASSERT_EQ(described(doc.tree().blocks),
                          described(DocumentTree::from_markdown(whole.substr(0, end)).blocks))
                    << "chunk " << chunk << " at " << end << " of:\n"
                    << whole;
            }
            doc.update(whole);
            EXPECT_EQ(described(doc.tree().blocks), expected);
        }
    }
}

// The final blocks are read once: they keep their ids while the text grows,
// and the part read again stays small.
TEST(GrowingDocumentTest, KeepsFinalBlocksAndReadsOnlyTheTail) {
    std::string text;
    GrowingDocument doc;
    for (int i = 0; i < 200; ++i) {
        text += "paragraph " + std::to_string(i) + "\n\n";
        doc.update(text);
    }
    const BlockId first = doc.tree().blocks.front().id;
    text += "more\n\n";
    doc.update(text);
    EXPECT_EQ(doc.tree().blocks.front().id, first);
    EXPECT_EQ(doc.tree().blocks.size(), 201u);
    EXPECT_GT(doc.kept_bytes(), text.size() - 40);
}

// A text that does not continue the last one (an edited row) is read whole.
TEST(GrowingDocumentTest, ReplacedTextIsReadWhole) {
    GrowingDocument doc;
    doc.update("a\n\nb\n\nc\n\nd\n\ne\n");
    ASSERT_GT(doc.kept_bytes(), 0u);
    doc.update("x\n\ny\n");
    EXPECT_EQ(described(doc.tree().blocks),
              described(DocumentTree::from_markdown("x\n\ny\n").blocks));
    doc.update("");
    EXPECT_EQ(described(doc.tree().blocks), described(DocumentTree::from_markdown("").blocks));
}

}  // namespace
}  // namespace ombrix::markdown
