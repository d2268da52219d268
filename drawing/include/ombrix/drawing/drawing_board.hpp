#pragma once

// The drawing board without a window: the open drawing, the tool, pen colour
// and width, pan and zoom, the selection, the shape being dragged out, the
// text label being edited, and the pointer, wheel and key handling that
// turns input into changes of the drawing. The board view
// (app/src/ui/boards/drawing/) paints it and forwards input to it;
// everything it decides is tested here without a display.
//
// The board never reads or writes a file nor touches the clipboard. After
// each call its owner drains `take_outbox()`: the events in order (every
// change of the drawing queues `Changed` with the whole `.draw` text, which
// the owner writes at once), whether to redraw and whether the board wants
// keyboard focus.
//
// Undo model: undo takes the last shape off the drawing; delete and the
// eraser take a chosen shape off; all three push it onto one redo stack,
// and redo appends the most recent one at the end (on top). Committing a
// drawn shape, clearing and loading empty the stack. Clearing is one undo
// step of its own: an undo on a drawing left empty brings back every shape
// the last clear took off (clears nest; loading forgets them).
//
// A drawing whose text cannot be read opens as an empty, read-only sheet:
// no operation changes it or queues `Changed`, so nothing ever overwrites
// the file; `read_only_notice()` says why.
//
// Sections: types · the board.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/drawing/drawing_document.hpp"
#include "ombrix/drawing/opened_drawing.hpp"

namespace ombrix::drawing {

// ---- types ---------------------------------------------------------------

inline constexpr uint32_t kDefaultPenColor = 0xF38BA8;
inline constexpr float kDefaultStrokeWidth = 3.0f;
// The wheel keeps the zoom within these bounds.
inline constexpr float kWheelZoomMin = 0.2f;
inline constexpr float kWheelZoomMax = 4.0f;
// The label of a text shape placed with the text tool, unless the board
// was given another (set_new_text_label).
inline constexpr std::string_view kNewTextLabel = "新文字标注";
// Pasted text is anchored under this surface point, and its shape spans
// this far from there (drawing px).
inline constexpr Point kPasteAnchor{400.0f, 300.0f};
inline constexpr Point kPasteExtent{180.0f, 40.0f};
// How far Cmd+D moves the copy of a shape (drawing px, both axes).
inline constexpr float kDuplicateOffset = 20.0f;

// What the board asks of its owner, in order.
struct DrawingBoardEvent {
    // The drawing's whole `.draw` text after a change.
    struct Changed {
        std::string text;
        friend bool operator==(const Changed&, const Changed&) = default;
    };
    // The drawing as an SVG picture, to be written to the export folder.
    struct ExportSvg {
        std::string svg;
        friend bool operator==(const ExportSvg&, const ExportSvg&) = default;
    };
    // Put the embed text of the open drawing on the clipboard.
    struct CopyEmbed {
        friend bool operator==(const CopyEmbed&, const CopyEmbed&) = default;
    };
    // Convert the drawing into a canvas file and open it.
    struct ConvertToCanvas {
        friend bool operator==(const ConvertToCanvas&, const ConvertToCanvas&) = default;
    };
    // Read the clipboard and hand its text back through `paste_text`.
    struct PasteRequest {
        friend bool operator==(const PasteRequest&, const PasteRequest&) = default;
    };
    using Value = std::variant<Changed, ExportSvg, CopyEmbed, ConvertToCanvas, PasteRequest>;
};

// Everything the owner acts on after a call into the board.
struct DrawingBoardOutbox {
    std::vector<DrawingBoardEvent::Value> events;
    bool redraw = false;
    // The board asks for keyboard focus (a press on its surface).
    bool focus = false;
};

// Modifier keys of an input event. On Linux Control stands for the command
// key.
struct Modifiers {
    bool shift = false;
    bool control = false;
    bool command = false;
    bool alt = false;

    bool command_or_control() const { return command || control; }
};

// The buttons the surface forwards.
enum class PointerButton : uint8_t {
    Left,
    Middle,
};

// A press, move or release: the pointer in window px.
struct PointerInput {
    Point position;
    PointerButton button = PointerButton::Left;
    Modifiers modifiers;
};

// A wheel turn: the pointer in window px and the vertical amount, positive
// when turned away from the user (zooms in), in pixels or in lines.
struct WheelInput {
    Point position;
    float amount = 0.0f;
    bool in_lines = false;
};

// A key press or release: the key's lower-case name ("space", "escape",
// "delete", "z") and the character it types, if any.
struct KeyInput {
    std::string key;
    std::string key_char;
    Modifiers modifiers;
};

// Where the drawing surface was last laid out, window px.
struct SurfaceBounds {
    Point origin;
    Point size;

    friend bool operator==(const SurfaceBounds&, const SurfaceBounds&) = default;
};

// ---- the board -----------------------------------------------------------

class DrawingBoard {
public:
    // A board over the `.draw` text (blank text is an empty drawing;
    // unreadable text an empty read-only one): tool Pen, colour F38BA8,
    // width 3, pan (0, 0), zoom 1, grid on, dark background.
    explicit DrawingBoard(std::string_view text = {});

    // Replaces the drawing with the one `text` holds (same reading rule),
    // empties the redo stack, drops a shape in progress, clears the
    // selection and closes the text editor bar (so a preset never lands in
    // a shape of the new drawing). Tool, colour, width, pan, zoom and the
    // toggles stay. Queues no event.
    void load_json(std::string_view text);
    // The same for a drawing whose file could not be read at all: an empty,
    // read-only sheet whose notice names `reason`.
    void load_unreadable(std::string_view reason);

    // Whether the loaded text could not be read; nothing changes the
    // drawing then.
    bool read_only() const { return opened_.access == DrawingAccess::ReadOnly; }
    // Why the drawing is read-only (Chinese notice with the reason); empty
    // otherwise.
    const std::string& read_only_notice() const { return opened_.notice; }
    // The reader's reason alone while read-only; empty otherwise.
    const std::string& read_only_reason() const { return opened_.reason; }
    // The text to write to the drawing's file; an error carrying the
    // notice while read-only.
    core::Result<std::string> save_text() const { return drawing_save_text(opened_); }

    // ---- state ----
    const DrawingDocument& document() const { return opened_.document; }
    // How many drawings were loaded into the board: a picture kept of one
    // drawing is never taken for another whose version and size match.
    uint64_t loads() const { return loads_; }
    const std::optional<size_t>& selected() const { return selected_; }
    const std::optional<size_t>& editing_text() const { return editing_text_; }
    const std::vector<DrawShape>& redo_stack() const { return redo_stack_; }
    const std::string& text_buffer() const { return text_buffer_; }
    const std::optional<DrawShape>& current_stroke() const { return current_stroke_; }
    const std::optional<SurfaceBounds>& surface_bounds() const { return surface_bounds_; }
    uint32_t pen_color() const { return pen_color_; }
    float stroke_width() const { return stroke_width_; }
    Point pan() const { return pan_; }
    float zoom() const { return zoom_; }
    bool show_grid() const { return show_grid_; }
    bool light_background() const { return light_background_; }
    const std::string& new_text_label() const { return new_text_label_; }
    bool space_held() const { return space_held_; }
    bool panning() const { return panning_; }
    bool dragging() const { return dragging_; }
    bool erasing() const { return erasing_; }
    DrawTool tool() const { return tool_; }

    // The selected shape when `selected` points into the drawing.
    const DrawShape* selected_shape() const;
    // The drawing point under a window point (the surface origin is (0, 0)
    // until the surface has been laid out).
    Point drawing_point(Point window) const;

    // ---- document operations ----

    // Moves the last shape onto the redo stack; on an empty drawing it puts
    // back the shapes of the last clear instead; else nothing.
    void undo();
    // Appends the most recently removed shape; nothing with an empty stack.
    void redo();
    // Adds the trimmed text as a Text shape under the surface point
    // (400, 300), spanning (180, 40) from there, and selects it; blank text
    // does nothing. The redo stack and the editor bar stay.
    void paste_text(std::string_view text);

    // ---- toolbar and editor bar ----

    // The current tool; the selection and a shape in progress stay.
    void set_tool(DrawTool tool);
    // The pen colour; a selected shape takes it too (and is saved).
    void set_pen_color(uint32_t color);
    // The pen width; a selected shape takes it too (and is saved).
    void set_stroke_width(float width);
    // Pan (0, 0), zoom 1.
    void reset_view();
    void toggle_grid();
    void toggle_background();
    // Removes every shape and empties the redo stack; one undo on the
    // emptied drawing brings them all back. Nothing on an empty drawing.
    void clear_all();
    // Queues `ExportSvg` with the SVG on the board's background.
    void request_svg_export();
    void request_copy_embed();
    void request_canvas_conversion();
    // Closes the editor bar.
    void finish_text_edit();
    // The edited text shape's label and the bar's text become `text`; only
    // while the bar edits a Text shape of the drawing.
    void apply_text_preset(std::string_view text);
    // The label the text tool gives the shapes it places from now on (the
    // interface's language); kNewTextLabel until set.
    void set_new_text_label(std::string text) { new_text_label_ = std::move(text); }
    // Selects the shape at `index` and opens the editor bar on it, showing
    // `label` (the text the board shows for it).
    void begin_text_edit(size_t index, std::string_view label);

    // ---- input ----

    // Left or middle press on the surface.
    void on_mouse_down(const PointerInput& press);
    // Any pointer movement over the surface.
    void on_mouse_move(const PointerInput& move);
    // Release over the surface, or a left release outside it.
    void on_mouse_up(const PointerInput& release);
    // A key while the board has focus; true when the board used it.
    bool on_key_down(const KeyInput& key);
    void on_key_up(const KeyInput& key);
    // Zooms by 1.1 (amount above 0) or 0.9 (below 0) within 0.2 … 4, the
    // point under the pointer kept in place; an amount of 0 (a sideways
    // turn) changes nothing.
    void on_scroll_wheel(const WheelInput& wheel);

    // The surface records where it was laid out, before painting.
    void set_surface_bounds(SurfaceBounds bounds) { surface_bounds_ = bounds; }
    // Puts the view at `pan` and `zoom` (zoom kept at least 0.1).
    void set_view(Point pan, float zoom);

    DrawingBoardOutbox take_outbox();

private:
    bool editable() const { return !read_only(); }
    void load(OpenedDrawing opened);
    DrawingDocument& doc() { return opened_.document; }
    void emit(DrawingBoardEvent::Value event) { outbox_.events.push_back(std::move(event)); }
    void emit_changed();
    void redraw() { outbox_.redraw = true; }
    Point surface_position(Point window) const;
    // A shape left the drawing at `index`: the selection and the edited
    // label follow the shapes after it, and are dropped when they named it.
    void forget_index(size_t index);
    void move_stroke_end(Point p, bool shift);
    // Takes the topmost shape the eraser reaches at `p` onto the redo
    // stack; false when there is none.
    bool erase_at(Point p);

    OpenedDrawing opened_;
    uint64_t loads_ = 0;
    std::optional<size_t> selected_;
    std::optional<size_t> editing_text_;
    std::vector<DrawShape> redo_stack_;
    // The shapes each clear took off, the latest last.
    std::vector<std::vector<DrawShape>> cleared_;
    std::string text_buffer_;
    std::string new_text_label_{kNewTextLabel};
    std::optional<DrawShape> current_stroke_;
    Point pan_anchor_;
    Point drag_last_;
    std::optional<SurfaceBounds> surface_bounds_;
    uint32_t pen_color_ = kDefaultPenColor;
    float stroke_width_ = kDefaultStrokeWidth;
    Point pan_;
    float zoom_ = 1.0f;
    bool show_grid_ = true;
    bool light_background_ = false;
    bool space_held_ = false;
    bool panning_ = false;
    bool dragging_ = false;
    bool erasing_ = false;
    DrawTool tool_ = DrawTool::Pen;
    DrawingBoardOutbox outbox_;
};

}  // namespace ombrix::drawing
