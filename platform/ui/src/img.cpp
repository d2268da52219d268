/*
 * Provides three drawable elements: an image that keeps its aspect, an icon tinted with one color,
 * and a canvas that hands its drawing to callbacks. Each asks the window for a layout node and
 * later paints into the bounds it is given. A picture named by a path is looked up in
 * request_layout and kept in image_, so layout has to run before paint. Painting happens between
 * begin_record and end_record, which must stay paired.
 */
#include <algorithm>
#include <functional>

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"

namespace ombrix::ui {

Img::Img(std::string path) : path_(std::move(path)) {}
Img::Img(std::shared_ptr<const RenderImage> image) : image_(std::move(image)) {}
Img img(std::string path) {
    return Img(std::move(path));
}
Img img(std::shared_ptr<const RenderImage> image) {
    return Img(std::move(image));
}

LayoutId Img::request_layout(Window& window) {
    if (!image_ && !path_.empty()) image_ = window.image_for_path(path_);
    // With both sizes fixed by the style the picture cannot influence the layout, so a plain leaf
    // without a measure function is enough.
    if (!style_.width.is_auto() && !style_.height.is_auto())
        return window.request_layout(style_, {});
    Size natural = image_ ? image_->size() : Size{};
    // The low bit is set because LayoutEngine takes a zero key to mean a leaf that must not be
    // cached.
    std::uint64_t key = std::hash<const void*>{}(image_.get()) | 1;
    // Natural size at most: shrunk with the aspect kept to fit the space
    // offered and the element's own maximum width and height, never
    // enlarged. A fractional maximum is taken of the space offered.
    Length max_w = style_.max_width, max_h = style_.max_height;
    float rem = window.rem_size();
    // The values are captured by copy because the function runs later, when the layout is
    // computed.
    return window.request_measured_layout(
        style_, key,
        [natural, max_w, max_h, rem](std::optional<float> kw, std::optional<float> kh,
                                     AvailableSpace aw, AvailableSpace ah) -> Size {
            if (natural.width <= 0 || natural.height <= 0) return {kw.value_or(0), kh.value_or(0)};
            float aspect = natural.width / natural.height;
            if (kw) return {*kw, *kw / aspect};
            if (kh) return {*kh * aspect, *kh};
            // Answering zero for min-content gives the image no automatic minimum, so a flex row
            // may shrink it.
            if (aw.kind == AvailableSpace::Kind::MinContent) return {0, 0};
            auto limit = [rem](AvailableSpace avail, Length max) {
                std::optional<float> space;
                if (avail.is_definite()) space = avail.value;
                float most = space.value_or(1e9f);
                if (auto m = max.resolve(space, rem)) most = std::min(most, *m);
                return std::max(0.0f, most);
            };
            // A 400×200 image offered 100 of width and no definite height gets min(1, 0.25, a huge
            // ratio) = 0.25, so 100×50.
            float scale = std::min(
                {1.0f, limit(aw, max_w) / natural.width, limit(ah, max_h) / natural.height});
            return {natural.width * scale, natural.height * scale};
        });
}

void Img::paint(Bounds bounds, Window& window) {
    window.begin_record("img", path_, bounds, &style_);
    if (image_) {
        float rem = window.rem_size(), w = bounds.size.width;
        Corners<float> radii{style_.corner_radii.top_left.resolve_or_zero(w, rem),
                             style_.corner_radii.top_right.resolve_or_zero(w, rem),
                             style_.corner_radii.bottom_right.resolve_or_zero(w, rem),
                             style_.corner_radii.bottom_left.resolve_or_zero(w, rem)};
        bool faded = style_.opacity < 1;
        // Push and pop depend on the same flag; an unmatched push would fade whatever is painted
        // next.
        if (faded) window.push_opacity(style_.opacity);
        window.paint_image(image_, fit_image(image_->size(), bounds), radii);
        if (faded) window.pop_opacity();
    }
    window.end_record();
}

SvgIcon::SvgIcon(std::string path) : path_(std::move(path)) {}
SvgIcon svg_icon(std::string path) {
    return SvgIcon(std::move(path));
}

LayoutId SvgIcon::request_layout(Window& window) {
    image_ = window.image_for_path(path_);
    return window.request_layout(style_, {});
}

void SvgIcon::paint(Bounds bounds, Window& window) {
    window.begin_record("svg", path_, bounds, &style_);
    // The icon's own text color wins; otherwise it takes the color of the window's current text
    // style.
    Rgba color = style_.text.color ? *style_.text.color : window.text_style().color;
    if (image_) window.paint_image(image_, fit_image(image_->size(), bounds), {}, color);
    window.end_record();
}

Canvas::Canvas(PrepaintFn prepaint, PaintFn paint)
    : prepaint_(std::move(prepaint)), paint_(std::move(paint)) {}
Canvas canvas(Canvas::PaintFn paint) {
    return Canvas(nullptr, std::move(paint));
}
Canvas canvas(Canvas::PrepaintFn prepaint, Canvas::PaintFn paint) {
    return Canvas(std::move(prepaint), std::move(paint));
}

LayoutId Canvas::request_layout(Window& window) {
    return window.request_layout(style_, {});
}

void Canvas::prepaint(Bounds bounds, Window& window) {
    if (prepaint_) prepaint_(bounds, window);
}

void Canvas::paint(Bounds bounds, Window& window) {
    window.begin_record("canvas", {}, bounds, &style_);
    if (paint_) paint_(bounds, window);
    window.end_record();
}

}  // namespace ombrix::ui
