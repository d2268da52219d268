#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "ombrix/canvas/canvas_document.hpp"

namespace ombrix::canvas {

// Helpers of CanvasDocument::to_mermaid_flowchart.

// "n_" followed by the id with ASCII letters and digits kept and every other
// character (underscore, hyphen, space, each non-ASCII character) turned
// into "_". The prefix keeps every result clear of Mermaid's keywords
// ("end", "subgraph", "style", …) and of the "o"/"x" arrow-head letters;
// different ids may still give the same text, which MermaidIds resolves.
std::string safe_id(std::string_view id);

// The Mermaid ids of one diagram. The first card id asked for takes
// safe_id(id); a later, different card id whose safe_id is already taken
// gets "_2", "_3", … appended (the first free one), so two cards never share
// a Mermaid id. Asking again for the same card id gives the same Mermaid id.
class MermaidIds {
public:
    const std::string& operator()(const std::string& card_id);

private:
    std::unordered_map<std::string, std::string> by_card_id_;
    std::unordered_set<std::string> taken_;
};

// Double quotes become apostrophes and line feeds and carriage returns
// spaces; an empty label becomes one space, since Mermaid refuses an empty
// quoted label.
std::string safe_label(std::string_view label);

// A card's declaration under the given Mermaid id: `id["title"]`, or for
// text cards by their `shape` field: terminator `id(["…"])`, subroutine
// `id[["…"]]`, diamond `id{"…"}`, parallelogram `id[/"…"/]`.
std::string node_decl(const CanvasNode& card, std::string_view mermaid_id);

}  // namespace ombrix::canvas
