/*
 * Checks what a DocumentTree turns into: an HTML page, an SVG share card and Markdown text. Whole
 * pages and cards of one rich note are compared with golden files, while the smaller tests build a
 * tree from a short text or from hand-made blocks and look for exact fragments in the output. Card
 * tests also pull the visible lines back out of the SVG and check the height that follows from
 * their number. A change to a template can therefore touch both the golden files and the fragments
 * written here.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ombrix/core/file_io.hpp"
#include "ombrix/markdown/document_tree.hpp"
#include "ombrix/markdown/html_export.hpp"

namespace ombrix::markdown::export_test {
namespace {

namespace fs = std::filesystem;

// The build has to define the macro as a path; notes and golden files are read from this folder,
// and golden files are rewritten in it.
const fs::path data_dir = OMBRIX_TEST_DATA_DIR;

// Uses EXPECT because a fatal gtest assertion cannot be used in a function that returns a value. A
// file that cannot be read fails the test and gives an empty string, so the caller still runs on.
std::string read_data(const std::string& name) {
    auto text = core::read_file_bytes(data_dir / name);
    EXPECT_TRUE(text.has_value()) << name;
    return text.value_or(std::string());
}

// Compares with a golden file; OMBRIX_UPDATE_GOLDEN=1 rewrites it instead.
void expect_golden(const std::string& name, const std::string& actual) {
    // Only the presence of the variable is tested, so any value, even 0, turns on rewriting.
    if (std::getenv("OMBRIX_UPDATE_GOLDEN")) {
        // A failed ASSERT leaves this helper but not the test that called it, so the next golden
        // file is still handled.
        ASSERT_TRUE(core::write_file_atomic(data_dir / name, actual).has_value());
        return;
    }
    EXPECT_EQ(actual, read_data(name)) << "golden file " << name;
}

DocumentTree rich_tree() {
    return DocumentTree::from_markdown(read_data("rich_note.md"));
}

TEST(HtmlExport, RichNoteMatchesGoldenPages) {
    auto tree = rich_tree();
    // The title carries <, >, & and quotes so that the golden pages also cover its escaping.
    expect_golden("rich_note.dark.html", tree.to_html_with_theme("Rich <Note> & \"Co\"", true));
    expect_golden("rich_note.light.html", tree.to_html_with_theme("Rich <Note> & \"Co\"", false));
}

TEST(ShareCard, RichNoteMatchesGoldenCards) {
    auto tree = rich_tree();
    // No selection is passed, so the card is drawn from the note itself.
    expect_golden("rich_note.dark.svg", tree.to_share_card_svg("Rich <Note>", std::nullopt, true));
    expect_golden("rich_note.light.svg",
                  tree.to_share_card_svg("Rich <Note>", std::nullopt, false));
}

TEST(HtmlExport, EscapesXmlSpecials) {
    EXPECT_EQ(esc_xml("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
    // Text that already looks like an entity is escaped again, so the reader sees the characters
    // &lt; and not a < sign. The apostrophe above stays as it is.
    EXPECT_EQ(esc_xml("&lt;"), "&amp;lt;");
}

bool contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

// The blocks are made by hand so that odd values, such as heading levels 0 and 9, reach the
// templates without going through the parser.
TEST(HtmlExport, BlockTemplates) {
    core::UuidGenerator ids(5);
    DocumentTree tree;
    tree.blocks.push_back(Block::create(BlockKind::Callout{"WARN", "Careful"}, "x", ids));
    tree.blocks.push_back(Block::create(BlockKind::Callout{"INFO", std::nullopt}, "", ids));
    tree.blocks.push_back(Block::create(BlockKind::Callout{" 待办 ", std::nullopt}, "", ids));
    tree.blocks.push_back(Block::create(BlockKind::Heading{9}, "Deep", ids));
    tree.blocks.push_back(Block::create(BlockKind::Heading{0}, "Zero", ids));
    tree.blocks.push_back(Block::create(BlockKind::Toc{}, "", ids));
    tree.blocks.push_back(Block::create(BlockKind::Todo{true}, "t", ids));
    tree.blocks.push_back(Block::create(BlockKind::Todo{false}, "u", ids));
    tree.blocks.push_back(Block::create(BlockKind::Image{"a.png", std::nullopt}, "a.png", ids));
    tree.blocks.push_back(Block::create(BlockKind::BulletItem{}, "one", ids));
    tree.blocks.push_back(Block::create(BlockKind::BulletItem{}, "two", ids));
    tree.blocks.push_back(Block::create(BlockKind::NumberedItem{42}, "n", ids));
    auto html = tree.to_html_with_theme("T", true);
    EXPECT_TRUE(contains(html,
                         "<div class=\"callout callout-warning\" "
                         "style=\"border-left-color:#f9e2af;\"><strong>⚠️ "
                         "Careful</strong><div>x</div></div>\n"));
    EXPECT_TRUE(contains(
        html,
        "<div class=\"callout callout-note\" style=\"border-left-color:#89b4fa;\"><strong>💡 "
        "INFO</strong><div></div></div>\n"));
    // The two spaces after the icon are one from the template and one from the type text, which is
    // shown untrimmed.
    EXPECT_TRUE(contains(html,
                         "<div class=\"callout callout-todo\" "
                         "style=\"border-left-color:#fab387;\"><strong>⏳  待办 </strong>"));
    // The heading tag is held between h1 and h6, so level 9 gives h6 and level 0 gives h1. The
    // contents list keeps the raw level in its class names, toc-l9 and toc-l0.
    EXPECT_TRUE(contains(html, "<h6>Deep</h6>\n"));
    EXPECT_TRUE(contains(html, "<h1>Zero</h1>\n"));
    EXPECT_TRUE(contains(html,
                         "<nav class=\"toc\"><strong>目录</strong><ul><li "
                         "class=\"toc-l9\">Deep</li><li class=\"toc-l0\">Zero</li></ul></nav>\n"));
    EXPECT_TRUE(contains(html, "<input type=\"checkbox\" disabled checked> t</div>"));
    EXPECT_TRUE(contains(html, "<input type=\"checkbox\" disabled> u</div>"));
    EXPECT_TRUE(contains(html, "<figure><img src=\"a.png\" alt=\"a.png\"></figure>\n"));
    // Items are not grouped: each bullet gets a list of its own, which is why a numbered item has
    // to carry its number in the start attribute.
    EXPECT_TRUE(contains(html, "<ul><li>one</li></ul>\n<ul><li>two</li></ul>\n"));
    EXPECT_TRUE(contains(html, "<ol start=\"42\"><li>n</li></ol>\n"));
}

TEST(HtmlExport, EscapedCharactersShowAsWritten) {
    auto html = DocumentTree::from_markdown(
                    "\\*\\*This line will not be bold\\*\\*\n\n"
                    "| a | b |\n|---|---|\n| x \\| y | ![[image.jpg|100]] |\n")
                    .to_html_with_theme("T", true);
    EXPECT_TRUE(contains(html, "<p>**This line will not be bold**</p>\n")) << html;
    // Neither the escaped pipe nor the one inside the image link splits a cell, so the row still
    // has two cells.
    EXPECT_TRUE(contains(html, "<tr><td>x | y</td><td>![[image.jpg|100]]</td></tr>")) << html;
}

TEST(HtmlExport, SpansIncludingLinks) {
    std::vector<InlineSpan> spans{InlineSpan::Link{"a<b", "http://x?a=1&b=\"2\""},
                                  InlineSpan::WikiLink{"T", std::nullopt},
                                  InlineSpan::FootnoteRef{"n&1"}};
    // Escaping covers attributes as well as text: a bare quote in the address would end the href
    // early. The footnote label is escaped both in its target and in its visible text.
    EXPECT_EQ(spans_html(spans),
              "<a href=\"http://x?a=1&amp;b=&quot;2&quot;\">a&lt;b</a>"
              "<span class=\"wikilink\">T</span>"
              "<sup><a href=\"#fn-n&amp;1\">[^n&amp;1]</a></sup>");
}

TEST(HtmlExport, TitleIsEscapedInTitleAndHeading) {
    // An empty note has no heading of its own, so the title appears in the head and again as the
    // page heading.
    auto html = DocumentTree::from_markdown("").to_html_with_theme("<&\">", false);
    EXPECT_TRUE(contains(html, "<title>&lt;&amp;&quot;&gt;</title>"));
    EXPECT_TRUE(contains(html, "<h1>&lt;&amp;&quot;&gt;</h1>"));
    EXPECT_TRUE(contains(html, "body{background:#eff1f5;color:#4c4f69;"));
    // Even an empty note has one block, an empty paragraph, and it is the last thing in the body.
    EXPECT_TRUE(html.ends_with("<p></p>\n</body>\n</html>\n"));
}

// The page names its title once: a note that opens with its own level-1
// heading keeps that one, any other note gets the title as its heading.
TEST(HtmlExport, TitleIsWrittenOnce) {
    struct Case {
        const char* markdown;
        const char* heading;
    };
    for (Case c : {Case{"# Own title\n\nBody.\n", "<h1>Own title</h1>"},
                   Case{"Body only.\n", "<h1>Note</h1>"},
                   Case{"## Section\n\n# Later\n", "<h1>Note</h1>"}, Case{"", "<h1>Note</h1>"}}) {
        SCOPED_TRACE(c.markdown);
        auto html = DocumentTree::from_markdown(c.markdown).to_html_with_theme("Note", true);
        size_t first = html.find("<h1>");
        // Has to stop here on failure, since substr throws when it starts at npos.
        ASSERT_NE(first, std::string::npos);
        EXPECT_EQ(html.substr(first, std::string(c.heading).size()), c.heading);
        // The "# Later" note is left out of this check: it opens with a level-2 heading, so the
        // title is added on top, and its own level-1 heading then makes a second h1.
        if (std::string(c.markdown).find("# Later") == std::string::npos) {
            EXPECT_EQ(html.find("<h1>", first + 1), std::string::npos) << html;
        }
    }
}

// The page's language tag and its own labels follow the language asked for;
// images are held to the text column.
TEST(HtmlExport, LanguageAndImageWidth) {
    struct Case {
        const char* lang;
        const char* tag;
        const char* contents;
    };
    for (Case c : {Case{"zh-CN", "<html lang=\"zh-CN\">", "<strong>目录</strong>"},
                   Case{"en-US", "<html lang=\"en-US\">", "<strong>Contents</strong>"}}) {
        SCOPED_TRACE(c.lang);
        auto html = DocumentTree::from_markdown("# T\n\n[TOC]\n\n![[wide.png]]\n")
                        .to_html_with_theme("T", false, {}, c.lang);
        EXPECT_TRUE(contains(html, c.tag));
        EXPECT_TRUE(contains(html, c.contents));
        EXPECT_TRUE(contains(html, "img{max-width:100%;height:auto}"));
    }
}

// The body lines of a card: the text of each font-size 16 element.
std::vector<std::string> card_body_lines(const std::string& svg) {
    std::vector<std::string> lines;
    size_t pos = 0;
    const std::string marker = "font-size=\"16\"";
    while ((pos = svg.find(marker, pos)) != std::string::npos) {
        size_t open = svg.find('>', pos) + 1;
        size_t close = svg.find("</text>", open);
        lines.push_back(svg.substr(open, close - open));
        // Going on from the closing tag makes each round move forward, so the loop ends.
        pos = close;
    }
    return lines;
}

TEST(ShareCard, EmptyNoteShowsTheTitle) {
    auto svg = DocumentTree::from_markdown("").to_share_card_svg("Empty <1>", std::nullopt, false);
    // One line of text: 246 + 30 * 1 = 276.
    EXPECT_TRUE(contains(svg, "width=\"760\" height=\"276\" viewBox=\"0 0 760 276\""));
    EXPECT_EQ(card_body_lines(svg), std::vector<std::string>{"Empty &lt;1&gt;"});
    // The title stands in for the missing text but is not counted.
    EXPECT_TRUE(contains(svg, ">0 chars · Crafted with Ombrix</text>"));
}

TEST(ShareCard, BlankSelectionIsIgnored) {
    auto tree = DocumentTree::from_markdown("# Plan\n\n- a & b\n- [x] done");
    // A selection of nothing but white space counts as no selection, so the whole note is shown.
    auto svg = tree.to_share_card_svg("T", std::string_view(" \n\t "), true);
    EXPECT_EQ(card_body_lines(svg), (std::vector<std::string>{"§ Plan", "• a &amp; b", "☑ done"}));
    EXPECT_TRUE(
        contains(svg,
                 "fill=\"#89b4fa\" font-family=\"-apple-system, BlinkMacSystemFont, 'PingFang SC', "
                 "sans-serif\" font-size=\"16\" font-weight=\"bold\">§ Plan</text>"));
    // The number matches the shown lines without their spaces: "§Plan" is 5, "•a&b" is 4 and
    // "☑done" is 5, 14 in all. The marks count, and & counts as one character although it is
    // written as &amp;.
    EXPECT_TRUE(contains(svg, ">14 chars · "));
}

// A line holds 54 units; an ASCII letter takes one and a Chinese character two. So 60 letters
// split into 54 and 6, while 27 characters fill a line exactly and the 28th moves to the next.
TEST(ShareCard, WrapsByWidthUnits) {
    auto tree = DocumentTree::from_markdown("");
    auto ascii = card_body_lines(tree.to_share_card_svg("T", std::string(60, 'a'), false));
    EXPECT_EQ(ascii, (std::vector<std::string>{std::string(54, 'a'), std::string(6, 'a')}));
    std::string cjk27, cjk28;
    for (int k = 0; k < 27; ++k) cjk27 += "字";
    cjk28 = cjk27 + "字";
    EXPECT_EQ(card_body_lines(tree.to_share_card_svg("T", cjk27, false)).size(), 1u);
    EXPECT_EQ(card_body_lines(tree.to_share_card_svg("T", cjk28, false)),
              (std::vector<std::string>{cjk27, "字"}));
}

TEST(ShareCard, HeadingContinuationIsABodyLine) {
    auto tree = DocumentTree::from_markdown("# " + std::string(60, 'h'));
    auto svg = tree.to_share_card_svg("T", std::nullopt, false);
    // The mark and its space use 3 of the 54 units, which leaves room for 51 letters; the other 9
    // go to the next line in the normal weight and text colour.
    EXPECT_TRUE(contains(svg, "font-weight=\"bold\">§ " + std::string(51, 'h') + "</text>"));
    EXPECT_TRUE(
        contains(svg,
                 "fill=\"#4c4f69\" font-family=\"-apple-system, BlinkMacSystemFont, 'PingFang SC', "
                 "sans-serif\" font-size=\"16\" font-weight=\"normal\">hhhhhhhhh</text>"));
}

TEST(ShareCard, CutsAtTwentyTwoLines) {
    auto tree = DocumentTree::from_markdown("");
    // Reaching 22 lines is enough for the cut: the text with exactly 22 also gets the "…" line, so
    // both sources give 22 lines plus the mark, 23 in all.
    std::string exactly22, forty;
    for (int k = 0; k < 22; ++k) exactly22 += "line\n";
    for (int k = 0; k < 40; ++k) forty += "line\n";
    for (const auto& source : {exactly22, forty}) {
        auto svg = tree.to_share_card_svg("T", source, false);
        auto lines = card_body_lines(svg);
        ASSERT_EQ(lines.size(), 23u);
        EXPECT_EQ(lines.back(), "…");
        EXPECT_TRUE(contains(svg, "height=\"936\""));  // 246 + 30 * 23
        // The rule sits 92 above the bottom edge, 936 - 92 = 844, with the same margin of 84 on
        // both sides of the 760 width.
        EXPECT_TRUE(contains(svg, "<line x1=\"84\" y1=\"844\" x2=\"676\" y2=\"844\""));
    }
    // 21 lines are not cut.
    std::string twenty_one;
    for (int k = 0; k < 21; ++k) twenty_one += "line\n";
    EXPECT_EQ(card_body_lines(tree.to_share_card_svg("T", twenty_one, false)).size(), 21u);
}

TEST(ShareCard, BlankLinesCollapseAndKeepTheirSpace) {
    auto tree = DocumentTree::from_markdown("");
    // Leading blank lines and the indent of "one" are dropped, and the run of blank lines in the
    // middle shrinks to a single one.
    auto svg = tree.to_share_card_svg("T", std::string_view("\n\n  one\n\n\n\ntwo"), false);
    EXPECT_EQ(card_body_lines(svg), (std::vector<std::string>{"one", "two"}));
    // "one", an empty line, "two": three card lines.
    EXPECT_TRUE(contains(svg, "height=\"336\""));
    // The two texts are 60 apart, two steps of 30, because the blank line between them keeps its
    // place.
    EXPECT_TRUE(contains(svg, "y=\"166\" fill"));
    EXPECT_TRUE(contains(svg, "y=\"226\" fill"));
}

TEST(DocumentTree, ParsesKeepsPathAndWritesBack) {
    MarkdownParser parser(core::UuidGenerator(11));
    // An empty text gives one paragraph without spans, not an empty list of blocks, and is written
    // back as a single newline.
    auto empty = DocumentTree::from_markdown("", std::nullopt, parser);
    ASSERT_EQ(empty.blocks.size(), 1u);
    EXPECT_TRUE(empty.blocks[0].kind.is<BlockKind::Paragraph>());
    EXPECT_TRUE(empty.blocks[0].spans.empty());
    EXPECT_FALSE(empty.path);
    EXPECT_FALSE(empty.modified);
    EXPECT_EQ(empty.to_markdown(), "\n");

    auto tree =
        DocumentTree::from_markdown("# T\n- [ ] a\n- [ ] b\n", fs::path("notes/x.md"), parser);
    EXPECT_EQ(tree.path, fs::path("notes/x.md"));
    // Index 0 is the heading and 1 the first task, so this ticks the second one.
    tree.blocks[2].kind.get_if<BlockKind::Todo>()->checked = true;
    tree.modified = true;
    // Blocks are written with a blank line between them, even tasks that stood on neighbouring
    // lines in the source.
    EXPECT_EQ(tree.to_markdown(), "# T\n\n- [ ] a\n\n- [x] b\n");
}

}  // namespace
}  // namespace ombrix::markdown::export_test
