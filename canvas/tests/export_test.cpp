/*
 * Checks the board exports (SVG, Mermaid flowchart, Markdown outline and JSON) and the built-in
 * templates that serve as their input. Whole exports of two templates are compared byte for byte
 * with golden files, while small boards built in the tests pin down single rules by searching the
 * output for fragments. Generated flowcharts also go through the real Mermaid parser when it is
 * installed. Most failures print the full export, so a changed fragment can be read in its
 * context.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fmt/format.h>

#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "ombrix/canvas/canvas_reader.hpp"
#include "ombrix/canvas/connector_geometry.hpp"
#include "ombrix/canvas/mermaid_export.hpp"
#include "ombrix/canvas/xml_escape.hpp"
#include "ombrix/testing/run_program.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace export_test {

using namespace ombrix::canvas;

namespace {

std::string golden(const std::string& name) {
    // Binary mode keeps line endings as they are on disk. A file that cannot be opened reads as no
    // text, so the comparison fails instead of being skipped.
    std::ifstream in(std::string(OMBRIX_TEST_DATA_DIR "/golden/") + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Set OMBRIX_UPDATE_GOLDEN=1 to rewrite the golden files after a reviewed
// change of an export.
void expect_golden(const std::string& name, const std::string& actual) {
    // Only the presence of the variable counts, so a value of 0 rewrites the files too.
    if (std::getenv("OMBRIX_UPDATE_GOLDEN")) {
        // The stream is a temporary that closes at the end of this statement, so golden() below
        // already reads the new bytes.
        std::ofstream(std::string(OMBRIX_TEST_DATA_DIR "/golden/") + name, std::ios::binary)
            << actual;
    }
    EXPECT_EQ(actual, golden(name)) << name;
}

// Sets no text, so exports show the id as the card's title.
CanvasNode card(std::string id, float x, float y, float w, float h) {
    return {.id = std::move(id), .type = "text", .x = x, .y = y, .width = w, .height = h};
}

}  // namespace

TEST(TemplatesTest, DefaultTemplate) {
    auto doc = CanvasDocument::default_template("白板");
    ASSERT_EQ(doc.nodes.size(), 3u);
    ASSERT_EQ(doc.edges.size(), 2u);
    EXPECT_TRUE(doc.nodes[0].text->starts_with("# 白板\n\n- 拖拽卡片移动位置"));
    EXPECT_FALSE(doc.edges[0].label.has_value());
    EXPECT_EQ(doc.edges[1].label, "关联");
    EXPECT_FALSE(doc.edges[1].routing.has_value());
    auto multi = CanvasDocument::default_template("a\nb");
    // The title goes in as given; a line break in it is neither removed nor escaped.
    EXPECT_TRUE(multi.nodes[0].text->starts_with("# a\nb\n\n"));
    // In English the same board, its own texts in English.
    auto english = CanvasDocument::default_template("Board", false);
    ASSERT_EQ(english.nodes.size(), doc.nodes.size());
    for (size_t i = 0; i < english.nodes.size(); ++i) {
        EXPECT_EQ(english.nodes[i].x, doc.nodes[i].x);
        EXPECT_EQ(english.nodes[i].y, doc.nodes[i].y);
        // In UTF-8 the lead bytes 0xe4 to 0xe9 cover the common Chinese characters, and
        // continuation bytes stay below 0xc0, so one byte is enough to spot a text left
        // untranslated. The loop needs unsigned char because plain char may be negative.
        for (unsigned char c : *english.nodes[i].text) EXPECT_FALSE(c >= 0xe4 && c <= 0xe9);
    }
    EXPECT_TRUE(english.nodes[0].text->starts_with("# Board\n\n"));
    EXPECT_EQ(english.edges[1].label, "Related");
}

TEST(TemplatesTest, Presets) {
    auto arch = CanvasDocument::from_preset(1);
    ASSERT_EQ(arch.nodes.size(), 9u);
    EXPECT_EQ(arch.nodes[0].type, "group");
    EXPECT_EQ(arch.nodes[0].label, arch.nodes[0].text);
    EXPECT_FALSE(arch.nodes[3].label.has_value());
    EXPECT_TRUE(arch.edges[2].dashed);
    for (const auto& e : arch.edges) EXPECT_EQ(e.routing, "orthogonal");
    EXPECT_EQ(CanvasDocument::from_preset(0).nodes[2].shape, "diamond");
    // An index past the presets gives the same board as preset 2.
    EXPECT_EQ(CanvasDocument::from_preset(7), CanvasDocument::from_preset(2));
    EXPECT_EQ(CanvasDocument::from_preset(2).edges[3].id, "se4");
}

// Golden files only work if an export is the same on every run, so the templates' ids must be
// fixed rather than drawn at random.
TEST(ExportGoldenTest, DefaultTemplateAndArchitecturePreset) {
    auto starter = CanvasDocument::default_template("白板");
    expect_golden("default_template.svg", starter.to_svg());
    expect_golden("default_template.mmd", starter.to_mermaid_flowchart());
    expect_golden("default_template.md", starter.to_markdown_outline());
    auto arch = CanvasDocument::from_preset(1);
    expect_golden("preset_1.svg", arch.to_svg());
    expect_golden("preset_1.mmd", arch.to_mermaid_flowchart());
    expect_golden("preset_1.md", arch.to_markdown_outline());
    expect_golden("default_template.canvas", starter.to_json_pretty());
}

TEST(ExportTest, EmptyBoard) {
    // Without cards there are no bounds to measure, so the SVG falls back to 800 by 600. The
    // viewBox is written with one decimal, width and height as whole numbers.
    CanvasDocument empty;
    EXPECT_EQ(empty.to_svg(),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0.0 0.0 800.0 600.0\" "
              "width=\"800\" height=\"600\">\n"
              "  <rect x=\"0.0\" y=\"0.0\" width=\"800.0\" height=\"600.0\" fill=\"#11111b\" />\n"
              "</svg>\n");
    EXPECT_EQ(empty.to_mermaid_flowchart(), "flowchart LR\n");
    EXPECT_EQ(empty.to_markdown_outline(), "# 白板导出大纲\n\n");
}

TEST(ExportTest, SvgBoundsBodiesAndText) {
    CanvasDocument doc;
    doc.nodes.push_back(card("a", 0, 0, 10, 10));
    auto svg = doc.to_svg();
    // A margin of 48 surrounds the cards. The 10 by 10 card would need 10 + 2 * 48 = 106 each way,
    // which is raised to the minimum of 320 by 240.
    EXPECT_NE(svg.find("viewBox=\"-48.0 -48.0 320.0 240.0\" width=\"320\" height=\"240\""),
              std::string::npos)
        << svg;

    // A vector path of one point draws no body, only the text.
    doc.nodes.edit(0).vector_paths = std::vector<CanvasVectorPath>{{.points = {{0.5f, 0.5f}}}};
    svg = doc.to_svg();
    // The background rectangle starts at -48, so this search can only hit the body of the card at
    // x 0.
    EXPECT_EQ(svg.find("<rect x=\"0.0\""), std::string::npos) << svg;
    // The text starts 12 inside the card, and its baseline is one font size lower: 12 + 14 = 26.
    EXPECT_NE(svg.find("<text x=\"12.0\" y=\"26.0\" text-anchor=\"start\" fill=\"#cdd6f4\" "
                       "font-size=\"14.0\""),
              std::string::npos)
        << svg;

    // Stroke and fill adapted for the dark background.
    doc.nodes.edit(0).vector_paths = std::vector<CanvasVectorPath>{
        {.points = {{0, 0}, {1, 0}, {1, 1}}, .closed = true, .stroke = 0x000000, .fill = 0xffffff},
        {.points = {{0, 0}, {1, 1}}, .stroke = 0x000080}};
    svg = doc.to_svg();
    // Path points are fractions of the card's size, so 1 becomes 10 here. A closed path becomes a
    // polygon; white fill turns dark and black stroke turns light to suit the background.
    EXPECT_NE(svg.find("<polygon points=\"0.0,0.0 10.0,0.0 10.0,10.0\" fill=\"#1e1e2e\" "
                       "fill-opacity=\"0.85\" stroke=\"#dce0e8\""),
              std::string::npos)
        << svg;
    // An open path becomes a polyline without fill. The stroke fits a blend of 55% towards white:
    // a channel of 0 gives 140 (8c), and 128 gives 57.6 + 140.25, rounded to 198 (c6).
    EXPECT_NE(svg.find("<polyline points=\"0.0,0.0 10.0,10.0\" fill=\"none\" stroke=\"#8c8cc6\""),
              std::string::npos)
        << svg;

    // Plain text cards take their colour unless it is "5".
    CanvasDocument plain;
    plain.nodes.push_back(card("p", 0, 0, 100, 40));
    plain.nodes.edit(0).shape = "plain_text";
    plain.nodes.edit(0).color = "5";
    plain.nodes.edit(0).text_align = "right";
    plain.nodes.edit(0).font_size = "xl";
    plain.nodes.edit(0).font_family = "mono";
    svg = plain.to_svg();
    // Right alignment puts the anchor at 100 - 12 = 88, and the larger font moves the baseline to
    // 12 + 24 = 36.
    EXPECT_NE(svg.find("<text x=\"88.0\" y=\"36.0\" text-anchor=\"end\" fill=\"#cdd6f4\" "
                       "font-size=\"24.0\" font-family=\"Menlo, Consolas, monospace\">p</text>"),
              std::string::npos)
        << svg;
    EXPECT_EQ(svg.find("<rect x=\"0.0\""), std::string::npos) << "plain text has no body";
    plain.nodes.edit(0).color = "1";
    EXPECT_NE(plain.to_svg().find("fill=\"#f38ba8\" font-size=\"24.0\""), std::string::npos);
}

TEST(ExportTest, EscapingAndMissingEndpoints) {
    CanvasDocument doc;
    doc.nodes.push_back(card("a", 0, 0, 100, 50));
    // The two control characters at the end show the difference between the exports: SVG drops
    // both, while the outline loses only the form feed, which is trimmed as trailing white space.
    doc.nodes.edit(0).text = "A & B <c> \"q\"\x01\x0c";
    doc.nodes.push_back(card("b", 300, 0, 100, 50));
    doc.edges.push_back({.id = "e1", .from_node = "a", .to_node = "b", .label = " say \"hi\"\n"});
    // No card has the id "gone". The SVG has no place to draw to and skips the connector; Mermaid
    // and the outline need only the id and keep it.
    doc.edges.push_back({.id = "e2", .from_node = "a", .to_node = "gone", .label = "lost"});
    auto svg = doc.to_svg();
    EXPECT_NE(svg.find(">A &amp; B &lt;c&gt; &quot;q&quot;</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">say &quot;hi&quot;</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<path d=\"M 100.0 25.0 C 235.0 25.0, 165.0 25.0, 300.0 25.0\""),
              std::string::npos)
        << svg;
    // The label sits 6 above the connector's midpoint at (200, 25).
    EXPECT_NE(svg.find("<text x=\"200.0\" y=\"19.0\" text-anchor=\"middle\""), std::string::npos);
    EXPECT_EQ(svg.find("lost"), std::string::npos) << "an edge to a missing card is left out";

    auto mermaid = doc.to_mermaid_flowchart();
    // The label stands between double quotes in Mermaid, so its own become single ones; outer
    // white space is trimmed.
    EXPECT_NE(mermaid.find("  n_a -->|\"say 'hi'\"| n_b\n"), std::string::npos) << mermaid;
    EXPECT_NE(mermaid.find("  n_a -->|\"lost\"| n_gone\n"), std::string::npos) << mermaid;

    auto outline = doc.to_markdown_outline();
    EXPECT_NE(outline.find("- A & B <c> \"q\"\x01 -> gone [lost]"), std::string::npos)
        << "the outline escapes nothing";
    EXPECT_NE(outline.find(" -> gone [lost]\n"), std::string::npos) << outline;
}

TEST(ExportTest, XmlEscape) {
    struct Case {
        // A std::string, not a C string, so that the case with a NUL inside keeps all five
        // characters. XML 1.0 has no way to write most control characters, nor U+FFFE and U+FFFF,
        // so they are dropped; a broken UTF-8 byte becomes U+FFFD. Text that is already escaped is
        // escaped again.
        std::string in;
        std::string out;
    } cases[] = {
        {"a&b<c>\"d\"'e'", "a&amp;b&lt;c&gt;&quot;d&quot;'e'"},
        {"&amp;", "&amp;amp;"},
        {"tab\tline\ncr\r", "tab\tline\ncr\r"},
        {std::string("nul\0x", 5), "nulx"},
        {"form\x0c"
         "feed\x1b",
         "formfeed"},
        {"\xef\xbf\xbe\xef\xbf\xbf中", "中"},
        {"bad\xff", "bad\xef\xbf\xbd"},
    };
    for (const auto& c : cases) EXPECT_EQ(xml_escape(c.in), c.out) << c.in;
}

TEST(ExportTest, MermaidHelpersAndGroups) {
    EXPECT_EQ(safe_id("node-1a2b"), "n_node_1a2b");
    // One underscore per character, not per byte: the two characters take six bytes but give two
    // underscores after "n_".
    EXPECT_EQ(safe_id("白板"), "n___");
    EXPECT_EQ(safe_id(""), "n_");
    EXPECT_EQ(safe_label("a\"b\nc"), "a'b c");

    CanvasDocument doc;
    CanvasNode group = card("g-1", 0, 0, 200, 200);
    group.type = "group";
    group.label = "Team";
    doc.nodes.push_back(group);
    // The centre is (200, 200), exactly the group's corner, and still counts as inside.
    doc.nodes.push_back(card("in", 150, 150, 100, 100));  // centre on the boundary
    doc.nodes.push_back(card("out", 300, 0, 10, 10));
    doc.nodes.edit(2).shape = "diamond";
    doc.edges.push_back({.from_node = "in", .to_node = "out", .dashed = true, .arrow = "both"});
    doc.edges.push_back({.from_node = "in", .to_node = "out", .arrow = "none"});
    // Members are written inside their group's subgraph and other cards after it. The diamond
    // shape shows as braces, and a dashed connector with two arrows as <-.->.
    EXPECT_EQ(doc.to_mermaid_flowchart(),
              "flowchart LR\n"
              "  subgraph n_g_1[\"Team\"]\n"
              "    n_in[\"in\"]\n"
              "  end\n"
              "  n_out{\"out\"}\n"
              "  n_in <-.-> n_out\n"
              "  n_in --- n_out\n");
    auto outline = doc.to_markdown_outline();
    // The outline shows the arrow mode but not that the connector is dashed.
    EXPECT_NE(outline.find("- in <-> out\n"), std::string::npos) << outline;
    EXPECT_NE(outline.find("- in --- out\n"), std::string::npos) << outline;
    EXPECT_NE(outline.find("- **[分组]** Team `(0, 0, 200×200)`\n"), std::string::npos) << outline;
}

namespace {

// What the mermaid package's parser says of each flowchart, one line each:
// "ok" or the parse error. Nothing when the pinned package is not installed.
std::optional<std::vector<std::string>> mermaid_parser_verdicts(
    const std::vector<std::string>& flowcharts) {
    std::filesystem::path checker = OMBRIX_SOURCE_DIR "/canvas/tests/mermaid";
    // Returning nothing lets the caller skip, while the empty list returned below when the program
    // fails makes its size check fail. Keep the two apart, or a broken checker would look like a
    // missing one.
    if (!std::filesystem::exists(checker / "node_modules" / "mermaid")) return std::nullopt;
    ombrix::testing::TempFolder dir;
    std::vector<std::string> args = {"node", (checker / "check.mjs").string()};
    for (size_t i = 0; i < flowcharts.size(); ++i) {
        // The files are passed in the order of the flowcharts, so that verdict i can be matched to
        // flowchart i.
        args.push_back(dir.write(fmt::format("board-{}.mmd", i), flowcharts[i]).string());
    }
    std::vector<std::string> verdicts;
    auto out = ombrix::testing::run_program(args);
    if (!out) return verdicts;
    std::istringstream lines(*out);
    for (std::string line; std::getline(lines, line);) verdicts.push_back(line);
    return verdicts;
}

}  // namespace

TEST(ExportTest, MermaidIdsNeverKeywordsNorShared) {
    struct Case {
        // The rows hold Mermaid keywords, ids that become equal once other characters turn into
        // underscores, and ids that look like an already prefixed or numbered one.
        std::vector<std::string> ids;  // card ids, one card each, chained by connectors
    } cases[] = {
        {{"end", "subgraph", "graph", "flowchart", "style"}},
        {{"class", "classDef", "linkStyle", "click", "call"}},
        {{"a-b", "a_b", "a b", "n_a_b", "a_b_2"}},
        {{"甲", "乙", "_", "", "o"}},
        {{"x", "o", "end-1", "1", "direction"}},
    };
    std::vector<std::string> flowcharts;
    for (const Case& c : cases) {
        CanvasDocument doc;
        for (const std::string& id : c.ids) {
            CanvasNode node = card(id, 0, 0, 10, 10);
            // Puts the raw id into the visible text, where a keyword must come through unchanged
            // even though the id is rewritten.
            node.text = "卡片 " + id;
            doc.nodes.push_back(node);
        }
        for (size_t i = 0; i + 1 < c.ids.size(); ++i) {
            doc.edges.push_back({.from_node = c.ids[i], .to_node = c.ids[i + 1]});
        }
        // Adds an end without a card and a label with quotes and a line break, both of which the
        // parser has to accept as well.
        doc.edges.push_back({.from_node = c.ids[0], .to_node = "missing", .label = "\"q\"\r\n"});
        std::string text = doc.to_mermaid_flowchart();
        flowcharts.push_back(text);

        // Ids depend on the order in which they are asked for. Asking for the cards in document
        // order must give the ids the exporter wrote.
        MermaidIds ids;
        std::set<std::string> distinct;
        for (const CanvasNode& node : doc.nodes) {
            const std::string& id = ids(node.id);
            distinct.insert(id);
            EXPECT_TRUE(id.starts_with("n_")) << id;
            std::string decl = id + "[\"" + node_short_title(node) + "\"]";
            EXPECT_NE(text.find("  " + decl + "\n"), std::string::npos)
                << "the card's text stays its label\n"
                << text;
        }
        EXPECT_EQ(distinct.size(), c.ids.size()) << text;
    }

    auto verdicts = mermaid_parser_verdicts(flowcharts);
    // Skips only the parser's part; the checks in the loop above have already run.
    if (!verdicts) GTEST_SKIP() << "mermaid parser not installed (scripts/setup installs it)";
    ASSERT_EQ(verdicts->size(), flowcharts.size()) << "the checker did not run";
    for (size_t i = 0; i < flowcharts.size(); ++i) {
        EXPECT_EQ((*verdicts)[i], "ok") << flowcharts[i];
    }
}

TEST(ExportTest, MermaidIdsKeepTheFirstCardsTextAndNumberLaterOnes) {
    MermaidIds ids;
    EXPECT_EQ(ids("a-b"), "n_a_b");
    // "a-b" and "a_b" both reduce to n_a_b, so the second one gets a number.
    EXPECT_EQ(ids("a_b"), "n_a_b_2");
    EXPECT_EQ(ids("a-b"), "n_a_b") << "the same card keeps its id";
    // Its plain form n_a_b_2 was already given to "a_b", so a numbered id must also be checked
    // against those in use, and this one gets a further _2.
    EXPECT_EQ(ids("a_b_2"), "n_a_b_2_2");
    EXPECT_EQ(ids("甲"), "n__");
    // Both characters reduce to one underscore, so the second is n__ followed by _2.
    EXPECT_EQ(ids("乙"), "n___2");
    EXPECT_EQ(ids("__"), "n___");
    EXPECT_EQ(safe_label(""), " ");
}
}  // namespace export_test
