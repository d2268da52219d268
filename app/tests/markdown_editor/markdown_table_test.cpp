/*
 * Pins down three steps of Markdown table handling: splitting a row into cells, aligning the
 * tables found in a text, and turning tab- or comma-separated text into a table. The case tables
 * compare whole output strings, so padding and line feeds count. The last test chains converter
 * and formatter, because the formatter must be able to read what the converter writes.
 */
#include <gtest/gtest.h>

#include "markdown_editor/markdown_table.hpp"

namespace ombrix::app::markdown_table_test {
namespace {

using Cells = std::vector<std::string>;

// The result is empty unless the line holds an unescaped pipe. Outer pipes are optional, and a
// lone "|" still yields one empty cell.
TEST(SplitMdTableRow, SplitsTrimsAndKeepsEscapedPipes) {
    EXPECT_FALSE(split_md_table_row("no pipes here"));
    EXPECT_EQ(*split_md_table_row("  | a | b |  "), (Cells{"a", "b"}));
    EXPECT_EQ(*split_md_table_row("a|b"), (Cells{"a", "b"}));
    EXPECT_EQ(*split_md_table_row("|"), (Cells{""}));
    EXPECT_EQ(*split_md_table_row("||"), (Cells{""}));
    // The backslash stays in the cell, so a row can be written back without escaping it again.
    EXPECT_EQ(*split_md_table_row("| x \\| y | z |"), (Cells{"x \\| y", "z"}));
    // An escaped backslash does not escape the pipe after it.
    EXPECT_EQ(*split_md_table_row("| x \\\\| y |"), (Cells{"x \\\\", "y"}));
    EXPECT_FALSE(split_md_table_row("only \\| escaped"));
    // Pipes inside a closed [[...]] belong to the cell; an unclosed [[ protects nothing, as the
    // next check shows.
    EXPECT_EQ(*split_md_table_row("| ![[image.jpg|100]] | [[a|b]] |"),
              (Cells{"![[image.jpg|100]]", "[[a|b]]"}));
    EXPECT_EQ(*split_md_table_row("| [[open | b |"), (Cells{"[[open", "b"}));
}

struct FormatCase {
    const char* name;
    std::string input;
    std::string expected;
};

class FormatTables : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTables, Formats) {
    EXPECT_EQ(format_markdown_tables(GetParam().input), GetParam().expected);
}

// A column is as wide as its longest cell, but at least 3. Alignment colons are part of that
// width: "center" is 6 wide, so its separator is ":----:". Data cells are padded on the right
// whatever the alignment. The header sets the column count: a short row gains empty cells, and the
// 3 in "| 1 | 2 | 3 |" is dropped under two headers. Fenced text is left alone, and a ~~~ line
// closes a ``` fence.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTables,
    ::testing::Values(
        FormatCase{"basic", "|a|bb|\n|-|-|\n|1|2222|",
                   "| a   | bb   |\n| --- | ---- |\n| 1   | 2222 |"},
        FormatCase{"alignment",
                   "| left | center | right | none |\n|:-|:-:|-:|-|\n| x | y | z | w |",
                   "| left | center | right | none |\n| :--- | :----: | ----: | ---- |\n"
                   "| x    | y      | z     | w    |"},
        FormatCase{"narrow_centered", "|a|\n|:-:|\n|b|", "| a   |\n| :-: |\n| b   |"},
        FormatCase{"short_and_long_rows", "| a | b |\n|---|---|\n| 1 |\n| 1 | 2 | 3 |",
                   "| a   | b   |\n| --- | --- |\n| 1   |     |\n| 1   | 2   |"},
        // Widths count characters: three ideographs pad like three letters.
        FormatCase{"cjk_by_characters", "| 名称 | x |\n|--|--|\n| 中文字 | abc |\n| abcd | y |",
                   "| 名称   | x   |\n| ---- | --- |\n| 中文字  | abc |\n| abcd | y   |"},
        FormatCase{"escaped_pipe_stays_in_cell", "| a | b |\n|-|-|\n| x \\| y | z |",
                   "| a      | b   |\n| ------ | --- |\n| x \\| y | z   |"},
        FormatCase{"ends_at_line_without_pipe", "|a|b|\n|-|-|\n|1|2|\ntext\n|c|d|",
                   "| a   | b   |\n| --- | --- |\n| 1   | 2   |\ntext\n|c|d|"},
        FormatCase{"separator_without_dash", "|a|b|\n|:|-|\n|1|2|", "|a|b|\n|:|-|\n|1|2|"},
        FormatCase{"count_mismatch", "|a|b|\n|-|-|-|\n|1|2|", "|a|b|\n|-|-|-|\n|1|2|"},
        FormatCase{"inside_fence", "```\n|a|b|\n|-|-|\n```\n|a|\n|-|",
                   "```\n|a|b|\n|-|-|\n```\n| a   |\n| --- |"},
        FormatCase{"mixed_fences_close", "```md\n~~~\n|a|\n|-|", "```md\n~~~\n| a   |\n| --- |"},
        FormatCase{"two_tables_and_text", "intro\n|a|\n|-|\n\n|b|\n|--|\n|c|\n",
                   "intro\n| a   |\n| --- |\n\n| b   |\n| --- |\n| c   |\n"},
        FormatCase{"no_tables", "plain | text\nmore", "plain | text\nmore"}),
    [](const auto& info) { return info.param.name; });

// The formatter has to accept its own output, including padded separators with colons and an
// escaped pipe.
TEST(FormatTables, FormattingTwiceChangesNothing) {
    std::string once = format_markdown_tables("|名|b|\n|:-:|-:|\n|x \\| y|2|\n");
    EXPECT_EQ(format_markdown_tables(once), once);
}

// An `expected` of nullopt means that the input is not taken for delimited data.
struct ConvertCase {
    const char* name;
    std::string input;
    std::optional<std::string> expected;
};

class ConvertDelimited : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertDelimited, Converts) {
    EXPECT_EQ(convert_tsv_or_csv_to_markdown_table(GetParam().input), GetParam().expected);
}

// Conversion needs at least two non-blank lines that share one delimiter. Unlike the formatter, it
// does not widen cells to the three-dash minimum: one-letter columns give "| a | b |" above "| ---
// | --- |". Widths are measured after escaping, so x\|y makes its column 4 wide. Quotes have no
// meaning here, so "a,b" splits at its comma.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertDelimited,
    ::testing::Values(
        ConvertCase{"tsv", "name\tage\nAnn\t31\n",
                    "| name | age |\n| ---- | --- |\n| Ann  | 31  |\n"},
        ConvertCase{"csv_crlf", "a,b\r\nc,d\r\n", "| a | b |\n| --- | --- |\n| c | d |\n"},
        ConvertCase{"mixed_delimiters", "a\tb\nc,d", std::nullopt},
        ConvertCase{"csv_line_without_comma", "a,b\nc", std::nullopt},
        ConvertCase{"single_line", "a,b,c", std::nullopt},
        ConvertCase{"already_table", "| a | b |\n| c | d |", std::nullopt},
        ConvertCase{"empty", "  \n ", std::nullopt},
        ConvertCase{"trailing_commas", "a,\nb,", "| a |   |\n| --- | --- |\n| b |   |\n"},
        ConvertCase{"pipe_escaped", "x|y\tz\n1\t2",
                    "| x\\|y | z |\n| ---- | --- |\n| 1    | 2 |\n"},
        ConvertCase{"quotes_not_interpreted", "\"a,b\",c\nd,e,f",
                    "| \"a | b\" | c |\n| --- | --- | --- |\n| d  | e  | f |\n"},
        ConvertCase{"cjk_cells", "名前\t年\n山田太郎\t3",
                    "| 名前   | 年 |\n| ---- | --- |\n| 山田太郎 | 3 |\n"},
        ConvertCase{"blank_lines_dropped", "a\tb\n\n\nc\td\n",
                    "| a | b |\n| --- | --- |\n| c | d |\n"}),
    [](const auto& info) { return info.param.name; });

// Without the escape, the second row would have three cells under two headers, and the formatter
// would drop "other".
TEST(ConvertDelimited, PastedTableFormatsWithoutLosingCells) {
    auto table = convert_tsv_or_csv_to_markdown_table("k\tv\npipe|cell\tother\n");
    ASSERT_TRUE(table);
    std::string formatted = format_markdown_tables(*table);
    EXPECT_NE(formatted.find("pipe\\|cell"), std::string::npos);
    EXPECT_NE(formatted.find("other"), std::string::npos);
}

}  // namespace
}  // namespace ombrix::app::markdown_table_test
