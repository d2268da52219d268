// The board's state: loading, the change protocol, undo and redo, the
// viewport, selection and the card operations the keyboard reaches.
//
// Sections: helpers · loading and state · viewport · selection · history ·
// editing.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "ombrix/canvas/board_model.hpp"
#include "ombrix/canvas/canvas_reader.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::canvas {

// ---- helpers ---------------------------------------------------------------

namespace {

// The comparison is case-sensitive and looks only at the end of the path, so "a.png" counts as an
// image and "a.PNG" does not.
bool ends_with_image_extension(std::string_view path) {
    for (std::string_view ext : {".png", ".jpg", ".jpeg", ".svg", ".webp"}) {
        if (path.ends_with(ext)) return true;
    }
    return false;
}

// Without a newline, find gives npos and substr returns the whole text. A carriage return is
// dropped only when a newline followed it: "ab\r\ncd" gives "ab", while a lone "ab\r" stays as it
// is.
std::string_view first_line(std::string_view text) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

}  // namespace

// std::round sends halves away from zero, so 2.5 steps become 3 and -2.5 steps become -3.
float snap_to_grid_step(float value) {
    return std::round(value / kSnapStep) * kSnapStep;
}

// The colour row is not in this list, so color_row_open alone does not block the wheel.
bool BoardMenus::blocks_wheel() const {
    return shape_menu_open || template_menu_open || asset_library_open || plugin_menu_open ||
           align_menu_open || layer_menu_open || export_menu_open;
}

// ---- loading and state -------------------------------------------------------

BoardModel::BoardModel(BoardModelOptions options)
    : document_(CanvasDocument::default_template("白板")),
      ids_(options.id_seed ? core::UuidGenerator(*options.id_seed) : core::UuidGenerator()) {}

// Blank text is a new board and gets the template. Text that cannot be read gives an empty
// document together with the reader's message, so load_error_ is what tells a failed load from a
// board that is really empty.
void BoardModel::load_json(std::string_view text) {
    if (core::trim(text).empty()) {
        install(CanvasDocument::default_template(text_in_chinese_ ? "白板" : "Canvas",
                                                 text_in_chinese_),
                std::nullopt);
    } else if (auto read = read_canvas_document(text, ids_)) {
        install(std::move(*read), std::nullopt);
    } else {
        install(CanvasDocument{}, read.error().full_message());
    }
}

void BoardModel::load_unreadable(std::string_view reason) {
    install(CanvasDocument{}, std::string(reason));
}

// Both loaders end here. State that refers to cards or edges of the old document has to go with
// it, and so does the history, or an undo would bring the previous board back into this one. No
// Changed event is sent, as loading is not an edit. Tool, zoom and pan start afresh, while the
// grid and inspector settings carry over.
void BoardModel::install(CanvasDocument document, std::optional<std::string> load_error) {
    document_ = std::move(document);
    load_error_ = std::move(load_error);
    pan_ = {};
    zoom_ = 1.0f;
    tool_ = CanvasTool::Select;
    primary_node_id_.reset();
    selection_.clear();
    selected_edge_id_.reset();
    connect_source_id_.reset();
    editing_node_id_.reset();
    menus_ = {};
    undo_stack_.clear();
    redo_stack_.clear();
    drag_ = DragMode::None{};
    cards_changed();
    redraw();
}

// Call this after cards are added, removed, reordered or replaced. Raising cards_version_ is what
// makes node_position rebuild its index; without it, lookups would return old list positions.
void BoardModel::cards_changed() {
    ++document_version_;
    ++cards_version_;
}

// For changes that leave every card at its place in the list: the id index stays valid, so
// cards_version_ is not raised and the rebuild is saved.
void BoardModel::positions_changed() {
    ++document_version_;
}

// Looks up an id through an index that is rebuilt on the first call after cards_version_ has
// moved, so a run of lookups costs one pass over the cards.
std::optional<std::size_t> BoardModel::node_position(std::string_view id) const {
    if (index_version_ != cards_version_) {
        index_.clear();
        index_.reserve(document_.nodes.size());
        for (std::size_t i = 0; i < document_.nodes.size(); ++i) {
            // try_emplace keeps the entry already there, so with duplicate ids the first card in
            // the list wins.
            index_.try_emplace(document_.nodes[i].id, i);
        }
        index_version_ = cards_version_;
    }
    auto it = index_.find(std::string(id));
    if (it == index_.end()) return std::nullopt;
    return it->second;
}

// The pointer leads into the current document. Look the card up again after a change instead of
// keeping it, since undo, redo and loading replace the whole document.
const CanvasNode* BoardModel::find_node(std::string_view id) const {
    auto at = node_position(id);
    return at ? &document_.nodes[*at] : nullptr;
}

// Gives write access but records nothing itself: the caller must take the undo snapshot first and
// raise the version afterwards, as apply_change does.
CanvasNode* BoardModel::edit_node(std::string_view id) {
    auto at = node_position(id);
    return at ? &document_.nodes.edit(*at) : nullptr;
}

std::vector<std::string> BoardModel::painted_selection() const {
    if (!selection_.empty()) return selection_.ids();
    if (primary_node_id_) return {*primary_node_id_};
    return {};
}

// The primary card counts even when selection_ does not hold it, which happens when
// start_editing_node makes a card primary without touching selection_.
bool BoardModel::is_selected(std::string_view id) const {
    if (primary_node_id_ && *primary_node_id_ == id) return true;
    return selection_.contains(id);
}

void BoardModel::set_surface(Point origin, Point size) {
    surface_origin_ = origin;
    viewport_size_ = size;
}

void BoardModel::set_card_editor_reader(std::function<std::string()> reader) {
    read_card_editor_ = std::move(reader);
}

void BoardModel::set_edge_label_reader(std::function<std::string()> reader) {
    read_edge_label_ = std::move(reader);
}

// Hands over the collected requests and leaves an empty outbox, so each request is delivered once.
BoardOutbox BoardModel::take_outbox() {
    return std::exchange(outbox_, BoardOutbox{});
}

std::string BoardModel::new_id(std::string_view prefix) {
    return generate_canvas_id(prefix, ids_);
}

// ---- viewport ----------------------------------------------------------------

void BoardModel::set_tool(CanvasTool tool) {
    tool_ = tool;
    redraw();
}

// Switching the grid on moves no card. The setting takes effect when a card is next placed,
// duplicated or nudged.
void BoardModel::set_snap_to_grid(bool on) {
    snap_to_grid_ = on;
    redraw();
}

void BoardModel::set_show_inspector(bool on) {
    show_inspector_ = on;
    redraw();
}

// Resets the colour row too, since it lives in the same struct. It asks for no redraw, so callers
// must do that themselves.
void BoardModel::close_menus() {
    menus_ = {};
}

void BoardModel::set_view(Point pan, float zoom) {
    pan_ = pan;
    zoom_ = zoom;
    redraw();
}

// Only the zoom changes, so the board's origin stays put on screen and everything else moves
// towards it or away from it. The clamp holds the result within the step range, whatever zoom it
// started from.
void BoardModel::zoom_step(int direction) {
    zoom_ =
        std::clamp(zoom_ + kZoomStep * static_cast<float>(direction), kStepZoomMin, kStepZoomMax);
    redraw();
}

void BoardModel::reset_zoom() {
    zoom_ = 1.0f;
    redraw();
}

void BoardModel::reset_view() {
    pan_ = {};
    zoom_ = 1.0f;
    redraw();
}

// The redraw is requested first so that it also covers the early return below.
void BoardModel::fit_view() {
    redraw();
    float w = viewport_size_.x;
    float h = viewport_size_.y;
    // A surface this small, or one not yet measured, gives no useful fit, and an empty board has
    // no bounds: the infinities below would reach the arithmetic.
    if (h <= 40.0f || w <= 40.0f || document_.nodes.empty()) {
        pan_ = {};
        zoom_ = 1.0f;
        return;
    }
    float min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
    for (const CanvasNode& card : document_.nodes) {
        min_x = std::min(min_x, card.x);
        min_y = std::min(min_y, card.y);
        max_x = std::max(max_x, card.x + card.width);
        max_y = std::max(max_y, card.y + card.height);
    }
    // The floor of 120 keeps a tiny or zero-sized box from causing a huge zoom or a division by
    // zero.
    float box_w = std::max(max_x - min_x, 120.0f);
    float box_h = std::max(max_y - min_y, 120.0f);
    // Leaves 48 units free on each side and takes the tighter axis so that both fit. A 1000 by 600
    // surface and a 400 by 300 box give min(904 / 400, 504 / 300) = 1.68 before the clamp.
    float zoom = std::min(std::max(w - 96.0f, 160.0f) / box_w, std::max(h - 96.0f, 160.0f) / box_h);
    zoom = std::clamp(zoom, kFitZoomMin, kFitZoomMax);
    // Centres the box, then takes off its own scaled offset. At zoom 1, with the surface 1000 wide
    // and a box 400 wide starting at x = 100, pan.x is 300 - 100 = 200, so the box begins at 300
    // on screen. The clamped zoom must be used here, or the box would be off centre.
    pan_ = {(w - box_w * zoom) * 0.5f - min_x * zoom, (h - box_h * zoom) * 0.5f - min_y * zoom};
    zoom_ = zoom;
}

// Undoes the drawing transform: surface origin off, pan off, then divide by zoom. Window x 350
// with origin 50, pan 100 and zoom 2 is board x 100. The floor of 0.1 guards the division.
Point BoardModel::board_point(Point window) const {
    float z = std::max(zoom_, 0.1f);
    return {(window.x - surface_origin_.x - pan_.x) / z,
            (window.y - surface_origin_.y - pan_.y) / z};
}

// Takes a point relative to the surface, so unlike board_point it subtracts no surface origin. The
// card count shifts the result by 0 to 5 grid steps, so cards added in a row do not cover each
// other: with 8 cards on the board the shift is 2 steps.
Point BoardModel::placement(Point s) const {
    float c = static_cast<float>(document_.nodes.size() % 6) * kSnapStep;
    Point corner{(s.x - pan_.x) / zoom_ + c, (s.y - pan_.y) / zoom_ + c};
    if (snap_to_grid_) corner = {snap_to_grid_step(corner.x), snap_to_grid_step(corner.y)};
    return corner;
}

// ---- selection -----------------------------------------------------------------

void BoardModel::select_node(std::string_view id) {
    // Sets both the primary card and the set, so operations on either agree. Card and edge
    // selection exclude each other, hence the edge reset.
    primary_node_id_ = std::string(id);
    selection_.assign({std::string(id)});
    selected_edge_id_.reset();
    menus_.color_row_open = false;
    redraw();
}

// The primary card may be missing from the set, so it is added before the toggle. With A only
// primary, toggling B selects both and makes B primary; toggling A instead leaves nothing
// selected.
void BoardModel::toggle_node_selection(std::string_view id) {
    if (primary_node_id_) selection_.add(*primary_node_id_);
    if (selection_.remove(id)) {
        if (selection_.empty()) {
            primary_node_id_.reset();
        } else {
            primary_node_id_ = selection_.back();
        }
    } else {
        selection_.add(std::string(id));
        primary_node_id_ = std::string(id);
    }
    selected_edge_id_.reset();
    menus_.color_row_open = false;
    redraw();
}

// Clears the card selection, because delete_selected and the card operations would otherwise act
// on the cards first. The edge's label goes out through the outbox to fill the label editor; an
// edge without one sends an empty text, which wipes the previous edge's label.
void BoardModel::select_edge(std::string_view id, bool focus_board) {
    selected_edge_id_ = std::string(id);
    primary_node_id_.reset();
    selection_.clear();
    connect_source_id_.reset();
    close_menus();
    std::string label;
    for (const CanvasEdge& edge : document_.edges) {
        if (edge.id == id) {
            label = edge.label.value_or("");
            break;
        }
    }
    outbox_.edge_label_text = std::move(label);
    if (focus_board) outbox_.focus = BoardFocus::Board;
    redraw();
}

// A leave event counts only for the card that is hovered now. If entering B is reported before
// leaving A, the late event for A must not clear B.
void BoardModel::set_hovered(std::string_view id, bool hovered) {
    if (hovered) {
        if (hovered_node_id_ && *hovered_node_id_ == id) return;
        hovered_node_id_ = std::string(id);
        redraw();
    } else if (hovered_node_id_ && *hovered_node_id_ == id) {
        hovered_node_id_.reset();
        redraw();
    }
}

// ---- history -----------------------------------------------------------------------

void BoardModel::push_undo_snapshot() {
    // Must run before the document changes, as it stores the state to return to. An equal state on
    // top is not stored twice, so undo does not stop at the same document again.
    if (!undo_stack_.empty() && undo_stack_.back() == document_) return;
    undo_stack_.push_back(document_);
    if (undo_stack_.size() > kUndoLimit) undo_stack_.erase(undo_stack_.begin());
    // A new edit starts another line of history; redoing an old state over it would discard the
    // edit.
    redo_stack_.clear();
}

// Swaps the current document with the newest snapshot. After A, B and C the stack holds A and B:
// undo shows B and keeps C for redo.
void BoardModel::undo() {
    if (undo_stack_.empty() || !editable()) return;
    redo_stack_.push_back(std::move(document_));
    document_ = std::move(undo_stack_.back());
    undo_stack_.pop_back();
    // Has to come before the selection is reconciled, because find_node would otherwise search the
    // index of the document just replaced.
    cards_changed();
    reconcile_selection_after_history();
    close_menus();
    emit_changed();
    redraw();
}

void BoardModel::redo() {
    if (redo_stack_.empty() || !editable()) return;
    // Pushed directly, because push_undo_snapshot would clear the redo stack that is about to be
    // read.
    undo_stack_.push_back(std::move(document_));
    document_ = std::move(redo_stack_.back());
    redo_stack_.pop_back();
    cards_changed();
    reconcile_selection_after_history();
    close_menus();
    emit_changed();
    redraw();
}

// Drops selected cards and the selected edge if the restored document lacks them. A lost primary
// card is replaced by the last card still selected, if there is one.
void BoardModel::reconcile_selection_after_history() {
    selection_.remove_if([&](const std::string& id) { return !find_node(id); });
    if (primary_node_id_ && !find_node(*primary_node_id_)) {
        if (selection_.empty()) {
            primary_node_id_.reset();
        } else {
            primary_node_id_ = selection_.back();
        }
    }
    if (selected_edge_id_) {
        bool found = std::any_of(document_.edges.begin(), document_.edges.end(),
                                 [&](const CanvasEdge& e) { return e.id == *selected_edge_id_; });
        if (!found) selected_edge_id_.reset();
    }
}

// ---- editing -------------------------------------------------------------------------

void BoardModel::emit_changed() {
    // Each event carries the whole document as JSON, so it must be sent after the change is
    // complete.
    emit(CanvasBoardEvent::Changed{document_.to_json_pretty()});
}

// The common path for edits: snapshot, change, new versions, event, redraw. A board that is not
// editable returns false without running the callback. The snapshot and the event do not depend on
// what the callback does, so callers should test for a pointless edit beforehand.
bool BoardModel::apply_change(const std::function<void(CanvasDocument&)>& change) {
    if (!editable()) return false;
    push_undo_snapshot();
    // The versions rise only after the callback returns. Inside it, node_position still answers
    // for the list as it was, so look positions up before adding or removing cards.
    change(document_);
    cards_changed();
    emit_changed();
    redraw();
    return true;
}

void BoardModel::start_editing_node(std::string_view id) {
    const CanvasNode* card = find_node(id);
    if (!card || !editable()) return;
    // A group is edited by its label and falls back to its text when it has none. The text is
    // copied here, and reaches the editor through the outbox.
    std::string text = card->type == "group" ? card->label.value_or(card->text.value_or(""))
                                             : card->text.value_or("");
    outbox_.card_editor_plain_text = card->type == "text" && card->shape == "plain_text";
    editing_node_id_ = std::string(id);
    primary_node_id_ = std::string(id);
    selected_edge_id_.reset();
    close_menus();
    outbox_.card_editor_text = std::move(text);
    outbox_.focus = BoardFocus::CardEditor;
    redraw();
}

void BoardModel::finish_editing_node() {
    // Taking the id out first ends the editing state at once, so a second call finds nothing and
    // returns.
    auto id = std::exchange(editing_node_id_, std::nullopt);
    if (!id) return;
    std::string content = read_card_editor_ ? read_card_editor_() : std::string();
    apply_change([&](CanvasDocument& doc) {
        auto at = node_position(*id);
        // The card may have gone while the editor was open, for example through undo, which leaves
        // editing_node_id_ set.
        if (!at) return;
        CanvasNode& card = doc.nodes.edit(*at);
        // These types show a one-line label, so "Plan \nmore" gives the label "Plan", while the
        // text below keeps the full content.
        if (card.type == "group" || card.type == "image") {
            card.label = std::string(core::trim(first_line(content)));
        }
        card.text = content;
        if (card.shape == "plain_text" && core::trim(content).empty()) {
            // An emptied plain text card would be invisible, so it is removed. Going backwards
            // keeps the remaining indexes right after an erase, and the reference card must not be
            // used past this point.
            for (std::size_t i = doc.nodes.size(); i-- > 0;) {
                if (doc.nodes[i].id == *id) doc.nodes.erase(i);
            }
            // A connector to a card that is gone could be neither seen nor
            // deleted, so it goes with the card.
            for (std::size_t i = doc.edges.size(); i-- > 0;) {
                if (doc.edges[i].from_node == *id || doc.edges[i].to_node == *id) {
                    doc.edges.erase(i);
                }
            }
            selection_.remove(*id);
            if (primary_node_id_ == id) primary_node_id_.reset();
        }
    });
}

// The typed text is dropped and the document stays untouched, so there is no undo step and no
// event.
void BoardModel::cancel_editing_node() {
    if (!editing_node_id_) return;
    editing_node_id_.reset();
    outbox_.focus = BoardFocus::Board;
    redraw();
}

// The same rule as painted_selection, so operations reach the cards shown as selected. The ids are
// copies and stay valid when a callback clears the selection.
std::vector<std::string> BoardModel::target_set() const {
    if (!selection_.empty()) return selection_.ids();
    if (primary_node_id_) return {*primary_node_id_};
    return {};
}

void BoardModel::remove_edge(std::string_view id) {
    // An unknown id stops here, before it can cost an undo step.
    bool found = std::any_of(document_.edges.begin(), document_.edges.end(),
                             [&](const CanvasEdge& e) { return e.id == id; });
    if (!found) return;
    // An own copy, as the callback resets selected_edge_id_ and id may be a view of it.
    std::string removed(id);
    apply_change([&](CanvasDocument& doc) {
        for (std::size_t i = doc.edges.size(); i-- > 0;) {
            if (doc.edges[i].id == removed) doc.edges.erase(i);
        }
        if (selected_edge_id_ == removed) selected_edge_id_.reset();
        close_menus();
    });
}

// Cards come first; the selected edge is removed only when no card is a target.
void BoardModel::delete_selected() {
    auto targets = target_set();
    if (targets.empty()) {
        if (selected_edge_id_) remove_edge(std::string(*selected_edge_id_));
        return;
    }
    std::unordered_set<std::string> gone(targets.begin(), targets.end());
    apply_change([&](CanvasDocument& doc) {
        primary_node_id_.reset();
        selection_.clear();
        // The survivors are gathered into new lists in their old order, so one pass is enough
        // however many cards go, and kept entries are passed on as shared ones.
        CowList<CanvasNode> kept_nodes;
        for (std::size_t i = 0; i < doc.nodes.size(); ++i) {
            if (!gone.contains(doc.nodes[i].id)) kept_nodes.push_back_shared(doc.nodes.shared(i));
        }
        CowList<CanvasEdge> kept_edges;
        for (std::size_t i = 0; i < doc.edges.size(); ++i) {
            const CanvasEdge& e = doc.edges[i];
            // Losing either end removes the edge: with A to B and B to C, deleting B takes both.
            if (!gone.contains(e.from_node) && !gone.contains(e.to_node)) {
                kept_edges.push_back_shared(doc.edges.shared(i));
            }
        }
        doc.nodes = std::move(kept_nodes);
        doc.edges = std::move(kept_edges);
        if (editing_node_id_ && gone.contains(*editing_node_id_)) editing_node_id_.reset();
        close_menus();
    });
}

// Copies cards only; connectors between them are not duplicated.
void BoardModel::duplicate_selected() {
    // The selection's own hash set answers membership; without selected
    // ids the primary card alone is copied.
    std::vector<std::size_t> sources;
    if (!selection_.empty()) {
        sources.reserve(selection_.size());
        for (std::size_t i = 0; i < document_.nodes.size(); ++i) {
            if (selection_.contains(document_.nodes[i].id)) sources.push_back(i);
        }
    } else if (primary_node_id_) {
        for (std::size_t i = 0; i < document_.nodes.size(); ++i) {
            if (document_.nodes[i].id == *primary_node_id_) sources.push_back(i);
        }
    }
    if (sources.empty()) return;
    // Copies are only appended, so the positions gathered above stay valid throughout the loop.
    apply_change([&](CanvasDocument& doc) {
        std::vector<std::string> copied_ids;
        copied_ids.reserve(sources.size());
        for (std::size_t source : sources) {
            CanvasNode copy = doc.nodes[source];
            copy.id = new_id(copy.type == "group" ? "group-" : "node-");
            copy.x += kSnapStep;
            copy.y += kSnapStep;
            if (snap_to_grid_) {
                copy.x = snap_to_grid_step(copy.x);
                copy.y = snap_to_grid_step(copy.y);
            }
            // Nudging and resizing refuse locked cards, so the copy starts unlocked and can be
            // moved off its source.
            copy.locked = false;
            copied_ids.push_back(copy.id);
            doc.nodes.push_back(std::move(copy));
        }
        selection_.assign(std::move(copied_ids));
        primary_node_id_ = selection_.back();
        selected_edge_id_.reset();
        close_menus();
    });
}

void BoardModel::add_file_card_at(std::string_view path, std::string_view label) {
    bool image = ends_with_image_extension(path);
    // The card is complete before apply_change runs, so placement counts only the cards already
    // there.
    CanvasNode card{.id = new_id("file-"),
                    .type = image ? "image" : "file",
                    .width = 260.0f,
                    .height = 160.0f,
                    .file = std::string(path),
                    .label = std::string(label),
                    .color = image ? "2" : "1"};
    // These numbers are a point on the surface, not the card's size, although they are equal to
    // it.
    Point corner = placement({260.0f, 160.0f});
    card.x = corner.x;
    card.y = corner.y;
    // Kept apart because the card is moved into the list before its id is needed for the
    // selection.
    std::string id = card.id;
    apply_change([&](CanvasDocument& doc) {
        close_menus();
        doc.nodes.push_back(std::move(card));
        selection_.assign({id});
        primary_node_id_ = id;
        selected_edge_id_.reset();
    });
}

}  // namespace ombrix::canvas
