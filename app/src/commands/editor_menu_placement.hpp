#pragma once

// Where the note editor's context menu opens: beside the click, kept inside
// the window, upwards when the lower part of the window has no room.

namespace ombrix::app {

inline constexpr float kEditorMenuWidth = 264;

struct EditorMenuPlacement {
    float left = 0;
    float top = 0;
    // Content taller than this scrolls inside the menu.
    float max_height = 0;
    bool upwards = false;
};

// For a right-click at (x, y) in a window of `width` × `height` pixels. The
// menu's expected height is 440 with a selection (more rows), else 370.
// Left: the click, or flush with the right edge less 12 when the menu would
// cross it, never left of 8. It opens upwards when the click lies below
// 54 % of the height or the menu would end within 20 px of the bottom; its
// top is then the click less the expected height (at least 12), else the
// click (at least 12). The height left above or below, but at least 200.
EditorMenuPlacement place_editor_menu(float x, float y, float width, float height,
                                      bool has_selection);

}  // namespace ombrix::app
