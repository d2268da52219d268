// The graph board's frame: the top bar and the drawing area.
//
// Sections: the top bar and its buttons; painting the graph (rings, edges,
// node circles and labels, with what lies outside the area left out); the
// drawing area and its pointer input.

#include "ui/graph_board/graph_board_state.hpp"
#include "ui/graph_board/render_graph_board.hpp"

#include "i18n/locale.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/graph/board_frame.hpp"
#include "ombrix/graph/board_picture.hpp"
#include "ombrix/ui/div.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/scene.hpp"
#include "ombrix/ui/text_system.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/graph_board/graph_board_ops.hpp"
#include "ui/graph_board/graph_board_palette.hpp"

namespace ombrix::app {

namespace graph_pal = graph_board_palette;

namespace {

using Cx = ui::Context<AppWindow>;
using graph::BoardControl;
using graph::GraphBoard;
using graph::GraphBoardView;

constexpr float kTextSize = 12.0f;  // 0.75 rem
// A ring is a polygon of 48 chords, 7.5 degrees each. The constant is a float because it divides
// the step number when the angle is worked out.
constexpr float kRingSegments = 48.0f;
constexpr float kLabelPadX = 4.0f;
constexpr float kLabelPadY = 1.0f;

// ---- the top bar ----

struct ButtonLook {
    // Colours of one button state. Hovering replaces the background only, so the text colour has
    // to be readable on both backgrounds.
    ui::Rgba background;
    ui::Rgba text;
    ui::Rgba hover;
};

// pad_x is in rems, the unit in which top_bar counts it when it adds up the widths; a change to
// padding or text size here has to be made there too.
ui::Div control_button(std::string id, std::string label, ButtonLook look, float pad_x,
                       BoardControl control, Cx& cx) {
    return ui::div()
        .id(std::move(id))
        .py(ui::rems(0.25f))
        .px(ui::rems(pad_x))
        .rounded(ui::rems(0.375f))
        .cursor(ui::CursorStyle::PointingHand)
        .bg(look.background)
        .text_color(look.text)
        .text_size(ui::px(kTextSize))
        .whitespace_nowrap()
        .hover([hover = look.hover](ui::StyleBuilder& s) { s.bg(hover); })
        .on_click(cx.listener([control](AppWindow& w, const ui::ClickEvent&, ui::Window&, Cx& c) {
            // The listener captures the control alone and reaches the board through the window it
            // is given, so it holds no reference to the board of the frame that built the button.
            w.graph_view->graph_board.press_control(control);
            c.notify();
        }))
        .child(std::move(label));
}

// Labels and colours come from the board's options and the counts from the view. The button widths
// are added up while the buttons are made, so that the layout can be chosen before anything is
// laid out.
ui::Div top_bar(const GraphBoard& board, const GraphBoardView& view, bool zh, Cx& cx) {
    auto tr = [zh](const char* chinese, const char* english) {
        return std::string(zh ? chinese : english);
    };
    const ButtonLook plain{graph_pal::surface(), graph_pal::text(), graph_pal::surface_hover()};
    // The buttons and the width they take on one row (labels measured).
    std::vector<ui::Div> controls;
    float controls_width = 0;
    ui::TextSystem& text = cx.app().text_system();
    auto add = [&](std::string id, std::string label, ButtonLook look, float pad_x,
                   BoardControl control) {
        // Measured before the label is moved away below. A rem counts as 16 pixels and the gap as
        // 8: a first label 50 wide with padding 0.625 takes 50 + 20 = 70, and a second one like it
        // takes 78.
        controls_width += text.shape_line(label, ui::Font{}, kTextSize).width() +
                          2 * pad_x * 16.0f + (controls.empty() ? 0.0f : 8.0f);
        controls.push_back(
            control_button(std::move(id), std::move(label), look, pad_x, control, cx));
    };
    add("graph-toggle-local",
        board.local_mode ? tr("🎯 局部图谱", "🎯 Local Graph") : tr("🌐 全局图谱", "🌐 Global Graph"),
        board.local_mode
            ? ButtonLook{graph_pal::blue(), graph_pal::background(), graph_pal::lavender()}
            : plain,
        0.625f, BoardControl::LocalMode);
    if (board.local_mode) {
        // The label stays at 1-hop or 2-hop even if local_depth holds another value; the board's
        // own value is not changed.
        const unsigned depth = std::clamp(board.local_depth, 1u, 2u);
        add("graph-toggle-depth", fmt::format("{}-hop", depth),
            {graph_pal::surface(), graph_pal::yellow(), graph_pal::surface_hover()}, 0.5f,
            BoardControl::LocalDepth);
    }
    add("graph-toggle-tags",
        board.show_tags ? tr("🏷️ 标签节点: 开", "🏷️ Tag Nodes: On")
                        : tr("🏷️ 标签节点: 关", "🏷️ Tag Nodes: Off"),
        board.show_tags ? ButtonLook{graph_pal::green(), graph_pal::background(), graph_pal::teal()}
                        : plain,
        0.625f, BoardControl::TagNodes);
    add("graph-toggle-ghosts",
        board.show_ghosts ? tr("👻 显示虚链: 开", "👻 Ghost Links: On")
                          : tr("👻 显示虚链: 关", "👻 Ghost Links: Off"),
        board.show_ghosts
            ? plain
            : ButtonLook{graph_pal::surface_hover(), graph_pal::text(), graph_pal::surface_hover()},
        0.625f, BoardControl::Ghosts);
    add("graph-toggle-orphans",
        board.hide_orphans ? tr("🏝️ 隐藏孤立: 开", "🏝️ Hide Orphans: On")
                           : tr("🏝️ 隐藏孤立: 关", "🏝️ Hide Orphans: Off"),
        board.hide_orphans
            ? ButtonLook{graph_pal::yellow(), graph_pal::background(), graph_pal::surface_hover()}
            : plain,
        0.625f, BoardControl::Orphans);
    add("graph-step-physics", tr("⚡ 物理收敛", "⚡ Settle Layout"),
        {graph_pal::surface(), graph_pal::blue(), graph_pal::surface_hover()}, 0.625f,
        BoardControl::Physics);
    // The format text depends on the language, so it is known only at run time and needs
    // fmt::runtime. A zoom of 1.25 shows as 125%.
    add("graph-reset-view",
        fmt::format(fmt::runtime(tr("🔍 {:.0f}% 重置", "🔍 {:.0f}% Reset")), board.zoom * 100.0f),
        {graph_pal::surface(), graph_pal::green(), graph_pal::surface_hover()}, 0.625f,
        BoardControl::ResetView);

    // One row while the title and the buttons fit the board's width (the
    // hint is cut, then gone); on a narrower board the buttons wrap inside
    // their own block. The counts stay whole.
    const std::string title =
        fmt::format(fmt::runtime(tr("🌌 节点 {} · 连线 {}", "🌌 {} nodes · {} links")),
                    view.visible_nodes.size(), view.visible_edge_count);
    // The title is measured in the weight it is drawn in, since bold text is wider and would
    // otherwise be counted too narrow.
    ui::Font bold;
    bold.weight = ui::FontWeight{700};
    // Adds the bar's padding of 16 on either side and the two gaps of 12 between title, hint and
    // buttons. A title of 150 with buttons of 700 needs 150 + 700 + 32 + 24 = 906. The hint is
    // left out because it can shrink to nothing.
    const float needed =
        text.shape_line(title, bold, kTextSize).width() + controls_width + 2 * 16.0f + 2 * 12.0f;
    // viewport_bounds is written when the graph is painted, so the first frame has none and
    // assumes one row; later frames use the width of an earlier paint.
    const bool one_row = !board.viewport_bounds || board.viewport_bounds->width >= needed;
    ui::Div buttons = ui::div()
                          .id("graph-buttons")
                          .flex_row()
                          .justify_end()
                          .items_center()
                          .gap(ui::rems(0.5f))
                          .ml_auto();
    if (one_row) {
        buttons.flex_shrink_0();
    } else {
        // Without the zero minimum the block could refuse to become narrower than its content, and
        // the buttons would overflow instead of wrapping.
        buttons.flex_wrap().flex_shrink().min_w(ui::px(0));
    }
    for (ui::Div& control : controls) buttons.child(std::move(control));
    return ui::div()
        .id("graph-top-bar")
        .w_full()
        .min_h(ui::px(40))
        .flex_shrink_0()
        .px(ui::rems(1))
        .py(ui::px(4))
        .gap(ui::rems(0.75f))
        .bg(graph_pal::bar())
        .border_b_1()
        .border_color(graph_pal::surface())
        .flex_row()
        .items_center()
        .text_size(ui::px(kTextSize))
        .child(ui::div()
                   .id("graph-title")
                   .font_weight(700)
                   .text_color(graph_pal::mauve())
                   .whitespace_nowrap()
                   .flex_shrink_0()
                   .child(title))
        .child(ui::div()
                   .id("graph-hint")
                   .text_color(graph_pal::muted())
                   .flex_shrink()
                   .min_w(ui::px(0))
                   .truncate()
                   .child(tr("拖拽节点 · 拖背景平移 · 滚轮缩放 · 点击节点打开",
                             "Drag nodes · Drag background to pan · Wheel to zoom · "
                             "Click to open")))
        .child(std::move(buttons));
}

// ---- painting the graph ----

struct NodeLook {
    ui::Rgba fill;
    ui::Rgba border;
    ui::Rgba label;
};

// Fill, border and label each have their own order of precedence. A highlighted ghost that is not
// in focus, for example, keeps the ghost fill and the muted label and shows its highlight only in
// the yellow border.
NodeLook node_look(const GraphBoardView& view, uint32_t i, bool ghost) {
    const bool focus = view.focus == i;
    // tag may be shorter than the node list, and a node past its end is no tag. highlighted is
    // read without such a check, so it must have an entry for each node painted.
    const bool tag = i < view.tag.size() && view.tag[i];
    const bool lit = view.highlighted[i] != 0;
    NodeLook look;
    look.fill = focus   ? graph_pal::red()
                : tag   ? graph_pal::green()
                : ghost ? graph_pal::surface_hover()
                : lit   ? graph_pal::mauve()
                        : graph_pal::blue();
    look.border = focus ? graph_pal::rosewater()
                  : lit ? graph_pal::yellow()
                        : graph_pal::background();
    look.label = ghost ? graph_pal::muted()
                 : tag ? graph_pal::green()
                 : lit ? graph_pal::rosewater()
                       : graph_pal::subtext();
    return look;
}

// Draws two guide circles around c. The radii follow the zoom while the line stays one pixel wide:
// at zoom 0.5 they are 70 and 140.
void paint_rings(ui::Window& window, ui::Point c, float zoom) {
    const ui::Rgba color = graph_pal::with_alpha(graph_pal::surface(), 0x55);
    for (float radius : {140.0f * zoom, 280.0f * zoom}) {
        ui::Path ring = ui::Path::stroke(1.0f);
        // Runs to 48 inclusive, so the last of the 49 points falls on the first and closes the
        // ring.
        for (int k = 0; k <= static_cast<int>(kRingSegments); ++k) {
            const float angle = static_cast<float>(k) / kRingSegments * 2.0f * 3.14159265f;
            ui::Point p{c.x + radius * std::cos(angle), c.y + radius * std::sin(angle)};
            if (k == 0)
                ring.move_to(p);
            else
                ring.line_to(p);
        }
        window.paint_path(ring, color);
    }
}

// Strokes of one look, painted in paths of bounded size: one huge path
// costs the rasteriser far more than several small ones.
class StrokeBatch {
public:
    // The destructor paints nothing, so the owner must call flush at the end or the strokes since
    // the last full path are lost.
    StrokeBatch(float width, ui::Rgba color)
        : width_(width), color_(color), path_(ui::Path::stroke(width)) {}

    void line(ui::Window& window, ui::Point a, ui::Point b) {
        path_.move_to(a).line_to(b);
        count(window);
    }
    // Counts as one stroke although it has two segments, so a path of bends can hold 512 segments
    // at the limit.
    void polyline(ui::Window& window, ui::Point a, ui::Point b, ui::Point c) {
        path_.move_to(a).line_to(b).line_to(c);
        count(window);
    }
    void flush(ui::Window& window) {
        // Makes a flush right after a full path harmless, and spares a batch that received nothing
        // an empty paint call.
        if (segments_ == 0) return;
        window.paint_path(path_, color_);
        // Starts over with the same width; keeping the old path would paint its strokes again with
        // the next batch.
        path_ = ui::Path::stroke(width_);
        segments_ = 0;
    }

private:
    static constexpr size_t kSegmentsPerPath = 256;
    void count(ui::Window& window) {
        // 600 lines give two paths of 256 painted on the way and a last one of 88 painted by the
        // final flush.
        if (++segments_ >= kSegmentsPerPath) flush(window);
    }
    float width_;
    ui::Rgba color_;
    ui::Path path_;
    size_t segments_ = 0;
};

ui::Point point(graph::BoardPoint p) {
    return {p.x, p.y};
}

// The open arrowhead at an edge's target (none when the target lies
// outside the stroked part of the line, i.e. outside the area).
void arrowhead(ui::Window& window, StrokeBatch& heads, const graph::FrameEdge& e, bool lit) {
    if (e.line.to != e.to) return;
    const float dx = e.to.x - e.from.x;
    const float dy = e.to.y - e.from.y;
    // The lower limit of 1 avoids a division by zero when both nodes sit on the same spot.
    const float len = std::max(std::sqrt(dx * dx + dy * dy), 1.0f);
    const float ux = dx / len;
    const float uy = dy / len;
    const float size = lit ? 7.0f : 5.0f;
    // Pulls the tip back from the target's centre by its reach plus 4, but by at most 45% of the
    // edge, so that on short edges it stays in the target's half. With a reach of 12, an edge of
    // 100 gives 16 and an edge of 20 gives 9.
    const float back = std::min(e.target_reach + 4.0f, 0.45f * len);
    const ui::Point tip{e.to.x - ux * back, e.to.y - uy * back};
    // (nx, ny) is the edge's direction turned by a right angle; the two barbs lie on opposite
    // sides along it.
    const float nx = uy;
    const float ny = -ux;
    // Each barb goes back by size and sideways by 0.55 of it. For a plain edge pointing right, the
    // ends lie 5 behind the tip and 2.75 above and below it.
    const ui::Point left{tip.x - size * ux + 0.55f * size * nx,
                         tip.y - size * uy + 0.55f * size * ny};
    const ui::Point right{tip.x - size * ux - 0.55f * size * nx,
                          tip.y - size * uy - 0.55f * size * ny};
    if (lit) {
        // Opaque: two separate lines draw the same pixels as the bent one
        // (their round ends meet at the tip) on the rasteriser's fast path.
        heads.line(window, left, tip);
        heads.line(window, tip, right);
    } else {
        // Plain heads are translucent, so what is said above about opaque lines does not carry
        // over; the bend stays one joined stroke.
        heads.polyline(window, left, tip, right);
    }
}

// Edges as lines between the node centres with an open arrowhead at the
// target, highlighted ones over the others. In a dense frame the plain
// edges are one-pixel lines without arrowheads: the rasteriser draws those
// in a single cheap pass.
void paint_edges(ui::Window& window, const graph::BoardFrame& frame) {
    const bool dense = frame.edge_detail == graph::FrameDetail::Dense;
    if (dense) {
        // All plain edges go into one path here, without the size limit of StrokeBatch.
        ui::Path lines = ui::Path::stroke(1.0f);
        for (const graph::FrameEdge& e : frame.plain_edges)
            lines.move_to(point(e.line.from)).line_to(point(e.line.to));
        if (!frame.plain_edges.empty())
            window.paint_path(lines, graph_pal::with_alpha(graph_pal::overlay(), 0x88));
    } else {
        // Shafts and heads need a batch each because a path has a single colour, and the heads are
        // a little more opaque.
        StrokeBatch lines(1.2f, graph_pal::with_alpha(graph_pal::overlay(), 0x88));
        StrokeBatch heads(1.2f, graph_pal::with_alpha(graph_pal::overlay(), 0xaa));
        for (const graph::FrameEdge& e : frame.plain_edges) {
            lines.line(window, point(e.line.from), point(e.line.to));
            arrowhead(window, heads, e, false);
        }
        // Both plain batches must be emptied before the highlighted edges begin, or leftover plain
        // strokes would be painted over them.
        lines.flush(window);
        heads.flush(window);
    }
    // Highlighted edges keep their width and arrowheads in a dense frame as well, so the links of
    // interest stay readable there.
    StrokeBatch lit_lines(2.4f, graph_pal::mauve());
    StrokeBatch lit_heads(2.0f, graph_pal::blue());
    for (const graph::FrameEdge& e : frame.highlighted_edges) {
        lit_lines.line(window, point(e.line.from), point(e.line.to));
        arrowhead(window, lit_heads, e, true);
    }
    lit_lines.flush(window);
    lit_heads.flush(window);
}

// Node circles centred on their positions, each with its name below on a
// dark plate where the frame shows the label. Runs of circles without a
// shadow or label between them go to the canvas as one batch.
void paint_nodes(ui::Window& window, const GraphBoard& board, const GraphBoardView& view,
                 const graph::BoardFrame& frame) {
    // A frame node's index is used for the simulation's nodes and for the view's arrays alike, so
    // the frame, the view and the simulation must agree on the order of nodes.
    const auto& nodes = board.simulation.nodes();
    // 12 times 1.25 is 15, so a label plate is 17 high with its padding.
    const float line_height = std::ceil(kTextSize * 1.25f);
    // Each shadow ends the current run of circles, so shadows are kept for frames with full
    // detail.
    const bool shadows = frame.node_detail == graph::FrameDetail::Full;
    const std::vector<ui::BoxShadow> shadow = {{ui::rgba(0x0000001a), {0, 4}, 6, -1},
                                               {ui::rgba(0x0000001a), {0, 2}, 4, -2}};
    ui::TextSystem& text = window.text_system();
    ui::CircleBatch circles;
    auto flush = [&] {
        if (circles.empty()) return;
        window.paint_circles(std::move(circles));
        // A moved-from batch has no state to rely on, so it is replaced by an empty one before
        // more circles are added.
        circles = {};
    };
    for (const graph::FrameNode& d : frame.nodes) {
        const graph::GraphNode2D& node = nodes[d.index];
        const NodeLook look = node_look(view, d.index, node.ghost);
        if (shadows) {
            // Earlier circles have to be on the canvas first: the shadow falls over them and under
            // the circle it belongs to.
            flush();
            const ui::Bounds circle{{d.at.x - d.radius, d.at.y - d.radius},
                                    {2 * d.radius, 2 * d.radius}};
            window.paint_shadows(circle, ui::Corners<float>::all(d.radius), shadow, true);
        }
        circles.add(
            {d.at.x, d.at.y},
            {.radius = d.radius, .fill = look.fill, .border = look.border, .border_width = 2.0f});
        // The circle stays in the batch and is painted with a later flush.
        if (d.label == graph::NodeLabel::Hidden) continue;
        // Puts this node's circle down before its plate, and keeps the painting order of the nodes
        // as the frame lists them.
        flush();
        ui::Font font;
        font.weight = ui::FontWeight{static_cast<uint16_t>(view.focus == d.index ? 700 : 400)};
        // The length is in bytes, not characters, so one run covers the whole name even when it is
        // not ASCII.
        const ui::TextRun run{.len = node.id.size(), .font = font, .color = look.label};
        ui::ShapedLine shaped = text.shape_line(node.id, font, kTextSize, {&run, 1});
        const float width = shaped.width() + 2 * kLabelPadX;
        // Centred under the circle and touching its lower edge. A node at (100, 100) with radius
        // 10 and text 40 wide gets a plate 48 wide, from x 76 to 124, with its top at y 110.
        const ui::Bounds plate{{d.at.x - width / 2, d.at.y + d.radius},
                               {width, line_height + 2 * kLabelPadY}};
        window.paint_quad({plate,
                           ui::Corners<float>::all(4.0f),
                           graph_pal::with_alpha(graph_pal::background(), 0xcc),
                           {},
                           {}});
        window.paint_text(shaped, {plate.origin.x + kLabelPadX, plate.origin.y + kLabelPadY},
                          line_height);
    }
    // Paints the circles added since the last shadow or label; without it they would be missing.
    flush();
}

void paint_board_content(ui::Window& window, const GraphBoard& board, const GraphBoardView& view,
                         const graph::BoardFrame& frame, ui::Point centre) {
    // The order is the stacking: edges run from centre to centre, and the circles painted after
    // them hide their ends. centre and frame must be in the same coordinates, those of the window
    // or those of a picture.
    paint_rings(window, centre, board.zoom);
    paint_edges(window, frame);
    paint_nodes(window, board, view, frame);
}

// While the board pans, its edges and nodes are painted once into a
// picture larger than the area, and the frames that follow only move it;
// otherwise they are painted straight into the window.
void paint_graph(ui::Window& window, GraphBoardState& state,
                 const std::shared_ptr<const GraphBoardView>& view, ui::Bounds bounds) {
    GraphBoard& board = state.graph_board;
    const graph::BoardRect area{bounds.origin.x, bounds.origin.y, bounds.size.width,
                                bounds.size.height};
    // Stored before the paint is chosen and planned. top_bar reads it in a later frame to decide
    // between one row and wrapped buttons.
    board.viewport_bounds = area;
    const graph::PictureTime now = window.app().now();
    const float scale = window.scale_factor();
    // The kept picture is offered as a pointer, null when there is none, and the answer decides
    // whether it is dropped, replaced or shown again.
    const graph::BoardPaint how = graph::choose_board_paint(
        board, view, state.board_picture ? &state.board_picture->picture : nullptr, area, scale,
        now);
    if (how == graph::BoardPaint::Direct) {
        state.board_picture.reset();
        // The board's origin sits in the middle of the area, shifted by the pan. An area of 800 by
        // 600 at (0, 40) with a pan of (30, -10) has its centre at (430, 330).
        const ui::Point c{bounds.origin.x + bounds.size.width * 0.5f + board.pan.x,
                          bounds.origin.y + bounds.size.height * 0.5f + board.pan.y};
        const graph::BoardFrame frame = graph::plan_board_frame(board, *view, area);
        // The mask cuts circles, labels and rings that reach past the area, so that they do not
        // cover the top bar.
        window.with_content_mask(bounds,
                                 [&] { paint_board_content(window, board, *view, frame, c); });
        return;
    }
    if (how == graph::BoardPaint::Repaint) {
        graph::BoardPicture picture = graph::new_board_picture(board, view, area, scale, now);
        // Planned for what the picture covers, not for the visible area, so that there is content
        // ready at the edges when the board moves.
        const graph::BoardFrame frame = graph::plan_picture_frame(board, picture);
        std::shared_ptr<const ui::RenderImage> image = window.paint_picture(
            {picture.covers.width, picture.covers.height}, graph_pal::background(), [&] {
                // Painted in the picture's own coordinates, hence its own centre in place of the
                // window's c.
                paint_board_content(window, board, *view, frame,
                                    point(graph::picture_centre(picture)));
            });
        // Stored last, because the move empties the local picture that the size, the plan and the
        // painting above still read.
        state.board_picture = KeptBoardPicture{std::move(picture), std::move(image)};
    } else if (const graph::BoardPicture& kept = state.board_picture->picture;
               !graph::picture_is_current(kept, board, view)) {
        // A picture behind the layout is painted again when its time is up,
        // even if nothing else asks for a frame by then.
        window.refresh_after(graph::kPictureRefresh - (now - kept.painted_at));
    }
    // A picture is present on both ways to this point: it was just painted, or choose_board_paint
    // was given one to keep. The current pan enters only here, which is why moving the board needs
    // no new picture.
    const graph::BoardRect at = graph::picture_place(state.board_picture->picture, board.pan);
    window.with_content_mask(bounds, [&] {
        window.paint_image(state.board_picture->image, {{at.x, at.y}, {at.width, at.height}});
    });
}

// The reverse of point(), for pointer positions on their way to the board.
graph::BoardPoint board_point(ui::Point p) {
    return {p.x, p.y};
}

}  // namespace

// ---- the board ----

ui::AnyElement render_graph_board(AppWindow& w, Cx& cx) {
    GraphBoard& board = w.graph_view->graph_board;
    // Asking on each frame is enough to start the work, because a landed job asks again by itself.
    settle_graph_board_in_background(w, cx);
    // One view serves the whole frame, so the counts in the bar match the graph below them. The
    // shared pointer keeps it alive until the canvas is painted, even if the board has moved on to
    // a newer one.
    std::shared_ptr<const GraphBoardView> view = board.shared_view();

    // The window state outlives the frame it is painted in.
    GraphBoardState* painted = w.graph_view.get();
    // The callback runs at paint time, when the bounds are known. It holds the view by shared
    // pointer but the state by plain pointer, so the state must not be destroyed before the paint.
    ui::AnyElement drawing = ui::canvas([painted, view](ui::Bounds b, ui::Window& window) {
                                 paint_graph(window, *painted, view, b);
                             })
                                 .absolute()
                                 .inset_0();

    ui::Div area =
        ui::div()
            .id("graph-canvas-viewport")
            .relative()
            .flex_1()
            .w_full()
            .min_h(ui::px(0))
            .overflow_hidden()
            .cursor(ui::CursorStyle::OpenHand)
            .on_scroll_wheel(cx.listener([](AppWindow& self, const ui::ScrollWheelEvent& e,
                                            ui::Window&, Cx& c) {
                // The wheel turned away from the user zooms in.
                const bool lines = e.delta.unit == ui::ScrollDelta::Unit::Lines;
                // The unit is handed on with the amount, because a delta in lines and one in
                // pixels are not the same distance.
                self.graph_view->graph_board.scroll(
                    -e.delta.value.y, lines ? graph::ScrollUnit::Lines : graph::ScrollUnit::Pixels,
                    board_point(e.position));
                // Keeps the wheel from also scrolling an element around the board.
                c.stop_propagation();
                c.notify();
            }))
            .on_mouse_down(
                ui::MouseButton::Left,
                cx.listener([](AppWindow& self, const ui::MouseDownEvent& e, ui::Window&, Cx& c) {
                    // A new frame is asked for only when the board says the press changed
                    // something to show.
                    if (self.graph_view->graph_board.press(board_point(e.position)) ==
                        graph::Redraw::Requested)
                        c.notify();
                }))
            .on_mouse_move(
                cx.listener([](AppWindow& self, const ui::MouseMoveEvent& e, ui::Window&, Cx& c) {
                    // Pointer moves come in large numbers, so those that change nothing must not
                    // each cause a frame.
                    if (self.graph_view->graph_board.pointer_moved(board_point(e.position)) ==
                        graph::Redraw::Requested)
                        c.notify();
                }))
            .on_mouse_up(ui::MouseButton::Left,
                         cx.listener([](AppWindow& self, const ui::MouseUpEvent&, ui::Window&,
                                        Cx& c) { finish_graph_board_press(self, c); }))
            .on_mouse_up_out(ui::MouseButton::Left,
                             cx.listener([](AppWindow& self, const ui::MouseUpEvent&, ui::Window&,
                                            Cx& c) { finish_graph_board_press(self, c); }))
            .child(std::move(drawing));

    // The bar is built now while the graph paints later, so after a resize the choice between one
    // row and wrapping follows the new width with the next frame that is built.
    return ui::div()
        .id("graph-board")
        .size_full()
        .flex_col()
        .bg(graph_pal::background())
        .text_size(ui::px(kTextSize))
        .track_focus(w.graph_view->graph_board_focus)
        .child(top_bar(board, *view, prefers_chinese(w.appearance->locale), cx))
        .child(std::move(area));
}

}  // namespace ombrix::app
