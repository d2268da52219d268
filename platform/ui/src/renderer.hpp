#pragma once

#include <QtGui/QImage>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ombrix/ui/scene.hpp"

class QPainter;

namespace ombrix::ui {

// Rasterises scenes into a backing image with QPainter. Each call compares
// the scene with the previous one and repaints only the areas where they
// differ (see scene_damage.hpp).
class Renderer {
public:
    // Returns the smallest rectangle holding the repainted areas, in
    // logical pixels (empty when nothing changed).
    Bounds render(const Scene& scene, Size logical_size, float scale, Rgba background);
    const QImage& image() const { return image_; }
    void invalidate() { valid_ = false; }

private:
    void paint_ops(const std::vector<DrawOp>& ops, const Bounds& damage);
    // Paints a small, untransformed circle (a quad rounded all round, with
    // an even border or none) by blending a cached raster of it straight
    // into the backing image within `clip`; false when the quad is not one.
    bool stamp_circle(const PaintQuad& q, const Bounds& clip);
    // A stroke made only of separate straight segments, wider than one device
    // pixel, drawn on the rasteriser's fast line path instead of by outlining
    // the stroke (which costs time in proportion to each line's length, and
    // far more when many lines share one path): flat-ended lines, with a disc
    // on each end when the colour is opaque (the same pixels as round caps).
    // A translucent stroke up to two device pixels wide loses only its caps'
    // half pixel; a wider translucent one is left to the outline (the discs
    // would show through); the discs within `clip` (set on `p`), small ones
    // stamped. False when the path is not drawn here.
    bool stroke_segments(QPainter& p, const Path& path, Rgba color, const Bounds& clip,
                         bool transformed);
    // Paints a shadow of limited size by blending a cached raster of it
    // within `clip`, as stamp_circle does; false when it is too large.
    bool stamp_shadow(const PaintShadow& s, const Bounds& clip);
    // Paints a rounded quad of limited size by blending a cached raster of
    // it within `clip`; false when it is not rounded or too large.
    bool stamp_rounded_quad(const PaintQuad& q, const Bounds& clip);
    // Paints the batch's circles in order within `clip` (set on `p`):
    // small ones stamped, the rest (or all when `transformed`) as quads.
    void paint_circles(QPainter& p, const CircleBatch& batch, const Bounds& clip, bool transformed);

    // Rasters of small circles, by size, colours, border and the position's
    // fraction of a device pixel (in quarters).
    struct Stamp {
        QImage raster;
        const std::uint32_t* pixels = nullptr;  // the raster's
        int stride = 0;                         // pixels per row of `pixels`
        int width = 0;
        // Per row: the pixels to blend are [begin, end), of which
        // [opaque_begin, opaque_end) are opaque and simply copied.
        struct Row {
            int begin, opaque_begin, opaque_end, end;
        };
        std::vector<Row> rows;
    };
    // Where a stamp goes: the device pixel of its top left corner and the
    // quarters of a pixel past it.
    struct StampAt {
        int x = 0, y = 0;
        int quarter_x = 0, quarter_y = 0;
    };
    StampAt stamp_position(Point top_left) const;
    // The stamp of the circle `q` (its bounds' origin ignored) at the given
    // quarters; stays valid until the cache is emptied (stamp_generation_
    // grows then).
    const Stamp& circle_stamp(const PaintQuad& q, int quarter_x, int quarter_y);
    // The stamp of the shadow `s` whose outermost layer starts at
    // `top_left`, at the given quarters; valid until the next call.
    const Stamp& shadow_stamp(const PaintShadow& s, Point top_left, int quarter_x, int quarter_y);
    // The stamp of the quad `q` (its bounds' origin ignored) at the given
    // quarters; valid until the next call.
    const Stamp& quad_stamp(const PaintQuad& q, int quarter_x, int quarter_y);
    // A stamp of the raster (with its pixel of margin all round).
    static Stamp stamp_of(QImage raster);
    void use_stamp_clip(const Bounds& clip);
    // Blends the stamp with its circle's box at device pixel (x, y), within
    // the clip last given to use_stamp_clip.
    void blit_stamp(const Stamp& stamp, int x, int y);
    // Its rows [y0, y1) within raster columns [lo, hi), hi - lo >= 8, eight
    // pixels at a time (on processors that can).
    void blit_rows_eight(const Stamp& stamp, int left, int top, int y0, int y1, int lo, int hi);

    std::unordered_map<std::uint64_t, Stamp> circles_;
    std::unordered_map<std::uint64_t, Stamp> shadows_;
    std::unordered_map<std::uint64_t, Stamp> quads_;
    std::uint64_t stamp_generation_ = 0;
    // The last stamps used, by the low bits of their key: a frame of many
    // circles uses a few looks over and over.
    std::array<std::pair<std::uint64_t, const Stamp*>, 64> recent_stamps_{};
    // The clip of the last stamp, in whole device pixels.
    Bounds stamp_clip_;
    int stamp_x0_ = 0, stamp_y0_ = 0, stamp_x1_ = 0, stamp_y1_ = 0;
    // The backing image's pixels while a frame is painted.
    uchar* target_bits_ = nullptr;
    qsizetype target_stride_ = 0;

    QImage image_;
    std::vector<DrawOp> previous_;
    Size size_;
    float scale_ = 1;
    Rgba background_;
    bool valid_ = false;
};

}  // namespace ombrix::ui
