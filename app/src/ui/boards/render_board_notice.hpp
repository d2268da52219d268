#pragma once

// The line a board shows over its surface while it does not write its file
// (unreadable, locked, removed) or its last write failed.

#include <optional>

#include "ombrix/ui/elements.hpp"
#include "ui/document/view_kind.hpp"

namespace ombrix::app {

class AppWindow;
class BoardDocument;

// The notice line in the window's language, with `id`; none while the board
// writes its file normally.
std::optional<ui::Div> render_board_notice(const AppWindow& w, const BoardDocument& board,
                                           ViewKind kind, const char* id);

}  // namespace ombrix::app
