#include "ombrix/markdown/streamed_answer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ombrix/markdown/document_tree.hpp"
#include "test_support.hpp"

namespace ombrix::markdown::streamed_answer_test {
namespace {

using testing::describe;
using testing::describe_kind;

std::string described(const Block& b) {
    return describe_kind(b.kind) + " «" + b.text + "» " + describe(b.spans);
}

// What a view draws for `text` read whole: each block with its links.
std::vector<std::string> drawn_whole(const std::string& text) {
    std::vector<std::string> out;
    for (const Block& b : DocumentTree::from_markdown(text).blocks) {
        std::optional<Block> linked = block_with_web_links(b);
        out.push_back(described(linked ? *linked : b));
    }
    return out;
}

std::vector<std::string> drawn(const StreamedAnswer& answer) {
    std::vector<std::string> out;
    for (size_t i = 0; i < answer.size(); ++i) out.push_back(described(answer.block(i)));
    return out;
}

TEST(StreamedAnswerTest, BlocksWithTheirLinks) {
    struct Case {
        const char* text;
        std::vector<std::string> blocks;
    };
    const Case cases[] = {
        {"see [docs](https://x.test) and https://y.test/a.",
         {"Paragraph «see [docs](https://x.test) and https://y.test/a.» Text«see » "
          "Link«docs»(https://x.test) Text« and » Link«https://y.test/a»(https://y.test/a) "
          "Text«.»"}},
        {"# Read https://x.test\n",
         {"Heading1 «Read https://x.test» Text«Read » "
          "Link«https://x.test»(https://x.test)"}},
        // Code keeps its text as it is; a table is drawn from its cells.
        {"```\nhttps://x.test\n```\n", {"Code[] «https://x.test» Text«https://x.test»"}},
        {"plain http talk", {"Paragraph «plain http talk» Text«plain http talk»"}},
        {"[js](javascript:alert(1))",
         {"Paragraph «[js](javascript:alert(1))» Text«[js](javascript:alert(1))»"}},
    };
    for (const Case& c : cases) {
        StreamedAnswer answer;
        answer.update(c.text);
        EXPECT_EQ(drawn(answer), drawn_whole(c.text)) << c.text;
        EXPECT_EQ(drawn(answer), c.blocks) << c.text;
    }
}

// Whatever the chunks, the blocks and their links equal those of the whole
// text read at once, also when a link is cut between two chunks or a later
// line turns a block into another.
TEST(StreamedAnswerTest, StreamedTextDrawsWhatTheWholeTextDraws) {
    const char* const texts[] = {
        "Intro with https://x.test/path and [a link](https://y.test/(z)).\n\n- item "
        "http://z.test\n- two\n\n```\nhttps://code.test\n```\n\n| a | https://t.test |\n|---|---|"
        "\n\nlast https://end.test",
        "para https://a.test\ncontinues https://b.test\n# Head https://c.test\ntext\n",
        "line [label](https://x.test\n)\n\n> quote https://q.test\n> more\n",
        "请看https://x.test了解\n\n文档：[说明](https://x.test/a)。",
    };
    for (const char* text : texts) {
        const std::string whole = text;
        for (size_t chunk : {size_t{1}, size_t{3}, size_t{16}, size_t{1000}}) {
            StreamedAnswer answer;
            for (size_t end = 0; end < whole.size();) {
                end = std::min(whole.size(), end + chunk);
                answer.update(std::string_view(whole).substr(0, end));
                ASSERT_EQ(drawn(answer), drawn_whole(whole.substr(0, end)))
                    << "chunk " << chunk << " at " << end << " of:\n"
                    << whole;
            }
        }
    }
}

// Links are looked for in the blocks the new text read or grew, not in the
// whole answer again; an edited answer is searched whole.
TEST(StreamedAnswerTest, SearchesOnlyTheBlocksTheNewTextChanged) {
    StreamedAnswer answer;
    std::string text;
    for (int i = 0; i < 300; ++i) {
        text +=
            "paragraph " + std::to_string(i) + " with https://x.test/" + std::to_string(i) + "\n\n";
        answer.update(text);
    }
    ASSERT_EQ(answer.size(), 300u);
    EXPECT_LT(answer.blocks_searched(), 3u * 300u);
    EXPECT_EQ(drawn(answer), drawn_whole(text));

    const size_t before = answer.blocks_searched();
    answer.update("new https://n.test\n\nanswer\n");
    EXPECT_EQ(answer.blocks_searched() - before, 2u);
    EXPECT_EQ(drawn(answer), drawn_whole("new https://n.test\n\nanswer\n"));
}

}  // namespace
}  // namespace ombrix::markdown::streamed_answer_test
