/*
 * Snaps a box's place and size to eighths of a device pixel and keeps one rendered picture for
 * each distinct result, colours and scale included. The whole-pixel part of the place stays out of
 * the key, so equal boxes at different places can share a picture.
 */
#include "ui/boards/drawing/label_box_pictures.hpp"

#include <cmath>

#include "ombrix/drawing/label_box.hpp"
#include "ombrix/ui/pixel_image.hpp"
#include "ombrix/ui/window.hpp"

namespace ombrix::app {

namespace {

constexpr float kSteps = 8.0f;  // places per device pixel

long in_steps(float device_px) {
    return std::lround(device_px * kSteps);
}

// The whole pixel at or before a place in steps, and the steps past it.
std::pair<long, long> split(long steps) {
    const long step = static_cast<long>(kSteps);
    // Rounds down for negative places too, so the remainder stays within 0 to 7: -3 steps become
    // pixel -1 and 5 steps past it.
    long whole = steps >= 0 ? steps / step : -((-steps + step - 1) / step);
    return {whole, steps - whole * step};
}

}  // namespace

void LabelBoxPictures::paint(ui::Window& window, ui::Bounds bounds, uint32_t fill,
                             uint32_t border) {
    const float scale = window.scale_factor();
    // lround has no defined result for infinity or NaN.
    if (bounds.empty() || !std::isfinite(bounds.origin.x) || !std::isfinite(bounds.origin.y)) {
        return;
    }
    const auto [left, past_left] = split(in_steps(bounds.origin.x * scale));
    const auto [top, past_top] = split(in_steps(bounds.origin.y * scale));
    const long width = in_steps(bounds.size.width * scale);
    const long height = in_steps(bounds.size.height * scale);
    const Key key{width, height, past_left, past_top, scale, fill, border};
    auto& picture = pictures_[key];
    if (!picture) {
        // The lookup has already inserted an empty entry, which this count includes. Clearing
        // destroys it and leaves the reference dangling, hence the fresh call.
        if (pictures_.size() > kKept) {
            pictures_.clear();
            return paint(window, bounds, fill, border);
        }
        auto box = drawing::paint_label_box(
            {.width = static_cast<float>(width) / kSteps,
             .height = static_cast<float>(height) / kSteps,
             .radius = kLabelBoxRadius * scale,
             .border = kLabelBoxBorder * scale,
             .fill = fill,
             .border_color = border},
            {static_cast<float>(past_left) / kSteps, static_cast<float>(past_top) / kSteps});
        auto made = ui::image_from_premultiplied_argb(box.width, box.height, box.pixels);
        // The entry stays empty, so the next paint with this key tries again.
        if (!made) return;
        picture = *made;
    }
    const ui::Size size = picture->size();
    window.paint_image(picture,
                       {{static_cast<float>(left) / scale, static_cast<float>(top) / scale},
                        {size.width / scale, size.height / scale}});
}

}  // namespace ombrix::app
