// Board operations on the selection: nudging and resizing the primary card,
// locking, colours, layer moves and connector settings. Each is one undo
// step and one change event, or nothing at all.

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "ombrix/canvas/board_model.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::canvas {

namespace {

// Connector labels are a single line, so the rest of a pasted text is cut off here, along with the
// carriage return of a Windows line ending.
std::string_view first_line(std::string_view text) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

}  // namespace

// List order is layer order, with the last card in front. Returns false and leaves the document
// unchanged when the id is unknown or the card is already at the end it is to move towards, so the
// caller can skip the undo step.
bool move_node_layer(CanvasDocument& doc, std::string_view id, LayerMove mode) {
    std::size_t n = doc.nodes.size();
    std::size_t i = 0;
    while (i < n && doc.nodes[i].id != id) ++i;
    if (i == n) return false;
    switch (mode) {
        case LayerMove::ToFront: {
            if (i + 1 == n) return false;
            // Copied out first, because the erase destroys the entry. From A, B, C, bringing A to
            // the front gives B, C, A.
            CanvasNode node = doc.nodes[i];
            doc.nodes.erase(i);
            doc.nodes.push_back(std::move(node));
            return true;
        }
        case LayerMove::Forward: {
            if (i + 1 == n) return false;
            // Swaps with one neighbour and leaves the others alone: moving A forward in A, B, C
            // gives B, A, C. The copy is needed because the next line overwrites this place.
            CanvasNode a = doc.nodes[i];
            doc.nodes.set(i, doc.nodes[i + 1]);
            doc.nodes.set(i + 1, std::move(a));
            return true;
        }
        case LayerMove::Backward: {
            if (i == 0) return false;
            CanvasNode a = doc.nodes[i];
            doc.nodes.set(i, doc.nodes[i - 1]);
            doc.nodes.set(i - 1, std::move(a));
            return true;
        }
        case LayerMove::ToBack: {
            if (i == 0) return false;
            CanvasNode node = doc.nodes[i];
            doc.nodes.erase(i);
            doc.nodes.insert(0, std::move(node));
            return true;
        }
    }
    return false;
}

// Steps from no label through the three presets and back to none. The last preset and any custom
// text give nullopt, which clears the label.
std::optional<std::string> next_edge_label_cycle(const std::optional<std::string>& label,
                                                 bool chinese) {
    static constexpr std::string_view kChineseLabels[] = {"关联", "依赖", "输出"};
    static constexpr std::string_view kEnglishLabels[] = {"Related", "Depends on", "Output"};
    const auto& labels = chinese ? kChineseLabels : kEnglishLabels;
    std::string_view t = label ? core::trim(*label) : std::string_view();
    if (t.empty()) return std::string(labels[0]);
    for (std::size_t i = 0; i + 1 < std::size(labels); ++i) {
        // Both languages are compared whatever the current one is, so a label set in Chinese moves
        // on after a switch: "关联" with chinese false gives "Depends on". The loop stops before the
        // last preset, as it has no successor.
        if (t == kChineseLabels[i] || t == kEnglishLabels[i]) return std::string(labels[i + 1]);
    }
    return std::nullopt;
}

// Moves the primary card alone, even when more are selected. The lock is tested before
// apply_change so that a refused move takes no undo step.
void BoardModel::move_selected_nudge(float dx, float dy) {
    if (!primary_node_id_) return;
    const CanvasNode* card = find_node(*primary_node_id_);
    if (!card || card->locked) return;
    std::string id = *primary_node_id_;
    apply_change([&](CanvasDocument&) {
        CanvasNode* n = edit_node(id);
        // The sum is rounded, not the distance, so a card off the grid lands on it. For a card
        // already on the grid, a nudge below half a step rounds back to where it was.
        n->x = snap_to_grid_ ? snap_to_grid_step(n->x + dx) : n->x + dx;
        n->y = snap_to_grid_ ? snap_to_grid_step(n->y + dy) : n->y + dy;
    });
}

void BoardModel::resize_selected(float dw, float dh) {
    if (!primary_node_id_) return;
    const CanvasNode* card = find_node(*primary_node_id_);
    if (!card || card->locked) return;
    std::string id = *primary_node_id_;
    apply_change([&](CanvasDocument&) {
        CanvasNode* n = edit_node(id);
        bool group = n->type == "group";
        // Limits the result, not the increment: a card 600 wide grown by 100 stops at 640, while a
        // group reaches 700. The top left corner stays in place.
        n->width = std::clamp(n->width + dw, 160.0f, group ? 960.0f : 640.0f);
        n->height = std::clamp(n->height + dh, 90.0f, group ? 720.0f : 480.0f);
    });
}

void BoardModel::toggle_lock_selected() {
    auto targets = target_set();
    if (targets.empty()) return;
    // One unlocked target is enough to lock them all; they are unlocked only when none is left
    // unlocked. A mixed pair therefore becomes locked first and unlocked on the next call.
    bool lock = std::any_of(targets.begin(), targets.end(), [&](const std::string& id) {
        const CanvasNode* n = find_node(id);
        return n && !n->locked;
    });
    // The set holds views into targets, which must outlive the callback.
    const std::unordered_set<std::string_view> chosen(targets.begin(), targets.end());
    apply_change([&](CanvasDocument& doc) {
        for (std::size_t i = 0; i < doc.nodes.size(); ++i) {
            // Only cards whose state differs go through edit(), so the others are not touched.
            if (doc.nodes[i].locked != lock && chosen.contains(doc.nodes[i].id)) {
                doc.nodes.edit(i).locked = lock;
            }
        }
    });
}

// An empty code takes the colour away. Locked cards are coloured too, as the lock is not consulted
// here.
void BoardModel::set_selected_node_color(const std::optional<std::string>& code) {
    auto targets = target_set();
    if (targets.empty()) return;
    const std::unordered_set<std::string_view> chosen(targets.begin(), targets.end());
    apply_change([&](CanvasDocument& doc) {
        for (std::size_t i = 0; i < doc.nodes.size(); ++i) {
            if (doc.nodes[i].color != code && chosen.contains(doc.nodes[i].id)) {
                doc.nodes.edit(i).color = code;
            }
        }
    });
}

void BoardModel::move_selected_layer(LayerMove mode) {
    // This method does not go through apply_change, so it has to check editable() itself. The move
    // is tried on a copy first.
    if (!primary_node_id_ || !editable()) return;
    // A card already at that end takes no undo step.
    CanvasDocument moved = document_;
    if (!move_node_layer(moved, *primary_node_id_, mode)) return;
    // document_ must still hold the old order here, or undo would have nothing to restore.
    push_undo_snapshot();
    document_ = std::move(moved);
    // The cards' list positions have changed, so the id index must be rebuilt; positions_changed
    // would not do that.
    cards_changed();
    close_menus();
    emit_changed();
    redraw();
}

// The common path for the connector settings below, so each of them becomes one undo step. The
// callback gets the first edge with the selected id.
void BoardModel::change_selected_edge(const std::function<void(CanvasEdge&)>& change) {
    if (!selected_edge_id_) return;
    std::string id = *selected_edge_id_;
    apply_change([&](CanvasDocument& doc) {
        for (std::size_t i = 0; i < doc.edges.size(); ++i) {
            if (doc.edges[i].id == id) {
                change(doc.edges.edit(i));
                break;
            }
        }
    });
}

void BoardModel::set_selected_edge_arrow(const std::optional<std::string>& arrow) {
    change_selected_edge([&](CanvasEdge& e) { e.arrow = arrow; });
}

void BoardModel::set_selected_edge_color(const std::optional<std::string>& code) {
    change_selected_edge([&](CanvasEdge& e) { e.color = code; });
}

void BoardModel::toggle_selected_edge_dashed() {
    change_selected_edge([](CanvasEdge& e) { e.dashed = !e.dashed; });
}

void BoardModel::toggle_selected_edge_routing() {
    change_selected_edge([](CanvasEdge& e) { e.next_routing_mode(); });
}

// Without an argument the text comes from the label editor; an empty argument clears the label
// instead.
void BoardModel::apply_selected_edge_label(const std::optional<std::string>& text) {
    if (!selected_edge_id_) return;
    std::string raw = text ? *text : (read_edge_label_ ? read_edge_label_() : std::string());
    std::string label(core::trim(first_line(raw)));
    change_selected_edge([&](CanvasEdge& e) {
        // A blank label is stored as no label at all, so "  " and an empty text end the same way.
        e.label = label.empty() ? std::nullopt : std::optional<std::string>(label);
    });
    // Sends the trimmed line back so that the editor shows what was applied, not what was typed.
    outbox_.edge_label_text = label;
}

}  // namespace ombrix::canvas
