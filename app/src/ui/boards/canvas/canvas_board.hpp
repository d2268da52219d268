#pragma once

// The window's canvas board: the headless board model (ombrix/canvas/
// board_model.hpp), the card editor it opens on a card, and what the view
// keeps between frames to paint it. The window makes one when it is
// built and loads every canvas it opens into it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ombrix/canvas/board_model.hpp"
#include "ombrix/canvas/connector_ends.hpp"
#include "ui/boards/canvas/chrome/canvas_chrome_state.hpp"
#include "ui/boards/canvas/dot_grid.hpp"
#include "ui/boards/board_document.hpp"
#include "ui/editor_input.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

class CanvasBoard final : public BoardDocument {
public:
    CanvasBoard(EditorInput card_editor, ui::App& app);

    // Always accepts the text: a canvas that cannot be read opens empty and
    // read-only (see `unreadable_reason`), so nothing ever overwrites it.
    core::Result<void> load_json(std::string_view text, const std::filesystem::path& path) override;
    void load_unreadable(std::string_view reason, const std::filesystem::path& path) override;
    std::string to_json_pretty() const override;
    std::optional<std::string> unreadable_reason() const override { return model.load_error(); }

    // Where each connector's cards sit in the card list (first card with
    // an id wins); rebuilt when cards or connectors were added, removed or
    // reordered, kept while cards only move.
    std::shared_ptr<const canvas::ConnectorEnds> connector_ends();

    canvas::BoardModel model;
    EditorInput card_editor;
    // The toolbar, menus, inspector and asset library's own state.
    CanvasChromeState chrome;
    // The surface's dot grid pictures of recent frames.
    DotGridCache grid;

private:
    std::shared_ptr<const canvas::ConnectorEnds> ends_;
    uint64_t ends_version_ = 0;
};

// The window's canvas board, or none (tests may put another board in the
// slot).
CanvasBoard* canvas_board(AppWindow& w);
const CanvasBoard* canvas_board(const AppWindow& w);

// Makes the window's board and its card editor (one construction step).
void create_canvas_board(AppWindow& w, WindowCx& cx);

// Gives the window's board the interface language for the words it writes
// itself (new cards, shapes, templates); called whenever that changes.
void sync_canvas_board_language(AppWindow& w);

// Acts on what the board asked for after an input or an operation: writes
// each change to the open canvas, opens notes, writes exports, moves
// keyboard focus (when a window is given) and redraws.
void drain_canvas_board(AppWindow& w, ui::Window* window, WindowCx& cx);

// The card editor of the open canvas, when it is open, writes what was typed
// into its card and closes, as its "Done" does: called before the canvas is
// left (another tab, another file) or the window quits. Nothing otherwise.
void commit_canvas_card_editor(AppWindow& w, WindowCx& cx);

}  // namespace ombrix::app
