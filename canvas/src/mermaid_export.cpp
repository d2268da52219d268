/*
 * Turns the board into Mermaid flowchart text: groups become subgraphs, other cards nodes and
 * connectors links. One id table serves the whole export and takes in the cards before anything is
 * written, so declarations and links name a card alike. Cards whose centre lies in a group are
 * written inside its subgraph, the leftovers at top level, and the links last.
 */
#include "ombrix/canvas/mermaid_export.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "ombrix/canvas/connector_geometry.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::canvas {

namespace {

// The centre decides, borders included, so a card that hangs over a group's edge can still belong
// to it. A card at x 50 and 100 wide has its centre at 100, which is inside a group starting
// there.
bool contains_centre(const CanvasNode& group, const CanvasNode& card) {
    float cx = card.x + card.width / 2.0f;
    float cy = card.y + card.height / 2.0f;
    return cx >= group.x && cx <= group.x + group.width && cy >= group.y &&
           cy <= group.y + group.height;
}

std::string_view connector(const CanvasEdge& edge) {
    switch (arrow_mode(edge)) {
        case ArrowMode::Both:
            return edge.dashed ? "<-.->" : "<-->";
        case ArrowMode::None:
            return edge.dashed ? "-.-" : "---";
        case ArrowMode::Forward:
            break;
    }
    return edge.dashed ? "-.->" : "-->";
}

}  // namespace

// The prefix keeps an id from starting with a digit or equalling a Mermaid keyword such as "end".
// Different card ids can give the same text, "a-1" and "a_1" both n_a_1, so MermaidIds has to tell
// them apart.
std::string safe_id(std::string_view id) {
    std::string out = "n_";
    for (size_t i = 0; i < id.size();) {
        auto c = static_cast<unsigned char>(id[i]);
        if (c < 0x80) {
            bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            out.push_back(alnum ? static_cast<char>(c) : '_');
            ++i;
        } else {
            // One underscore for a whole multi-byte character; the minimum stops a cut-off
            // sequence at the end of the id.
            out.push_back('_');
            i += std::min(core::utf8_sequence_length(c), id.size() - i);
        }
    }
    return out;
}

// A card id gets the same answer on each call. When its cleaned text is taken, numbers from 2 are
// tried: after "a-1" has n_a_1, "a_1" gets n_a_1_2.
const std::string& MermaidIds::operator()(const std::string& card_id) {
    auto found = by_card_id_.find(card_id);
    if (found != by_card_id_.end()) return found->second;
    std::string base = safe_id(card_id);
    std::string candidate = base;
    for (int suffix = 2; taken_.contains(candidate); ++suffix) {
        candidate = fmt::format("{}_{}", base, suffix);
    }
    taken_.insert(candidate);
    return by_card_id_.emplace(card_id, std::move(candidate)).first->second;
}

// Labels are written between double quotes on one line, so an inner quote would end them early.
std::string safe_label(std::string_view label) {
    if (label.empty()) return " ";
    std::string out(label);
    for (char& c : out) {
        if (c == '"') c = '\'';
        if (c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

std::string node_decl(const CanvasNode& card, std::string_view id) {
    std::string label = safe_label(node_short_title(card));
    if (card.type == "text" && card.shape) {
        const std::string& shape = *card.shape;
        if (shape == "terminator") return fmt::format("{}([\"{}\"])", id, label);
        if (shape == "subroutine") return fmt::format("{}[[\"{}\"]]", id, label);
        if (shape == "diamond") return fmt::format("{}{{\"{}\"}}", id, label);
        if (shape == "parallelogram") return fmt::format("{}[/\"{}\"/]", id, label);
    }
    return fmt::format("{}[\"{}\"]", id, label);
}

std::string CanvasDocument::to_mermaid_flowchart() const {
    std::string out = "flowchart LR\n";
    auto sink = std::back_inserter(out);
    MermaidIds ids;
    // Cards take their ids in document order first, so a card keeps its
    // Mermaid id whatever the connectors name.
    for (const CanvasNode& card : nodes) ids(card.id);
    // Remembers by position which cards a subgraph has written, so the top-level pass leaves them
    // out.
    std::vector<bool> declared(nodes.size(), false);
    for (const CanvasNode& group : nodes) {
        if (group.type != "group") continue;
        fmt::format_to(sink, "  subgraph {}[\"{}\"]\n", ids(group.id),
                       safe_label(node_short_title(group)));
        for (size_t i = 0; i < nodes.size(); ++i) {
            const CanvasNode& card = nodes[i];
            if (card.type == "group" || &card == &group || !contains_centre(group, card)) continue;
            fmt::format_to(sink, "    {}\n", node_decl(card, ids(card.id)));
            declared[i] = true;
        }
        out += "  end\n";
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].type == "group" || declared[i]) continue;
        fmt::format_to(sink, "  {}\n", node_decl(nodes[i], ids(nodes[i].id)));
    }
    for (const CanvasEdge& edge : edges) {
        std::string_view label = edge.label ? core::trim(*edge.label) : std::string_view();
        // Follows the connector directly and brings the space before the target, with or without a
        // label.
        std::string label_part = label.empty() ? " " : fmt::format("|\"{}\"| ", safe_label(label));
        fmt::format_to(sink, "  {} {}{}{}\n", ids(edge.from_node), connector(edge), label_part,
                       ids(edge.to_node));
    }
    return out;
}

}  // namespace ombrix::canvas
