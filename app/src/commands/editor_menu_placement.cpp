/*
 * Computes the menu's position and height limit from the click, the window size and an estimated
 * menu height.
 */
#include "commands/editor_menu_placement.hpp"

#include <algorithm>

namespace ombrix::app {

EditorMenuPlacement place_editor_menu(float x, float y, float width, float height,
                                      bool has_selection) {
    const float expected = has_selection ? 440.0f : 370.0f;
    EditorMenuPlacement p;
    // With width 800 and x 600, the right edge would be 864, past 788, so left becomes 800 - 264 -
    // 12 = 524.
    p.left = x + kEditorMenuWidth > width - 12 ? std::max(width - kEditorMenuWidth - 12, 8.0f)
                                               : std::max(x, 8.0f);
    p.upwards = y > 0.54f * height || y + expected > height - 20;
    float available = 0;
    if (p.upwards) {
        p.top = std::max(y - expected, 12.0f);
        available = y - p.top;
    } else {
        p.top = std::max(y, 12.0f);
        available = height - p.top - 16;
    }
    p.max_height = std::max(available, 200.0f);
    return p;
}

}  // namespace ombrix::app
