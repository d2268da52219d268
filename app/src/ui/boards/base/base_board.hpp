#pragma once

// The window's base board: the headless board model (ombrix/bases/
// base_board_model.hpp), the filter input, and what the window keeps to
// build its rows on the background pool. The window makes one when it is
// built and loads every base it opens into it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "ombrix/bases/base_board_model.hpp"
#include "ombrix/ui/scroll.hpp"
#include "ui/boards/board_document.hpp"
#include "ui/editor_input.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

class BaseBoard final : public BoardDocument {
public:
    BaseBoard(EditorInput filter_editor, ui::App& app);

    // Always accepts the text: a base that cannot be read shows the default
    // view read-only (see `unreadable_reason`) and its file is never written.
    // Puts the base's filter text into the filter input without a change
    // event. The rows stay until `refresh_base_rows` brings new ones.
    core::Result<void> load_json(std::string_view text, const std::filesystem::path& path) override;
    // For a base file that could not be read at all: the default view,
    // read-only, with the reason in its notice.
    void load_unreadable(std::string_view reason, const std::filesystem::path& path) override;
    std::string to_json_pretty() const override;
    std::optional<std::string> unreadable_reason() const override;

    bases::BaseBoardModel model;
    EditorInput filter_editor;
    // The newest row build asked for; a build that lands after a newer one
    // was asked for is dropped.
    uint64_t rows_build = 0;
    bool rows_pending = false;
    ui::ScrollHandle table_scroll;
    ui::ScrollHandle kanban_scroll;

private:
    ui::App* app_;
};

// The window's base board, or none (tests may put another board in the
// slot).
BaseBoard* base_board(AppWindow& w);
const BaseBoard* base_board(const AppWindow& w);

// Makes the window's base board and its filter input (one construction
// step).
void create_base_board(AppWindow& w, WindowCx& cx);

// Builds the board's rows again from the vault and the link graph: the
// files and cached notes are gathered here, the rows are made on the
// background pool and replace the board's rows when they land (unless a
// newer build was asked for meanwhile).
void refresh_base_rows(AppWindow& w, WindowCx& cx);

// Acts on what the board asked for after an input: writes each change of
// the document to the open base (while a base is the active view and the
// base is editable), opens files, writes the CSV export, sets a note's
// status and rebuilds the rows after it; then redraws.
void drain_base_board(AppWindow& w, WindowCx& cx);

}  // namespace ombrix::app
