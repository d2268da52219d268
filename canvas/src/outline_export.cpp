/*
 * Writes the board as a Markdown outline: first a list of all cards and groups with position, size
 * and text, then a list of the connectors by the titles of the cards they join. Both follow
 * document order, and a section without entries is left out with its heading. Endpoint ids are
 * resolved through an index of the cards built once for the connector section.
 */
#include <fmt/format.h>

#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/canvas/card_index.hpp"
#include "ombrix/canvas/connector_geometry.hpp"
#include "ombrix/canvas/float_text.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/core/lines.hpp"

namespace ombrix::canvas {

namespace {

std::string_view kind_word(const std::string& type) {
    if (type == "file") return "笔记卡片";
    if (type == "group") return "分组";
    if (type == "image") return "图片卡片";
    return "卡片";
}

std::string_view arrow_text(const CanvasEdge& edge) {
    switch (arrow_mode(edge)) {
        case ArrowMode::Both:
            return "<->";
        case ArrowMode::None:
            return "---";
        case ArrowMode::Forward:
            break;
    }
    return "->";
}

}  // namespace

std::string CanvasDocument::to_markdown_outline() const {
    std::string out = "# 白板导出大纲\n\n";
    auto sink = std::back_inserter(out);
    if (!nodes.empty()) {
        out += "## 卡片与分组\n\n";
        for (const CanvasNode& card : nodes) {
            fmt::format_to(sink, "- **[{}]** {} `({}, {}, {}×{})`\n", kind_word(card.type),
                           node_short_title(card), Fixed{card.x, 0}, Fixed{card.y, 0},
                           Fixed{card.width, 0}, Fixed{card.height, 0});
            if (card.text && !core::trim(*card.text).empty()) {
                for (auto line : core::split_lines(*card.text, core::LineEnds::LfAfterAnyCrs)) {
                    // The two-space indent keeps the card's text inside its list item in Markdown.
                    fmt::format_to(sink, "  {}\n", line);
                }
            }
        }
        out += "\n";
    }
    if (!edges.empty()) {
        out += "## 连线关系\n\n";
        CardIndex cards(nodes);
        auto name = [&](const std::string& id) {
            const CanvasNode* card = cards.find(id);
            // An endpoint that matches no card is shown by its raw id, so the connector still
            // appears in the list.
            return card ? node_short_title(*card) : id;
        };
        for (const CanvasEdge& edge : edges) {
            // A label of blanks alone counts as none and gets no brackets.
            std::string_view label = edge.label ? core::trim(*edge.label) : std::string_view();
            fmt::format_to(sink, "- {} {} {}{}\n", name(edge.from_node), arrow_text(edge),
                           name(edge.to_node),
                           label.empty() ? std::string() : fmt::format(" [{}]", label));
        }
    }
    return out;
}

}  // namespace ombrix::canvas
