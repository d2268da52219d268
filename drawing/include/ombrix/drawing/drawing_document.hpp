#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrix/canvas/point.hpp"

namespace ombrix::canvas {
struct CanvasDocument;
}

namespace ombrix::drawing {

// A point in drawing coordinates: unzoomed, unpanned board pixels, y down.
using Point = canvas::Point;

// The kind of a shape and, on the board, the current tool. The values are
// fixed; the names are the file format's.
enum class DrawTool : uint8_t {
    Select = 0,  // selects and moves; makes no shape
    Pen = 1,     // free-hand polyline
    Rect = 2,    // rectangle spanned by the first and last point
    Circle = 3,  // ellipse inscribed in that rectangle
    Line = 4,    // segment from the first to the last point
    Arrow = 5,   // segment with a head at the last point
    Text = 6,    // label anchored at the first point
    Eraser = 7,  // removes shapes; makes no shape
};

// "Select", "Pen", "Rect", "Circle", "Line", "Arrow", "Text", "Eraser".
std::string_view draw_tool_name(DrawTool tool);
// The tool whose name is exactly `name` (case matters); nothing otherwise.
std::optional<DrawTool> draw_tool_from_name(std::string_view name);

// One shape of a drawing. A stored `Select` or `Eraser` shape is read and
// written but never drawn, hit, erased or exported.
struct DrawShape {
    DrawTool tool = DrawTool::Pen;
    std::vector<Point> points;
    uint32_t color = 0xF38BA8;  // 0xRRGGBB; higher bits are ignored when drawing
    float stroke_width = 3.0f;
    std::optional<std::string> text;  // a Text shape's label

    friend bool operator==(const DrawShape&, const DrawShape&) = default;
};

// An axis-aligned box: min x, min y, max x, max y.
struct Box {
    float min_x = 0.0f;
    float min_y = 0.0f;
    float max_x = 0.0f;
    float max_y = 0.0f;

    friend bool operator==(const Box&, const Box&) = default;
};

// How an SVG export fills its background.
enum class DrawingBackground : uint8_t {
    Dark,   // #11111b
    Light,  // #eff1f5
};

// A drawing: its shapes in painting order (later shapes lie on top). Shapes
// have no ids; a shape is addressed by its index.
//
// The document also counts its versions and caches the bounding box of
// every shape for the current version, so hit tests and the eraser skip
// shapes far from the pointer. Code that changes `shapes` in place (moving
// a shape's points, say) calls `mark_changed()` afterwards; adding or
// removing shapes is noticed by itself. Equality compares the shapes only.
struct DrawingDocument {
    std::vector<DrawShape> shapes;

    DrawingDocument() = default;
    explicit DrawingDocument(std::vector<DrawShape> shapes) : shapes(std::move(shapes)) {}

    // The `.draw` file text: a two-space pretty JSON object with the one
    // key "shapes"; each shape with exactly "tool", "points", "color",
    // "stroke_width" and "text" in that order; every array element on a
    // line of its own (the two numbers of a point too); floats in their
    // shortest 32-bit form with a fraction part ("3.0", "120.5"), a
    // non-finite one as null; a missing text as null; no final line break.
    // The empty drawing is the three lines `{`, `  "shapes": []`, `}`.
    // Never fails.
    std::string to_json_pretty() const;

    // The drawing a `.draw` text holds, or an empty drawing when the text is
    // blank or unreadable (`read_drawing_text` tells the cases apart).
    // Never fails.
    static DrawingDocument from_json_or_empty(std::string_view text);

    // A stand-alone SVG picture of the drawing on a filled background, with
    // a 32 px margin around every point and at least 320 × 200 (640 × 400
    // for a drawing without points). Never fails.
    std::string to_svg_with_bg(DrawingBackground background) const;

    // The drawing as a structured canvas: rectangles, ellipses and texts
    // become cards ("draw-node-1", …, one counter for all), lines and
    // arrows become connectors ("draw-edge-1", …) between the cards whose
    // centres lie nearest their two ends, when those differ and at least
    // one card was made before the line. Pen strokes are dropped.
    canvas::CanvasDocument to_canvas_document() const;

    // --- Versions and the box cache ---

    // Starts a new version; the cached boxes are made again when next used.
    void mark_changed() {
        ++version_;
        single_change_.reset();
    }
    // Starts a new version after the shape at `index` alone changed in
    // place: the cached boxes of the others stay. An index out of range is
    // taken as `mark_changed()`.
    void mark_shape_changed(size_t index);
    uint64_t version() const { return version_; }
    // The shape changed in place since `version` when the only change since
    // then was one `mark_shape_changed` of it; none otherwise (several
    // changes, any other kind of change, or none).
    std::optional<size_t> changed_shape_since(uint64_t version) const;

    // `shape_bounding_box` of every shape, for the current version; made on
    // first use after a change (or after the number of shapes changed).
    std::span<const std::optional<Box>> shape_boxes() const;

    // Removes the shape at `index` (the later shapes move up) and returns
    // it, keeping the cached boxes of the others; nothing for an index out
    // of range.
    std::optional<DrawShape> remove_shape(size_t index);

    friend bool operator==(const DrawingDocument& a, const DrawingDocument& b) {
        return a.shapes == b.shapes;
    }

private:
    uint64_t version_ = 0;
    // The shape `mark_shape_changed` named when it made the current version.
    std::optional<size_t> single_change_;
    struct BoxCache {
        uint64_t version = 0;
        bool valid = false;
        std::vector<std::optional<Box>> boxes;
    };
    mutable BoxCache box_cache_;
};

}  // namespace ombrix::drawing
