/*
 * Records vector paths as verbs with up to three points and collects circles that share a table of
 * looks. The path builders return the path itself so that calls chain, and its bounds are worked
 * out from the recorded commands on demand. A circle batch instead grows its bounds with each
 * added circle.
 */
#include "ombrix/ui/scene.hpp"

#include <algorithm>

namespace ombrix::ui {

Path& Path::move_to(Point p) {
    commands_.push_back({Verb::MoveTo, {p, {}, {}}});
    return *this;
}

Path& Path::line_to(Point p) {
    // A line needs a starting point, so on an empty path the first point becomes a move.
    if (commands_.empty()) return move_to(p);
    commands_.push_back({Verb::LineTo, {p, {}, {}}});
    return *this;
}

Path& Path::cubic_bezier_to(Point a, Point b, Point to) {
    if (commands_.empty()) move_to(a);
    commands_.push_back({Verb::CubicTo, {a, b, to}});
    return *this;
}

Path& Path::close() {
    commands_.push_back({Verb::Close, {}});
    return *this;
}

Path& Path::polyline(const std::vector<Point>& points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            move_to(points[i]);
        else
            line_to(points[i]);
    }
    return *this;
}

// Counts control points too, so the box can be larger than the curve but never cuts it. Half the
// stroke width is added on each side.
Bounds Path::bounds() const {
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const auto& c : commands_) {
        int n = c.verb == Verb::CubicTo ? 3 : c.verb == Verb::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            const Point& p = c.points[i];
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    float h = stroke_width_ / 2;
    return {{x0 - h, y0 - h}, {x1 - x0 + 2 * h, y1 - y0 + 2 * h}};
}

void CircleBatch::add(Point centre, const CircleLook& look) {
    // Checks the last used look first, so runs of equal circles skip the search. A new look's
    // index is taken before push_back, which may invalidate found.
    if (last_look_ >= looks_.size() || !(looks_[last_look_] == look)) {
        const auto found = std::find(looks_.begin(), looks_.end(), look);
        last_look_ = static_cast<std::uint32_t>(found - looks_.begin());
        if (found == looks_.end()) looks_.push_back(look);
    }
    circles_.push_back({centre, last_look_});
    const float r = std::max(look.radius, 0.0f);
    const Bounds box{{centre.x - r, centre.y - r}, {2 * r, 2 * r}};
    // The first circle sets the box, so the initial bounds don't get merged in.
    bounds_ = circles_.size() == 1 ? box : bounds_.union_with(box);
}

}  // namespace ombrix::ui
