#pragma once

#include <string>
#include <string_view>

#include "ombrix/canvas/canvas_document.hpp"

namespace ombrix::canvas {

// Helpers of CanvasDocument::to_mermaid_flowchart.

// ASCII letters and digits kept, every other character (underscore, hyphen,
// space, each non-ASCII character) becomes "_"; an empty id becomes "node".
std::string safe_id(std::string_view id);

// Double quotes become apostrophes and line feeds spaces.
std::string safe_label(std::string_view label);

// A card's declaration: `id["title"]`, or for text cards by their `shape`
// field: terminator `id(["…"])`, subroutine `id[["…"]]`, diamond `id{"…"}`,
// parallelogram `id[/"…"/]`.
std::string node_decl(const CanvasNode& card);

}  // namespace ombrix::canvas
