// The drawing board's loading, document operations and toolbar operations.
// Pointer, wheel and key input are in drawing_board_input.cpp.

#include "ombrix/drawing/drawing_board.hpp"

#include <algorithm>
#include <utility>

#include "ombrix/core/unicode.hpp"
#include "ombrix/drawing/drawing_geometry.hpp"

namespace ombrix::drawing {

// Sets the document only; unlike `load`, it neither counts a load nor asks for a redraw.
DrawingBoard::DrawingBoard(std::string_view text) : opened_(open_drawing_text(text)) {}

void DrawingBoard::load_json(std::string_view text) {
    load(open_drawing_text(text));
}

void DrawingBoard::load_unreadable(std::string_view reason) {
    load(unreadable_drawing(reason));
}

// Replaces the document and drops what belonged to the old one: its undone and cleared shapes, the
// indexes into its list, and a stroke, drag or erasure under way. Pan, zoom, tool and pen settings
// carry over. No Changed event is sent, since the user has edited nothing.
void DrawingBoard::load(OpenedDrawing opened) {
    opened_ = std::move(opened);
    ++loads_;
    redo_stack_.clear();
    cleared_.clear();
    current_stroke_.reset();
    selected_.reset();
    editing_text_.reset();
    text_buffer_.clear();
    dragging_ = false;
    erasing_ = false;
    redraw();
}

const DrawShape* DrawingBoard::selected_shape() const {
    // The selection is a bare index, so it is checked against the current list. The pointer
    // returned is good only until the shapes change.
    if (!selected_ || *selected_ >= document().shapes.size()) return nullptr;
    return &document().shapes[*selected_];
}

Point DrawingBoard::surface_position(Point window) const {
    // Until the surface's bounds are known, window positions count as surface positions.
    if (!surface_bounds_) return window;
    return {window.x - surface_bounds_->origin.x, window.y - surface_bounds_->origin.y};
}

Point DrawingBoard::drawing_point(Point window) const {
    return window_to_drawing(surface_position(window), {.pan = pan_, .zoom = zoom_});
}

void DrawingBoard::emit_changed() {
    // Serialises the whole document on each call, which is why a drag sends this once at release
    // rather than at every move.
    emit(DrawingBoardEvent::Changed{document().to_json_pretty()});
}

// Call after removing the shape at `index`, to keep both stored indexes on the shapes they meant.
// With shape 2 removed, a stored 2 is reset, 5 becomes 4 and 1 stays.
void DrawingBoard::forget_index(size_t index) {
    for (std::optional<size_t>* slot : {&selected_, &editing_text_}) {
        if (!*slot) continue;
        if (**slot == index) {
            slot->reset();
        } else if (**slot > index) {
            --**slot;
        }
    }
}

// ---- document operations ----

void DrawingBoard::undo() {
    if (!editable()) return;
    // An empty sheet may be the result of `clear_all`, so undo then brings back the last cleared
    // list. Shapes drawn since the clear go first: clear three, draw one, and the first undo
    // removes the one, the second restores the three.
    if (document().shapes.empty()) {
        if (cleared_.empty()) return;
        doc().shapes = std::move(cleared_.back());
        cleared_.pop_back();
        doc().mark_changed();
        emit_changed();
        redraw();
        return;
    }
    // Undo takes the last shape off the list, whichever edit came last; moves and colour changes
    // have no steps of their own.
    size_t last = document().shapes.size() - 1;
    if (auto shape = doc().remove_shape(last)) redo_stack_.push_back(std::move(*shape));
    forget_index(last);
    emit_changed();
    redraw();
}

void DrawingBoard::redo() {
    if (!editable() || redo_stack_.empty()) return;
    // The shape returns at the end of the list, so on top. With A, B, C and A erased, redo gives
    // B, C, A.
    doc().shapes.push_back(std::move(redo_stack_.back()));
    redo_stack_.pop_back();
    emit_changed();
    redraw();
}

void DrawingBoard::paste_text(std::string_view text) {
    std::string_view trimmed = core::trim(text);
    if (!editable() || trimmed.empty()) return;
    // Undoes pan and zoom, so the text lands at the same place on the surface in any view. The
    // extent is added in drawing units and therefore scales with the zoom.
    Point p0{(kPasteAnchor.x - pan_.x) / zoom_, (kPasteAnchor.y - pan_.y) / zoom_};
    doc().shapes.push_back(DrawShape{
        .tool = DrawTool::Text,
        .points = {p0, {p0.x + kPasteExtent.x, p0.y + kPasteExtent.y}},
        .color = pen_color_,
        .stroke_width = stroke_width_,
        .text = std::string(trimmed),
    });
    selected_ = document().shapes.size() - 1;
    emit_changed();
    redraw();
}

// ---- toolbar and editor bar ----

void DrawingBoard::set_tool(DrawTool tool) {
    tool_ = tool;
    redraw();
}

void DrawingBoard::set_pen_color(uint32_t color) {
    // The pen takes the colour even when the drawing is read only or nothing is selected;
    // recolouring a shape needs both an editable drawing and a valid selection.
    pen_color_ = color;
    if (editable() && selected_shape()) {
        doc().shapes[*selected_].color = color;
        doc().mark_shape_changed(*selected_);  // a kept picture of the shapes is out of date
        emit_changed();
    }
    redraw();
}

void DrawingBoard::set_stroke_width(float width) {
    stroke_width_ = width;
    if (editable() && selected_shape()) {
        doc().shapes[*selected_].stroke_width = width;
        doc().mark_shape_changed(*selected_);  // the width widens the shape's box
        emit_changed();
    }
    redraw();
}

void DrawingBoard::reset_view() {
    pan_ = {};
    zoom_ = 1.0f;
    redraw();
}

void DrawingBoard::toggle_grid() {
    show_grid_ = !show_grid_;
    redraw();
}

void DrawingBoard::toggle_background() {
    light_background_ = !light_background_;
    redraw();
}

void DrawingBoard::clear_all() {
    // Stopping on an empty sheet also keeps empty lists out of `cleared_`, so an undo that
    // restores one always brings shapes back.
    if (!editable() || document().shapes.empty()) return;
    cleared_.push_back(std::move(doc().shapes));
    doc().shapes.clear();
    doc().mark_changed();
    // Shapes undone before the clear must not be redone onto the emptied sheet.
    redo_stack_.clear();
    // Nothing is left to select or label; new shapes must not inherit the
    // old indexes.
    selected_.reset();
    editing_text_.reset();
    emit_changed();
    redraw();
}

void DrawingBoard::request_svg_export() {
    emit(DrawingBoardEvent::ExportSvg{document().to_svg_with_bg(
        light_background_ ? DrawingBackground::Light : DrawingBackground::Dark)});
}

void DrawingBoard::request_copy_embed() {
    outbox_.events.emplace_back(std::in_place_type<DrawingBoardEvent::CopyEmbed>);
}

void DrawingBoard::request_canvas_conversion() {
    outbox_.events.emplace_back(std::in_place_type<DrawingBoardEvent::ConvertToCanvas>);
}

void DrawingBoard::finish_text_edit() {
    editing_text_.reset();
    redraw();
}

void DrawingBoard::apply_text_preset(std::string_view text) {
    // The edited index may be stale or name a shape that is no label, so range and tool are
    // checked before writing. Shape and `text_buffer_` are set together to keep the editor and the
    // board showing the same words.
    if (editable() && editing_text_ && *editing_text_ < document().shapes.size() &&
        document().shapes[*editing_text_].tool == DrawTool::Text) {
        doc().shapes[*editing_text_].text = std::string(text);
        doc().mark_shape_changed(*editing_text_);  // the label's length sets the box
        text_buffer_ = std::string(text);
        emit_changed();
    }
    redraw();
}

void DrawingBoard::begin_text_edit(size_t index, std::string_view label) {
    // The index is stored unchecked; `selected_shape` and `apply_text_preset` test its range when
    // they use it.
    selected_ = index;
    editing_text_ = index;
    text_buffer_ = std::string(label);
    redraw();
}

void DrawingBoard::set_view(Point pan, float zoom) {
    pan_ = pan;
    // The floor keeps a zero or negative zoom from reaching the divisions by `zoom_`, as in
    // `paste_text` and the wheel handler.
    zoom_ = std::max(zoom, 0.1f);
    redraw();
}

DrawingBoardOutbox DrawingBoard::take_outbox() {
    // Leaves a fresh outbox behind, so events and the focus request are handed over once.
    return std::exchange(outbox_, {});
}

}  // namespace ombrix::drawing
