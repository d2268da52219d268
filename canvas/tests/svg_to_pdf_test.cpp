/*
 * Converts SVG pictures to PDF and checks the results from outside, by running the poppler command
 * line tools on files written to a temporary folder. The pictures come from laid out notes, from
 * canvas documents, or are written by hand where a test needs an exact or broken input. Together
 * the tests cover readable text and embedded fonts, the page size limit, refusals, parallel calls
 * and extreme coordinates. They depend on the poppler tools and on certain installed fonts, so a
 * failure can also come from the machine's setup.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <regex>
#include <thread>

#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/canvas/note_page.hpp"
#include "ombrix/canvas/svg_to_pdf.hpp"
#include "ombrix/testing/temp_folder.hpp"
#include "ombrix/testing/run_program.hpp"

namespace svg_to_pdf_test {

using namespace ombrix::canvas;
using ombrix::testing::run_program;
namespace md = ombrix::markdown;

namespace {

// Sets only the text. The kind stays at the Block default, which must be one that shows its text
// without additions, since the tests search for it.
md::Block paragraph(std::string text) {
    md::Block b;
    b.text = std::move(text);
    return b;
}

// Page sizes in points as pdfinfo reports them.
std::vector<std::pair<double, double>> page_sizes(const std::filesystem::path& pdf) {
    // With a page range pdfinfo prints one numbered size line for each page. Without it there
    // would be a single "Page size:" line, which the pattern below does not match as it needs the
    // page number.
    auto info = run_program({"pdfinfo", "-f", "1", "-l", "9999", pdf.string()});
    EXPECT_TRUE(info.has_value()) << "pdfinfo (poppler-utils) is installed by scripts/setup";
    std::vector<std::pair<double, double>> sizes;
    std::regex size_line(R"(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)");
    for (std::sregex_iterator it(info->begin(), info->end(), size_line), end; it != end; ++it) {
        sizes.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    }
    return sizes;
}

}  // namespace

TEST(SvgToPdfTest, NoteTextReadsBackLiterallyWithEmbeddedFonts) {
    ombrix::testing::TempFolder dir;
    // The literal around \x0c is split in two because a hex escape takes in the hex digits that
    // follow it: the a and f of "after" would become part of the number.
    std::vector<md::Block> blocks = {paragraph("less <& more"), paragraph("中文段落 測試"),
                                     paragraph("before\x0c"
                                               "after")};
    auto svg = markdown_blocks_to_svg("Title", blocks, PageTheme::Light);
    auto pdf = svg_to_pdf_bytes(svg);
    ASSERT_TRUE(pdf.has_value()) << pdf.error().message();
    EXPECT_TRUE(pdf->starts_with("%PDF-"));
    auto path = dir.write("note.pdf", *pdf);

    auto text = run_program({"pdftotext", "-enc", "UTF-8", path.string(), "-"});
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("less <& more"), std::string::npos) << *text;
    EXPECT_NE(text->find("中文段落 測試"), std::string::npos) << *text;
    EXPECT_NE(text->find("beforeafter"), std::string::npos)
        << "the form feed is dropped from the SVG, the text around it stays: " << *text;

    auto fonts = run_program({"pdffonts", path.string()});
    ASSERT_TRUE(fonts.has_value());
    // After the two header lines every font row says "yes" in the emb column.
    std::vector<std::string> rows;
    // The condition gives end its value before the body first reads it, and the loop stops when no
    // newline is left.
    for (size_t start = 0, end; (end = fonts->find('\n', start)) != std::string::npos;
         start = end + 1) {
        rows.push_back(fonts->substr(start, end - start));
    }
    // With only the header lines the loop below would check nothing and pass.
    ASSERT_GT(rows.size(), 2u) << *fonts;
    // Anchored at the end of the row because font types can hold spaces, so columns cannot be
    // counted from the left. The last five fields are emb, sub, uni and the two numbers of the
    // object id: "yes yes no 12 0" matches, "no yes yes 12 0" does not.
    std::regex embedded(R"(\s(yes)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$)");
    for (size_t i = 2; i < rows.size(); ++i) {
        EXPECT_TRUE(std::regex_search(rows[i], embedded)) << rows[i];
    }
    EXPECT_NE(fonts->find("WenQuanYi"), std::string::npos) << "CJK names map to WenQuanYi";

    auto sizes = page_sizes(path);
    ASSERT_EQ(sizes.size(), 1u);
    // One SVG unit becomes one PDF point, so the page measures 794 by 1123 points, not the 595 by
    // 842 points of A4 paper.
    EXPECT_NEAR(sizes[0].first, 794.0, 0.5);
    EXPECT_NEAR(sizes[0].second, 1123.0, 0.5);
}

TEST(SvgToPdfTest, ExportFontNamesResolveToInstalledFonts) {
    ombrix::testing::TempFolder dir;
    // The family is the name the SVG asks for, and font is part of the name of the installed font
    // that must stand in for it: monospaced for monospaced, serif for serif.
    struct Case {
        const char* family;
        const char* font;
    } cases[] = {
        {"Menlo", "DejaVuSansMono"},
        {"Georgia", "DejaVuSerif"},
        {"Microsoft YaHei", "WenQuanYi"},
    };
    for (const auto& c : cases) {
        auto pdf = svg_to_pdf_bytes(
            fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="50">)"
                        R"(<text x="10" y="30" font-family="{}">Abc 1</text></svg>)",
                        c.family));
        ASSERT_TRUE(pdf.has_value()) << pdf.error().message();
        auto fonts = run_program({"pdffonts", dir.write("fonts.pdf", *pdf).string()});
        ASSERT_TRUE(fonts.has_value());
        // Looks for a part of the output, since the name of an embedded subset starts with a tag
        // such as "ABCDEF+".
        EXPECT_NE(fonts->find(c.font), std::string::npos) << c.family << ":\n" << *fonts;
    }
}

TEST(SvgToPdfTest, LongNotesAreSplitIntoPagesWithinTheLimit) {
    ombrix::testing::TempFolder dir;
    std::vector<md::Block> blocks;
    // Each paragraph takes 27 units, so the page is 110 + 1000 × 27 + 48 = 27,158 units tall. The
    // numbers make each line unique, so a lost or repeated one can be named.
    for (int i = 0; i < 1000; ++i) blocks.push_back(paragraph(fmt::format("line {}", i)));
    auto pdf = svg_to_pdf_bytes(markdown_blocks_to_svg("Long", blocks, PageTheme::Dark));
    ASSERT_TRUE(pdf.has_value()) << pdf.error().message();
    auto sizes = page_sizes(dir.write("long.pdf", *pdf));
    ASSERT_EQ(sizes.size(), 2u) << "27,158 units tall: two pages";
    for (auto [w, h] : sizes) {
        // The pages keep the note's full width: a tall note is cut, not shrunk like the wide
        // canvas in the next test.
        EXPECT_NEAR(w, 794.0, 0.5);
        EXPECT_LE(h, kMaxPdfPageSide);
    }
    auto text =
        run_program({"pdftotext", "-enc", "UTF-8", (dir.path() / "long.pdf").string(), "-"});
    ASSERT_TRUE(text.has_value());
    // Pages are cut between lines: every line reads back whole, exactly once.
    std::map<std::string, int> seen;
    size_t start = 0;
    // A form feed ends a line as well, otherwise the first line of the second page would start
    // with one and fail the "line " check. Reaching the end of the text sets start to size + 1,
    // which ends the loop.
    while (start <= text->size()) {
        size_t end = text->find_first_of("\n\f", start);
        if (end == std::string::npos) end = text->size();
        std::string line = text->substr(start, end - start);
        if (line.starts_with("line ")) ++seen[line];
        start = end + 1;
    }
    for (int i = 0; i < 1000; ++i) {
        // A lost line counts 0, because looking up a missing key adds it with zero, and a line
        // drawn on both pages counts 2.
        EXPECT_EQ(seen[fmt::format("line {}", i)], 1) << "line " << i;
    }
    EXPECT_EQ(std::count(text->begin(), text->end(), '\f'), 2)
        << "pdftotext ends each of the two pages with a form feed";
    // The last line must come after the first page's end, which rules out one full page followed
    // by an empty one.
    EXPECT_LT(text->find('\f'), text->find("line 999"));
}

TEST(SvgToPdfTest, WideCanvasesAreScaledDown) {
    ombrix::testing::TempFolder dir;
    CanvasDocument doc;
    doc.nodes.push_back(
        {.id = "a", .type = "text", .x = 0, .y = 0, .width = 100, .height = 50, .text = "left"});
    // Puts the picture's right edge at 30,100 units or more, beyond the page limit, while its
    // cards are only 50 units tall.
    doc.nodes.push_back({.id = "b",
                         .type = "text",
                         .x = 30000,
                         .y = 0,
                         .width = 100,
                         .height = 50,
                         .text = "right"});
    auto pdf = svg_to_pdf_bytes(doc.to_svg());
    ASSERT_TRUE(pdf.has_value()) << pdf.error().message();
    auto sizes = page_sizes(dir.write("wide.pdf", *pdf));
    // Excess width is not cut into pages: the whole picture is scaled until its width meets the
    // limit.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_NEAR(sizes[0].first, kMaxPdfPageSide, 0.5);
    EXPECT_LT(sizes[0].second, 240.0) << "the height shrinks by the same factor";
}

TEST(SvgToPdfTest, Errors) {
    // None of these is well-formed XML: nothing at all, a tag cut short, plain text, and a group
    // that is never closed.
    for (const char* bad :
         {"", "<svg", "not xml at all", "<svg xmlns=\"http://www.w3.org/2000/svg\"><g></svg>"}) {
        auto pdf = svg_to_pdf_bytes(bad);
        ASSERT_FALSE(pdf.has_value()) << bad;
        EXPECT_TRUE(pdf.error().message().starts_with("SVG 解析失败: ")) << pdf.error().message();
    }
    // These are well-formed but give no usable size: zero, a percentage with nothing to relate it
    // to, and infinity. The message may come from either stage, as a size can be refused while
    // parsing or when the page is made.
    for (const char* sizeless : {
             R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="0"></svg>)",
             R"(<svg xmlns="http://www.w3.org/2000/svg" width="100%"></svg>)",
             R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 inf 10" width="inf"></svg>)",
         }) {
        auto pdf = svg_to_pdf_bytes(sizeless);
        ASSERT_FALSE(pdf.has_value()) << sizeless;
        EXPECT_TRUE(pdf.error().message().starts_with("PDF 生成失败: ") ||
                    pdf.error().message().starts_with("SVG 解析失败: "))
            << pdf.error().message();
    }
    // A picture sized by its view box alone converts at that size.
    auto viewbox_only =
        svg_to_pdf_bytes(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 300 200"></svg>)");
    EXPECT_TRUE(viewbox_only.has_value()) << viewbox_only.error().message();
}

TEST(SvgToPdfTest, ConversionsRunInParallel) {
    // Built once before the threads start, so that they share one input string and only the
    // conversions overlap.
    auto svg = CanvasDocument::default_template("白板").to_svg();
    std::vector<std::thread> threads;
    std::vector<bool> ok(4, false);
    for (size_t i = 0; i < ok.size(); ++i) {
        // The index is captured by copy because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([&, i] {
            auto pdf = svg_to_pdf_bytes(svg);
            ok[i] = pdf.has_value() && pdf->starts_with("%PDF-");
        });
    }
    // The threads refer to locals of this test, and destroying a std::thread that was not joined
    // ends the program.
    for (auto& t : threads) t.join();
    for (bool each : ok) EXPECT_TRUE(each);
}

namespace {

// True when the text holds "inf" or "nan" as a number would be written,
// in any case.
bool holds_non_finite(std::string text) {
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF, and the bytes of a label such as 组 are negative where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Matches inside words too, so "info" would count. The ids, labels and texts in the test below
    // must avoid both letter groups.
    return text.find("inf") != std::string::npos || text.find("nan") != std::string::npos;
}

}  // namespace

TEST(SvgToPdfTest, ExtremeCoordinatesNeverWriteNonFiniteNumbers) {
    constexpr float kMax = std::numeric_limits<float>::max();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // The rows aim at float overflow and at values that cannot be compared. In "tall", y + height
    // is 3e38 + 3e38, above the float maximum of about 3.4e38, so a plain sum would become
    // infinite.
    struct Case {
        const char* name;
        float x, y, width, height;  // the far card; a normal card sits at the origin
    } cases[] = {
        {"clamped 1e39", kMax, 0, 100, 50},        {"3e38 wide", 3e38f, 0, 3e38f, 50},
        {"both ends", -kMax, -kMax, kMax, kMax},   {"tall", 0, 3e38f, 100, 3e38f},
        {"negative size", 10, 10, -kMax, -kMax},   {"not a number", kNaN, kNaN, kNaN, kNaN},
        {"tiny", 1e-30f, -1e-30f, 1e-30f, 1e-30f},
    };
    ombrix::testing::TempFolder dir;
    for (const Case& c : cases) {
        CanvasDocument doc;
        doc.nodes.push_back({.id = "a", .type = "text", .width = 100, .height = 50, .text = "a"});
        // The shapes differ in outline, so each is tried with the same extreme box. The id is
        // "far-" plus the shape, and the edges below refer to the cards by it.
        for (const char* shape : {"rect", "diamond", "parallelogram", "terminator", "subroutine"}) {
            doc.nodes.push_back({.id = std::string("far-") + shape,
                                 .type = "text",
                                 .x = c.x,
                                 .y = c.y,
                                 .width = c.width,
                                 .height = c.height,
                                 .text = "far",
                                 .shape = std::string(shape),
                                 .text_align = "center"});
        }
        CanvasNode paths{.id = "paths",
                         .type = "text",
                         .x = c.x,
                         .y = c.y,
                         .width = c.width,
                         .height = c.height};
        paths.vector_paths = std::vector<CanvasVectorPath>{
            {.points = {{0, 0}, {1, 1}, {0.5f, 2}}, .closed = true, .fill = 0xffffff}};
        doc.nodes.push_back(paths);
        CanvasNode group{.id = "g",
                         .type = "group",
                         .x = c.x,
                         .y = c.y,
                         .width = c.width,
                         .height = c.height,
                         .label = "组"};
        doc.nodes.push_back(group);
        // The edges run from near to far, from far to near with orthogonal routing, and between
        // two far nodes, so that lines and labels are also placed from extreme end points.
        doc.edges.push_back({.from_node = "a", .to_node = "far-rect", .label = "curve"});
        doc.edges.push_back(
            {.from_node = "far-rect", .to_node = "a", .label = "route", .routing = "orthogonal"});
        doc.edges.push_back({.from_node = "far-diamond", .to_node = "paths", .label = "far"});

        std::string svg = doc.to_svg();
        EXPECT_FALSE(holds_non_finite(svg)) << c.name << "\n" << svg;

        // The PDF of such a picture is either a page with a size or a clear
        // refusal, never an empty page.
        auto pdf = svg_to_pdf_bytes(svg);
        if (!pdf) {
            // The prefix goes on to "the picture ", so a parse failure or another kind of PDF
            // error does not pass as a refusal.
            EXPECT_TRUE(pdf.error().message().starts_with("PDF 生成失败: the picture "))
                << c.name << ": " << pdf.error().message();
            continue;
        }
        for (auto [w, h] : page_sizes(dir.write("extreme.pdf", *pdf))) {
            // Scaling a huge side down to the limit shrinks the other by the same factor: a
            // picture 3e38 wide and 50 tall could otherwise end up as a page with no height.
            EXPECT_GE(w, 1.0) << c.name;
            EXPECT_GE(h, 1.0) << c.name;
        }
    }
}
}  // namespace svg_to_pdf_test
