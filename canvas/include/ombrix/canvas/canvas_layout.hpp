#pragma once

// Alignment and automatic layout of a board's cards. These work on the
// document's lists alone and know nothing of the board; the board wraps
// them in its change protocol. A locked card is never moved.

#include <cstdint>
#include <string>
#include <vector>

#include "ombrix/canvas/canvas_document.hpp"

namespace ombrix::canvas {

enum class AlignMode : uint8_t {
    Grid,
    Left,
    CenterX,
    Top,
    DistributeX,
};

// Rearranges the whole board, groups left alone:
// - Grid: the unlocked cards in order, three columns 280 apart and rows 180
//   apart from (56, 56); sizes are not looked at.
// - Left / Top: every unlocked card to the smallest x (y) of all cards,
//   locked ones included.
// - CenterX: every unlocked card centred on the mean centre x of all cards.
// - DistributeX: with three or more unlocked cards, their left edges evenly
//   spaced from the leftmost to the rightmost in x order (stable), at least
//   260 apart.
void align_canvas_nodes(CowList<CanvasNode>& cards, AlignMode mode);

// The same on the cards whose id is in `selected` (groups included, every
// copy of a repeated id); nothing unless two or more ids are given and the
// mode is Left, CenterX, Top or DistributeX. DistributeX takes the unlocked
// selected cards in document order.
void align_selected_canvas_nodes(CowList<CanvasNode>& cards,
                                 const std::vector<std::string>& selected, AlignMode mode);

// Left-to-right flow by connector depth over the cards that are neither
// groups nor locked; connectors to other cards and loops are ignored. A
// card's column is the longest connector path to it from a card without
// incoming connectors; a cycle is broken at its first card in document order
// when nothing else is left to place. Column v, row r (document order within
// the column) puts the card at (v × 308 + 56, r × 168 + 56). Sizes and every
// other card stay. Runs in time linear in cards plus connectors.
void auto_flow_layout(CowList<CanvasNode>& cards, const CowList<CanvasEdge>& connectors);

}  // namespace ombrix::canvas
