// The canvas board's painted layer. Geometry comes from the canvas library
// (the same functions the SVG export uses); this file maps it to the screen
// and strokes it, batching lines of one look into few paths.
//
// Sections: mapping and batches · card outlines · connectors ·
// preview and marquee.

#include "ui/boards/canvas/paint_board_layer.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "ombrix/canvas/canvas_colors.hpp"
#include "ombrix/canvas/connector_clip.hpp"
#include "ombrix/canvas/connector_geometry.hpp"
#include "ombrix/ui/scene.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/boards/canvas/canvas_board_palette.hpp"

namespace ombrix::app {

namespace canvas_pal = canvas_board_palette;

namespace {

using canvas::CanvasEdge;
using canvas::CanvasNode;
using canvas::CardHighlight;
using canvas::Point;

// ---- mapping and batches ----

struct Mapper {
    ui::Point origin;
    float zoom;
    Point pan;
    ui::Point operator()(Point p) const {
        // Pan is in screen pixels and is not scaled: with origin 100, pan 20 and zoom 0.5, board x
        // 60 lands at 150.
        return {origin.x + pan.x + p.x * zoom, origin.y + pan.y + p.y * zoom};
    }
};

// Strokes gathered for painting: pieces of one colour and width share one
// path of separate segments, which the renderer draws as plain lines (with
// round ends) far faster than it outlines curves.
class StrokeBatches {
public:
    // A path of separate segments: only move_to followed by line_to.
    ui::Path& segments(canvas::Rgb color, float width) {
        // The returned reference points into the vector, so a later call that adds a batch can
        // invalidate it. Finish one connector's segments before asking for another path.
        for (auto& b : segments_) {
            if (b.color == color && b.width == width) return b.path;
        }
        segments_.push_back({color, width, ui::Path::stroke(width)});
        return segments_.back().path;
    }
    // Batches are painted in the order their looks first appeared, not in connector order.
    // Whatever must lie on top has to be gathered after a flush.
    void flush(ui::Window& window) {
        for (auto& b : segments_) {
            // A batch can be empty: a connector's bounding box may meet the surface while none of
            // its line does.
            if (!b.path.commands().empty()) window.paint_path(b.path, canvas_pal::rgb(b.color));
        }
        segments_.clear();
    }

private:
    struct Batch {
        canvas::Rgb color;
        float width;
        ui::Path path;
    };
    std::vector<Batch> segments_;
};

// Takes two opposite corners in either order and compares boxes, not shapes. A diagonal line that
// passes a corner of the surface can still count as meeting it.
bool meets(const ui::Bounds& surface, float x0, float y0, float x1, float y1, float margin) {
    return std::max(x0, x1) >= surface.origin.x - margin &&
           std::min(x0, x1) <= surface.origin.x + surface.size.width + margin &&
           std::max(y0, y1) >= surface.origin.y - margin &&
           std::min(y0, y1) <= surface.origin.y + surface.size.height + margin;
}

CardHighlight highlight(const BoardLayerInput& in, const CanvasNode& card, bool with_selection) {
    // The order sets the precedence: a selected card that is also the connect target shows the
    // target look.
    if (in.connect_target && *in.connect_target == card.id) return CardHighlight::ConnectTarget;
    if (in.connect_source && *in.connect_source == card.id) return CardHighlight::ConnectSource;
    if (with_selection && in.selected.contains(card.id)) return CardHighlight::Selected;
    return CardHighlight::None;
}

// The two wings as separate segments meeting at the tip (round ends make
// the same tip as a joined line).
void arrowhead(ui::Path& path, ui::Point from, ui::Point to) {
    // Draws no shaft; `from` only goes into the wing geometry, and the caller strokes the line
    // that ends at `to`.
    auto wings = canvas::arrowhead_wings({from.x, from.y}, {to.x, to.y});
    path.move_to({wings[0].x, wings[0].y}).line_to(to);
    path.move_to(to).line_to({wings[1].x, wings[1].y});
}

// The curve as straight pieces no further than a third of a pixel from it,
// each a separate segment (round ends join them as a curve's outline
// would).
void add_flattened_curve(ui::Path& path, const canvas::CurvePoints& c) {
    // Uniform pieces of a cubic stray at most 3/4 of the largest second
    // difference of its points divided by the square of their number.
    auto second = [](Point a, Point b, Point d) {
        // Zero when the three points are evenly spaced on a line, and larger the more the curve
        // bends or its points bunch up.
        return std::hypot(a.x - 2 * b.x + d.x, a.y - 2 * b.y + d.y);
    };
    float dd =
        std::max(second(c.start, c.control1, c.control2), second(c.control1, c.control2, c.end));
    constexpr float kTolerance = 0.33f;
    // Solves 0.75 × dd / n² ≤ 0.33 for n: a dd of 40 gives 9.5, so 10 pieces, which stray at most
    // 0.3 px. A straight, even curve gives 0 and is raised to 1. The cap of 256 bounds the work,
    // so past a dd of about 28,800 px the tolerance no longer holds.
    int pieces =
        std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75f * dd / kTolerance))), 1, 256);
    Point from = c.start;
    for (int i = 1; i <= pieces; ++i) {
        // The last piece takes the exact end point, so rounding leaves no gap before the next span
        // or the arrowhead.
        Point to = i == pieces ? c.end
                               : canvas::bezier_point(
                                     c, static_cast<float>(i) / static_cast<float>(pieces));
        path.move_to({from.x, from.y}).line_to({to.x, to.y});
        from = to;
    }
}

// ---- card outlines ----

void paint_vector_paths(ui::Window& window, const Mapper& map, const CanvasNode& card,
                        const BoardLayerInput& in) {
    // Dereferences the optional unchecked: the caller comes here only when the card has at least
    // one vector path.
    for (const auto& vp : *card.vector_paths) {
        if (vp.points.size() < 2) continue;
        std::vector<ui::Point> points;
        points.reserve(vp.points.size());
        for (Point p : vp.points) {
            // Path points are fractions of the card's box: 0.25 on a card at x 100 and 200 wide is
            // board x 150, which the mapper then takes to the screen.
            points.push_back(map({card.x + p.x * card.width, card.y + p.y * card.height}));
        }
        // Two points enclose no area, so such a closed path gets its stroke only.
        if (vp.closed && points.size() >= 3) {
            ui::Path fill = ui::Path::fill();
            fill.polyline(points).close();
            window.paint_path(fill, canvas_pal::rgb(canvas::vector_path_fill_color(vp)));
        }
        // The width is in screen pixels and stays the same at every zoom.
        ui::Path stroke = ui::Path::stroke(1.8f);
        stroke.polyline(points);
        if (vp.closed) stroke.close();
        window.paint_path(stroke, canvas_pal::rgb(canvas::vector_path_stroke_color(
                                      vp, card, highlight(in, card, true))));
    }
}

void paint_shape_outline(ui::Window& window, const Mapper& map, const CanvasNode& card,
                         std::string_view shape, const BoardLayerInput& in) {
    // The polygon is built in board units and mapped corner by corner, so it follows pan and zoom
    // while the 2 px outline does not.
    auto corners = canvas::flowchart_shape_polygon(shape, card.x, card.y, card.width, card.height);
    std::vector<ui::Point> points;
    for (Point p : corners) points.push_back(map(p));
    ui::Path fill = ui::Path::fill();
    fill.polyline(points).close();
    window.paint_path(fill, canvas_pal::rgb(canvas_pal::kCard));
    ui::Path stroke = ui::Path::stroke(2.0f);
    stroke.polyline(points).close();
    window.paint_path(stroke,
                      canvas_pal::rgb(canvas::card_outline_color(card, highlight(in, card, true))));
}

// Cards are painted in list order, so a later outline covers an earlier one where they overlap.
// Other kinds of card are passed over here.
void paint_card_outlines(ui::Window& window, ui::Bounds b, const Mapper& map,
                         const BoardLayerInput& in) {
    for (const CanvasNode& card : in.nodes) {
        bool vector = card.vector_paths && !card.vector_paths->empty();
        std::string_view shape = card.shape_kind();
        // Vector paths win over the shape: a text card with both is drawn from its paths.
        bool outlined = card.type == "text" && (shape == "diamond" || shape == "parallelogram");
        if (!vector && !outlined) continue;
        ui::Point a = map({card.x, card.y});
        ui::Point c = map({card.x + card.width, card.y + card.height});
        // The margin leaves room for strokes, which reach slightly past the card's box.
        if (!meets(b, a.x, a.y, c.x, c.y, 4.0f)) continue;
        if (vector) {
            paint_vector_paths(window, map, card, in);
        } else {
            paint_shape_outline(window, map, card, shape, in);
        }
    }
}

// ---- connectors ----

// The surface grown by `margin` pixels, as a box to clip strokes to.
canvas::ClipBox clip_box(const ui::Bounds& surface, float margin) {
    return {{surface.origin.x - margin, surface.origin.y - margin},
            {surface.origin.x + surface.size.width + margin,
             surface.origin.y + surface.size.height + margin}};
}

// Only the parts of a connector that meet the surface are stroked: one
// crossing the whole board costs what shows of it.
void paint_connector(StrokeBatches& batches, ui::Bounds b, const Mapper& map, const CanvasEdge& e,
                     const CanvasNode& from, const CanvasNode& to, const BoardLayerInput& in) {
    // Selection replaces the connector's own colour as well as its width, so a selected line never
    // shares a batch with the 2.2 px ones.
    bool selected = in.selected_edge && *in.selected_edge == e.id;
    canvas::Rgb color = selected ? canvas_pal::kYellow : canvas::connector_color(e.color);
    float width = selected ? 3.0f : 2.2f;
    canvas::ArrowMode arrows = canvas::arrow_mode(e);
    constexpr float kMargin = 12.0f;
    // The box reaches past the surface by more than the line's width, so the round ends made by
    // cutting a line fall outside what shows.
    const canvas::ClipBox box = clip_box(b, kMargin + width);
    auto ui_point = [](Point p) { return ui::Point{p.x, p.y}; };
    if (canvas::edge_route(e) == canvas::EdgeRoute::Orthogonal) {
        auto route = canvas::edge_orthogonal_points(from, to);
        ui::Point s[4];
        // The box starts inside out, so the first point sets all four sides.
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (int i = 0; i < 4; ++i) {
            s[i] = map(route[i]);
            x0 = std::min(x0, s[i].x), y0 = std::min(y0, s[i].y);
            x1 = std::max(x1, s[i].x), y1 = std::max(y1, s[i].y);
        }
        // Leaving before a batch is asked for keeps connectors out of sight from adding empty
        // paths.
        if (!meets(b, x0, y0, x1, y1, kMargin)) return;
        ui::Path& path = batches.segments(color, width);
        // Four route points make three legs, each clipped on its own because the middle one may
        // show while the others do not.
        for (int i = 0; i < 3; ++i) {
            Point a{s[i].x, s[i].y};
            Point c{s[i + 1].x, s[i + 1].y};
            if (e.dashed) {
                for (const auto& piece : canvas::dashed_segment_pieces_within(a, c, box)) {
                    path.move_to(ui_point(piece.from)).line_to(ui_point(piece.to));
                }
            } else if (auto seen = canvas::clip_segment(a, c, box)) {
                // The clip result holds positions along the leg, which `along` turns back into
                // points.
                path.move_to(ui_point(canvas::along(a, c, seen->from)))
                    .line_to(ui_point(canvas::along(a, c, seen->to)));
            }
        }
        if (arrows != canvas::ArrowMode::None) arrowhead(path, s[2], s[3]);
        // The start's head uses the first leg backwards, from s[1] to s[0], so that it points out
        // of the line.
        if (arrows == canvas::ArrowMode::Both) arrowhead(path, s[1], s[0]);
        return;
    }
    auto curve = canvas::edge_curve_points(from, to);
    canvas::CurvePoints screen{};
    for (auto [src, dst] :
         {std::pair{&curve.start, &screen.start}, std::pair{&curve.control1, &screen.control1},
          std::pair{&curve.control2, &screen.control2}, std::pair{&curve.end, &screen.end}}) {
        // Scaling and shifting the four control points gives exactly the mapped curve. Working in
        // screen units also makes the flattening tolerance a distance in pixels.
        ui::Point p = map(*src);
        *dst = {p.x, p.y};
    }
    // A cubic stays within the hull of its control points, so this box holds the whole curve,
    // though it may be larger than needed.
    float x0 = std::min({screen.start.x, screen.control1.x, screen.control2.x, screen.end.x});
    float x1 = std::max({screen.start.x, screen.control1.x, screen.control2.x, screen.end.x});
    float y0 = std::min({screen.start.y, screen.control1.y, screen.control2.y, screen.end.y});
    float y1 = std::max({screen.start.y, screen.control1.y, screen.control2.y, screen.end.y});
    if (!meets(b, x0, y0, x1, y1, kMargin)) return;
    ui::Path& path = batches.segments(color, width);
    if (e.dashed) {
        // Dashes are laid out over the whole curve and clipped afterwards. Clipping first would
        // start the pattern at the surface's edge and make the dashes crawl while the board pans.
        for (const auto& chord : canvas::dashed_curve_chords(screen)) {
            if (auto seen = canvas::clip_segment(chord.from, chord.to, box)) {
                path.move_to(ui_point(canvas::along(chord.from, chord.to, seen->from)))
                    .line_to(ui_point(canvas::along(chord.from, chord.to, seen->to)));
            }
        }
    } else {
        // A curve can leave the box and come back, so there may be several spans, each flattened
        // with its own number of pieces.
        for (canvas::ParamSpan span : canvas::curve_spans_within(screen, box)) {
            add_flattened_curve(path, canvas::sub_curve(screen, span));
        }
    }
    // The head is aimed from a point shortly before the end, at 0.88 of the curve, and left out
    // when its tip lies outside the box.
    if (arrows != canvas::ArrowMode::None && box.contains(screen.end)) {
        arrowhead(path, ui_point(canvas::bezier_point(screen, 0.88f)), ui_point(screen.end));
    }
    if (arrows == canvas::ArrowMode::Both && box.contains(screen.start)) {
        arrowhead(path, ui_point(canvas::bezier_point(screen, 0.12f)), ui_point(screen.start));
    }
}

// Paints in three rounds, each closed by a flush: resting connectors, those attached to moving
// cards, then the selected one.
void paint_connectors(ui::Window& window, ui::Bounds b, const Mapper& map,
                      const BoardLayerInput& in) {
    StrokeBatches batches;
    const auto& ends = in.ends->ends();
    std::optional<std::size_t> selected;
    std::vector<std::size_t> moving;
    // `ends` runs parallel to the edges by index; the second bound keeps a shorter list from being
    // read past its end.
    for (std::size_t i = 0; i < in.edges.size() && i < ends.size(); ++i) {
        const CanvasEdge& e = in.edges[i];
        if (in.selected_edge && *in.selected_edge == e.id) {
            selected = i;  // drawn last, over the others
            continue;
        }
        // The ends are indices into the nodes, so they may be used only once both are known to be
        // present.
        if (!ends[i].complete()) continue;
        const CanvasNode& from = in.nodes[ends[i].from];
        const CanvasNode& to = in.nodes[ends[i].to];
        // One moving end is enough, since the whole line changes shape with it. The empty test
        // spares two lookups per connector when nothing is dragged.
        if (!in.moving.empty() && (in.moving.contains(from.id) || in.moving.contains(to.id))) {
            moving.push_back(i);
            continue;
        }
        paint_connector(batches, b, map, e, from, to, in);
    }
    // Without this flush, moving lines would be appended to the paths of resting lines with the
    // same look, changing those paths on every frame of a drag.
    batches.flush(window);
    for (std::size_t i : moving) {
        paint_connector(batches, b, map, in.edges[i], in.nodes[ends[i].from], in.nodes[ends[i].to],
                        in);
    }
    batches.flush(window);
    // The selected edge was set aside before its ends were tested, so the test is made here.
    if (selected && ends[*selected].complete()) {
        paint_connector(batches, b, map, in.edges[*selected], in.nodes[ends[*selected].from],
                        in.nodes[ends[*selected].to], in);
        batches.flush(window);
    }
}

// ---- preview and marquee ----

void paint_preview(ui::Window& window, const Mapper& map, Point anchor, Point current) {
    ui::Point s = map(anchor);
    ui::Point e = map(current);
    // Both control points sit halfway across, level with their own end, so the curve leaves and
    // arrives horizontally: (0, 0) to (100, 40) uses (50, 0) and (50, 40).
    float m = (s.x + e.x) / 2.0f;
    ui::Path path = ui::Path::stroke(2.6f);
    path.move_to(s).cubic_bezier_to({m, s.y}, {m, e.y}, e);
    // Aiming from the second control point follows the curve's direction at its end.
    arrowhead(path, {m, e.y}, e);
    window.paint_path(path, canvas_pal::rgb(canvas_pal::kYellow));
}

void paint_marquee(ui::Window& window, const Mapper& map, Point start, Point current) {
    ui::Point a = map(start);
    ui::Point c = map(current);
    // The drag may run in any direction: from x 80 to x 30 gives a box at 30 that is 50 wide. The
    // 1 px minimum keeps a box without extent visible.
    float x = std::min(a.x, c.x);
    float y = std::min(a.y, c.y);
    float w = std::max(std::abs(c.x - a.x), 1.0f);
    float h = std::max(std::abs(c.y - a.y), 1.0f);
    window.paint_quad(
        {{{x, y}, {w, h}}, {}, canvas_pal::with_alpha(canvas_pal::kBlue, 0x24), {}, {}});
    ui::Path outline = ui::Path::stroke(1.5f);
    outline.move_to({x, y}).line_to({x + w, y}).line_to({x + w, y + h}).line_to({x, y + h}).close();
    window.paint_path(outline, canvas_pal::rgb(canvas_pal::kBlue));
}

}  // namespace

void paint_board_layer(ui::Window& window, ui::Bounds b, const BoardLayerInput& in) {
    Mapper map{b.origin, in.zoom, in.pan};
    // The mask is needed because the margins above let strokes run past the surface.
    window.with_content_mask(b, [&] {
        // The grid comes first because its picture is opaque and would cover anything painted
        // before it. Without a grid the background colour is not painted here either.
        if (in.grid) in.grid->paint(window, b, in.pan, in.zoom, canvas_pal::kBackground);
        paint_card_outlines(window, b, map, in);
        // Connectors follow the outlines so that they run over the filled shapes; the preview and
        // marquee then lie over both.
        paint_connectors(window, b, map, in);
        if (in.preview) paint_preview(window, map, in.preview->first, in.preview->second);
        if (in.marquee) paint_marquee(window, map, in.marquee->first, in.marquee->second);
    });
}

}  // namespace ombrix::app
