#pragma once

// The three boards the editor area can show. Each slot keeps the focus
// handle its view tracks and the board's document; a slot without a
// document shows the file's name on an empty board area.

#include <memory>

#include "ombrix/ui/focus.hpp"
#include "ui/boards/board_document.hpp"
#include "ui/document/view_kind.hpp"

namespace ombrix::app {

struct BoardSlot {
    ui::FocusHandle focus;
    std::shared_ptr<BoardDocument> document;
};

struct BoardsState {
    BoardSlot canvas_board;
    BoardSlot drawing_board;
    BoardSlot base_board;

    // The slot showing documents of `kind`; none for kinds that are not boards.
    BoardSlot* slot_for(ViewKind kind) {
        switch (kind) {
            case ViewKind::Canvas:
                return &canvas_board;
            case ViewKind::Drawing:
                return &drawing_board;
            case ViewKind::Base:
                return &base_board;
            default:
                return nullptr;
        }
    }
};

}  // namespace ombrix::app
