#pragma once

#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/drawing/drawing_document.hpp"

namespace ombrix::drawing {

// A canvas board as a sketch: one shape per card in board order, then one
// arrow per connector whose two cards exist (the first card with each id).
// - A card becomes a Circle when its shape kind is "terminator", a Text when
//   it is "plain_text", else a Rect (groups, files and images too), spanning
//   its box; its colour is that of its code "1".."6", else 0x89b4fa; width
//   3; its label text is the card's text, else its label, else none.
// - A connector becomes an Arrow from the centre of its source card to the
//   centre of its target card, colour 0xcdd6f4, width 2, labelled with its
//   label as stored.
// Never fails.
DrawingDocument from_canvas_document(const canvas::CanvasDocument& document);

}  // namespace ombrix::drawing
