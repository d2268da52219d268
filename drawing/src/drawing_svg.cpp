/*
 * Renders a drawing as SVG text into one buffer sized before the first byte is written. The frame
 * is computed from all points, the room is added up shape by shape, and a writer then appends the
 * header, the background and the shapes in list order, so later ones cover earlier ones. The
 * writer relies entirely on that room and does not check it. Any change that lengthens an element
 * or adds a number must therefore be matched in the room calculation.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "ombrix/canvas/float_text.hpp"
#include "ombrix/canvas/xml_escape.hpp"
#include "ombrix/core/large_buffer.hpp"
#include "ombrix/drawing/drawing_document.hpp"

namespace ombrix::drawing {

namespace {

// ---------------------------------------------------------------------------
// Numbers: "{:.1f}" and "{:.0f}" of a float, as `canvas::format_fixed` writes
// them.

// Room a number's text needs: at most 20 characters below 1e15 (the fast
// path of `canvas::format_fixed`), at most 48 for any float.
constexpr double kNarrowLimit = 1e15;
constexpr size_t kWideNumber = 48;
constexpr size_t kNarrowNumber = 20;

size_t number_room(float value) {
    // Infinity and NaN both fail this comparison and so get the wide allowance.
    return std::abs(static_cast<double>(value)) < kNarrowLimit ? kNarrowNumber : kWideNumber;
}

// ---------------------------------------------------------------------------
// The picture's frame: 32 px around every point, at least 320 × 200;
// 640 × 400 at the origin without points.

struct Extent {
    float x = 0.0f;
    float y = 0.0f;
    float w = 640.0f;
    float h = 400.0f;
};

// Points of all tools count, even those of Select and Eraser shapes, which draw nothing.
Extent extent_of(const std::vector<DrawShape>& shapes) {
    bool any = false;
    float min_x = 0.0f, min_y = 0.0f, max_x = 0.0f, max_y = 0.0f;
    for (const DrawShape& shape : shapes) {
        for (const Point& p : shape.points) {
            // The first point sets all four bounds; starting from zero would stretch the frame to
            // the origin.
            if (!any) {
                min_x = max_x = p.x;
                min_y = max_y = p.y;
                any = true;
                continue;
            }
            min_x = std::min(min_x, p.x);
            min_y = std::min(min_y, p.y);
            max_x = std::max(max_x, p.x);
            max_y = std::max(max_y, p.y);
        }
    }
    if (!any) return {};
    // With x from 100 to 150, the frame starts at 68 and 50 + 64 = 114 is raised to 320. The added
    // width goes to the right, as the left edge stays put.
    return {min_x - 32.0f, min_y - 32.0f, std::max(max_x - min_x + 64.0f, 320.0f),
            std::max(max_y - min_y + 64.0f, 200.0f)};
}

// ---------------------------------------------------------------------------
// Writing into a buffer sized up front.

// Room for one shape's element(s) beyond its point list: the longest
// element's fixed text, ten numbers and the colour, and the label escaped
// at worst (six characters per byte).
size_t shape_room(const DrawShape& shape) {
    size_t room = 400 + 10 * kWideNumber;
    // The 2 covers the comma inside a pair and the space between pairs.
    for (const Point& p : shape.points) room += number_room(p.x) + number_room(p.y) + 2;
    if (shape.text) room += shape.text->size() * 6;
    return room;
}

// A write cursor over memory owned by the caller. The caller has to provide enough room for
// everything put through it; `end` gives the position after the last byte written.
class SvgWriter {
public:
    explicit SvgWriter(char* at) : at_(at) {}
    char* end() const { return at_; }

    void put(std::string_view piece) {
        std::memcpy(at_, piece.data(), piece.size());
        at_ += piece.size();
    }
    void num(float value) { fixed(value, 1); }
    void whole(float value) { fixed(value, 0); }
    void color(uint32_t rgb) {
        constexpr char kHex[] = "0123456789abcdef";
        *at_++ = '#';
        // Takes four bits at a time from bit 23 down, so 0xff8000 becomes "#ff8000" with leading
        // zeros kept. Bits above the lower 24 are ignored.
        for (int shift = 20; shift >= 0; shift -= 4) *at_++ = kHex[(rgb >> shift) & 0xF];
    }
    // `name="value"` for a number at one decimal, after a space.
    void attr(std::string_view name, float value) {
        put(" ");
        put(name);
        put("=\"");
        num(value);
        put("\"");
    }
    // Writes pairs as in "1.0,2.0 3.5,4.0", with no space after the last, as the `points`
    // attribute expects.
    void points(std::span<const Point> list) {
        bool first = true;
        for (const Point& p : list) {
            if (!first) put(" ");
            first = false;
            num(p.x);
            put(",");
            num(p.y);
        }
    }

private:
    void fixed(float value, int decimals) {
        // Larger than the 48 characters the longest float takes; the text is copied out before
        // this buffer goes away.
        char buf[64];
        put(canvas::format_fixed(buf, canvas::Fixed{value, decimals}));
    }

    char* at_;
};

void write_shape(SvgWriter& w, const DrawShape& shape) {
    // Must come before `front` and `back`, which are undefined on an empty list.
    if (shape.points.empty()) return;
    // Colours may use all 32 bits, but SVG gets the lower 24: 0x80ff0000 is written as "#ff0000".
    const uint32_t rgb = shape.color & 0xFFFFFFu;
    // Keeps strokes of zero or negative width visible.
    const float width = std::max(shape.stroke_width, 1.0f);
    const Point f = shape.points.front();
    const Point l = shape.points.back();
    // Shared by all stroked elements, so an arrow's shaft and tip get the same colour and width.
    auto stroke = [&] {
        w.put(" stroke=\"");
        w.color(rgb);
        w.put("\" stroke-width=\"");
        w.num(width);
        w.put("\"");
    };
    switch (shape.tool) {
        case DrawTool::Select:
        case DrawTool::Eraser:
            return;
        case DrawTool::Pen:
            w.put("  <polyline fill=\"none\"");
            stroke();
            w.put(" stroke-linecap=\"round\" stroke-linejoin=\"round\" points=\"");
            w.points(shape.points);
            w.put("\" />\n");
            return;
        case DrawTool::Rect:
            w.put("  <rect");
            // The corners may come in any order, while SVG does not allow a negative width or
            // height.
            w.attr("x", std::min(f.x, l.x));
            w.attr("y", std::min(f.y, l.y));
            w.attr("width", std::abs(l.x - f.x));
            w.attr("height", std::abs(l.y - f.y));
            w.put(" fill=\"none\"");
            stroke();
            w.put(" />\n");
            return;
        case DrawTool::Circle:
            w.put("  <ellipse");
            w.attr("cx", (f.x + l.x) / 2.0f);
            w.attr("cy", (f.y + l.y) / 2.0f);
            // SVG does not draw an ellipse with a zero radius, so a flat one is kept at 1.
            w.attr("rx", std::max(std::abs(l.x - f.x) / 2.0f, 1.0f));
            w.attr("ry", std::max(std::abs(l.y - f.y) / 2.0f, 1.0f));
            w.put(" fill=\"none\"");
            stroke();
            w.put(" />\n");
            return;
        case DrawTool::Line:
        case DrawTool::Arrow: {
            w.put("  <line");
            w.attr("x1", f.x);
            w.attr("y1", f.y);
            w.attr("x2", l.x);
            w.attr("y2", l.y);
            stroke();
            w.put(" stroke-linecap=\"round\" />\n");
            if (shape.tool == DrawTool::Line) return;
            // An open "V" at the tip: length w + 12, half-width 0.45 of that.
            const float head = width + 12.0f;
            const float dx = l.x - f.x, dy = l.y - f.y;
            // The floor of 1 prevents a division by zero. When both ends coincide the direction is
            // zero, and both wings fall on the tip.
            const float len = std::max(std::sqrt(dx * dx + dy * dy), 1.0f);
            const float ux = dx / len, uy = dy / len;
            const float nx = -uy, ny = ux;
            const float bx = l.x - head * ux, by = l.y - head * uy;
            // For width 2 and a line from (0,0) to (100,0), the head is 14 long, its base lies at
            // (86,0), and the wings end at (86,6.3) and (86,-6.3).
            const Point wings[] = {{bx + 0.45f * head * nx, by + 0.45f * head * ny},
                                   l,
                                   {bx - 0.45f * head * nx, by - 0.45f * head * ny}};
            w.put("  <polyline fill=\"none\"");
            stroke();
            w.put(" stroke-linecap=\"round\" points=\"");
            w.points(wings);
            w.put("\" />\n");
            return;
        }
        case DrawTool::Text:
            w.put("  <text");
            w.attr("x", f.x);
            // SVG places text by its baseline, so one font size is added to make the point the top
            // of the label.
            w.attr("y", f.y + 16.0f);
            w.put(" fill=\"");
            w.color(rgb);
            w.put("\" font-size=\"16\" font-family=\"sans-serif\">");
            // Escaping keeps characters such as < in a label from being read as markup. Only
            // missing text gets the "Text" fallback; an empty string stays empty.
            w.put(canvas::xml_escape(shape.text ? std::string_view(*shape.text) : "Text"));
            w.put("</text>\n");
            return;
    }
}

}  // namespace

std::string DrawingDocument::to_svg_with_bg(DrawingBackground background) const {
    const Extent e = extent_of(shapes);
    size_t room = 512 + 8 * kWideNumber;
    for (const DrawShape& shape : shapes) room += shape_room(shape);
    std::string out;
    // Lets the text be written straight into the string's storage without filling it with zeros
    // first.
    out.resize_and_overwrite(room, [&](char* buffer, size_t) {
        core::prepare_large_buffer(buffer, room);
        SvgWriter w(buffer);
        w.put("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"");
        w.num(e.x);
        w.put(" ");
        w.num(e.y);
        w.put(" ");
        w.num(e.w);
        w.put(" ");
        w.num(e.h);
        w.put("\" width=\"");
        w.whole(e.w);
        w.put("\" height=\"");
        w.whole(e.h);
        w.put("\">\n  <rect");
        // The background covers exactly the view box, so it needs the frame's own origin, which is
        // often not (0,0).
        w.attr("x", e.x);
        w.attr("y", e.y);
        w.attr("width", e.w);
        w.attr("height", e.h);
        w.put(background == DrawingBackground::Dark ? " fill=\"#11111b\" />\n"
                                                    : " fill=\"#eff1f5\" />\n");
        for (const DrawShape& shape : shapes) write_shape(w, shape);
        w.put("</svg>\n");
        // The room is an upper estimate; the length returned here becomes the string's real size.
        return static_cast<size_t>(w.end() - buffer);
    });
    return out;
}

}  // namespace ombrix::drawing
