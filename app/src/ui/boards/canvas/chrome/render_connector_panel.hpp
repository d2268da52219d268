#pragma once

// The properties panel's card for the selected connector: its two ends, the label
// input with quick labels, arrow mode, line style, routing, colour and the
// remove button.

#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/ui/div.hpp"
#include "ui/boards/canvas/canvas_board.hpp"

namespace ombrix::app {

// Its texts are in Chinese when `zh`, else in English.
ui::Div render_connector_panel(CanvasBoard& board, const canvas::CanvasEdge& edge, bool zh,
                               WindowCx& cx);

// The title of the card with `id` for connection texts: its short title
// (ending in "…" when cut), or the id itself when no card has it.
std::string connection_end_title(CanvasBoard& board, std::string_view id);

}  // namespace ombrix::app
