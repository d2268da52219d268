#include "ombrix/graph/board_frame.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_set>

namespace ombrix::graph {

namespace {

// A centre within this many pixels of a centre drawn over it is hidden.
constexpr float kCircleCell = 2.0f;
constexpr float kLabelCellWidth = 56.0f;
constexpr float kLabelCellHeight = 16.0f;
// Edge lists up to this long are measured edge by edge to choose the
// frame's detail; longer ones from one edge in kSampleStride.
constexpr uint64_t kExactEdges = 16384;
constexpr uint64_t kSampleStride = 16;
// A prime: the walk through an edge list of any shorter length visits
// every edge.
constexpr uint64_t kWalkStep = 2654435761ULL;

bool finite(BoardPoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool inside(BoardPoint p, BoardRect box) {
    return p.x >= box.x && p.x <= box.x + box.width && p.y >= box.y && p.y <= box.y + box.height;
}

bool box_meets(BoardRect area, float x0, float y0, float x1, float y1) {
    return x1 >= area.x && x0 <= area.x + area.width && y1 >= area.y && y0 <= area.y + area.height;
}

// The ceiling of a value well within the range of int.
int ceil_int(float v) {
    const int i = static_cast<int>(v);
    return i + (static_cast<float>(i) < v ? 1 : 0);
}

uint64_t cell_key(float x, float y, float w, float h) {
    const auto cx = static_cast<int64_t>(std::floor(x / w));
    const auto cy = static_cast<int64_t>(std::floor(y / h));
    return (static_cast<uint64_t>(cx) << 32) ^ static_cast<uint64_t>(cy & 0xffffffff);
}

void plan_edges(const GraphBoard& board, const GraphBoardView& view, BoardRect area,
                const BoardFrameLimits& limits, BoardFrame& frame) {
    const auto& nodes = board.simulation.nodes();
    const auto& ends = board.simulation.edge_indices();
    // Screen positions and circle radii of the nodes an edge may use,
    // computed once each; NaN marks a node no edge is drawn to.
    constexpr float kUnused = std::numeric_limits<float>::quiet_NaN();
    std::vector<BoardPoint> at(nodes.size(), BoardPoint{kUnused, kUnused});
    std::vector<float> radius(nodes.size(), 0.0f);
    for (size_t i = 0; i < nodes.size() && i < view.visible.size(); ++i) {
        if (!view.visible[i] || (!board.show_ghosts && nodes[i].ghost)) continue;
        const BoardPoint p = board.world_to_screen(area, {nodes[i].x, nodes[i].y});
        if (!finite(p)) continue;
        at[i] = p;
        radius[i] = board.screen_radius(nodes[i].radius);
    }
    const BoardRect box{area.x - limits.edge_margin, area.y - limits.edge_margin,
                        area.width + 2 * limits.edge_margin, area.height + 2 * limits.edge_margin};

    const std::optional<uint32_t> centre = view.highlight_centre;

    // An edge as the frame would draw it: none when it is not drawn at all;
    // `hidden` when its line lies under the circles of its ends.
    struct Measured {
        BoardSegment line;
        bool lit = false;
        bool hidden = false;
        float ink = 0.0f;
    };
    auto measure = [&](size_t k) -> std::optional<Measured> {
        const auto [s, t] = ends[k];
        if (s < 0 || t < 0) return std::nullopt;
        const auto si = static_cast<uint32_t>(s);
        const auto ti = static_cast<uint32_t>(t);
        if (si >= at.size() || ti >= at.size() || std::isnan(at[si].x) || std::isnan(at[ti].x))
            return std::nullopt;
        const std::optional<BoardSegment> line = inside(at[si], box) && inside(at[ti], box)
                                                     ? BoardSegment{at[si], at[ti]}
                                                     : clip_segment(at[si], at[ti], box);
        if (!line) return std::nullopt;
        Measured m{.line = *line, .lit = centre && (*centre == si || *centre == ti)};
        // A line no longer than the two circles over its ends is not seen.
        const float dx = at[ti].x - at[si].x;
        const float dy = at[ti].y - at[si].y;
        const float reach = radius[si] + radius[ti];
        m.hidden = dx * dx + dy * dy <= reach * reach;
        const float lx = line->to.x - line->from.x;
        const float ly = line->to.y - line->from.y;
        m.ink = m.hidden ? 0.0f : std::sqrt(lx * lx + ly * ly);
        return m;
    };

    // Edges are sampled along a fixed walk through the list that visits
    // each edge once: the walk's j-th edge is (j * kWalkStep) mod n. The
    // edges at the walk's multiples of a power of two are spread over the
    // whole list, can be reached without touching the others, and only
    // lose members as the power grows.
    const uint64_t n = ends.size();
    // Calls f(k) for the edges at j = 0, stride, 2 stride, ... of the walk,
    // stepping by the walk's distance between them (no division per edge).
    auto walk_every = [n](uint64_t stride, auto&& f) {
        if (n == 0) return;
        const uint64_t delta = (stride % n) * (kWalkStep % n) % n;
        uint64_t k = 0;
        for (uint64_t j = 0; j < n; j += stride) {
            f(static_cast<size_t>(k));
            k += delta;
            if (k >= n) k -= n;
        }
    };

    // How many plain edges reach the area and how much line they paint:
    // counted over every edge of a short list, else estimated from one edge
    // in kSampleStride along the walk.
    const uint64_t sample = n > kExactEdges ? kSampleStride : 1;
    double in_area = 0.0;
    double shown = 0.0;
    double ink = 0.0;
    walk_every(sample, [&](size_t k) {
        const std::optional<Measured> m = measure(k);
        if (!m || m->lit) return;
        in_area += static_cast<double>(sample);
        shown += m->hidden ? 0 : static_cast<double>(sample);
        ink += static_cast<double>(m->ink) * static_cast<double>(sample);
    });
    frame.plain_edges_in_area = static_cast<size_t>(in_area);

    const bool dense = in_area > static_cast<double>(limits.dense_edges) || ink > limits.dense_ink;
    frame.edge_detail = dense ? FrameDetail::Dense : FrameDetail::Full;
    // A dense frame keeps the edges at multiples of `stride` (a power of
    // two) along the walk, so that an edge kept stays kept while the count
    // stays in the same range.
    uint64_t stride = 1;
    const size_t cap = std::max<size_t>(limits.max_plain_edges, 1);
    const double ink_cap = std::max(limits.max_plain_ink, 1.0f);
    double kept_ink = 0.0;
    if (dense) {
        while ((shown / static_cast<double>(stride) > static_cast<double>(cap) ||
                ink / static_cast<double>(stride) > ink_cap) &&
               stride < (uint64_t{1} << 30))
            stride *= 2;
    }
    auto edge = [&](size_t k, const Measured& m) {
        const auto [s, t] = ends[k];
        return FrameEdge{.index = static_cast<uint32_t>(k),
                         .from = at[static_cast<size_t>(s)],
                         .to = at[static_cast<size_t>(t)],
                         .line = m.line,
                         .target_reach = nodes[static_cast<size_t>(t)].radius * board.zoom,
                         .look = m.lit ? EdgeLook::Highlighted : EdgeLook::Plain};
    };
    walk_every(stride, [&](size_t k) {
        const std::optional<Measured> m = measure(k);
        if (!m || m->lit || (dense && m->hidden)) return;
        if (dense) {
            // The sample is even only on average: stop at the limits.
            if (frame.plain_edges.size() >= cap || kept_ink + m->ink > ink_cap) return;
            kept_ink += m->ink;
        }
        frame.plain_edges.push_back(edge(k, *m));
    });
    std::sort(frame.plain_edges.begin(), frame.plain_edges.end(),
              [](const FrameEdge& a, const FrameEdge& b) { return a.index < b.index; });
    // The edges of the highlight centre, all of them.
    if (centre) {
        const auto c = static_cast<int64_t>(*centre);
        for (size_t k = 0; k < ends.size(); ++k) {
            if (ends[k].first != c && ends[k].second != c) continue;
            const std::optional<Measured> m = measure(k);
            if (m) frame.highlighted_edges.push_back(edge(k, *m));
        }
    }
}

// Which parts of the area are already hidden under opaque circles, in
// square cells, filled from the topmost circle down.
class Coverage {
public:
    Coverage(BoardRect area, float cell)
        : area_(area),
          per_cell_(1.0f / cell),
          columns_(std::max(1, static_cast<int>(std::ceil(area.width / cell)))),
          rows_(std::max(1, static_cast<int>(std::ceil(area.height / cell)))),
          words_((static_cast<size_t>(columns_) + 63) / 64),
          covered_(words_ * static_cast<size_t>(rows_), 0),
          centres_(covered_.size(), 0) {}

    // Whether the part of the circle's box inside the area lies wholly in
    // covered cells (true too when none of it is inside).
    bool hidden(BoardPoint at, float r) const {
        int x0, y0, x1, y1;
        if (!cells_touching(at.x - r, at.y - r, at.x + r, at.y + r, x0, y0, x1, y1)) return true;
        for (int y = y0; y <= y1; ++y)
            if (!row_covered(y, x0, x1)) return false;
        return true;
    }
    // Marks the cells wholly inside the circle.
    void cover(BoardPoint at, float r) {
        const float half = r * 0.70710678f;
        const int x0 = ceil_int((at.x - half - area_.x) * per_cell_);
        const int y0 = ceil_int((at.y - half - area_.y) * per_cell_);
        // Truncation is the floor but below zero, where no cell is marked.
        const int x1 = static_cast<int>((at.x + half - area_.x) * per_cell_) - 1;
        const int y1 = static_cast<int>((at.y + half - area_.y) * per_cell_) - 1;
        const int from = std::max(x0, 0);
        const int to = std::min(x1, columns_ - 1);
        if (from > to) return;
        for (int y = std::max(y0, 0); y <= std::min(y1, rows_ - 1); ++y) {
            for (int w = from / 64; w <= to / 64; ++w) word(y, w) |= bits(w, from, to);
        }
    }
    // Takes the cell holding the centre; false when a circle drawn over
    // this one already took it (or the centre is outside the area).
    bool take_centre(BoardPoint at) {
        const float fx = (at.x - area_.x) * per_cell_;
        const float fy = (at.y - area_.y) * per_cell_;
        if (!(fx >= 0 && fy >= 0 && fx < static_cast<float>(columns_) &&
              fy < static_cast<float>(rows_)))
            return true;
        const auto x = static_cast<size_t>(fx);
        uint64_t& taken = centres_[static_cast<size_t>(fy) * words_ + x / 64];
        const uint64_t bit = uint64_t{1} << (x % 64);
        if (taken & bit) return false;
        taken |= bit;
        return true;
    }

private:
    // The bits of cells [from, to] in the row's word w.
    static uint64_t bits(int w, int from, int to) {
        const int lo = std::max(from - w * 64, 0);
        const int hi = std::min(to - w * 64, 63);
        return (~uint64_t{0} >> (63 - (hi - lo))) << lo;
    }
    uint64_t& word(int y, int w) {
        return covered_[static_cast<size_t>(y) * words_ + static_cast<size_t>(w)];
    }
    bool row_covered(int y, int from, int to) const {
        for (int w = from / 64; w <= to / 64; ++w) {
            const uint64_t want = bits(w, from, to);
            if ((covered_[static_cast<size_t>(y) * words_ + static_cast<size_t>(w)] & want) != want)
                return false;
        }
        return true;
    }
    bool cells_touching(float left, float top, float right, float bottom, int& x0, int& y0, int& x1,
                        int& y1) const {
        left = std::max(left, area_.x);
        top = std::max(top, area_.y);
        right = std::min(right, area_.x + area_.width);
        bottom = std::min(bottom, area_.y + area_.height);
        if (!(left < right && top < bottom)) return false;
        // Not below the area's origin: truncation is the floor.
        x0 = std::clamp(static_cast<int>((left - area_.x) * per_cell_), 0, columns_ - 1);
        y0 = std::clamp(static_cast<int>((top - area_.y) * per_cell_), 0, rows_ - 1);
        x1 = std::clamp(static_cast<int>((right - area_.x) * per_cell_), 0, columns_ - 1);
        y1 = std::clamp(static_cast<int>((bottom - area_.y) * per_cell_), 0, rows_ - 1);
        return true;
    }

    BoardRect area_;
    float per_cell_;  // cells per pixel
    int columns_;
    int rows_;
    size_t words_;                   // per row of covered_
    std::vector<uint64_t> covered_;  // a bit per cell, rows of words_ words
    std::vector<uint64_t> centres_;  // the same, for cells holding a centre
};

void plan_nodes(const GraphBoard& board, const GraphBoardView& view, BoardRect area,
                const BoardFrameLimits& limits, BoardFrame& frame) {
    const auto& nodes = board.simulation.nodes();
    frame.nodes.reserve(view.visible_nodes.size());
    for (uint32_t i : view.visible_nodes) {
        const GraphNode2D& node = nodes[i];
        const BoardPoint at = board.world_to_screen(area, {node.x, node.y});
        if (!finite(at)) continue;
        const float r = board.screen_radius(node.radius);
        const bool circle = box_meets(area, at.x - r, at.y - r, at.x + r, at.y + r);
        const bool label = box_meets(area, at.x - r - limits.label_reach, at.y + r,
                                     at.x + r + limits.label_reach, at.y + r + limits.label_height);
        if (!circle && !label) continue;
        frame.nodes.push_back({.index = i, .at = at, .radius = r, .label = NodeLabel::Shown});
    }
    if (frame.nodes.size() <= limits.dense_nodes) return;

    frame.node_detail = FrameDetail::Dense;
    const bool plain_labels = board.zoom >= limits.label_zoom;
    Coverage coverage(area, kCircleCell);
    std::unordered_set<uint64_t> labels;
    size_t plain_label_count = 0;
    // From the topmost node down: a node hidden under the circles drawn
    // over it, or centred in the same cell as one of them, is left out
    // (its index marked kLeftOut, then the rest closed up in order).
    constexpr uint32_t kLeftOut = std::numeric_limits<uint32_t>::max();
    for (auto it = frame.nodes.rbegin(); it != frame.nodes.rend(); ++it) {
        const bool marked = view.focus == it->index ||
                            (it->index < view.highlighted.size() && view.highlighted[it->index]);
        const bool first_in_cell = coverage.take_centre(it->at);
        if (!marked && (!first_in_cell || coverage.hidden(it->at, it->radius))) {
            it->index = kLeftOut;
            continue;
        }
        coverage.cover(it->at, it->radius);
        bool show = marked;
        if (!show && plain_labels && plain_label_count < limits.max_plain_labels) {
            show = labels
                       .insert(cell_key(it->at.x, it->at.y + it->radius, kLabelCellWidth,
                                        kLabelCellHeight))
                       .second;
            if (show) ++plain_label_count;
        }
        it->label = show ? NodeLabel::Shown : NodeLabel::Hidden;
    }
    std::erase_if(frame.nodes, [](const FrameNode& n) { return n.index == kLeftOut; });
}

}  // namespace

std::optional<BoardSegment> clip_segment(BoardPoint a, BoardPoint b, BoardRect box) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    float t0 = 0.0f;
    float t1 = 1.0f;
    // Liang-Barsky: the segment's parameter range inside each side.
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {a.x - box.x, box.x + box.width - a.x, a.y - box.y,
                        box.y + box.height - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0f) {
            if (q[i] < 0.0f) return std::nullopt;
            continue;
        }
        const float t = q[i] / p[i];
        if (p[i] < 0.0f)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return std::nullopt;
    }
    return BoardSegment{{a.x + t0 * dx, a.y + t0 * dy}, {a.x + t1 * dx, a.y + t1 * dy}};
}

BoardFrame plan_board_frame(const GraphBoard& board, const GraphBoardView& view, BoardRect area,
                            const BoardFrameLimits& limits) {
    BoardFrame frame;
    plan_edges(board, view, area, limits, frame);
    plan_nodes(board, view, area, limits, frame);
    return frame;
}

}  // namespace ombrix::graph
