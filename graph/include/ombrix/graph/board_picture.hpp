#pragma once

// Keeping the painted board between frames. A pan only moves the view over
// nodes and edges that stay where they are, so while the board pans the
// window paints them once into a picture a margin larger than the drawing
// area and then only moves that picture. These decide when a kept picture
// still shows the board, what a new one covers, what is painted into it and
// where it goes on screen.

#include <chrono>
#include <cstdint>
#include <memory>

#include "ombrix/graph/board_frame.hpp"
#include "ombrix/graph/graph_board.hpp"

namespace ombrix::graph {

// A moment, as time since any fixed start (the window's clock).
using PictureTime = std::chrono::nanoseconds;

// A picture reaches this fraction of the drawing area's width (height)
// past its left and right (top and bottom) sides.
inline constexpr float kPictureMargin = 0.25f;
// While the board pans over a layout that still moves (it settles, or a
// sync landed), a kept picture is painted again at most this often.
inline constexpr std::chrono::milliseconds kPictureRefresh{200};

// What a picture of the board shows and where it was painted.
struct BoardPicture {
    // The view it shows: kept alive, so comparing by identity is sound.
    std::shared_ptr<const GraphBoardView> view;
    uint64_t layout_version = 0;
    float zoom = 1.0f;
    float scale = 1.0f;  // device pixels per logical pixel
    BoardRect area;      // the drawing area it was painted for (screen)
    BoardPoint pan;      // the board's pan then
    // The screen rectangle the picture covered then: the area grown by the
    // margin on each side, widened to whole device pixels. Its size is the
    // picture's size in logical pixels.
    BoardRect covers;
    PictureTime painted_at;
};

enum class BoardPaint : uint8_t {
    Direct,   // the frame painted straight into the window, no picture kept
    Kept,     // the kept picture, moved by the pan since it was painted
    Repaint,  // a new picture (new_board_picture), then painted as Kept
};

// Whether the picture shows `view` over the board's layout as it is now
// (wherever the pan has gone since).
bool picture_is_current(const BoardPicture& picture, const GraphBoard& board,
                        const std::shared_ptr<const GraphBoardView>& view);

// How to paint the board this frame, given the picture kept from an
// earlier one (null when none) and the drawing area and scale now:
// - Kept when the kept picture shows this view, layout, zoom and scale for
//   this area and, moved by the pan since, still covers the whole area;
// - Kept too while the board pans and the picture is only behind the
//   layout or view (and still covers the area and fits zoom, scale and
//   area), until kPictureRefresh after it was painted;
// - else Repaint while the board pans, Direct otherwise (a layout that
//   moves every frame, a drag, a zoom or hovering are painted straight).
BoardPaint choose_board_paint(const GraphBoard& board,
                              const std::shared_ptr<const GraphBoardView>& view,
                              const BoardPicture* kept, BoardRect area, float scale,
                              PictureTime now);

// A picture of the board as it is now, seen through `view`, for the
// drawing area `area` at `scale`: it covers the area grown by
// kPictureMargin on each side.
BoardPicture new_board_picture(const GraphBoard& board, std::shared_ptr<const GraphBoardView> view,
                               BoardRect area, float scale, PictureTime now);

// What the picture holds, in the picture's own coordinates (its top left
// at (0, 0)): the frame of the board over the covered rectangle, with
// `limits` grown by the ratio of the covered rectangle to the area so the
// picture is as crowded per pixel as a frame of the area alone.
BoardFrame plan_picture_frame(const GraphBoard& board, const BoardPicture& picture,
                              const BoardFrameLimits& limits = {});

// Where the world's origin lies in the picture's coordinates (the rings
// around the centre go there).
BoardPoint picture_centre(const BoardPicture& picture);

// Where the picture goes on screen with the board's pan at `pan`: its
// covered rectangle moved by the pan since it was painted, the move
// rounded to whole device pixels so the picture's pixels are copied as
// they are.
BoardRect picture_place(const BoardPicture& picture, BoardPoint pan);

}  // namespace ombrix::graph
