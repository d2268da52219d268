#pragma once

// What a frame paints: a display list of primitives, each with the clip
// and transform it was painted under. The renderer replays it with
// QPainter and, by comparing it with the previous frame's list, repaints
// only what changed.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "ombrix/ui/color.hpp"
#include "ombrix/ui/geometry.hpp"
#include "ombrix/ui/image.hpp"
#include "ombrix/ui/text_system.hpp"

namespace ombrix::ui {

struct PaintQuad {
    Bounds bounds;
    Corners<float> corner_radii;
    std::optional<Rgba> background;
    Edges<float> border_widths;
    Rgba border_color;

    friend bool operator==(const PaintQuad&, const PaintQuad&) = default;
};

// A drop shadow, approximated with layered translucent rounded quads.
struct PaintShadow {
    Bounds bounds;
    Corners<float> corner_radii;
    Rgba color;
    float blur_radius = 0;
    // When the element casting the shadow is opaque, the part under it is
    // never seen and is not painted.
    std::optional<Bounds> cutout;
    Corners<float> cutout_radii;

    friend bool operator==(const PaintShadow&, const PaintShadow&) = default;
};

// A vector path: filled when `stroke_width` is 0, else stroked.
class Path {
public:
    enum class Verb : unsigned char { MoveTo, LineTo, CubicTo, Close };
    struct Command {
        Verb verb;
        Point points[3];
        friend bool operator==(const Command&, const Command&) = default;
    };

    static Path fill() { return Path(0); }
    static Path stroke(float width) { return Path(width); }

    Path& move_to(Point p);
    Path& line_to(Point p);
    Path& cubic_bezier_to(Point control_a, Point control_b, Point to);
    Path& close();
    // Convenience: a polyline through the points.
    Path& polyline(const std::vector<Point>& points);

    float stroke_width() const { return stroke_width_; }
    const std::vector<Command>& commands() const { return commands_; }
    // Covers every point and control point (and half the stroke).
    Bounds bounds() const;
    friend bool operator==(const Path&, const Path&) = default;

private:
    explicit Path(float stroke_width) : stroke_width_(stroke_width) {}
    std::vector<Command> commands_;
    float stroke_width_ = 0;
};

struct PaintPath {
    Path path;
    Rgba color;
    friend bool operator==(const PaintPath&, const PaintPath&) = default;
};

struct PaintText {
    ShapedLine line;
    Point origin;  // top left of the line box
    float line_height = 0;
    float opacity = 1;
    friend bool operator==(const PaintText&, const PaintText&) = default;
};

struct PaintImage {
    std::shared_ptr<const RenderImage> image;
    Bounds bounds;  // where the image is drawn (already fitted)
    Corners<float> corner_radii;
    std::optional<Rgba> tint;  // monochrome icons take this colour
    float opacity = 1;
    friend bool operator==(const PaintImage&, const PaintImage&) = default;
};

// How a circle of a CircleBatch looks: filled, with an even border inside
// its radius (as a PaintQuad rounded all round).
struct CircleLook {
    float radius = 0;
    Rgba fill;
    Rgba border;
    float border_width = 0;
    friend bool operator==(const CircleLook&, const CircleLook&) = default;
};

// Many circles painted as one entry, each over the ones added before it:
// the pixels of one rounded PaintQuad per circle, for a fraction of the
// cost when there are thousands. Circles share their looks, so a batch is
// meant for few looks (the look of a circle is found among them).
class CircleBatch {
public:
    struct Circle {
        Point centre;
        std::uint32_t look = 0;  // index into looks()
        friend bool operator==(const Circle&, const Circle&) = default;
    };

    // Adds a circle over the ones added before.
    void add(Point centre, const CircleLook& look);

    const std::vector<CircleLook>& looks() const { return looks_; }
    const std::vector<Circle>& circles() const { return circles_; }
    bool empty() const { return circles_.empty(); }
    // Covers every circle (empty when there is none).
    Bounds bounds() const { return bounds_; }
    friend bool operator==(const CircleBatch& a, const CircleBatch& b) {
        return a.looks_ == b.looks_ && a.circles_ == b.circles_;
    }

private:
    std::vector<CircleLook> looks_;
    std::vector<Circle> circles_;
    Bounds bounds_;
    std::uint32_t last_look_ = 0;
};

struct PaintCircles {
    // Shared, so a scene copies a batch of thousands as one pointer.
    std::shared_ptr<const CircleBatch> batch;
    friend bool operator==(const PaintCircles& a, const PaintCircles& b) {
        return a.batch == b.batch || (a.batch && b.batch && *a.batch == *b.batch);
    }
};

using Primitive =
    std::variant<PaintQuad, PaintShadow, PaintPath, PaintText, PaintImage, PaintCircles>;

struct DrawOp {
    Primitive primitive;
    Bounds clip;  // window space
    Transform transform;
    Bounds damage;  // window-space area the op can touch
    friend bool operator==(const DrawOp& a, const DrawOp& b) {
        return a.clip == b.clip && a.transform == b.transform && a.primitive == b.primitive;
    }
};

class Scene {
public:
    void clear() { ops_.clear(); }
    void push(DrawOp op) { ops_.push_back(std::move(op)); }
    const std::vector<DrawOp>& ops() const { return ops_; }
    std::vector<DrawOp>& ops() { return ops_; }

private:
    std::vector<DrawOp> ops_;
};

}  // namespace ombrix::ui
