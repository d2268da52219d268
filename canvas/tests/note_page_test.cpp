/*
 * Checks how note text is wrapped into lines and how markdown blocks are laid out as one SVG page,
 * mostly by searching the SVG string for exact fragments. Some tests build their blocks by hand,
 * others parse markdown first and so check the parser and the layout together. Vertical positions
 * add up from the title downwards, so a change to one block's spacing moves the expected numbers
 * of the blocks below it.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "ombrix/canvas/note_page.hpp"
#include "ombrix/markdown/document_tree.hpp"

namespace note_page_test {

using namespace ombrix::canvas;
namespace md = ombrix::markdown;

namespace {

// Sets only the kind and the text; the other fields keep their defaults. A table carries its cells
// in the kind, so its text is passed empty.
md::Block block(md::BlockKind kind, std::string text) {
    md::Block b;
    b.kind = std::move(kind);
    b.text = std::move(text);
    return b;
}

// The search resumes one character after each hit, so overlapping matches count: "aaa" holds "aa"
// twice.
size_t count(const std::string& haystack, const std::string& needle) {
    size_t n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1)) {
        ++n;
    }
    return n;
}

// Takes a string as its unit because a character such as 中 is several bytes in UTF-8 and does not
// fit in a char.
std::string repeat(std::string_view unit, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += unit;
    return out;
}

}  // namespace

TEST(NotePageTest, Wrapping) {
    struct Case {
        std::string text;
        // Counted in display columns, not bytes. A CJK character takes two, so 40 of them at a
        // limit of 68 give lines of 34 and 6, while é takes one although it is two bytes long.
        size_t limit;
        // Empty text still gives one empty line, but a newline at the very end adds none. A line
        // of blanks comes out empty, and the "\r" of a "\r\n" is dropped.
        std::vector<std::string> lines;
    } cases[] = {
        {"", 68, {""}},
        {repeat("a", 68), 68, {repeat("a", 68)}},
        {repeat("a", 69), 68, {repeat("a", 68), "a"}},
        {repeat("中", 40), 68, {repeat("中", 34), repeat("中", 6)}},
        {"ab\r\n\n   \ncd\n", 68, {"ab", "", "", "cd"}},
        // Lines break between words; the blanks at a break go.
        {"a  b", 2, {"a", "b"}},
        {"The parser determines the order", 20, {"The parser", "determines the order"}},
        {"one two three", 7, {"one two", "three"}},
        {"  indented words here", 12, {"  indented", "words here"}},
        // A word longer than a line is cut where the line is full.
        {"x " + repeat("a", 7) + " y", 3, {"x", "aaa", "aaa", "a y"}},
        // CJK text breaks beside any of its characters, also next to a word.
        {"abc 中文字", 6, {"abc 中", "文字"}},
        {"见determines", 10, {"见", "determines"}},
        {"café au lait", 5, {"café", "au", "lait"}},
        {"é", 1, {"é"}},
    };
    for (const auto& c : cases) EXPECT_EQ(wrap_svg_text_lines(c.text, c.limit), c.lines) << c.text;
}

TEST(NotePageTest, EmptyNoteIsOneA4Page) {
    // The title holds & and < because both must be escaped for the SVG to stay well-formed XML.
    auto svg = markdown_blocks_to_svg("Title & <b>", {}, PageTheme::Light);
    // Compares the whole string, so a change in attribute order, number format or line breaks
    // shows up here even where the fragment searches below would miss it.
    EXPECT_EQ(svg,
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0.0 0.0 794.0 1123.0\" "
              "width=\"794\" height=\"1123\">\n"
              "  <rect x=\"0\" y=\"0\" width=\"794.0\" height=\"1123.0\" fill=\"#ffffff\" />\n"
              "  <text x=\"56.0\" y=\"64.0\" fill=\"#2563eb\" font-size=\"22\" "
              "font-weight=\"bold\" font-family=\"PingFang SC, Hiragino Sans GB, Microsoft "
              "YaHei, sans-serif\">Title &amp; &lt;b&gt;</text>\n"
              "  <line x1=\"56.0\" y1=\"82.0\" x2=\"738.0\" y2=\"82.0\" stroke=\"#64748b\" "
              "stroke-width=\"1\" opacity=\"0.35\" />\n"
              "</svg>\n");
}

TEST(NotePageTest, BlockLayout) {
    std::vector<md::Block> blocks = {
        block(md::BlockKind::Heading{.level = 1}, "Head"),
        block(md::BlockKind::CodeBlock{}, "one\ntwo"),
        block(md::BlockKind::NumberedItem{.start = 3}, repeat("x", 70)),
        block(md::BlockKind::Todo{.checked = true}, "done"),
        block(md::BlockKind::Blockquote{}, "q"),
        block(md::BlockKind::Table{.header = {"a", "b"}, .rows = {{"1", "2"}}}, ""),
        block(md::BlockKind::HorizontalRule{}, ""),
        block(md::BlockKind::Paragraph{}, ""),
        block(md::BlockKind::CodeBlock{}, ""),
    };
    auto svg = markdown_blocks_to_svg("T", blocks, PageTheme::Dark);
    // Heading at 110 + 6, then the code panel at 116 + 28 + 4 − 14.
    EXPECT_NE(svg.find("<text x=\"56.0\" y=\"116.0\" fill=\"#89b4fa\" font-size=\"19.0\" "
                       "font-weight=\"bold\""),
              std::string::npos)
        << svg;
    // The width 682 is the page's 794 less 56 on each side. Two lines give a height of 54 and the
    // empty code block further down gives 36, so each line adds 18 to a fixed 18.
    EXPECT_NE(svg.find("<rect x=\"56.0\" y=\"134.0\" width=\"682.0\" height=\"54.0\" rx=\"6\" "
                       "fill=\"#1e1e2e\" />"),
              std::string::npos)
        << svg;
    // The text sits 12 units inside the panel (56 + 12 = 68), and its first baseline is 18 below
    // the panel's top (134 + 18 = 152).
    EXPECT_NE(svg.find("<text x=\"68.0\" y=\"152.0\" fill=\"#cdd6f4\" font-size=\"12\" "
                       "font-family=\"Menlo, Monaco, PingFang SC"),
              std::string::npos)
        << svg;
    // The 70 letters form one word, which is cut after 66. The other 4 go on a second line that
    // starts with three spaces, the width of "3. ", so the text stays aligned and the number is
    // not repeated.
    EXPECT_NE(svg.find(">3. " + repeat("x", 66) + "</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">   xxxx</text>"), std::string::npos) << svg;
    // The searches from here on name no coordinates, so they hold wherever the blocks above push
    // these ones.
    EXPECT_NE(svg.find(">☑ done</text>"), std::string::npos);
    EXPECT_NE(svg.find(">a  |  b</text>"), std::string::npos);
    EXPECT_NE(svg.find(">1  |  2</text>"), std::string::npos);
    EXPECT_NE(svg.find("stroke-width=\"3\" />"), std::string::npos);
    EXPECT_NE(svg.find("opacity=\"0.4\" />"), std::string::npos);
    EXPECT_NE(svg.find("height=\"36.0\" rx=\"6\""), std::string::npos)
        << "an empty code block still has one line";
    EXPECT_NE(svg.find("fill=\"#11111b\""), std::string::npos);
}

TEST(NotePageTest, TableCellsKeepEscapedBarsAndLinks) {
    // A bar escaped or inside a link belongs to its cell: each row stays one
    // line of two cells, the escaped bar shown plain.
    auto tree = md::DocumentTree::from_markdown(
        "| a | b |\n|---|---|\n| x \\| y | ![[image.jpg|100]] |\n| [[Note\\|alias]] | z |\n");
    auto svg = markdown_blocks_to_svg("T", tree.blocks, PageTheme::Light);
    // Cells are joined by a bar with two spaces on each side, while the bar inside the first cell
    // keeps its single spaces. The one string therefore shows both where the cells part and that
    // the escape is gone.
    EXPECT_NE(svg.find(">x | y  |  ![[image.jpg|100]]</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">[[Note|alias]]  |  z</text>"), std::string::npos) << svg;
}

// A callout keeps its title above its text, bold; an untitled one shows
// its kind, as the preview does.
TEST(NotePageTest, CalloutsKeepTheirTitle) {
    struct Case {
        const char* markdown;
        // An untitled callout shows its kind in capitals: [!tip] gives TIP.
        const char* title;
        const char* body;
    } cases[] = {
        {"> [!warning] Mind the gap\n> Stand back.\n", "Mind the gap", "Stand back."},
        {"> [!tip]\n> Save often.\n", "TIP", "Save often."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markdown);
        auto tree = md::DocumentTree::from_markdown(c.markdown);
        auto svg = markdown_blocks_to_svg("T", tree.blocks, PageTheme::Light);
        // The fragment runs from the fill to the closing tag, so it matches only when the title
        // has a text element to itself, bold and in the accent colour.
        const size_t title = svg.find(fmt::format(
            "fill=\"#2563eb\" font-size=\"13\" font-weight=\"bold\" font-family=\"PingFang SC, "
            "Hiragino Sans GB, Microsoft YaHei, sans-serif\">{}</text>",
            c.title));
        const size_t body = svg.find(fmt::format(">{}</text>", c.body));
        // Both must be found before the offsets are compared: npos is the largest size_t, so a
        // missing body would pass as lying after the title.
        ASSERT_NE(title, std::string::npos) << svg;
        ASSERT_NE(body, std::string::npos) << svg;
        // Compares places in the SVG string, not y values, so it relies on the elements being
        // written from top to bottom.
        EXPECT_LT(title, body);
    }
}

TEST(NotePageTest, LongNotesGrowThePage) {
    std::vector<md::Block> blocks;
    for (int i = 0; i < 100; ++i) blocks.push_back(block(md::BlockKind::Paragraph{}, "line"));
    auto svg = markdown_blocks_to_svg("T", blocks, PageTheme::Light);
    // 100 paragraphs of 27 units each from 110: last y = 2810, page 2858.
    EXPECT_NE(svg.find("viewBox=\"0.0 0.0 794.0 2858.0\" width=\"794\" height=\"2858\""),
              std::string::npos)
        << svg.substr(0, 200);
    // The title adds one to the 100 paragraphs. Closing tags are not counted, as they read
    // "</text>".
    EXPECT_EQ(count(svg, "<text "), 101u);
}
}  // namespace note_page_test
