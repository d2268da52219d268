/*
 * Turns Mermaid flowchart text into a graph of nodes and edges. The text is cut into trimmed,
 * non-empty lines; one with an arrow or a plain link is split in two, both sides are read as node
 * tokens, and GraphBuilder merges the nodes that share an id. Other lines, apart from the
 * direction header, are passed over, and a text that yields no edge yields no graph.
 */
#include "ombrix/markdown/mermaid_flowchart.hpp"

#include <unordered_set>

#include "ombrix/core/lines.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::markdown {

namespace {

std::string_view strip_quotes(std::string_view text) {
    while (!text.empty() && text.front() == '"') text.remove_prefix(1);
    while (!text.empty() && text.back() == '"') text.remove_suffix(1);
    return text;
}

// The second white-space-separated word of `line`, or empty.
std::string_view second_word(std::string_view line) {
    std::string_view found;
    int k = 0;
    core::for_each_white_space_piece(line, [&](std::string_view piece) {
        if (k++ == 1) found = piece;
    });
    return found;
}

struct GraphBuilder {
    MermaidFlowGraph graph;
    std::unordered_set<std::string> seen;

    // The first mention of an id fixes the node's place in the list; a later one can only replace
    // a label that still equals the id. After `A --> B`, the line `A[Start] --> C` gives A the
    // label "Start", and a later `A[Other] --> D` leaves it so.
    void add_node(const MermaidNode& node) {
        if (node.id.empty()) return;
        if (seen.insert(node.id).second) {
            graph.nodes.push_back(node);
            return;
        }
        for (MermaidNode& known : graph.nodes) {
            if (known.id != node.id) continue;
            if (known.label == known.id && node.label != node.id) known.label = node.label;
            return;
        }
    }
};

}  // namespace

// The views point into `text`, so it must outlive the result.
std::vector<std::string_view> mermaid_lines(std::string_view text) {
    std::vector<std::string_view> out;
    core::for_each_piece_at_line_feeds(text, [&](std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = core::trim(line);
        if (!line.empty()) out.push_back(line);
    });
    return out;
}

std::optional<MermaidArrow> split_mermaid_arrow(std::string_view line) {
    const size_t at = line.find("-->");
    if (at == std::string_view::npos) return std::nullopt;
    MermaidArrow out{.left = line.substr(0, at), .right = line.substr(at + 3)};
    const std::string_view rest = core::trim_start(out.right);
    // For `A -->|yes| B`, `rest` is `|yes| B` with its second bar at index 4, so the label is
    // "yes" and the right side " B". Without a closing bar the right side stays whole.
    if (!rest.empty() && rest.front() == '|') {
        if (size_t bar = rest.find('|', 1); bar != std::string_view::npos) {
            out.label = std::string(core::trim(rest.substr(1, bar - 1)));
            out.right = rest.substr(bar + 1);
        }
    }
    return out;
}

MermaidNode parse_mermaid_node_token(std::string_view raw) {
    const std::string_view token = core::trim(raw);
    for (auto [open, close] : {std::pair{'[', ']'}, std::pair{'(', ')'}, std::pair{'{', '}'}}) {
        const size_t at = token.find(open);
        if (at == std::string_view::npos) continue;
        std::string_view label = token.substr(at + 1);
        while (!label.empty() && label.back() == close) label.remove_suffix(1);
        label = core::trim(strip_quotes(label));
        MermaidNode node{.id = std::string(core::trim(token.substr(0, at))), .label = {}};
        // `B{"Go?"}` gets the label "Go?", while `A[]` has nothing between its brackets and falls
        // back to "A".
        node.label = label.empty() ? node.id : std::string(label);
        return node;
    }
    return {.id = std::string(token), .label = std::string(token)};
}

std::optional<MermaidFlowGraph> parse_mermaid_flowchart(std::string_view text) {
    GraphBuilder b;
    for (std::string_view line : mermaid_lines(text)) {
        if (line.starts_with("%%")) continue;
        const std::string lower = core::ascii_lower(line);
        // Tested on the lower-case copy, so `Graph td` counts as a header too and stores "TD".
        if (lower.starts_with("flowchart ") || lower.starts_with("graph ")) {
            b.graph.direction = core::to_upper(second_word(line));
            continue;
        }
        std::string_view left, right;
        std::optional<std::string> label;
        if (auto arrow = split_mermaid_arrow(line)) {
            left = arrow->left;
            right = arrow->right;
            label = std::move(arrow->label);
        } else if (size_t at = line.find("---"); at != std::string_view::npos) {
            left = line.substr(0, at);
            right = line.substr(at + 3);
        } else {
            continue;
        }
        MermaidNode from = parse_mermaid_node_token(left);
        MermaidNode to = parse_mermaid_node_token(right);
        // Checked before either node is added, so a line with one side missing leaves no stray
        // node behind.
        if (from.id.empty() || to.id.empty()) continue;
        b.add_node(from);
        b.add_node(to);
        b.graph.edges.push_back({.from = from.id, .to = to.id, .label = std::move(label)});
    }
    if (b.graph.edges.empty()) return std::nullopt;
    return std::move(b.graph);
}

}  // namespace ombrix::markdown
