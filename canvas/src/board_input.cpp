// The board's input: keys, presses on empty board and on cards, pointer
// moves, the release that ends every drag, and the scroll wheel.
//
// Sections: pure helpers · keys · presses · moves · releases · wheel.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_set>

#include "ombrix/canvas/board_model.hpp"

namespace ombrix::canvas {

// ---- pure helpers --------------------------------------------------------------

CanvasShortcut match_canvas_shortcut(std::string_view key, bool command_or_control, bool shift) {
    // The zoom keys are tested without regard to shift, since on many keyboards "+" is typed with
    // it. For "z", shift chooses between undo and redo.
    if (command_or_control) {
        if (key == "+" || key == "=") return CanvasShortcut::ZoomIn;
        if (key == "-") return CanvasShortcut::ZoomOut;
        if (key == "0") return CanvasShortcut::ResetView;
        if (key == "z") return shift ? CanvasShortcut::Redo : CanvasShortcut::Undo;
        // From here on shift voids the shortcut, so command, shift and "d" together do not
        // duplicate.
        if (shift) return CanvasShortcut::None;
        if (key == "y") return CanvasShortcut::Redo;
        if (key == "d") return CanvasShortcut::Duplicate;
        if (key == "v") return CanvasShortcut::Paste;
        if (key == "a") return CanvasShortcut::SelectAll;
        return CanvasShortcut::None;
    }
    // Without command or control, shift is ignored: shift and delete still deletes.
    if (key == "delete" || key == "backspace") return CanvasShortcut::Delete;
    if (key == "escape") return CanvasShortcut::Escape;
    return CanvasShortcut::None;
}

namespace {

// Borders count as inside, so a point on an edge shared by two cards lies in both, and the order
// of the search decides.
bool contains(const CanvasNode& card, Point p) {
    return card.x <= p.x && p.x <= card.x + card.width && card.y <= p.y &&
           p.y <= card.y + card.height;
}

}  // namespace

// Looks through ordinary cards first and groups second, so a card lying in a group wins over the
// group around it. Within a pass the later card in the list wins where cards overlap. The source
// is skipped, so a release on it finds whatever else lies at that point, or nothing.
std::optional<std::string> find_connect_target_node(const CowList<CanvasNode>& cards,
                                                    std::string_view source_id, Point point) {
    for (bool groups : {false, true}) {
        // Compares before it decrements, so the unsigned index reaches 0 without wrapping and an
        // empty list runs no step.
        for (std::size_t i = cards.size(); i-- > 0;) {
            const CanvasNode& card = cards[i];
            if (card.id == source_id || (card.type == "group") != groups) continue;
            if (contains(card, point)) return card.id;
        }
    }
    return std::nullopt;
}

// A card counts as a child when its centre lies in the group's rectangle; the answer is worked out
// on each call. In a group spanning x 0 to 400, a card at 350 that is 80 wide has its centre at
// 390 and belongs, while one 120 wide has it at 410 and does not. Other groups are left out. Each
// child comes with its current position, which move_drag uses as its start.
std::vector<MovedCard> collect_group_children(const CowList<CanvasNode>& cards,
                                              std::string_view group_id) {
    const CanvasNode* group = nullptr;
    for (const CanvasNode& card : cards) {
        if (card.id == group_id) {
            group = &card;
            break;
        }
    }
    std::vector<MovedCard> children;
    // An unknown id, or a card that is not a group, gives an empty list.
    if (!group || group->type != "group") return children;
    for (const CanvasNode& card : cards) {
        if (&card == group || card.type == "group") continue;
        Point centre{card.x + card.width / 2.0f, card.y + card.height / 2.0f};
        if (contains(*group, centre)) children.push_back({card.id, {card.x, card.y}});
    }
    return children;
}

// ---- keys ------------------------------------------------------------------------

bool BoardModel::on_key_down(const KeyInput& key) {
    bool command = key.modifiers.command_or_control();
    // An open card editor comes before the shortcuts: apart from escape and command with enter,
    // keys are reported as unhandled, so backspace edits the text and does not delete the card.
    if (editing_node_id_) {
        if (key.key == "escape") {
            cancel_editing_node();
            return true;
        }
        if (key.key == "enter" && command) {
            finish_editing_node();
            outbox_.focus = BoardFocus::Board;
            return true;
        }
        return false;
    }
    // The connector's label editor also keeps its keys from the shortcuts. Enter applies the
    // label, while escape only returns the focus to the board.
    if (key.edge_label_editor_focused) {
        if (key.key == "enter") {
            apply_selected_edge_label(std::nullopt);
            outbox_.focus = BoardFocus::Board;
            return true;
        }
        if (key.key == "escape") {
            outbox_.focus = BoardFocus::Board;
            return true;
        }
        return false;
    }
    // Only an unmatched key returns false; a matched one counts as handled even when its operation
    // finds nothing to do.
    switch (match_canvas_shortcut(key.key, command, key.modifiers.shift)) {
        case CanvasShortcut::None:
            return false;
        case CanvasShortcut::Delete:
            delete_selected();
            break;
        case CanvasShortcut::Undo:
            undo();
            break;
        case CanvasShortcut::Redo:
            redo();
            break;
        case CanvasShortcut::Duplicate:
            duplicate_selected();
            break;
        case CanvasShortcut::ZoomIn:
            zoom_step(1);
            break;
        case CanvasShortcut::ZoomOut:
            zoom_step(-1);
            break;
        case CanvasShortcut::ResetView:
            reset_view();
            break;
        case CanvasShortcut::Escape:
            close_menus();
            connect_source_id_.reset();
            primary_node_id_.reset();
            selection_.clear();
            selected_edge_id_.reset();
            redraw();
            break;
        case CanvasShortcut::Paste:
            // Only a request goes out here; this key press adds no card by itself.
            emit(CanvasBoardEvent::PasteRequest{});
            break;
        case CanvasShortcut::SelectAll:
            select_all();
            break;
    }
    return true;
}

// ---- presses ---------------------------------------------------------------------

void BoardModel::create_plain_text_card(Point board) {
    // Drops back to Select even on a board that cannot be edited, so the text tool serves for one
    // press.
    tool_ = CanvasTool::Select;
    if (!editable()) {
        redraw();
        return;
    }
    // This method changes the document directly and not through apply_change, so it takes the undo
    // snapshot itself, before the card goes in, and calls cards_changed afterwards.
    push_undo_snapshot();
    close_menus();
    // Places the corner up and left of the press, so the card lies around it: a press at (300,
    // 200) gives (210, 178) before snapping.
    Point corner{board.x - 90.0f, board.y - 22.0f};
    if (snap_to_grid_) corner = {snap_to_grid_step(corner.x), snap_to_grid_step(corner.y)};
    CanvasNode card{.id = new_id("text-"),
                    .type = "text",
                    .x = corner.x,
                    .y = corner.y,
                    .width = 220.0f,
                    .height = 76.0f,
                    .text = std::string(),
                    .color = "5",
                    .shape = "plain_text"};
    std::string id = card.id;
    document_.nodes.push_back(std::move(card));
    cards_changed();
    selection_.assign({id});
    primary_node_id_ = id;
    selected_edge_id_.reset();
    // Comes last, when the card is in the document and can be found by its id.
    start_editing_node(id);
}

bool BoardModel::on_board_mouse_down(const PointerInput& press) {
    outbox_.focus = BoardFocus::Board;
    close_menus();
    connect_source_id_.reset();
    // A press beside an open editor only ends the editing; it starts no drag and adds no card.
    if (editing_node_id_) {
        finish_editing_node();
        return true;
    }
    // A double press adds a text card whatever the tool is, so this test stands before the panning
    // one.
    if (tool_ == CanvasTool::Text || press.click_count >= 2) {
        create_plain_text_card(board_point(press.position));
        return true;
    }
    // Empty board offers nothing to connect, so the connect tool pans here too.
    if (tool_ == CanvasTool::Pan || tool_ == CanvasTool::Connect) {
        drag_ = DragMode::Panning{.start_pointer = press.position, .start_pan = pan_};
        redraw();
        return true;
    }
    // With shift the selection survives the press, so that end_marquee can add to it.
    if (!press.modifiers.shift) {
        primary_node_id_.reset();
        selection_.clear();
    }
    selected_edge_id_.reset();
    Point at = board_point(press.position);
    // Held in board units, unlike the panning drag with its pointer positions, so end_marquee can
    // compare it with card rectangles directly.
    drag_ = DragMode::Marquee{.start = at, .current = at};
    redraw();
    return true;
}

bool BoardModel::on_card_mouse_down(std::string_view id, const PointerInput& press) {
    // Reports the press as not taken before any state changes; on_board_mouse_down has the
    // handling for these two tools.
    if (tool_ == CanvasTool::Pan || tool_ == CanvasTool::Text) return false;
    outbox_.focus = BoardFocus::Board;
    close_menus();
    const CanvasNode* card = find_node(id);
    if (tool_ == CanvasTool::Connect || connect_source_id_) {
        // Takes the source and clears it in one step, so each attempt uses it up. With no source
        // yet, this card becomes it, and a press on a different card then makes the connector.
        auto source = std::exchange(connect_source_id_, std::nullopt);
        if (!source) {
            connect_source_id_ = std::string(id);
            select_node(id);
            return true;
        }
        // A press on the source itself falls through and is treated as an ordinary press, with the
        // source now cleared.
        if (*source != id) {
            if (!editable()) {
                redraw();
                return true;
            }
            std::string edge_id = new_id("edge-");
            apply_change([&](CanvasDocument& doc) {
                doc.edges.push_back(
                    CanvasEdge{.id = edge_id, .from_node = *source, .to_node = std::string(id)});
            });
            select_edge(edge_id, false);
            return true;
        }
    }
    if (!card) return true;
    if (press.click_count < 2) {
        if (press.modifiers.shift) {
            toggle_node_selection(id);
            return true;
        }
        // A card already in the selection only becomes primary. Selecting it alone would drop the
        // other cards before a drag could move them together.
        if (is_selected(id)) {
            primary_node_id_ = std::string(id);
            redraw();
        } else {
            select_node(id);
        }
        // Locked cards can still be selected, but they start no drag.
        if (card->locked || !editable()) return true;
        DragMode::MovingNodes drag{.node_id = std::string(id),
                                   .start_pointer = press.position,
                                   .start_position = {card->x, card->y}};
        // Children of a group travel with it without being selected; the loop below adds the
        // remaining selected cards.
        if (card->type == "group") drag.others = collect_group_children(document_.nodes, id);
        for (const std::string& other : painted_selection()) {
            if (other == id) continue;
            // A selected card may already be listed as a child of the pressed group, and must not
            // be listed twice.
            bool listed = std::any_of(drag.others.begin(), drag.others.end(),
                                      [&](const MovedCard& m) { return m.id == other; });
            const CanvasNode* found = find_node(other);
            if (listed || !found || found->locked) continue;
            drag.others.push_back({other, {found->x, found->y}});
        }
        drag_ = std::move(drag);
        return true;
    }
    // From the second press on, a file card opens its note even when locked, while other locked
    // cards are not put into editing.
    if (card->type == "file" && card->file && !card->file->empty()) {
        emit(CanvasBoardEvent::OpenNote{*card->file});
    } else if (!card->locked) {
        start_editing_node(id);
    }
    return true;
}

void BoardModel::on_card_action_click(std::string_view id) {
    const CanvasNode* card = find_node(id);
    if (!card) return;
    // A file card with an empty path has no note to open, so it goes to the editor like the other
    // types.
    if (card->type == "file" && card->file && !card->file->empty()) {
        emit(CanvasBoardEvent::OpenNote{*card->file});
    } else {
        start_editing_node(id);
    }
}

void BoardModel::on_port_mouse_down(std::string_view id, Point anchor) {
    close_menus();
    // Dragging from a port and pressing cards one after the other are two ways to connect;
    // dropping the pending source keeps them from mixing.
    connect_source_id_.reset();
    drag_ = DragMode::Connecting{.source_id = std::string(id), .anchor = anchor, .current = anchor};
    redraw();
}

void BoardModel::on_resize_handle_mouse_down(std::string_view id, const PointerInput& press) {
    outbox_.focus = BoardFocus::Board;
    close_menus();
    // Selection comes before the editable test, so the press still picks the card on a board that
    // cannot be changed.
    select_node(id);
    const CanvasNode* card = find_node(id);
    if (!card || !editable()) return;
    // Keeps the size at the press; resize_drag computes each new size from it, so rounding and
    // limits do not add up over many moves.
    drag_ = DragMode::Resizing{.node_id = std::string(id),
                               .start_pointer = press.position,
                               .start_width = card->width,
                               .start_height = card->height};
}

// ---- moves -------------------------------------------------------------------------

void BoardModel::move_drag(DragMode::MovingNodes& drag, const PointerInput& move) {
    // Dividing by the zoom turns pointer travel into board units: at zoom 2, a travel of 30 moves
    // the card by 15. The floor of 0.1 keeps the divisor away from zero.
    float z = std::max(zoom_, 0.1f);
    Point d{(move.position.x - drag.start_pointer.x) / z,
            (move.position.y - drag.start_pointer.y) / z};
    // One undo snapshot per drag, taken when the travel on either axis first exceeds
    // kDragThreshold. on_board_mouse_up reports a change only if this flag was set.
    if (!drag.moved && (std::abs(d.x) > kDragThreshold || std::abs(d.y) > kDragThreshold)) {
        drag.moved = true;
        push_undo_snapshot();
    }
    // Cards land on whole board units, as the file keeps them.
    Point to{std::round(drag.start_position.x + d.x), std::round(drag.start_position.y + d.y)};
    if (snap_to_grid_) to = {snap_to_grid_step(to.x), snap_to_grid_step(to.y)};
    if (CanvasNode* card = edit_node(drag.node_id)) {
        card->x = to.x;
        card->y = to.y;
    }
    // The others follow the pressed card's shift after rounding and snapping, not the raw travel,
    // so the cards keep their spacing. Without snapping, a start at 103 and a travel of 14.4 give
    // 117, hence a shift of 14, and a card from 250 goes to 264.
    Point shift{to.x - drag.start_position.x, to.y - drag.start_position.y};
    for (const MovedCard& other : drag.others) {
        auto at = node_position(other.id);
        // Looked up anew on each move: a card that is gone or locked is passed over. This is also
        // where locked children of a group are held in place.
        if (!at || document_.nodes[*at].locked) continue;
        CanvasNode& card = document_.nodes.edit(*at);
        card.x = std::round(other.start.x + shift.x);
        card.y = std::round(other.start.y + shift.y);
    }
    positions_changed();
}

void BoardModel::resize_drag(DragMode::Resizing& drag, const PointerInput& move) {
    float z = std::max(zoom_, 0.1f);
    Point d{(move.position.x - drag.start_pointer.x) / z,
            (move.position.y - drag.start_pointer.y) / z};
    // As in move_drag, the snapshot is taken once, and the flag later tells on_board_mouse_up to
    // report the change.
    if (!drag.started && (std::abs(d.x) > kDragThreshold || std::abs(d.y) > kDragThreshold)) {
        drag.started = true;
        push_undo_snapshot();
    }
    CanvasNode* card = edit_node(drag.node_id);
    if (!card) return;
    bool group = card->type == "group";
    float max_w = group ? 960.0f : 640.0f;
    float max_h = group ? 720.0f : 480.0f;
    float w = std::round(drag.start_width + d.x);
    float h = std::round(drag.start_height + d.y);
    if (snap_to_grid_) {
        w = snap_to_grid_step(w);
        h = snap_to_grid_step(h);
    }
    // The limits come after snapping, so they hold even if they are no multiples of the grid step.
    // Without snapping, a text card 250 wide dragged 500 units wider would be 750 and stops at
    // 640.
    card->width = std::min(std::max(w, 160.0f), max_w);
    card->height = std::min(std::max(h, 90.0f), max_h);
    positions_changed();
}

void BoardModel::on_board_mouse_move(const PointerInput& move) {
    // The lambda gets a reference into drag_, so flags and positions set during one move are there
    // for the next. Without a drag it returns before the redraw.
    std::visit(
        [&](auto& drag) {
            using T = std::decay_t<decltype(drag)>;
            if constexpr (std::is_same_v<T, DragMode::None>) {
                return;
            } else if constexpr (std::is_same_v<T, DragMode::Panning>) {
                // Measured from the press and not from the previous move, so no error builds up.
                // The pan is in pointer units, so the zoom plays no part.
                pan_ = {drag.start_pan.x + move.position.x - drag.start_pointer.x,
                        drag.start_pan.y + move.position.y - drag.start_pointer.y};
            } else if constexpr (std::is_same_v<T, DragMode::Marquee> ||
                                 std::is_same_v<T, DragMode::Connecting>) {
                drag.current = board_point(move.position);
            } else if constexpr (std::is_same_v<T, DragMode::MovingNodes>) {
                move_drag(drag, move);
            } else {
                resize_drag(drag, move);
            }
            redraw();
        },
        drag_);
}

// ---- releases ------------------------------------------------------------------------

void BoardModel::end_marquee(const DragMode::Marquee& marquee, const PointerInput& release) {
    Point end = board_point(release.position);
    // Reaching the threshold on one axis is enough. A smaller movement counts as a click and
    // leaves the cards selected as the press left them.
    if (std::abs(end.x - marquee.start.x) >= kMarqueeThreshold ||
        std::abs(end.y - marquee.start.y) >= kMarqueeThreshold) {
        // Sorted so that a drag in any direction gives a proper rectangle.
        float min_x = std::min(end.x, marquee.start.x), max_x = std::max(end.x, marquee.start.x);
        float min_y = std::min(end.y, marquee.start.y), max_y = std::max(end.y, marquee.start.y);
        std::vector<std::string> hits;
        for (const CanvasNode& card : document_.nodes) {
            // Overlap is enough, and touching edges count: a marquee over x 100 to 200 takes a
            // card that begins at 200, if their y ranges meet too.
            if (min_x <= card.x + card.width && card.x <= max_x && min_y <= card.y + card.height &&
                card.y <= max_y) {
                hits.push_back(card.id);
            }
        }
        if (release.modifiers.shift) {
            for (auto& id : hits) selection_.add(std::move(id));
        } else {
            selection_.assign(std::move(hits));
        }
        // Taken from the whole selection, so after a shift marquee the primary can be a card
        // selected earlier.
        primary_node_id_ =
            selection_.empty() ? std::nullopt : std::optional<std::string>(selection_.front());
    }
    selected_edge_id_.reset();
    redraw();
}

void BoardModel::end_connecting(const DragMode::Connecting& connecting,
                                const PointerInput& release) {
    auto target = find_connect_target_node(document_.nodes, connecting.source_id,
                                           board_point(release.position));
    // Released where no other card lies, the drag ends without a connector; the redraw clears its
    // line.
    if (!target || !editable()) {
        redraw();
        return;
    }
    // Made ahead of the change so that select_edge can name the new connector afterwards.
    std::string edge_id = new_id("edge-");
    apply_change([&](CanvasDocument& doc) {
        doc.edges.push_back(
            CanvasEdge{.id = edge_id, .from_node = connecting.source_id, .to_node = *target});
    });
    select_edge(edge_id, false);
}

void BoardModel::on_board_mouse_up(const PointerInput& release) {
    // The drag is cleared before anything else, so the handlers below work on a copy with no drag
    // in progress. A panning drag matches no branch, as pan_ is already up to date.
    DragMode::State drag = std::exchange(drag_, DragMode::None{});
    if (auto* moving = std::get_if<DragMode::MovingNodes>(&drag)) {
        // The moves wrote to the cards directly, so the change is reported here once for the whole
        // drag.
        if (moving->moved) {
            emit_changed();
            redraw();
        }
    } else if (auto* resizing = std::get_if<DragMode::Resizing>(&drag)) {
        if (resizing->started) {
            emit_changed();
            redraw();
        }
    } else if (auto* marquee = std::get_if<DragMode::Marquee>(&drag)) {
        end_marquee(*marquee, release);
    } else if (auto* connecting = std::get_if<DragMode::Connecting>(&drag)) {
        end_connecting(*connecting, release);
    }
}

// ---- wheel -------------------------------------------------------------------------------

bool BoardModel::on_board_scroll_wheel(const WheelInput& wheel) {
    if (menus_.blocks_wheel()) return false;
    if (!wheel.modifiers.command_or_control()) {
        // Wheels that report lines send small numbers, so a line counts as 28 units: three lines
        // pan by 84.
        float scale = wheel.in_lines ? 28.0f : 1.0f;
        Point d{wheel.delta.x * scale, wheel.delta.y * scale};
        if (std::abs(d.x) <= FLT_EPSILON && std::abs(d.y) <= FLT_EPSILON) return false;
        pan_ = {pan_.x + d.x, pan_.y + d.y};
        redraw();
        return true;
    }
    // One event changes the zoom by at most 22 percent: two lines give 0.16, while five would give
    // 0.4 and are cut to 0.22.
    float step = std::clamp(wheel.delta.y * (wheel.in_lines ? 0.08f : 0.012f), -0.22f, 0.22f);
    if (std::abs(step) <= FLT_EPSILON) return false;
    float zoom = std::clamp(zoom_ * (1.0f + step), kWheelZoomMin, kWheelZoomMax);
    // At a zoom limit the value no longer changes, so the event is left unhandled and the pan
    // stays put.
    if (std::abs(zoom - zoom_) <= 0.0001f) return false;
    Point a{wheel.position.x - surface_origin_.x, wheel.position.y - surface_origin_.y};
    float ratio = zoom / std::max(zoom_, 0.05f);
    // Keeps the board point under the pointer in place by scaling its distance from the pan. With
    // the pointer at 300, a pan of 100 and a ratio of 1.2, the new pan is 300 - 200 * 1.2 = 60.
    // The ratio needs the old zoom_, so that is replaced only afterwards.
    pan_ = {a.x - (a.x - pan_.x) * ratio, a.y - (a.y - pan_.y) * ratio};
    zoom_ = zoom;
    redraw();
    return true;
}

}  // namespace ombrix::canvas
