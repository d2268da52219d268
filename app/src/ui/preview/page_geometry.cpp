/*
 * Lays the preview's visible blocks out in one column from their last drawn heights, or an
 * estimate, and picks the blocks near the viewport with spacers for the rest. The geometry is a
 * snapshot, so it must be rebuilt when heights or visible blocks change.
 */
#include "ui/preview/page_geometry.hpp"

namespace ombrix::app {

bool is_virtual_page(const PreviewLayoutCache& layout) {
    return layout.visible.size() > kVirtualPageFrom;
}

PageGeometry page_geometry(const PreviewLayoutCache& layout) {
    PageGeometry g;
    float header = layout.header_height && *layout.header_height > 0 ? *layout.header_height : 60;
    g.blocks_top = kPageTopPadding + header + kPageGap;
    g.heights.reserve(layout.visible.size());
    const std::vector<float>* drawn = layout.block_heights.get();
    for (const VisibleBlock& v : layout.visible) {
        // Drawn heights are indexed by the block's own index, while the result is indexed by
        // position among the visible blocks.
        float h = drawn && v.index < drawn->size() ? (*drawn)[v.index] : 0;
        g.heights.push_back(h > 0 ? h : kEstimatedBlockHeight);
    }
    return g;
}

float PageGeometry::block_top(size_t p) const {
    float y = blocks_top;
    for (size_t q = 0; q < p && q < heights.size(); ++q) y += heights[q] + kPageGap;
    return y;
}

PageWindow PageGeometry::window(float top, float height, float margin) const {
    PageWindow w;
    const size_t n = heights.size();
    float y = blocks_top;
    size_t p = 0;
    // Skips blocks that end above the range; scrolled past the end, both first and last become the
    // block count.
    while (p < n && y + heights[p] < top - margin) {
        y += heights[p] + kPageGap;
        ++p;
    }
    w.first = p;
    // A spacer stands for the blocks before `first` and the gap after them,
    // less the page's own gap after the spacer.
    w.space_before = p > 0 ? y - blocks_top - kPageGap : 0;
    while (p < n && y <= top + height + margin) {
        y += heights[p] + kPageGap;
        ++p;
    }
    w.last = p;
    float rest = 0;
    for (size_t q = p; q < n; ++q) rest += heights[q] + kPageGap;
    // With one block left over, this is exactly its height.
    w.space_after = p < n ? rest - kPageGap : 0;
    return w;
}

}  // namespace ombrix::app
