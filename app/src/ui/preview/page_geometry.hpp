#pragma once

// Where the blocks of a long preview page lie, from the heights they had
// when last drawn (an estimate for those never drawn), so that a long note
// builds only the blocks near the viewport.

#include <cstddef>
#include <vector>

#include "ui/preview/preview_model.hpp"
#include "ui/preview/preview_state.hpp"

namespace ombrix::app {

// Pages with more visible blocks than this build only the blocks near the
// viewport; shorter pages build every block.
inline constexpr size_t kVirtualPageFrom = 64;
// Height assumed for a block not drawn yet.
inline constexpr float kEstimatedBlockHeight = 32;
// Page padding above the header and gap between the page's children.
inline constexpr float kPageTopPadding = 32;
inline constexpr float kPageGap = 16;

// Whether the page of this layout builds only the blocks near the viewport.
bool is_virtual_page(const PreviewLayoutCache& layout);

// The run of visible positions to build and the space the others take.
struct PageWindow {
    size_t first = 0;        // first visible position built
    size_t last = 0;         // one past the last built
    float space_before = 0;  // height of the spacer before `first` (0: none)
    float space_after = 0;   // height of the spacer after `last - 1` (0: none)
};

struct PageGeometry {
    // Top of the first block in the page's content, and the height of each
    // visible position.
    float blocks_top = 0;
    std::vector<float> heights;

    // Content offset of the top of visible position `p`.
    float block_top(size_t p) const;
    // The positions overlapping [top - margin, top + height + margin).
    PageWindow window(float top, float height, float margin) const;
};

PageGeometry page_geometry(const PreviewLayoutCache& layout);

}  // namespace ombrix::app
