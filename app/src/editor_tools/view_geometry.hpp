#pragma once

// The arithmetic of the note's view modes: zoom bounds, how far the source
// view scrolls to show a caret or an offset, which preview block the split
// preview shows for a caret, and slide stepping.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ombrix::app {

enum class ZoomStep : uint8_t { Larger, Smaller, Reset };

struct ZoomSizes {
    float preview = 15;  // 12..24
    float editor = 14;   // 11..23, one below the preview
    friend bool operator==(const ZoomSizes&, const ZoomSizes&) = default;
};

// The sizes after one step from the preview size `preview`: one point up
// or down within 12..24, the editor one point below within 11..23; Reset
// gives 15 and 14.
ZoomSizes zoomed_font_sizes(float preview, ZoomStep step);

// The source view's scroll state: its height and how far its content is
// scrolled down (both in px; the height is 40 or less before layout).
struct ScrollView {
    float height = 0;
    float top = 0;
};

// The new top that brings the caret row at `row_y` (`line_height` high)
// into view with a margin of one and a half rows (at most a quarter of the
// view); none when it is in view already or the view is not laid out.
// Never above the text.
std::optional<float> top_to_show_caret(float row_y, float line_height, ScrollView view);

// The top that puts the row at `row_y` near the top of the view: 32 % of
// the height above it (at least 72 px), or 147.2 px before layout; never
// above the text.
float top_to_reveal_offset(float row_y, float view_height);

// The item of the split preview's list to show for a caret: 0 (the top)
// for an empty text, else the caret's share of the text applied to the
// `visible_blocks` items, rounded half away from zero; none without
// visible blocks.
std::optional<size_t> split_preview_item(size_t caret, size_t text_length, size_t visible_blocks);

// An image's shown size: its natural size, shrunk with its aspect kept to
// fit inside `max_width` × `max_height` (never enlarged); 0 × 0 for an
// image without a size.
struct ShownSize {
    float width = 0;
    float height = 0;
    friend bool operator==(const ShownSize&, const ShownSize&) = default;
};
ShownSize shrink_to_fit(ShownSize natural, float max_width, float max_height);

// The slide after a step of `step` from `index` through `count` slides
// (at least one), kept within the first and the last.
size_t stepped_slide_index(size_t index, size_t count, int64_t step);

}  // namespace ombrix::app
