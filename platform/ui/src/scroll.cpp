/*
 * Works out the scroll offset that brings an item into view, leaving it alone if the item is fully
 * visible; the result isn't limited to the content's range.
 */
#include "ombrix/ui/scroll.hpp"

#include <algorithm>

namespace ombrix::ui {

float scroll_offset_for_item(float offset, float viewport, float top, float bottom,
                             ScrollStrategy strategy) {
    if (top >= offset && bottom <= offset + viewport) return offset;  // fully visible
    switch (strategy) {
        case ScrollStrategy::Top:
            return top;
        case ScrollStrategy::Bottom:
            return bottom - viewport;
        case ScrollStrategy::Center:
            return (top + bottom) / 2 - viewport / 2;
        case ScrollStrategy::Nearest:
            // With offset 100 and viewport 50, an item from 160 to 180 gives 130.
            return top < offset ? top : bottom - viewport;
    }
    return offset;
}

}  // namespace ombrix::ui
