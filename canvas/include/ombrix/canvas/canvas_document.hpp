#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrix/canvas/cow_list.hpp"
#include "ombrix/canvas/point.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/core/uuid.hpp"

namespace ombrix::canvas {

// Keys of a record that the file format does not know, with their values,
// in the order they were read. They are written back after the known keys,
// count for equality and travel with copies of the record, so a JSON Canvas
// file from another program ("url", "background", "subpath", …) keeps them.
using UnknownKeys = std::vector<std::pair<std::string, core::Json>>;

// An outline drawn inside a card. Points are fractions of the card's width
// and height from its top-left corner (0..1 spans the card).
struct CanvasVectorPath {
    std::vector<Point> points;
    bool closed = false;             // the last point joins the first
    std::optional<uint32_t> stroke;  // 0xRRGGBB; absent: the drawing view chooses
    std::optional<uint32_t> fill;    // 0xRRGGBB; absent: the drawing view chooses
    UnknownKeys unknown_keys;

    friend bool operator==(const CanvasVectorPath&, const CanvasVectorPath&) = default;
};

// One card of a board. Optional texts distinguish absent from empty.
struct CanvasNode {
    std::string id;
    std::string type;  // "text", "file", "group", "image"; other kinds are kept as is
    float x = 0.0f;    // left edge, board units
    float y = 0.0f;    // top edge
    float width = 0.0f;
    float height = 0.0f;
    std::optional<std::string> text;   // Markdown of the card
    std::optional<std::string> file;   // vault-relative path of the note or image
    std::optional<std::string> label;  // caption; a group's title
    std::optional<std::string> color;  // "1".."6", or any other text drawn in the fallback
    bool locked = false;
    std::optional<std::string> shape;  // flowchart shape name; see shape_kind
    std::optional<std::vector<CanvasVectorPath>> vector_paths;
    std::optional<std::string> font_size;    // "sm", "md", "lg", "xl"
    std::optional<std::string> text_align;   // "left", "center", "right"
    std::optional<std::string> font_family;  // "sans", "mono", "serif"
    UnknownKeys unknown_keys;

    // The outline to draw: "rect", "plain_text", "parallelogram", "diamond",
    // "terminator" or "subroutine". An absent shape and any text outside
    // the list (differently cased names included) give "rect".
    std::string_view shape_kind() const;

    friend bool operator==(const CanvasNode&, const CanvasNode&) = default;
};

// One connector between two cards, named by id. Nothing checks that the
// ids name cards of the document.
struct CanvasEdge {
    std::string id;
    std::string from_node;
    std::string to_node;
    std::optional<std::string> label;
    std::optional<std::string> color;
    bool dashed = false;
    std::optional<std::string> arrow;      // "forward" (default), "both", "none"
    std::optional<std::string> routing;    // exactly "orthogonal", else a curve
    std::optional<std::string> from_side;  // kept for other programs, not drawn
    std::optional<std::string> to_side;
    std::optional<std::string> from_end;
    std::optional<std::string> to_end;
    UnknownKeys unknown_keys;

    // Switches between a curve and "orthogonal": exactly "orthogonal"
    // becomes absent, anything else (absent included) becomes "orthogonal".
    void next_routing_mode();

    friend bool operator==(const CanvasEdge&, const CanvasEdge&) = default;
};

// A board's content. The order of `nodes` is the stacking order (later in
// front). Copies share their cards and connectors; see CowList.
struct CanvasDocument {
    CowList<CanvasNode> nodes;
    CowList<CanvasEdge> edges;
    UnknownKeys unknown_keys;

    // The `.canvas` file text: keys in a fixed order, two-space indentation,
    // absent optional members left out, no final newline. Cards' positions
    // and sizes are whole numbers, as JSON Canvas requires: rounded to the
    // nearest (halves away from zero), NaN as 0, held within ±(2^53 - 1).
    // Other floats as append_canvas_float writes them (shortest 32-bit form,
    // whole values without a fraction; non-finite ones as the nearest finite
    // value, NaN as 0) so the text always reads back. Never fails.
    std::string to_json_pretty() const;

    // The starter board: three cards ("node-1" titled "# {title}", "node-2",
    // "node-3") and two curved connectors from the first card, the second
    // labelled "关联". The title is inserted as is (a line feed in it gives a
    // multi-line heading). The cards' and label's own texts are Chinese, or
    // English when not `chinese`; the layout is the same.
    static CanvasDocument default_template(std::string_view title, bool chinese = true);

    // The example boards of the template menu: 0 a business approval
    // flowchart, 1 a layered system architecture (groups first, so they lie
    // behind their cards), 2 and every other number an order state machine.
    // Their connectors are orthogonal. Cards and labels are written in
    // Chinese, or in English when not `chinese`; the layout is the same.
    static CanvasDocument from_preset(int preset, bool chinese = true);

    // Exports; each reads the document only and cannot fail.
    //
    // An SVG picture in the board's dark colours: groups first, then the
    // connectors whose two cards exist (first card with the id; no
    // arrowheads), then the other cards with their vector paths or flowchart
    // body and their one-line short title. The view box is the cards' bounds
    // with a 48-unit margin, at least 320 × 240 (800 × 600 for an empty
    // board). All texts pass through xml_escape.
    std::string to_svg() const;
    // A left-to-right Mermaid flowchart: one subgraph per group listing the
    // cards whose centre lies in its box (a card may appear in several),
    // then the other cards, then every connector (also those to missing
    // cards). Every card id gets its own Mermaid id from MermaidIds, so
    // keywords and ids that differ only in punctuation stay apart; the
    // card's short title is its label.
    std::string to_mermaid_flowchart() const;
    // A Markdown outline: every card with its kind, short title, position
    // and size followed by its text lines, then every connector named by its
    // cards' short titles (the raw id when a card is missing). Nothing is
    // escaped.
    std::string to_markdown_outline() const;

    friend bool operator==(const CanvasDocument&, const CanvasDocument&) = default;
};

// A fresh id: `prefix` followed by the first 8 hex digits of a random
// version-4 UUID. No check against ids already in use.
std::string generate_canvas_id(std::string_view prefix, core::UuidGenerator& ids);
// Fresh ids "node-" / "edge-".
std::string generate_canvas_node_id(core::UuidGenerator& ids);
std::string generate_canvas_edge_id(core::UuidGenerator& ids);

// The flowchart shape cycle of the selection bar: absent or "rect" →
// "terminator" → "diamond" → "parallelogram" → "subroutine" → absent. Any
// other value ("plain_text", "Terminator") gives absent.
std::optional<std::string> next_flowchart_shape(const std::optional<std::string>& shape);

}  // namespace ombrix::canvas
