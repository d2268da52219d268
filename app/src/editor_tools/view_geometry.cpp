/*
 * Stateless arithmetic for zoom, scrolling, preview and slides: each function works from its
 * arguments alone, so calls need no order.
 */
#include "editor_tools/view_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace ombrix::app {

ZoomSizes zoomed_font_sizes(float preview, ZoomStep step) {
    if (step == ZoomStep::Reset) return {15, 14};
    // Clamping comes after the step, so at 24 a step up stays at 24, with the editor at 23.
    float p = std::clamp(preview + (step == ZoomStep::Larger ? 1.0f : -1.0f), 12.0f, 24.0f);
    return {p, std::clamp(p - 1, 11.0f, 23.0f)};
}

std::optional<float> top_to_show_caret(float row_y, float line_height, ScrollView view) {
    if (view.height <= 40) return std::nullopt;
    float m = std::max(line_height, 20.0f);
    float top = std::max(view.top, 0.0f);
    // With 20 px rows in a 400 px view the margin is 30; under top 0 a row at 380 ends past 370,
    // so the new top is 30.
    float margin = std::min(1.5f * m, view.height / 4);
    float new_top;
    if (row_y < top + margin) {
        new_top = row_y - margin;
    } else if (row_y + m > top + view.height - margin) {
        new_top = row_y + m + margin - view.height;
    } else {
        return std::nullopt;
    }
    return std::max(new_top, 0.0f);
}

float top_to_reveal_offset(float row_y, float view_height) {
    float head_room = view_height > 40 ? std::max(0.32f * view_height, 72.0f) : 147.2f;
    return std::max(row_y - head_room, 0.0f);
}

std::optional<size_t> split_preview_item(size_t caret, size_t text_length, size_t visible_blocks) {
    if (text_length == 0) return 0;
    if (visible_blocks == 0) return std::nullopt;
    float f = std::min(
        static_cast<float>(std::min(caret, text_length)) / static_cast<float>(text_length), 1.0f);
    // Runs up to visible_blocks itself: halfway through five blocks 2.5 gives 3, and a caret at
    // the end gives 5.
    auto item = static_cast<size_t>(std::lround(f * static_cast<float>(visible_blocks)));
    return std::min(visible_blocks, item);
}

ShownSize shrink_to_fit(ShownSize natural, float max_width, float max_height) {
    if (natural.width <= 0 || natural.height <= 0) return {};
    // Sizes of zero have returned above, so nothing here divides by zero.
    float scale = std::min({1.0f, max_width / natural.width, max_height / natural.height});
    return {natural.width * scale, natural.height * scale};
}

size_t stepped_slide_index(size_t index, size_t count, int64_t step) {
    int64_t last = static_cast<int64_t>(std::max<size_t>(count, 1) - 1);
    // Signed, so that a step back from 0 gives -1 and clamps to 0 instead of wrapping.
    int64_t next = std::min(static_cast<int64_t>(index), last) + step;
    return static_cast<size_t>(std::clamp<int64_t>(next, 0, last));
}

}  // namespace ombrix::app
