#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ombrix/core/line_splitter.hpp"

namespace line_splitter_test {

using namespace ombrix::core;

namespace {

std::vector<std::string> split(std::string_view bytes, size_t chunk, size_t max_line = 64 * 1024) {
    LineSplitter splitter({.max_line_bytes = max_line});
    std::vector<std::string> lines;
    for (size_t i = 0; i < bytes.size(); i += chunk) {
        splitter.feed(bytes.substr(i, chunk), [&](std::string&& l) { lines.push_back(l); });
    }
    if (auto rest = splitter.finish()) lines.push_back(*rest);
    return lines;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(LineSplitterTest, LinesInAnyChunking) {
    struct Case {
        std::string input;
        Lines expected;
    } cases[] = {
        {"", {}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"\n\n", {"", ""}},
        {"a\rb\n", {"a\rb"}},
        {"tail\r", {"tail\r"}},
        // Invalid bytes become U+FFFD and the lines after them still come.
        {"caf\xe9\nnext\n", {"caf\xEF\xBF\xBD", "next"}},
        {"\xff\xfe\n\xe4\xb8\xad\n", {"\xEF\xBF\xBD\xEF\xBF\xBD", "\xe4\xb8\xad"}},
    };
    for (const auto& c : cases) {
        for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{4096}}) {
            EXPECT_EQ(split(c.input, chunk), c.expected) << "chunk " << chunk;
        }
    }
}

TEST(LineSplitterTest, LongLinesSplitAtCharacterBoundaries) {
    // "中" is three bytes; with pieces of at most 8 bytes no piece may end
    // inside one.
    std::string line = "ab中中中cd";  // 2 + 9 + 2 = 13 bytes
    for (size_t chunk : {size_t{1}, size_t{5}, size_t{100}}) {
        Lines lines = split(line + "\nz\n", chunk, 8);
        ASSERT_EQ(lines.size(), 3u) << chunk;
        EXPECT_EQ(lines[0], "ab中中");
        EXPECT_EQ(lines[1], "中cd");
        EXPECT_EQ(lines[2], "z");
    }
    // A line of exactly the limit is one line, whatever its ending.
    EXPECT_EQ(split("12345678\r\nz", 100, 8), (Lines{"12345678", "z"}));
    EXPECT_EQ(split("12345678\nz", 100, 8), (Lines{"12345678", "z"}));
    // Invalid bytes at the cut are cut where they are.
    Lines bad = split(std::string(7, 'x') + "\xff\xff" + "\n", 3, 8);
    EXPECT_EQ(bad, (Lines{"xxxxxxx\xEF\xBF\xBD", "\xEF\xBF\xBD"}));
}

TEST(LineSplitterTest, MemoryStaysBoundedOnAnEndlessLine) {
    LineSplitter splitter({.max_line_bytes = 1024});
    size_t pieces = 0, biggest = 0;
    std::string chunk(4096, 'y');
    for (int i = 0; i < 256; ++i) {
        splitter.feed(chunk, [&](std::string&& l) {
            ++pieces;
            biggest = std::max(biggest, l.size());
        });
    }
    EXPECT_EQ(pieces, 1023u);  // the last piece waits for more bytes or the end
    EXPECT_EQ(biggest, 1024u);
    EXPECT_EQ(splitter.finish()->size(), 1024u);
}
}  // namespace line_splitter_test
