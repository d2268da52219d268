/*
 * Checks the reader for a small subset of Mermaid flowcharts. A table of texts runs through
 * parse_mermaid_flowchart and each result is compared as a whole graph: direction, nodes in order
 * of first mention, and edges in order of appearance. Two further tests pin the helpers
 * mermaid_lines and split_mermaid_arrow on their own.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ombrix/markdown/mermaid_flowchart.hpp"

namespace ombrix::markdown::mermaid_flowchart_test {
namespace {

using Nodes = std::vector<MermaidNode>;
using Edges = std::vector<MermaidEdge>;

// The name becomes the suffix of the test's name, so GoogleTest needs it to be unique and made of
// letters, digits and underscores.
struct ChartCase {
    const char* name;
    std::string text;
    // None: the text yields no edge.
    std::optional<MermaidFlowGraph> expected;
};

// Leaving out the label means the edge has none, which differs from an empty one: "A -->| | B"
// expects "" and "A --> B" expects nullopt.
MermaidEdge edge(std::string from, std::string to,
                 std::optional<std::string> label = std::nullopt) {
    return {.from = std::move(from), .to = std::move(to), .label = std::move(label)};
}

// The direction is TD unless a header names another, and a node without a label, or with an empty
// one, is labelled with its id. A line is split at its first arrow, so in "A --> B --> C" the
// second node is "B --> C". In empty_ids_drop_the_line the order of nodes matters: had "[x] --> B"
// been half read, B would come before A. A header line is consumed whole, so "graph LR; A-->B"
// leaves no edge and therefore no graph.
std::vector<ChartCase> chart_cases() {
    return {
        {"header_and_shapes", "graph LR\nA[Start] --> B{Check}",
         MermaidFlowGraph{"LR", Nodes{{"A", "Start"}, {"B", "Check"}}, Edges{edge("A", "B")}}},
        {"lower_case_header_upper_cased", "flowchart td\nA --> B",
         MermaidFlowGraph{"TD", Nodes{{"A", "A"}, {"B", "B"}}, Edges{edge("A", "B")}}},
        {"header_in_any_case", "Flowchart LR\nA --> B",
         MermaidFlowGraph{"LR", Nodes{{"A", "A"}, {"B", "B"}}, Edges{edge("A", "B")}}},
        {"bare_flowchart_is_no_header", "flowchart\nA --> B",
         MermaidFlowGraph{"TD", Nodes{{"A", "A"}, {"B", "B"}}, Edges{edge("A", "B")}}},
        {"statement_on_header_line_is_not_an_edge", "graph LR; A-->B", std::nullopt},
        {"last_header_wins", "graph LR\nA --> B\ngraph rl",
         MermaidFlowGraph{"RL", Nodes{{"A", "A"}, {"B", "B"}}, Edges{edge("A", "B")}}},
        {"bar_label", "A -->|yes| B",
         MermaidFlowGraph{"TD", Nodes{{"A", "A"}, {"B", "B"}}, Edges{edge("A", "B", "yes")}}},
        {"blank_bar_label_is_empty", "A -->| | B",
         MermaidFlowGraph{"TD", Nodes{{"A", "A"}, {"B", "B"}}, Edges{edge("A", "B", "")}}},
        {"unclosed_bar_is_part_of_the_node", "A -->|yes B",
         MermaidFlowGraph{"TD", Nodes{{"A", "A"}, {"|yes B", "|yes B"}},
                          Edges{edge("A", "|yes B")}}},
        {"open_line", "A --- B",
         MermaidFlowGraph{"TD", Nodes{{"A", "A"}, {"B", "B"}}, Edges{edge("A", "B")}}},
        {"no_bars_after_open_line", "A ---|x| B",
         MermaidFlowGraph{"TD", Nodes{{"A", "A"}, {"|x| B", "|x| B"}}, Edges{edge("A", "|x| B")}}},
        {"chain_is_one_edge", "A --> B --> C",
         MermaidFlowGraph{"TD", Nodes{{"A", "A"}, {"B --> C", "B --> C"}},
                          Edges{edge("A", "B --> C")}}},
        {"doubled_shape_keeps_inner_opener", "A((Circle)) --> B[[Sub]]\nC[(Store)] --> D>Flag]",
         MermaidFlowGraph{
             "TD", Nodes{{"A", "(Circle"}, {"B", "[Sub"}, {"C", "(Store)"}, {"D>Flag]", "D>Flag]"}},
             Edges{edge("A", "B"), edge("C", "D>Flag]")}}},
        {"later_label_fills_a_bare_mention", "A --> B\nB[Bravo] --> C",
         MermaidFlowGraph{"TD", Nodes{{"A", "A"}, {"B", "Bravo"}, {"C", "C"}},
                          Edges{edge("A", "B"), edge("B", "C")}}},
        {"first_real_label_is_kept", "A[Alpha] --> B\nA[Other] --> C",
         MermaidFlowGraph{"TD", Nodes{{"A", "Alpha"}, {"B", "B"}, {"C", "C"}},
                          Edges{edge("A", "B"), edge("A", "C")}}},
        {"empty_ids_drop_the_line", "[x] --> B\nA -->\nA[] --> B",
         MermaidFlowGraph{"TD", Nodes{{"A", "A"}, {"B", "B"}}, Edges{edge("A", "B")}}},
        {"quoted_label", "A[\"Say hi\"] --> B(\" x \")",
         MermaidFlowGraph{"TD", Nodes{{"A", "Say hi"}, {"B", "x"}}, Edges{edge("A", "B")}}},
        {"lone_declaration_and_other_arrows_skipped",
         "A[Start]\nsubgraph one\nA -.-> B\nA ==> C\nend\nX --> Y",
         MermaidFlowGraph{"TD", Nodes{{"X", "X"}, {"Y", "Y"}}, Edges{edge("X", "Y")}}},
        {"duplicate_edges_kept", "A --> B\r\nA --> B\r\n",
         MermaidFlowGraph{"TD", Nodes{{"A", "A"}, {"B", "B"}},
                          Edges{edge("A", "B"), edge("A", "B")}}},
        {"comments_and_blanks_ignored", "%% A --> B\n\n   \n%% only comments", std::nullopt},
        {"empty_text", "", std::nullopt},
        {"other_diagram_type", "sequenceDiagram\nAlice->>Bob: Hi", std::nullopt},
    };
}

class MermaidChart : public ::testing::TestWithParam<ChartCase> {};

TEST_P(MermaidChart, ReadsTheSubset) {
    const ChartCase& c = GetParam();
    // Nodes and edges are vectors, so a change of order fails as well as a change of content.
    EXPECT_EQ(parse_mermaid_flowchart(c.text), c.expected);
}

// ValuesIn copies the cases, so the temporary vector may go away. The last argument replaces the
// default index with the case's name in test output.
INSTANTIATE_TEST_SUITE_P(Cases, MermaidChart, ::testing::ValuesIn(chart_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MermaidLines, SplitTrimAndDropBlankLines) {
    // Trimming also removes the \r of a CRLF line end. The views point into the argument, here a
    // literal that outlives them.
    EXPECT_EQ(mermaid_lines("  a \r\n\n\t b\n"), (std::vector<std::string_view>{"a", "b"}));
    EXPECT_TRUE(mermaid_lines("").empty());
}

// The pieces come back untrimmed, as "A " and " B" show, but blanks between the arrow and the
// opening bar are skipped.
TEST(MermaidArrow, LabelNeedsAClosingBar) {
    auto labelled = split_mermaid_arrow("A -->  |go on| B");
    // Fatal, because the lines below dereference the optional.
    ASSERT_TRUE(labelled);
    EXPECT_EQ(labelled->left, "A ");
    EXPECT_EQ(labelled->label, "go on");
    EXPECT_EQ(labelled->right, " B");
    auto open = split_mermaid_arrow("A -->|go B");
    ASSERT_TRUE(open);
    // With no second bar there is no label at all, and the bar stays at the front of the right
    // side.
    EXPECT_FALSE(open->label);
    EXPECT_EQ(open->right, "|go B");
    // Only "-->" is split here; the "---" line that parse_mermaid_flowchart accepts is not handled
    // by this function.
    EXPECT_FALSE(split_mermaid_arrow("A --- B"));
}

}  // namespace
}  // namespace ombrix::markdown::mermaid_flowchart_test
