/*
 * Paints a scene into an image and, while the size, scale and background stay the same, repaints
 * only the areas that changed since the last scene. render finds those areas and paint_ops goes
 * through the drawing operations once for each of them, in scene order. Small circles, rounded
 * quads and shadows are rasterised once per look and quarter-pixel position, kept as stamps and
 * blended straight into the image's pixels; a stamping method returns false when a shape does not
 * qualify, and QPainter draws it instead. Stamping relies on the target pointer and stride set by
 * paint_ops, and on use_stamp_clip being called before blit_stamp.
 */
#include "renderer.hpp"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <immintrin.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "image_internal.hpp"
#include "scene_damage.hpp"
#include "text_internal.hpp"

namespace ombrix::ui {

namespace {

QRectF to_qrect(const Bounds& b) {
    return {b.origin.x, b.origin.y, b.size.width, b.size.height};
}

// Limits each radius to half the shorter side, so neighbouring corners cannot overlap: in a 40×20
// box a radius of 15 becomes 10. The outer max keeps the limit from going negative, which
// std::clamp does not allow.
Corners<float> clamp_radii(Corners<float> r, const Bounds& b) {
    float m = std::max(0.0f, std::min(b.size.width, b.size.height) / 2);
    r.top_left = std::clamp(r.top_left, 0.0f, m);
    r.top_right = std::clamp(r.top_right, 0.0f, m);
    r.bottom_right = std::clamp(r.bottom_right, 0.0f, m);
    r.bottom_left = std::clamp(r.bottom_left, 0.0f, m);
    return r;
}

bool has_radius(const Corners<float>& r) {
    return r.top_left > 0 || r.top_right > 0 || r.bottom_right > 0 || r.bottom_left > 0;
}

// Runs clockwise from the end of the top-left corner. Qt counts angles counter-clockwise from
// three o'clock, hence the sweeps of -90. A corner with radius zero gets no arc, so the lines meet
// in a sharp point.
QPainterPath rounded_path(const Bounds& b, Corners<float> r) {
    r = clamp_radii(r, b);
    QPainterPath p;
    float x = b.left(), y = b.top(), R = b.right(), B = b.bottom();
    p.moveTo(x + r.top_left, y);
    p.lineTo(R - r.top_right, y);
    if (r.top_right > 0)
        p.arcTo(QRectF(R - 2 * r.top_right, y, 2 * r.top_right, 2 * r.top_right), 90, -90);
    p.lineTo(R, B - r.bottom_right);
    if (r.bottom_right > 0)
        p.arcTo(QRectF(R - 2 * r.bottom_right, B - 2 * r.bottom_right, 2 * r.bottom_right,
                       2 * r.bottom_right),
                0, -90);
    p.lineTo(x + r.bottom_left, B);
    if (r.bottom_left > 0)
        p.arcTo(QRectF(x, B - 2 * r.bottom_left, 2 * r.bottom_left, 2 * r.bottom_left), 270, -90);
    p.lineTo(x, y + r.top_left);
    if (r.top_left > 0) p.arcTo(QRectF(x, y, 2 * r.top_left, 2 * r.top_left), 180, -90);
    p.closeSubpath();
    return p;
}

QPainterPath to_qpath(const Path& path) {
    QPainterPath p;
    for (const auto& c : path.commands()) {
        switch (c.verb) {
            case Path::Verb::MoveTo:
                p.moveTo(c.points[0].x, c.points[0].y);
                break;
            case Path::Verb::LineTo:
                p.lineTo(c.points[0].x, c.points[0].y);
                break;
            case Path::Verb::CubicTo:
                p.cubicTo(c.points[0].x, c.points[0].y, c.points[1].x, c.points[1].y, c.points[2].x,
                          c.points[2].y);
                break;
            case Path::Verb::Close:
                p.closeSubpath();
                break;
        }
    }
    return p;
}

// Paints the background first and the border over it. Square boxes are filled as plain rectangles
// with the render hints the painter already has; rounded ones turn anti-aliasing on and leave it
// on.
void paint_quad(QPainter& p, const PaintQuad& q) {
    const Bounds& b = q.bounds;
    if (b.empty()) return;
    // Clamped before anything else, because the inner radii below are worked out by subtracting
    // border widths from the radii really drawn.
    Corners<float> r = clamp_radii(q.corner_radii, b);
    bool rounded = has_radius(r);
    const auto& w = q.border_widths;
    bool border = !q.border_color.is_transparent() &&
                  (w.top > 0 || w.right > 0 || w.bottom > 0 || w.left > 0);
    if (!rounded) {
        if (q.background && !q.background->is_transparent())
            p.fillRect(to_qrect(b), to_qcolor(*q.background));
        if (border) {
            QColor c = to_qcolor(q.border_color);
            if (w.top > 0) p.fillRect(QRectF(b.left(), b.top(), b.size.width, w.top), c);
            if (w.bottom > 0)
                p.fillRect(QRectF(b.left(), b.bottom() - w.bottom, b.size.width, w.bottom), c);
            // The side bars run only between the top and bottom bars, so a translucent border is
            // not blended twice in the corners. A box 100 high with a top of 2 and a bottom of 3
            // gets side bars 95 high, starting 2 down.
            float inner_top = b.top() + w.top, inner_h = b.size.height - w.top - w.bottom;
            if (w.left > 0) p.fillRect(QRectF(b.left(), inner_top, w.left, inner_h), c);
            if (w.right > 0)
                p.fillRect(QRectF(b.right() - w.right, inner_top, w.right, inner_h), c);
        }
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath outer = rounded_path(b, r);
    const bool even = w.top == w.right && w.top == w.bottom && w.top == w.left;
    if (border && even && q.background && q.background->a >= 1 && q.border_color.a >= 1) {
        // An even border, opaque on an opaque box: the outline filled in
        // the border's colour and the inner shape over it, two fills
        // instead of outlining a stroke (which costs several times as much).
        p.fillPath(outer, to_qcolor(q.border_color));
        // A border that takes up the whole box leaves no inner shape, and the fill in the border's
        // colour is then the finished picture.
        Bounds inner = b.inset(w.top);
        if (inner.empty()) return;
        // The inner radius is the outer one less the border width, which keeps the band equally
        // wide round the corner: 8 with a border of 2 gives 6. It stops at zero, a sharp inner
        // corner.
        Corners<float> ir{std::max(0.0f, r.top_left - w.top), std::max(0.0f, r.top_right - w.top),
                          std::max(0.0f, r.bottom_right - w.top),
                          std::max(0.0f, r.bottom_left - w.top)};
        p.fillPath(rounded_path(inner, ir), to_qcolor(*q.background));
        return;
    }
    if (q.background && !q.background->is_transparent())
        p.fillPath(outer, to_qcolor(*q.background));
    if (border) {
        QColor color = to_qcolor(q.border_color);
        if (even) {
            // Even borders: a stroke along the inset outline.
            float h = w.top / 2;
            // A stroke spreads half its width to each side of its path. Moving the path in by half
            // the width keeps the stroke inside the box: a width of 2 and a radius of 8 give an
            // inset of 1 and a radius of 7.
            Corners<float> mid{std::max(0.0f, r.top_left - h), std::max(0.0f, r.top_right - h),
                               std::max(0.0f, r.bottom_right - h),
                               std::max(0.0f, r.bottom_left - h)};
            p.strokePath(rounded_path(b.inset(h), mid), QPen(color, w.top));
        } else {
            // Uneven: the outline minus the inner shape. Sides without a
            // border push the inner shape past the edge, so no hairline is
            // left where the two outlines would meet.
            auto side = [](float width) { return width > 0 ? width : -1.0f; };
            // For a box 100 wide with a left border of 3 and no right border, the inner shape
            // starts at 3 and is 100 - 3 + 1 = 98 wide, ending at 101, one past the right edge.
            Bounds inner{{b.left() + side(w.left), b.top() + side(w.top)},
                         {b.size.width - side(w.left) - side(w.right),
                          b.size.height - side(w.top) - side(w.bottom)}};
            // Each inner corner gives up the wider of the two borders that meet there: a radius of
            // 10 between a top of 2 and a left of 4 becomes 6.
            Corners<float> ir{std::max(0.0f, r.top_left - std::max(w.top, w.left)),
                              std::max(0.0f, r.top_right - std::max(w.top, w.right)),
                              std::max(0.0f, r.bottom_right - std::max(w.bottom, w.right)),
                              std::max(0.0f, r.bottom_left - std::max(w.bottom, w.left))};
            p.fillPath(outer.subtracted(rounded_path(inner, ir)), color);
        }
    }
}

// A transparent picture of `q` painted at its origin, one pixel in from the
// top-left corner and moved by the given quarters of a pixel.
QImage raster_of_quad(const PaintQuad& q, float scale, int width, int height, int quarter_x,
                      int quarter_y) {
    QImage raster(width, height, QImage::Format_ARGB32_Premultiplied);
    raster.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the raster is returned.
        QPainter rp(&raster);
        // The shift comes before the scaling, so it counts in device pixels: quarter 1 puts the
        // shape at 1.25. The spare pixel holds anti-aliased edges, and blit_stamp takes it off
        // again.
        rp.translate(1 + quarter_x / 4.0, 1 + quarter_y / 4.0);
        rp.scale(scale, scale);
        // Only the copy loses its place. The raster then fits the same look wherever it is
        // painted.
        PaintQuad at_origin = q;
        at_origin.bounds.origin = {0, 0};
        paint_quad(rp, at_origin);
    }
    return raster;
}

// Imitates a blur by piling up translucent shapes of decreasing size, so that the colour is
// weakest where only the outermost one reaches.
void paint_shadow(QPainter& p, const PaintShadow& s) {
    if (s.color.is_transparent()) return;
    // The layers blur the edge anyway; anti-aliasing them only costs time.
    p.setRenderHint(QPainter::Antialiasing, false);
    float blur = std::max(0.0f, s.blur_radius);
    // About one layer for every two units of blur, between 2 and 8: a blur of 12 gives 6 layers.
    // Without blur there is one layer with a hard edge.
    int layers = blur <= 0 ? 1 : std::clamp(static_cast<int>(std::ceil(blur / 2)), 2, 8);
    float step = blur / static_cast<float>(layers);
    Rgba c = s.color;
    // The alpha for one layer, chosen so that the whole pile reaches the requested alpha. For 0.5
    // in two layers each gets 1 - √0.5 ≈ 0.293, and 1 - 0.707² is 0.5 again. The cap at 0.999
    // keeps a solid colour from making every layer solid, which would leave no fade.
    c.a = 1 - std::pow(1 - std::min(0.999f, s.color.a), 1.0f / static_cast<float>(layers));
    QColor qc = to_qcolor(c);
    QPainterPath cutout;
    if (s.cutout) cutout = rounded_path(*s.cutout, s.cutout_radii);
    for (int i = 0; i < layers; ++i) {
        // From the outer halo inwards; the layers pile up towards the
        // centre, fading the edge over the blur radius.
        float grow = blur / 2 - step * static_cast<float>(i);
        // With a blur of 8 there are 4 layers in steps of 2, grown by 4, 2, 0 and -2.
        Bounds b = s.bounds.dilate(grow);
        // A negative growth can use up a small shape altogether; the layer is then left out.
        if (b.empty()) continue;
        Corners<float> r = s.corner_radii;
        // The radii grow and shrink with the layer, so the corners of all layers stay about the
        // same centre.
        r.top_left = std::max(0.0f, r.top_left + grow);
        r.top_right = std::max(0.0f, r.top_right + grow);
        r.bottom_right = std::max(0.0f, r.bottom_right + grow);
        r.bottom_left = std::max(0.0f, r.bottom_left + grow);
        QPainterPath layer = rounded_path(b, r);
        if (s.cutout) {
            // Where the cutout lies within the layer both outlines cover the same spot, and the
            // odd-even rule leaves that spot unpainted.
            layer.addPath(cutout);
            layer.setFillRule(Qt::OddEvenFill);
        }
        p.fillPath(layer, qc);
    }
}

// Paints backgrounds, glyphs and decorations in that order, so decorations lie over the letters. A
// line without data paints nothing.
void paint_text(QPainter& p, const PaintText& t) {
    const ShapedLine::Data* d = t.line.data();
    if (!d) return;
    // Centres the text within the line height: a height of 20 with an ascent of 12 and a descent
    // of 4 starts the text 2 below the origin.
    float top = t.origin.y + (t.line_height - (d->ascent + d->descent)) / 2;
    QPointF origin(t.origin.x, top);
    if (t.opacity < 1) p.setOpacity(t.opacity);
    // Backgrounds fill the full line height rather than just the height of the text, so they start
    // at the origin and not at `top`.
    for (const auto& bg : d->backgrounds)
        p.fillRect(QRectF(t.origin.x + bg.x0, t.origin.y, bg.x1 - bg.x0, t.line_height), bg.color);
    for (const auto& g : d->glyphs) {
        p.setPen(g.color);
        p.drawGlyphRun(origin, g.run);
    }
    for (const auto& deco : d->decorations) {
        if (deco.wavy) {
            p.setRenderHint(QPainter::Antialiasing, true);
            QPainterPath wave;
            float y = top + deco.y;
            wave.moveTo(t.origin.x + deco.x0, y);
            // Also the step of the loop below, so the minimum of 1 keeps the loop moving when the
            // thickness is zero.
            float amp = std::max(1.0f, deco.thickness);
            bool up = true;
            // Each turn adds one arc 2 * amp wide, bending up and down by turns, and the last is
            // cut at the end. With amp 1 from 0 to 5 the arcs end at 2, 4 and 5.
            for (float x = deco.x0; x < deco.x1; x += 2 * amp) {
                wave.quadTo(t.origin.x + x + amp, y + (up ? -amp : amp),
                            t.origin.x + std::min(deco.x1, x + 2 * amp), y);
                up = !up;
            }
            p.strokePath(wave, QPen(deco.color, deco.thickness));
        } else {
            p.fillRect(
                QRectF(t.origin.x + deco.x0, top + deco.y, deco.x1 - deco.x0, deco.thickness),
                deco.color);
        }
    }
    // The painter goes on to the next operation, so the opacity is put back to the full value it
    // is taken to have at the start.
    if (t.opacity < 1) p.setOpacity(1);
}

void paint_image(QPainter& p, const PaintImage& img, float device_scale) {
    if (!img.image || img.bounds.empty()) return;
    // The size in device pixels, rounded up so that the raster is not smaller than its place: 10.2
    // units at scale 2 need 21 pixels.
    int w = static_cast<int>(std::ceil(img.bounds.size.width * device_scale));
    int h = static_cast<int>(std::ceil(img.bounds.size.height * device_scale));
    std::optional<std::uint32_t> tint;
    if (img.tint) tint = img.tint->to_u32();
    const auto& impl = img.image->impl();
    const QImage& raster = (impl.svg || tint || true) ? impl.rasterized(w, h, tint) : impl.raster;
    if (img.opacity < 1) p.setOpacity(img.opacity);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (has_radius(img.corner_radii)) {
        // The rounded clip narrows the one set by paint_ops. Restoring brings that clip back,
        // which paint_ops depends on, as it sets the clip again only when it changes.
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setClipPath(rounded_path(img.bounds, img.corner_radii), Qt::IntersectClip);
        p.drawImage(to_qrect(img.bounds), raster);
        p.restore();
    } else {
        p.drawImage(to_qrect(img.bounds), raster);
    }
    if (img.opacity < 1) p.setOpacity(1);
}

// Widens an area outwards to whole device pixels, so that no pixel is repainted in part. At scale
// 2 an extent from 1.3 to 4.1 is 2.6 to 8.2 in pixels, becomes 2 to 9, and comes back as 1.0 to
// 4.5.
Bounds align_to_device(const Bounds& b, float scale) {
    float x0 = std::floor(b.left() * scale) / scale, y0 = std::floor(b.top() * scale) / scale;
    float x1 = std::ceil(b.right() * scale) / scale, y1 = std::ceil(b.bottom() * scale) / scale;
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

// Circles up to this many device pixels across are stamped from a raster.
constexpr float kStampedCircle = 64.0f;
// Circle stamps kept before the cache is emptied. One look counts once for each quarter-pixel
// position it is painted at.
constexpr std::size_t kStampedLooks = 512;
// Shadows up to this many device pixels across either way are stamped too,
// at most this many looks kept (a board of cards casts the same shadow over
// and over).
constexpr float kStampedShadow = 512.0f;
constexpr std::size_t kStampedShadows = 32;
// Rounded quads likewise (a board of cards, a list of buttons).
constexpr float kStampedQuad = 256.0f;
// Counted like the circles: the same quad at another quarter-pixel position takes another place.
constexpr std::size_t kStampedQuads = 96;

// Each of the four bytes of `x` times `a` / 255 (source-over of
// premultiplied colours).
std::uint32_t byte_mul(std::uint32_t x, std::uint32_t a) {
    // Two bytes are multiplied at once, each with 16 bits of room. Adding the product's own high
    // byte and 0x80 before dropping eight bits divides by 255 with rounding: 200 * 128 = 25600,
    // plus 100 and 128, gives 100. The largest sum is 65025 + 254 + 128, below 65536, so nothing
    // carries into the neighbour.
    std::uint32_t t = (x & 0xff00ffU) * a;
    t = (t + ((t >> 8) & 0xff00ffU) + 0x800080U) >> 8;
    t &= 0xff00ffU;
    // The other two bytes. Their results already stand in the high byte of each half, so they are
    // masked in place instead of shifted down.
    x = ((x >> 8) & 0xff00ffU) * a;
    x = (x + ((x >> 8) & 0xff00ffU) + 0x800080U);
    x &= 0xff00ff00U;
    return x | t;
}

// Source-over of `n` premultiplied pixels of `src` onto `dst`.
void blend_one_at_a_time(std::uint32_t* dst, const std::uint32_t* src, int n) {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t s = src[i];
        const std::uint32_t alpha = s >> 24;
        if (alpha == 0) continue;
        // The sum cannot overflow a byte: in a premultiplied pixel no colour exceeds its alpha,
        // and the target adds at most 255 - alpha.
        dst[i] = alpha == 255 ? s : s + byte_mul(dst[i], 255 - alpha);
    }
}

// The same blend, eight pixels at a time with the same arithmetic (so the
// same result), for n >= 8: the last eight pixels are worked out before
// anything is stored and stored last, so a chunk overlapping them does
// not blend a pixel twice.
__attribute__((target("avx2"))) inline __m256i blend_eight(__m256i s, __m256i d) {
    const __m256i low_bytes = _mm256_set1_epi32(0x00ff00ff);
    const __m256i round = _mm256_set1_epi16(0x80);
    // 255 - alpha in both 16-bit halves of each pixel.
    __m256i inv = _mm256_sub_epi32(_mm256_set1_epi32(255), _mm256_srli_epi32(s, 24));
    // Each pixel's factor is doubled into its upper half, because the multiplication below works
    // on 16-bit halves and both need the same factor.
    inv = _mm256_or_si256(inv, _mm256_slli_epi32(inv, 16));
    // The low 16 bits of each product are all of it, since 255 * 255 = 65025 still fits.
    __m256i rb = _mm256_mullo_epi16(_mm256_and_si256(d, low_bytes), inv);
    __m256i ag = _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(d, 8), low_bytes), inv);
    rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), round),
                           8);
    ag = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), round),
                           8);
    // The second pair of bytes goes back to its place before the source is added. A 32-bit
    // addition will do, as premultiplied pixels do not carry from one byte to the next.
    return _mm256_add_epi32(s, _mm256_or_si256(rb, _mm256_slli_epi32(ag, 8)));
}

__attribute__((target("avx2"))) inline void blend_eight_at_a_time(std::uint32_t* dst,
                                                                  const std::uint32_t* src, int n) {
    const auto* s = reinterpret_cast<const __m256i*>(src);
    auto* d = reinterpret_cast<__m256i*>(dst);
    const __m256i last =
        blend_eight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + n - 8)),
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + n - 8)));
    // With n = 20 the loop stores pixels 0 to 15 and the final store covers 12 to 19, replacing 12
    // to 15 with values worked out from the untouched target. With n = 8 the loop does not run.
    for (int i = 0; i < n - 8; i += 8, ++s, ++d)
        _mm256_storeu_si256(d, blend_eight(_mm256_loadu_si256(s), _mm256_loadu_si256(d)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + n - 8), last);
}

// Asked once and remembered. The functions marked for avx2 may be called only when this is true,
// since other processors do not know their instructions.
bool cpu_blends_eight() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Whether the square of side `side` at `top_left` meets `clip` (false when
// a coordinate is not a number).
bool reaches(Point top_left, float side, const Bounds& clip) {
    // Edges that merely touch count as meeting. Callers ask before stamp_position, so far-off
    // coordinates are not converted to int.
    return top_left.x <= clip.right() && top_left.x + side >= clip.left() &&
           top_left.y <= clip.bottom() && top_left.y + side >= clip.top();
}

// The result depends on the order of the values, so a key has to be built in the same order each
// time. The caches compare nothing but keys: whatever changes a stamp's pixels has to be mixed in.
std::uint64_t hash_combine(std::uint64_t seed, std::uint64_t v) {
    return seed ^ (v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

// True means the quad is dealt with, even if nothing had to be painted; false means the caller
// must paint it another way. Only a round quad with an even border qualifies.
bool Renderer::stamp_circle(const PaintQuad& q, const Bounds& clip) {
    const Bounds& b = q.bounds;
    const float d = b.size.width;
    if (d <= 0 || b.size.height != d || d * scale_ > kStampedCircle) return false;
    const Corners<float> r = clamp_radii(q.corner_radii, b);
    const float half = d / 2;
    // The radii are already limited to half the side, so this asks that all four reach that limit,
    // which makes the square a full circle.
    if (r.top_left < half || r.top_right < half || r.bottom_right < half || r.bottom_left < half)
        return false;
    const auto& w = q.border_widths;
    // circle_stamp puts only the top width into its key, so uneven borders must not get that far.
    if (!(w.top == w.right && w.top == w.bottom && w.top == w.left)) return false;
    if (!reaches(b.origin, d, clip)) return true;
    const StampAt at = stamp_position(b.origin);
    use_stamp_clip(clip);
    blit_stamp(circle_stamp(q, at.quarter_x, at.quarter_y), at.x, at.y);
    return true;
}

// Handles a path made purely of separate two-point segments: flat-ended lines, with discs giving
// opaque ones their round ends. Every check comes before the first drawing call, so after a false
// the caller can stroke the whole path without painting anything twice.
bool Renderer::stroke_segments(QPainter& p, const Path& path, Rgba color, const Bounds& clip,
                               bool transformed) {
    const auto& commands = path.commands();
    const float device_width = path.stroke_width() * scale_;
    const bool opaque = color.a >= 1.0f;
    // Lines up to one device pixel wide are left to the general stroke, and so are translucent
    // ones wider than two, which would visibly lack their round ends.
    if (device_width <= 1.0f || (!opaque && device_width > 2.0f)) return false;
    if (commands.empty() || commands.size() % 2 != 0) return false;
    std::vector<QLineF> lines;
    lines.reserve(commands.size() / 2);
    for (std::size_t i = 0; i < commands.size(); i += 2) {
        if (commands[i].verb != Path::Verb::MoveTo || commands[i + 1].verb != Path::Verb::LineTo)
            return false;
        const Point a = commands[i].points[0];
        const Point b = commands[i + 1].points[0];
        lines.emplace_back(a.x, a.y, b.x, b.y);
    }
    const QColor c = to_qcolor(color);
    const float width = path.stroke_width();
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLines(lines.data(), static_cast<int>(lines.size()));
    // Translucent lines get no discs: these overlap the lines, and the overlap would be blended
    // twice and show darker.
    if (!opaque) return true;
    const float r = width / 2;
    // Discs that meet the clip: small ones stamped (as a round quad), the
    // others filled.
    const bool stamped = !transformed && width * scale_ <= kStampedCircle;
    const PaintQuad disc{{{0, 0}, {width, width}}, Corners<float>::all(r), color, {}, {}};
    // One slot per quarter-pixel position. Quarters run from 0 to 4 on both axes, which makes 5 *
    // 5.
    const Stamp* stamps[25] = {};
    std::uint64_t generation = stamp_generation_;
    if (stamped) use_stamp_clip(clip);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    auto draw_disc = [&](QPointF centre) {
        const Point top_left{static_cast<float>(centre.x()) - r,
                             static_cast<float>(centre.y()) - r};
        if (!stamped) {
            // The clip is in untransformed coordinates, so a transformed disc cannot be compared
            // with it and is left to the painter's own clipping.
            if (transformed || reaches(top_left, width, clip)) p.drawEllipse(centre, r, r);
            return;
        }
        if (!reaches(top_left, width, clip)) return;
        const StampAt at = stamp_position(top_left);
        // The slots point into circles_. A changed generation means the cache was emptied and
        // those pointers lead nowhere, so they go before one is used.
        if (generation != stamp_generation_) {
            std::fill(std::begin(stamps), std::end(stamps), nullptr);
            generation = stamp_generation_;
        }
        const Stamp*& stamp = stamps[at.quarter_x * 5 + at.quarter_y];
        // This call may itself empty the cache. The stamp it returns is still good, and the next
        // disc notices the new generation.
        if (!stamp) stamp = &circle_stamp(disc, at.quarter_x, at.quarter_y);
        blit_stamp(*stamp, at.x, at.y);
    };
    // A segment that starts where the last one ended (a polyline drawn
    // piece by piece) shares that end's disc.
    std::optional<QPointF> last_end;
    for (const QLineF& l : lines) {
        // For A to B followed by B to C the discs fall on A, B and C, three instead of four.
        if (last_end != l.p1()) draw_disc(l.p1());
        draw_disc(l.p2());
        last_end = l.p2();
    }
    p.setBrush(Qt::NoBrush);
    return true;
}

// True when the shadow is finished with, including one that is transparent or outside the clip. A
// shadow too large to stamp gives false and goes to paint_shadow.
bool Renderer::stamp_shadow(const PaintShadow& s, const Bounds& clip) {
    if (s.color.is_transparent()) return true;
    // The outermost layer covers everything the shadow paints.
    const Bounds outer = s.bounds.dilate(std::max(0.0f, s.blur_radius) / 2);
    if (outer.size.width * scale_ > kStampedShadow || outer.size.height * scale_ > kStampedShadow)
        return false;
    if (outer.empty() || outer.left() > clip.right() || outer.right() < clip.left() ||
        outer.top() > clip.bottom() || outer.bottom() < clip.top())
        return true;
    // The position is that of the outermost layer, not of the shadow's own bounds; shadow_stamp
    // has to place its raster by the same corner.
    const StampAt at = stamp_position(outer.origin);
    use_stamp_clip(clip);
    blit_stamp(shadow_stamp(s, outer.origin, at.quarter_x, at.quarter_y), at.x, at.y);
    return true;
}

// Looks the shadow up by a key and paints it when missing. The reference lasts only until the
// cache is next emptied, so it is to be used at once.
const Renderer::Stamp& Renderer::shadow_stamp(const PaintShadow& s, Point top_left, int quarter_x,
                                              int quarter_y) {
    // Everything but the place: sizes, radii, blur and colour, and the
    // cutout relative to the shadow.
    auto fixed = [&](float v) {
        // Lengths count in sixteenths of a device pixel, so tiny differences share a stamp: 10.03
        // at scale 2 is 320.96, kept as 321.
        return static_cast<std::uint64_t>(std::llround(v * scale_ * 16.0f));
    };
    std::uint64_t key = hash_combine(fixed(s.bounds.size.width), fixed(s.bounds.size.height));
    for (float v : {s.blur_radius, s.corner_radii.top_left, s.corner_radii.top_right,
                    s.corner_radii.bottom_right, s.corner_radii.bottom_left})
        key = hash_combine(key, fixed(v));
    key = hash_combine(key, s.color.to_u32());
    if (s.cutout) {
        const Bounds& c = *s.cutout;
        for (float v :
             {c.origin.x - s.bounds.origin.x, c.origin.y - s.bounds.origin.y, c.size.width,
              c.size.height, s.cutout_radii.top_left, s.cutout_radii.top_right,
              s.cutout_radii.bottom_right, s.cutout_radii.bottom_left})
            key = hash_combine(key, fixed(v));
    }
    key = hash_combine(key, static_cast<std::uint64_t>(quarter_x * 5 + quarter_y));
    auto it = shadows_.find(key);
    if (it != shadows_.end()) return it->second;
    // A full cache is emptied as a whole, before the new stamp goes in.
    if (shadows_.size() >= kStampedShadows) shadows_.clear();
    const Bounds outer = s.bounds.dilate(std::max(0.0f, s.blur_radius) / 2);
    // The three extra pixels hold the margin on the near side, a shift of up to one pixel, and a
    // margin on the far side.
    QImage raster(static_cast<int>(std::ceil(outer.size.width * scale_)) + 3,
                  static_cast<int>(std::ceil(outer.size.height * scale_)) + 3,
                  QImage::Format_ARGB32_Premultiplied);
    raster.fill(Qt::transparent);
    {
        QPainter rp(&raster);
        rp.translate(1 + quarter_x / 4.0, 1 + quarter_y / 4.0);
        rp.scale(scale_, scale_);
        PaintShadow moved = s;
        // Brings the corner of the outermost layer to the origin. The shadow and its cutout move
        // by the same amount, so the hole stays in its place.
        const Point shift{-top_left.x, -top_left.y};
        moved.bounds = s.bounds.offset(shift);
        if (s.cutout) moved.cutout = s.cutout->offset(shift);
        paint_shadow(rp, moved);
    }
    return shadows_.emplace(key, stamp_of(std::move(raster))).first->second;
}

// Takes the rounded quads that stamp_circle turned down. Square ones and large ones give false and
// are left to paint_quad.
bool Renderer::stamp_rounded_quad(const PaintQuad& q, const Bounds& clip) {
    const Bounds& b = q.bounds;
    if (b.empty() || !has_radius(clamp_radii(q.corner_radii, b))) return false;
    if (b.size.width * scale_ > kStampedQuad || b.size.height * scale_ > kStampedQuad) return false;
    if (b.left() > clip.right() || b.right() < clip.left() || b.top() > clip.bottom() ||
        b.bottom() < clip.top())
        return true;
    const StampAt at = stamp_position(b.origin);
    use_stamp_clip(clip);
    blit_stamp(quad_stamp(q, at.quarter_x, at.quarter_y), at.x, at.y);
    return true;
}

const Renderer::Stamp& Renderer::quad_stamp(const PaintQuad& q, int quarter_x, int quarter_y) {
    auto fixed = [&](float v) {
        return static_cast<std::uint64_t>(std::llround(v * scale_ * 16.0f));
    };
    std::uint64_t key = hash_combine(fixed(q.bounds.size.width), fixed(q.bounds.size.height));
    for (float v : {q.corner_radii.top_left, q.corner_radii.top_right, q.corner_radii.bottom_right,
                    q.corner_radii.bottom_left, q.border_widths.top, q.border_widths.right,
                    q.border_widths.bottom, q.border_widths.left})
        key = hash_combine(key, fixed(v));
    // One more than the largest 32-bit colour stands for having no background, so that case
    // differs from every colour, even from a zero value.
    key = hash_combine(key, q.background ? q.background->to_u32() : 0x100000000ULL);
    key = hash_combine(key, q.border_color.to_u32());
    key = hash_combine(key, static_cast<std::uint64_t>(quarter_x * 5 + quarter_y));
    auto it = quads_.find(key);
    if (it != quads_.end()) return it->second;
    if (quads_.size() >= kStampedQuads) quads_.clear();
    // Three pixels larger than the quad for margins and shift, as for shadows.
    QImage raster = raster_of_quad(
        q, scale_, static_cast<int>(std::ceil(q.bounds.size.width * scale_)) + 3,
        static_cast<int>(std::ceil(q.bounds.size.height * scale_)) + 3, quarter_x, quarter_y);
    return quads_.emplace(key, stamp_of(std::move(raster))).first->second;
}

Renderer::StampAt Renderer::stamp_position(Point top_left) const {
    // Device position split into whole pixels and quarters.
    const float x = top_left.x * scale_;
    const float y = top_left.y * scale_;
    StampAt at;
    at.x = static_cast<int>(std::floor(x));
    at.y = static_cast<int>(std::floor(y));
    // Rounds the fraction to the nearest quarter: 10.6 gives pixel 10 and quarter 2. A position of
    // 10.9 gives quarter 4, a full pixel, which is kept and not carried into at.x; the indices of
    // quarter_x * 5 + quarter_y allow for it.
    at.quarter_x = static_cast<int>((x - static_cast<float>(at.x)) * 4.0f + 0.5f);
    at.quarter_y = static_cast<int>((y - static_cast<float>(at.y)) * 4.0f + 0.5f);
    return at;
}

// Notes for each row where its visible pixels begin and end and where its longest opaque run lies,
// so that blitting can skip and copy. Alphas of 0, 90, 255, 255, 40, 0 give 1, 2, 4, 5. In a fully
// transparent row begin equals end.
Renderer::Stamp Renderer::stamp_of(QImage raster) {
    Stamp stamp;
    for (int row = 0; row < raster.height(); ++row) {
        const auto* px = reinterpret_cast<const std::uint32_t*>(raster.constScanLine(row));
        int begin = 0, end = raster.width();
        while (begin < end && (px[begin] >> 24) == 0) ++begin;
        while (end > begin && (px[end - 1] >> 24) == 0) --end;
        int opaque_begin = begin, opaque_end = begin;
        // The longest opaque run in the row.
        for (int col = begin; col < end;) {
            if ((px[col] >> 24) != 255) {
                ++col;
                continue;
            }
            int run_end = col;
            while (run_end < end && (px[run_end] >> 24) == 255) ++run_end;
            if (run_end - col > opaque_end - opaque_begin) {
                opaque_begin = col;
                opaque_end = run_end;
            }
            // Carries on after the run just measured, so each pixel is passed over only a fixed
            // number of times.
            col = run_end;
        }
        stamp.rows.push_back({begin, opaque_begin, opaque_end, end});
    }
    stamp.raster = std::move(raster);
    // Taken from the raster in its final place. constBits does not detach, so the pointer leads to
    // the very pixels the stamp owns.
    stamp.pixels = reinterpret_cast<const std::uint32_t*>(stamp.raster.constBits());
    // In pixels, whereas the target's stride is in bytes.
    stamp.stride = static_cast<int>(stamp.raster.bytesPerLine() / 4);
    stamp.width = stamp.raster.width();
    return stamp;
}

// Looks first in a small table of recent stamps and then in circles_. Only the diameter, one
// border width, the colours and the quarters make the key; the quad's place is ignored.
const Renderer::Stamp& Renderer::circle_stamp(const PaintQuad& q, int quarter_x, int quarter_y) {
    const float d = q.bounds.size.width;
    const float border = q.border_widths.top;
    std::uint64_t key = static_cast<std::uint64_t>(d * scale_ * 16.0f + 0.5f);
    key = hash_combine(key, static_cast<std::uint64_t>(border * scale_ * 16.0f + 0.5f));
    key = hash_combine(key, q.background ? q.background->to_u32() : 0x100000000ULL);
    key = hash_combine(key, q.border_color.to_u32());
    key = hash_combine(key, static_cast<std::uint64_t>(quarter_x * 5 + quarter_y));
    // The mask picks a slot from the key's low bits, which works only while the table's size is a
    // power of two.
    auto& recent = recent_stamps_[key & (recent_stamps_.size() - 1)];
    if (recent.second && recent.first == key) return *recent.second;
    auto it = circles_.find(key);
    if (it == circles_.end()) {
        if (circles_.size() >= kStampedLooks) {
            circles_.clear();
            // The recent entries point into the cache just emptied, so they are wiped with it.
            // Raising the generation tells stroke_segments and paint_circles to drop the pointers
            // they hold.
            recent_stamps_.fill({});
            ++stamp_generation_;
        }
        const int side = static_cast<int>(std::ceil(d * scale_)) + 3;
        QImage raster = raster_of_quad(q, scale_, side, side, quarter_x, quarter_y);
        it = circles_.emplace(key, stamp_of(std::move(raster))).first;
    }
    recent = {key, &it->second};
    return it->second;
}

// Turns the clip into whole device pixels and keeps it for the following stamps with the same
// clip.
void Renderer::use_stamp_clip(const Bounds& clip) {
    if (clip == stamp_clip_) return;
    stamp_clip_ = clip;
    // Limiting the clip to the image is what keeps blit_stamp from writing outside its pixels, as
    // that method checks only against these four values.
    stamp_x0_ = std::max(static_cast<int>(std::lround(clip.left() * scale_)), 0);
    stamp_y0_ = std::max(static_cast<int>(std::lround(clip.top() * scale_)), 0);
    stamp_x1_ = std::min(static_cast<int>(std::lround(clip.right() * scale_)), image_.width());
    stamp_y1_ = std::min(static_cast<int>(std::lround(clip.bottom() * scale_)), image_.height());
}

void Renderer::blit_stamp(const Stamp& stamp, int x, int y) {
    // The raster has a pixel of margin all round.
    const int left = x - 1;
    const int top = y - 1;
    const int x0 = stamp_x0_;
    const int y0 = std::max(top, stamp_y0_);
    const int x1 = stamp_x1_;
    const int y1 = std::min(top + static_cast<int>(stamp.rows.size()), stamp_y1_);
    // Columns of the raster within the clip.
    const int lo = std::max(0, x0 - left);
    const int hi = std::min(stamp.width, x1 - left);
    if (lo >= hi) return;
    // The wide version needs at least eight columns to work in, so narrower pieces take the loop
    // below.
    if (hi - lo >= 8 && cpu_blends_eight()) {
        blit_rows_eight(stamp, left, top, y0, y1, lo, hi);
        return;
    }
    for (int row = y0; row < y1; ++row) {
        const Stamp::Row& span = stamp.rows[static_cast<std::size_t>(row - top)];
        const int from = std::max(span.begin, lo);
        const int to = std::min(span.end, hi);
        if (from >= to) continue;
        // Shifted by `left`, so that one column number serves for both the target and the stamp.
        auto* dst = reinterpret_cast<std::uint32_t*>(target_bits_ + row * target_stride_) + left;
        const std::uint32_t* src =
            stamp.pixels + static_cast<std::ptrdiff_t>(row - top) * stamp.stride;
        // Splits the row into a soft edge, an opaque middle and another soft edge. For a row of 1,
        // 2, 4, 5 clipped to start at 3, column 3 is copied and column 4 blended. If the clip cuts
        // the middle away, its length is zero.
        const int copy_from = std::clamp(span.opaque_begin, from, to);
        const int copy_to = std::clamp(span.opaque_end, copy_from, to);
        blend_one_at_a_time(dst + from, src + from, copy_from - from);
        std::memcpy(dst + copy_from, src + copy_from,
                    static_cast<std::size_t>(copy_to - copy_from) * sizeof(std::uint32_t));
        blend_one_at_a_time(dst + copy_to, src + copy_to, to - copy_to);
    }
}

// Expects hi - lo to be at least 8, which blit_stamp has checked; without that the widening below
// could not find eight pixels.
__attribute__((target("avx2"))) void Renderer::blit_rows_eight(const Stamp& stamp, int left,
                                                               int top, int y0, int y1, int lo,
                                                               int hi) {
    for (int row = y0; row < y1; ++row) {
        const Stamp::Row& span = stamp.rows[static_cast<std::size_t>(row - top)];
        const int from = std::max(span.begin, lo);
        const int to = std::min(span.end, hi);
        if (from >= to) continue;
        // A short run is widened to eight pixels inside the raster and the
        // clip: its transparent pixels leave the target as it is.
        const int wide_from = std::max(lo, std::min(from, to - 8));
        // For a run from 10 to 13 the start moves back to 5; for one from 1 to 3 it stops at lo =
        // 0 and the end moves out to 8.
        const int wide_to = std::min(hi, std::max(to, wide_from + 8));
        auto* dst = reinterpret_cast<std::uint32_t*>(target_bits_ + row * target_stride_) + left;
        const std::uint32_t* src =
            stamp.pixels + static_cast<std::ptrdiff_t>(row - top) * stamp.stride;
        // The opaque middle needs no copy of its own here: at alpha 255 the target's factor is
        // zero and the source comes out unchanged.
        blend_eight_at_a_time(dst + wide_from, src + wide_from, wide_to - wide_from);
    }
}

// Sets up every look once and then paints the circles in batch order, so that later ones cover
// earlier ones. Looks that cannot be stamped go through paint_quad.
void Renderer::paint_circles(QPainter& p, const CircleBatch& batch, const Bounds& clip,
                             bool transformed) {
    const auto& looks = batch.looks();
    // Per look: the quad it paints, and whether it is stamped.
    struct Look {
        PaintQuad quad;
        bool stamped = false;
        // Stamps by quarter-pixel position, found on first use.
        std::array<const Stamp*, 25> stamps{};
    };
    std::vector<Look> resolved(looks.size());
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const CircleLook& l = looks[i];
        // A negative radius counts as zero here, so it gives an empty quad rather than one turned
        // inside out.
        const float r = std::max(l.radius, 0.0f);
        resolved[i].quad = {{{-r, -r}, {2 * r, 2 * r}},
                            Corners<float>::all(r),
                            l.fill,
                            Edges<float>::all(l.border_width),
                            l.border};
        // Stamps are placed by untransformed positions, so a transform rules them out; so does a
        // diameter above the limit in device pixels.
        resolved[i].stamped = !transformed && r > 0 && 2 * r * scale_ <= kStampedCircle;
    }
    use_stamp_clip(clip);
    std::uint64_t generation = stamp_generation_;
    for (const CircleBatch::Circle& c : batch.circles()) {
        Look& look = resolved[c.look];
        const float r = looks[c.look].radius;
        const Point top_left{c.centre.x - r, c.centre.y - r};
        if (!look.stamped) {
            if (r <= 0) continue;
            PaintQuad q = look.quad;
            q.bounds.origin = top_left;
            // Set afresh for each circle, since paint_quad leaves anti-aliasing on after a rounded
            // shape.
            p.setRenderHint(QPainter::Antialiasing, false);
            paint_quad(p, q);
            continue;
        }
        // Nothing to paint outside the clip (nor at a position that is not
        // a number, or too far away for whole pixels).
        if (!reaches(top_left, 2 * r, clip)) continue;
        const StampAt at = stamp_position(top_left);
        const Stamp*& stamp =
            look.stamps[static_cast<std::size_t>(at.quarter_x * 5 + at.quarter_y)];
        if (!stamp || generation != stamp_generation_) {
            if (generation != stamp_generation_) {
                // The cache was emptied: every stamp found so far is gone.
                for (Look& each : resolved) each.stamps.fill(nullptr);
                generation = stamp_generation_;
            }
            stamp = &circle_stamp(look.quad, at.quarter_x, at.quarter_y);
        }
        blit_stamp(*stamp, at.x, at.y);
    }
}

// Brings the image up to date with the scene and returns the bounds around everything repainted,
// empty when nothing changed.
Bounds Renderer::render(const Scene& scene, Size logical, float scale, Rgba background) {
    const auto& ops = scene.ops();
    Bounds full{{0, 0}, logical};
    // Rounded up so a partly covered last pixel still has room, and at least 1 so an empty size
    // still gives an image: 100.5 at scale 1.5 makes 151.
    int dw = std::max(1, static_cast<int>(std::ceil(logical.width * scale)));
    int dh = std::max(1, static_cast<int>(std::ceil(logical.height * scale)));
    bool full_repaint = !valid_ || logical != size_ || scale != scale_ || background != background_;
    if (full_repaint && (image_.width() != dw || image_.height() != dh)) {
        image_ = QImage(dw, dh, QImage::Format_ARGB32_Premultiplied);
    }
    // With this ratio set, QPainter takes logical coordinates, while the stamps multiply by scale_
    // themselves.
    image_.setDevicePixelRatio(scale);
    std::vector<Bounds> areas;
    if (full_repaint) {
        areas.push_back(full);
    } else {
        // Compares with the operations of the last call, so it must run before previous_ is
        // replaced below.
        areas = scene_damage(previous_, ops);
    }
    size_ = logical;
    scale_ = scale;
    background_ = background;
    valid_ = true;
    previous_ = ops;
    Bounds damage;
    for (const Bounds& area : areas) {
        // Rounding outwards may pass the edge of the logical size, hence the second intersection.
        Bounds aligned = align_to_device(area.intersect(full), scale).intersect(full);
        if (aligned.empty()) continue;
        // Each area is painted by itself, which leaves the pixels between distant changes alone.
        // The stamps read scale_, so it has to be set by now.
        paint_ops(ops, aligned);
        damage = damage.union_with(aligned);
    }
    return damage;
}

void Renderer::paint_ops(const std::vector<DrawOp>& ops, const Bounds& damage) {
    // The raster engine paints straight into the image, so circles can be
    // blended into the same pixels between its calls.
    target_bits_ = image_.bits();
    // A clip that no operation can have, as empty ones are skipped below. The first stamp
    // therefore works its limits out anew, for the present image and scale.
    stamp_clip_ = {{-1, -1}, {0, 0}};
    target_stride_ = image_.bytesPerLine();
    QPainter p(&image_);
    p.setClipRect(to_qrect(damage));
    // In this mode the background replaces the old pixels. Blended over them, a translucent
    // background would let the last frame show through.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(to_qrect(damage), to_qcolor(background_));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    Bounds current_clip = damage;
    Transform current_transform;
    for (const DrawOp& op : ops) {
        if (!op.damage.intersects(damage)) continue;
        Bounds clip = op.clip.intersect(damage);
        if (clip.empty()) continue;
        // The clip and transform are set only when they differ from those in force, which spares
        // painter calls for runs of similar operations.
        if (clip != current_clip || !(op.transform == current_transform)) {
            // The order matters: the clip is in untransformed coordinates, so the old transform
            // goes first and the new one comes after the clip is set.
            p.resetTransform();
            p.setClipRect(to_qrect(clip));
            current_clip = clip;
            current_transform = op.transform;
            if (!op.transform.is_identity())
                p.setTransform(QTransform(op.transform.scale, 0, 0, op.transform.scale,
                                          op.transform.translation.x, op.transform.translation.y));
        }
        // Earlier operations may have left anti-aliasing on, so each starts with it off and turns
        // it on if needed.
        p.setRenderHint(QPainter::Antialiasing, false);
        std::visit(
            [&](const auto& prim) {
                using T = std::decay_t<decltype(prim)>;
                if constexpr (std::is_same_v<T, PaintQuad>) {
                    // Circles are tried first, then rounded quads, and paint_quad takes what both
                    // refuse. A transformed quad goes straight there, because stamps know nothing
                    // of the transform.
                    if (!op.transform.is_identity() ||
                        (!stamp_circle(prim, clip) && !stamp_rounded_quad(prim, clip)))
                        paint_quad(p, prim);
                } else if constexpr (std::is_same_v<T, PaintShadow>) {
                    if (!op.transform.is_identity() || !stamp_shadow(prim, clip))
                        paint_shadow(p, prim);
                } else if constexpr (std::is_same_v<T, PaintPath>) {
                    p.setRenderHint(QPainter::Antialiasing, true);
                    const float width = prim.path.stroke_width();
                    // A stroke width above zero means an outline, otherwise the path is filled. A
                    // false here has drawn nothing, so the general stroke below can take over.
                    if (width > 0 && stroke_segments(p, prim.path, prim.color, clip,
                                                     !op.transform.is_identity())) {
                        // drawn as lines and end discs
                    } else if (width > 0) {
                        QPen pen(to_qcolor(prim.color), width, Qt::SolidLine, Qt::RoundCap,
                                 Qt::RoundJoin);
                        p.strokePath(to_qpath(prim.path), pen);
                    } else {
                        p.fillPath(to_qpath(prim.path), to_qcolor(prim.color));
                    }
                } else if constexpr (std::is_same_v<T, PaintText>) {
                    paint_text(p, prim);
                } else if constexpr (std::is_same_v<T, PaintCircles>) {
                    if (prim.batch)
                        paint_circles(p, *prim.batch, clip, !op.transform.is_identity());
                } else if constexpr (std::is_same_v<T, PaintImage>) {
                    // The transform's scale is included, so an enlarged picture is rasterised at
                    // the size it takes up on the device.
                    paint_image(p, prim, scale_ * op.transform.scale);
                }
            },
            op.primitive);
    }
}

}  // namespace ombrix::ui
