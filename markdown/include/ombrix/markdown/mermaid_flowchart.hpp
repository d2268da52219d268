#pragma once

// A small subset of the Mermaid flowchart syntax: the lines of a chart,
// its "A --> B" / "A -->|label| B" / "A --- B" edges and "A[label]" node
// tokens. The preview draws a Mermaid block as a card from the graph read
// here; the Mermaid-to-canvas plugin reads its lines and arrows with the
// same helpers. Nothing here fails: what does not match is skipped.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::markdown {

// The lines of a Mermaid text, split at "\n", without a final "\r" and
// trimmed of Unicode white space; empty lines are left out. The views point
// into `text`.
std::vector<std::string_view> mermaid_lines(std::string_view text);

// The two sides of an arrow line.
struct MermaidArrow {
    std::string_view left;   // the text before the arrow
    std::string_view right;  // the text after it (after the label, if any)
    // "-->|text|": the text between the bars, trimmed (may be empty);
    // none without a closing bar.
    std::optional<std::string> label;
};

// Splits `line` at its first "-->". When the rest (leading white space
// removed) begins with "|" and holds a second "|", the text between the
// bars is the label and the right side starts after the second bar;
// otherwise the right side is everything after the arrow. None without
// "-->".
std::optional<MermaidArrow> split_mermaid_arrow(std::string_view line);

struct MermaidNode {
    std::string id;
    std::string label;
    friend bool operator==(const MermaidNode&, const MermaidNode&) = default;
};

struct MermaidEdge {
    std::string from;
    std::string to;
    std::optional<std::string> label;  // present (possibly empty) for "-->|…|"
    friend bool operator==(const MermaidEdge&, const MermaidEdge&) = default;
};

struct MermaidFlowGraph {
    // Upper-cased second word of the last "flowchart …"/"graph …" line;
    // "TD" without one.
    std::string direction = "TD";
    // Every node of an accepted edge, in order of first mention; unique,
    // non-empty ids. A label first seen bare (equal to the id) is filled in
    // by a later real label; a real label is never replaced.
    std::vector<MermaidNode> nodes;
    // One per accepted edge line, in line order; duplicates kept.
    std::vector<MermaidEdge> edges;
    friend bool operator==(const MermaidFlowGraph&, const MermaidFlowGraph&) = default;
};

// One side of an edge: the id is the text before the first "[" (else "(",
// else "{"), trimmed; the label is the text after it without its trailing
// closers, surrounding double quotes and white space (the id when that
// leaves nothing). Without an opener both are the trimmed token. Only one
// opener is consumed: "A((Circle))" gives ("A", "(Circle").
MermaidNode parse_mermaid_node_token(std::string_view token);

// Reads the chart. Lines starting with "%%" are comments; a header line
// ("flowchart X" / "graph X", any letter case) sets the direction and is
// never an edge; an edge line holds "-->" (with an optional bar label) or
// else "---" (no label); a side with an empty id drops its line. None when
// no edge was accepted.
std::optional<MermaidFlowGraph> parse_mermaid_flowchart(std::string_view text);

}  // namespace ombrix::markdown
