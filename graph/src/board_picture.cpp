#include "ombrix/graph/board_picture.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ombrix::graph {

namespace {

bool rect_holds(BoardRect outer, BoardRect inner) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// A length in logical pixels rounded to whole device pixels.
float whole_device_pixels(float v, float scale) {
    return std::round(v * scale) / scale;
}

BoardPoint shifted(BoardPoint p, BoardPoint by) {
    return {p.x + by.x, p.y + by.y};
}

void shift_edges(std::vector<FrameEdge>& edges, BoardPoint by) {
    for (FrameEdge& e : edges) {
        e.from = shifted(e.from, by);
        e.to = shifted(e.to, by);
        e.line = {shifted(e.line.from, by), shifted(e.line.to, by)};
    }
}

}  // namespace

bool picture_is_current(const BoardPicture& picture, const GraphBoard& board,
                        const std::shared_ptr<const GraphBoardView>& view) {
    return picture.view == view && picture.layout_version == board.layout_version();
}

BoardPaint choose_board_paint(const GraphBoard& board,
                              const std::shared_ptr<const GraphBoardView>& view,
                              const BoardPicture* kept, BoardRect area, float scale,
                              PictureTime now) {
    if (kept && kept->zoom == board.zoom && kept->scale == scale && kept->area == area &&
        rect_holds(picture_place(*kept, board.pan), area)) {
        if (picture_is_current(*kept, board, view)) return BoardPaint::Kept;
        if (board.panning && now - kept->painted_at < kPictureRefresh) return BoardPaint::Kept;
    }
    return board.panning ? BoardPaint::Repaint : BoardPaint::Direct;
}

BoardPicture new_board_picture(const GraphBoard& board, std::shared_ptr<const GraphBoardView> view,
                               BoardRect area, float scale, PictureTime now) {
    scale = scale > 0.0f ? scale : 1.0f;
    // The area grown alike on all sides, widened to whole device pixels:
    // then what is painted into the picture lies on the device pixels'
    // grid as it would in the window, and the picture is copied onto that
    // grid pixel for pixel.
    const float mx = area.width * kPictureMargin;
    const float my = area.height * kPictureMargin;
    const float left = std::floor((area.x - mx) * scale) / scale;
    const float top = std::floor((area.y - my) * scale) / scale;
    const float right = std::ceil((area.x + area.width + mx) * scale) / scale;
    const float bottom = std::ceil((area.y + area.height + my) * scale) / scale;
    return BoardPicture{
        .view = std::move(view),
        .layout_version = board.layout_version(),
        .zoom = board.zoom,
        .scale = scale,
        .area = area,
        .pan = board.pan,
        .covers = {left, top, right - left, bottom - top},
        .painted_at = now,
    };
}

BoardFrame plan_picture_frame(const GraphBoard& board, const BoardPicture& picture,
                              const BoardFrameLimits& limits) {
    // The board is planned over a rectangle of the picture's size around
    // the area's centre (the covered one, up to less than a device pixel
    // of rounding), as over the area, then moved into the picture's
    // coordinates.
    const BoardRect& covers = picture.covers;
    const float area_pixels = std::max(picture.area.width * picture.area.height, 1.0f);
    const float ratio = std::max(covers.width * covers.height / area_pixels, 1.0f);
    auto grow = [ratio](size_t n) {
        return static_cast<size_t>(std::ceil(static_cast<float>(n) * ratio));
    };
    BoardFrameLimits grown = limits;
    grown.dense_edges = grow(limits.dense_edges);
    grown.dense_ink = limits.dense_ink * ratio;
    grown.max_plain_edges = grow(limits.max_plain_edges);
    grown.max_plain_ink = limits.max_plain_ink * ratio;
    grown.dense_nodes = grow(limits.dense_nodes);
    grown.max_plain_labels = grow(limits.max_plain_labels);

    const BoardRect centred{picture.area.x + picture.area.width * 0.5f - covers.width * 0.5f,
                            picture.area.y + picture.area.height * 0.5f - covers.height * 0.5f,
                            covers.width, covers.height};
    BoardFrame frame = plan_board_frame(board, *picture.view, centred, grown);
    const BoardPoint by{-covers.x, -covers.y};
    shift_edges(frame.plain_edges, by);
    shift_edges(frame.highlighted_edges, by);
    for (FrameNode& n : frame.nodes) n.at = shifted(n.at, by);
    return frame;
}

BoardPoint picture_centre(const BoardPicture& picture) {
    return {picture.area.x + picture.area.width * 0.5f + picture.pan.x - picture.covers.x,
            picture.area.y + picture.area.height * 0.5f + picture.pan.y - picture.covers.y};
}

BoardRect picture_place(const BoardPicture& picture, BoardPoint pan) {
    const float dx = whole_device_pixels(pan.x - picture.pan.x, picture.scale);
    const float dy = whole_device_pixels(pan.y - picture.pan.y, picture.scale);
    return {picture.covers.x + dx, picture.covers.y + dy, picture.covers.width,
            picture.covers.height};
}

}  // namespace ombrix::graph
