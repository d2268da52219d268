// Board operations of the alignment and template menus.

#include "ombrix/canvas/board_model.hpp"
#include "ombrix/canvas/canvas_layout.hpp"

namespace ombrix::canvas {

void BoardModel::apply_align(AlignMode mode) {
    apply_change([&](CanvasDocument& doc) {
        if (selection_.size() < 2) {
            if (mode != AlignMode::Grid) align_canvas_nodes(doc.nodes, mode);
        } else {
            align_selected_canvas_nodes(doc.nodes, selection_.ids(), mode);
        }
        close_menus();
    });
}

void BoardModel::apply_grid_layout() {
    apply_change([&](CanvasDocument& doc) {
        align_canvas_nodes(doc.nodes, AlignMode::Grid);
        pan_ = {};
        close_menus();
    });
}

void BoardModel::apply_flow_layout() {
    apply_change([&](CanvasDocument& doc) {
        auto_flow_layout(doc.nodes, doc.edges);
        close_menus();
    });
    // The view fits the new layout; fitting reads the document, so it runs
    // once the change is in.
    if (editable()) fit_view();
}

void BoardModel::apply_template(int preset) {
    apply_change([&](CanvasDocument& doc) {
        close_menus();
        doc = CanvasDocument::from_preset(preset, text_in_chinese_);
        primary_node_id_.reset();
        selection_.clear();
        selected_edge_id_.reset();
        connect_source_id_.reset();
        editing_node_id_.reset();
    });
    if (editable()) fit_view();
}

}  // namespace ombrix::canvas
