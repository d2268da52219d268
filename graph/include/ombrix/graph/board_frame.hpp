#pragma once

// What one frame of the graph board draws: the edges and nodes that reach
// the drawing area, in screen pixels, with the level of detail chosen for
// how crowded the area is. The window paints this list as it is; nothing
// outside the area is in it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ombrix/graph/graph_board.hpp"

namespace ombrix::graph {

// How much detail the edges or the nodes of a frame get.
enum class FrameDetail : uint8_t {
    Full,   // as few enough to read: every edge with its arrowhead, every label
    Dense,  // a crowded area: plain edges as thin lines, sampled; labels thinned
};

enum class EdgeLook : uint8_t { Plain, Highlighted };
enum class NodeLabel : uint8_t { Hidden, Shown };

struct BoardSegment {
    BoardPoint from;
    BoardPoint to;
    friend bool operator==(const BoardSegment&, const BoardSegment&) = default;
};

struct FrameEdge {
    uint32_t index = 0;  // position in the simulation's edge list
    BoardPoint from;     // screen position of the source centre
    BoardPoint to;       // screen position of the target centre
    // The part of the line from `from` to `to` within the area grown by the
    // edge margin: the part to stroke.
    BoardSegment line;
    float target_reach = 0.0f;  // the target's world radius times the zoom (not clamped)
    EdgeLook look = EdgeLook::Plain;
};

struct FrameNode {
    uint32_t index = 0;   // position in the simulation's node list
    BoardPoint at;        // screen position of the centre
    float radius = 0.0f;  // screen radius of the circle
    NodeLabel label = NodeLabel::Shown;
};

struct BoardFrame {
    FrameDetail edge_detail = FrameDetail::Full;  // Dense: plain edges without arrowheads
    FrameDetail node_detail = FrameDetail::Full;  // Dense: no shadows, fewer labels
    std::vector<FrameEdge> plain_edges;           // in list order
    std::vector<FrameEdge> highlighted_edges;     // in list order, drawn over the plain ones
    std::vector<FrameNode> nodes;                 // bottom first
    // Plain edges reaching the area before any was left out for density
    // (on long edge lists, estimated from a fixed sample of them).
    size_t plain_edges_in_area = 0;
};

struct BoardFrameLimits {
    // More plain edges than this in the area, or more pixels of their lines
    // than `dense_ink`, makes the edges dense.
    size_t dense_edges = 3000;
    float dense_ink = 40000.0f;
    // A dense frame keeps at most this many plain edges and this many pixels
    // of line in the area, chosen along a fixed walk through the edge list so
    // a pan does not reshuffle them.
    size_t max_plain_edges = 6000;
    float max_plain_ink = 200000.0f;
    // More nodes than this in the area makes the nodes dense.
    size_t dense_nodes = 250;
    // In a dense frame, labels other than the focus and the highlighted
    // neighbourhood are shown only from this zoom on, at most
    // `max_plain_labels` of them, and never under another label's cell.
    float label_zoom = 1.0f;
    size_t max_plain_labels = 150;
    // Edges within this many pixels of the area still count as in it (the
    // stroke and the arrowhead reach past the line).
    float edge_margin = 8.0f;
    // A label may reach this far left or right of its circle.
    float label_reach = 160.0f;
    float label_height = 19.0f;
};

// The frame of `board` seen through `view` (from board.view()) in the
// drawing area `area`:
// - edges need both ends visible (and no ghost end while ghosts are off),
//   finite screen ends, and their segment within `edge_margin` of the area;
//   edges touching the highlight centre are always kept, as Highlighted;
// - over `dense_edges` plain edges (or `dense_ink` pixels of their lines)
//   the edges are Dense: plain edges hidden under the circles of both
//   ends are left out, and the rest sampled down to at most
//   `max_plain_edges` and `max_plain_ink`;
// - nodes are kept when their circle or label box meets the area; over
//   `dense_nodes` they are Dense: a node whose centre shares a 2-pixel cell
//   with a node drawn over it is left out (the focus and the highlighted
//   neighbourhood never are), and labels follow `label_zoom` and
//   `max_plain_labels`.
BoardFrame plan_board_frame(const GraphBoard& board, const GraphBoardView& view, BoardRect area,
                            const BoardFrameLimits& limits = {});

// The part of the segment from `a` to `b` inside `box` (edges included),
// in the segment's direction; none when it misses the box.
std::optional<BoardSegment> clip_segment(BoardPoint a, BoardPoint b, BoardRect box);

}  // namespace ombrix::graph
