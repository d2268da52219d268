#pragma once

// The window's drawing board: the headless board (ombrix/drawing/
// drawing_board.hpp) and the drawing file it writes to. The window makes
// one when it is built and loads every drawing it opens into it.

#include <filesystem>
#include <optional>
#include <string>

#include "ombrix/drawing/drawing_board.hpp"
#include "ui/boards/board_document.hpp"
#include "ui/boards/drawing/grid_picture.hpp"
#include "ui/boards/drawing/label_box_pictures.hpp"
#include "ui/boards/drawing/shape_layer.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

class DrawingBoardView final : public BoardDocument {
public:
    // Always accepts the text: a drawing that cannot be read opens empty
    // and read-only (see `board.read_only_notice()`), so nothing ever
    // overwrites it.
    core::Result<void> load_json(std::string_view text, const std::filesystem::path& path) override;
    void load_unreadable(std::string_view reason, const std::filesystem::path& path) override;
    // The drawing's `.draw` text (an empty drawing while read-only).
    std::string to_json_pretty() const override;
    std::optional<std::string> unreadable_reason() const override;

    drawing::DrawingBoard board;
    // The pictures of the dot grid and of the drawing's shapes, kept
    // between frames.
    GridPicture grid;
    ShapeLayer shape_layer;
    // The pictures of the text labels' boxes, kept between frames.
    LabelBoxPictures label_boxes;
};

// The window's drawing board, or none (tests may put another board in the
// slot).
DrawingBoardView* drawing_board_view(AppWindow& w);
const DrawingBoardView* drawing_board_view(const AppWindow& w);

// Makes the window's drawing board (one construction step).
void create_drawing_board(AppWindow& w, WindowCx& cx);

// Acts on what the board asked for after an input or an operation: writes
// each change to the open drawing, exports the SVG, copies the embed text,
// converts to a canvas, pastes clipboard text, moves keyboard focus (when
// a window is given) and redraws.
void drain_drawing_board(AppWindow& w, ui::Window* window, WindowCx& cx);

}  // namespace ombrix::app
