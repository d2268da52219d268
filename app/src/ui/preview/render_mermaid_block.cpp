// Mermaid blocks: a flowchart card listing each edge as two node boxes and
// an arrow (from our reading of the flowchart subset), or the source under a
// plain title when no edge was found. Nothing is laid out as a diagram.

#include <fmt/core.h>

#include <unordered_map>

#include "ombrix/markdown/mermaid_flowchart.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/preview/render_preview_block.hpp"

namespace ombrix::app {

namespace {

constexpr const char* kSourceFont = "DejaVu Sans Mono";

// The border colour comes from the caller because it tells which end of an edge the box stands
// for; everything else is the same for both ends.
ui::Div node_box(std::string label, ui::Rgba border, const ThemeRoles& r) {
    return ui::div()
        .py(ui::px(6))
        .px(ui::px(12))
        .rounded(ui::px(6))
        .bg(r.surface)
        .border_1()
        .border_color(border)
        .font_weight(700)
        .text_size(ui::px(12))
        .text_color(r.text)
        .child(ui::text(std::move(label)));
}

// One edge as source box, optional label, arrow, target box. Boxes belong to edges, not to nodes,
// so a node that ends one edge and starts another is drawn twice, once with the success border and
// once with the accent border.
ui::AnyElement edge_row(const markdown::MermaidEdge& e,
                        const std::unordered_map<std::string, std::string>& labels,
                        const ThemeRoles& r) {
    // An id without an entry in the map is shown as itself. The result is a copy, which the box
    // can then take over without touching the map.
    auto label_of = [&](const std::string& id) {
        auto it = labels.find(id);
        return it == labels.end() ? id : it->second;
    };
    ui::Div middle = ui::div().flex_row().items_center().gap(ui::px(4));
    // An edge without a label adds no chip, so the middle part is the arrow alone.
    if (e.label) {
        middle.child(ui::div()
                         .py(ui::px(2))
                         .px(ui::px(6))
                         .rounded(ui::px(4))
                         .bg(r.border)
                         .text_size(ui::px(12))
                         .text_color(r.warning)
                         .child(ui::text(*e.label)));
    }
    middle.child(ui::div().text_size(ui::px(12)).text_color(r.teal).child(ui::text("───▶")));
    return ui::div()
        .flex_row()
        .items_center()
        .gap(ui::px(8))
        .child(node_box(label_of(e.from), r.accent, r))
        .child(std::move(middle))
        .child(node_box(label_of(e.to), r.success, r));
}

}  // namespace

// Both outcomes use the id "preview-mermaid-{index}", so the block is found under the same name
// whether or not its source could be read as a flowchart. The source text is shown in either case,
// below the edges when there are some.
ui::AnyElement render_mermaid_block(const BlockView& v) {
    const ThemeRoles& r = v.roles;
    const bool zh = v.chinese;
    const std::string& source = v.block.text;
    std::optional<markdown::MermaidFlowGraph> graph = markdown::parse_mermaid_flowchart(source);
    if (!graph) {
        return ui::div()
            .id(fmt::format("preview-mermaid-{}", v.index))
            .flex_col()
            .p(ui::px(12))
            .rounded(ui::px(6))
            .bg(r.chrome)
            .border_1()
            .border_color(r.accent)
            .child(ui::div()
                       .text_size(ui::px(12))
                       .text_color(r.accent)
                       .child(ui::text(zh ? "Mermaid 图表" : "Mermaid Diagram")))
            .child(ui::div()
                       .font_family(kSourceFont)
                       .text_size(ui::px(12))
                       .text_color(r.teal)
                       .child(ui::text(source)));
    }
    // Labels are looked up by node id for each edge, so the map is filled once before the rows are
    // built.
    std::unordered_map<std::string, std::string> labels;
    // `emplace` leaves an existing entry alone: if an id came twice, the first label would win.
    for (const auto& n : graph->nodes) labels.emplace(n.id, n.label);
    // The direction only chooses how edge rows are stacked: "LR" and "RL" run across and wrap, and
    // any other value goes down in a column. "RL" is not mirrored; its source box is still on the
    // left and the arrow still points right.
    const bool across = graph->direction == "LR" || graph->direction == "RL";
    ui::Div edges = ui::div().id(fmt::format("mermaid-edges-{}", v.index)).gap(ui::px(8));
    if (across) {
        edges.flex_row().flex_wrap();
    } else {
        edges.flex_col();
    }
    // Rows follow the order of the parsed edges.
    for (const auto& e : graph->edges) edges.child(edge_row(e, labels, r));
    // The counts in the title row are those of the parsed graph, not of the boxes drawn. A chain A
    // to B to C with three nodes and two edges says "3 nodes · 2 edges" above four boxes, as B
    // appears in both rows.
    return ui::div()
        .id(fmt::format("preview-mermaid-{}", v.index))
        .flex_col()
        .p(ui::px(12))
        .gap(ui::px(12))
        .rounded(ui::px(8))
        .bg(r.chrome)
        .border_1()
        .border_color(r.accent)
        .child(ui::div()
                   .flex_row()
                   .items_center()
                   .justify_between()
                   .child(ui::div()
                              .id(fmt::format("mermaid-title-{}", v.index))
                              .font_weight(700)
                              .text_size(ui::px(12))
                              .text_color(r.accent)
                              .child(ui::text(fmt::format(
                                  "{} ({})", zh ? "🔀 Mermaid 流程图" : "🔀 Mermaid Flowchart",
                                  graph->direction))))
                   .child(ui::div()
                              .id(fmt::format("mermaid-counts-{}", v.index))
                              .text_size(ui::px(12))
                              .text_color(r.text_faint)
                              .child(ui::text(fmt::format(
                                  "{} {} · {} {}", graph->nodes.size(), zh ? "节点" : "nodes",
                                  graph->edges.size(), zh ? "连线" : "edges")))))
        .child(std::move(edges))
        .child(ui::div()
                   .pt(ui::px(4))
                   .border_t_1()
                   .border_color(r.border)
                   .font_family(kSourceFont)
                   .text_size(ui::px(12))
                   .text_color(r.text_faint)
                   .child(ui::text(source)));
}

}  // namespace ombrix::app
