// The drawing board's pointer, wheel and key handling: the state machine of
// idle, panning, moving a shape, erasing and dragging out a new shape.

#include "ombrix/drawing/drawing_board.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ombrix/drawing/drawing_geometry.hpp"

namespace ombrix::drawing {

namespace {

// The space bar may be reported by key name or by the character it types; either is enough.
bool is_space(const KeyInput& key) {
    return key.key == "space" || key.key_char == " ";
}

}  // namespace

// ---- pointer ----

void DrawingBoard::on_mouse_down(const PointerInput& press) {
    outbox_.focus = true;
    Point position = surface_position(press.position);
    // Panning is tested before the tool, so such a press never draws, selects or erases, and it
    // works on a read-only drawing too.
    if (space_held_ || press.button == PointerButton::Middle) {
        panning_ = true;
        // Keeps the gap between pointer and pan, so the view does not jump when the move starts.
        // With pan 10 and a press at 100 the anchor is 90; moving to 120 gives pan 30.
        pan_anchor_ = {position.x - pan_.x, position.y - pan_.y};
        redraw();
        return;
    }
    Point p = drawing_point(press.position);
    switch (tool_) {
        case DrawTool::Text:
            if (editable()) {
                doc().shapes.push_back(DrawShape{
                    .tool = DrawTool::Text,
                    .points = {p},
                    .color = pen_color_,
                    .stroke_width = stroke_width_,
                    .text = new_text_label_,
                });
                selected_ = document().shapes.size() - 1;
                // The new label is opened for editing at once, with the buffer holding the same
                // text as the shape.
                editing_text_ = selected_;
                text_buffer_ = new_text_label_;
                emit_changed();
            }
            break;
        case DrawTool::Select:
            // A press that hits nothing clears the selection. Selecting works on a read-only
            // drawing, but dragging does not start there.
            selected_ = topmost_shape_near(document(), p, kSelectTolerance);
            if (selected_ && editable()) {
                dragging_ = true;
                drag_last_ = p;
            }
            break;
        case DrawTool::Eraser:
            selected_.reset();
            erasing_ = editable();
            if (erasing_) erase_at(p);
            break;
        case DrawTool::Pen:
        case DrawTool::Rect:
        case DrawTool::Circle:
        case DrawTool::Line:
        case DrawTool::Arrow:
            selected_.reset();
            if (editable()) {
                // The stroke stays out of the document until release. It starts with the same
                // point twice, so two-point tools have an end to move and a plain click still
                // gives a shape with two points.
                current_stroke_ = DrawShape{
                    .tool = tool_,
                    .points = {p, p},
                    .color = pen_color_,
                    .stroke_width = stroke_width_,
                };
            }
            break;
    }
    redraw();
}

bool DrawingBoard::erase_at(Point p) {
    // Takes at most one shape per call, the topmost in reach; shapes stacked below go on later
    // moves. The result tells `on_mouse_move` whether a redraw is needed.
    auto index = topmost_shape_erased_at(document(), p, kEraserRadius);
    if (!index) return false;
    if (auto erased = doc().remove_shape(*index)) redo_stack_.push_back(std::move(*erased));
    forget_index(*index);
    emit_changed();
    return true;
}

// Needs `current_stroke_` to be set, as it is dereferenced unchecked. Two-point tools replace
// their end, so only the latest position counts, while the pen collects points.
void DrawingBoard::move_stroke_end(Point p, bool shift) {
    DrawShape& stroke = *current_stroke_;
    if (stroke.points.empty()) return;
    Point start = stroke.points.front();
    switch (stroke.tool) {
        case DrawTool::Rect:
        case DrawTool::Circle:
            stroke.points.resize(2);
            stroke.points[1] = shift ? square_constraint(start, p) : p;
            break;
        case DrawTool::Line:
        case DrawTool::Arrow:
            stroke.points.resize(2);
            stroke.points[1] = shift ? angle_constraint(start, p) : p;
            break;
        case DrawTool::Pen:
            // A point the pen does not take changes nothing, so the redraw is skipped as well.
            if (!pen_takes_point(stroke.points.back(), p)) return;
            stroke.points.push_back(p);
            break;
        // `on_mouse_down` starts no stroke for these tools.
        case DrawTool::Select:
        case DrawTool::Text:
        case DrawTool::Eraser:
            break;
    }
    redraw();
}

void DrawingBoard::on_mouse_move(const PointerInput& move) {
    if (panning_) {
        Point position = surface_position(move.position);
        pan_ = {position.x - pan_anchor_.x, position.y - pan_anchor_.y};
        redraw();
        return;
    }
    Point p = drawing_point(move.position);
    if (dragging_ && selected_shape()) {
        // Each move adds only the step since the previous one, and `drag_last_` then advances. A
        // pointer going from 10 to 13 to 15 shifts the shape by 3 and then 2, 5 in all.
        Point delta{p.x - drag_last_.x, p.y - drag_last_.y};
        for (Point& point : doc().shapes[*selected_].points) {
            point = {point.x + delta.x, point.y + delta.y};
        }
        doc().mark_shape_changed(*selected_);
        drag_last_ = p;
        redraw();
    } else if (erasing_ && tool_ == DrawTool::Eraser) {
        if (erase_at(p)) redraw();
    } else if (current_stroke_) {
        move_stroke_end(p, move.modifiers.shift);
    }
}

void DrawingBoard::on_mouse_up(const PointerInput&) {
    // A pan ends here without touching the document.
    if (panning_) {
        panning_ = false;
        redraw();
        return;
    }
    if (dragging_) {
        dragging_ = false;
        // The moves of the drag sent no event; this one reports the final position.
        emit_changed();
        redraw();
        return;
    }
    erasing_ = false;
    // Empties the slot whatever follows. After escape has dropped the stroke there is nothing
    // here, and the release commits nothing.
    std::optional<DrawShape> stroke = std::exchange(current_stroke_, std::nullopt);
    if (!stroke) return;
    // More than the two starting points means the pen really moved. Smoothing waits for release,
    // so the stroke shows its raw points while it is drawn.
    if (stroke->tool == DrawTool::Pen && stroke->points.size() > 2) {
        stroke->points = smooth_polyline(stroke->points);
    }
    doc().shapes.push_back(std::move(*stroke));
    // A newly drawn shape starts a new line of edits, so shapes undone earlier can no longer be
    // redone.
    redo_stack_.clear();
    emit_changed();
    redraw();
}

// ---- keys ----

bool DrawingBoard::on_key_down(const KeyInput& key) {
    const Modifiers& m = key.modifiers;
    if (!m.command_or_control()) {
        if (is_space(key)) {
            // Stays set until `on_key_up`; meanwhile presses of any button pan.
            space_held_ = true;
            redraw();
            return true;
        }
        if (key.key == "escape") {
            selected_.reset();
            // The stroke never reached the document, so dropping it needs no event.
            current_stroke_.reset();
            panning_ = false;
            redraw();
            return true;
        }
        if (key.key == "delete" || key.key == "backspace") {
            // The selection is given up first, so `forget_index` has only the edited label's index
            // left to adjust. The key counts as handled even when there is nothing to delete.
            std::optional<size_t> index = std::exchange(selected_, std::nullopt);
            if (editable() && index && *index < document().shapes.size()) {
                if (auto removed = doc().remove_shape(*index)) {
                    redo_stack_.push_back(std::move(*removed));
                }
                forget_index(*index);
                emit_changed();
                redraw();
            }
            return true;
        }
        return false;
    }
    if (key.key == "c") {
        request_copy_embed();
    } else if (key.key == "d") {
        if (editable() && selected_shape()) {
            // Copied by value before the append: growing the list may move its shapes and leave
            // the pointer from `selected_shape` dangling. The copy becomes the selection, so
            // repeating the key steps each duplicate further along.
            DrawShape copy = *selected_shape();
            for (Point& point : copy.points) {
                point = {point.x + kDuplicateOffset, point.y + kDuplicateOffset};
            }
            doc().shapes.push_back(std::move(copy));
            selected_ = document().shapes.size() - 1;
            emit_changed();
            redraw();
        }
    } else if (key.key == "v") {
        // The board only asks for the paste here; `paste_text` is what adds the label.
        outbox_.events.emplace_back(std::in_place_type<DrawingBoardEvent::PasteRequest>);
    } else if (key.key == "z") {
        if (m.shift) {
            redo();
        } else {
            undo();
        }
    } else if (key.key == "y") {
        redo();
    } else {
        // Other shortcuts are reported as not handled.
        return false;
    }
    return true;
}

void DrawingBoard::on_key_up(const KeyInput& key) {
    if (!is_space(key)) return;
    space_held_ = false;
    redraw();
}

// ---- wheel ----

void DrawingBoard::on_scroll_wheel(const WheelInput& wheel) {
    // Lines are brought to pixels, but only the sign decides the step below: each event zooms by
    // one factor, however far the wheel turned.
    float amount = wheel.in_lines ? wheel.amount * 20.0f : wheel.amount;
    // A sideways turn carries no vertical amount: it is not a zoom step.
    if (amount == 0.0f || !std::isfinite(amount)) return;
    float factor = amount > 0.0f ? 1.1f : 0.9f;
    float new_zoom = std::clamp(zoom_ * factor, kWheelZoomMin, kWheelZoomMax);
    Point m = surface_position(wheel.position);
    // Taken from the clamped zoom and before `zoom_` is overwritten. With the zoom already at its
    // limit the ratio is 1 and the view stays put.
    float ratio = new_zoom / zoom_;
    // Keeps the drawing point under the pointer in place. With the pointer at 100, pan 20 and zoom
    // going from 1 to 1.1, pan becomes 100 − 80 × 1.1 = 12, and (100 − 12) / 1.1 is still 80.
    pan_ = {m.x - (m.x - pan_.x) * ratio, m.y - (m.y - pan_.y) * ratio};
    zoom_ = new_zoom;
    redraw();
}

}  // namespace ombrix::drawing
