#pragma once

// The overlay scrollbars' part of a scrolling element's frame: strips whose
// hitboxes go in after the children (so they are on top), then the thumbs
// and their input, painted over the children.

#include <string_view>

#include "ombrix/ui/scroll.hpp"
#include "ombrix/ui/scrollbar.hpp"
#include "ombrix/ui/window.hpp"

namespace ombrix::ui {

struct ScrollbarHitboxes {
    HitboxId x = kNoHitbox;  // none when that axis does not scroll or its content fits
    HitboxId y = kNoHitbox;
};

// During prepaint, after the children, with the element's hitbox open.
ScrollbarHitboxes prepaint_scrollbars(Window& window, const ScrollHandle& handle, Bounds bounds,
                                      bool scroll_x, bool scroll_y);

// During paint, after the children. The bars show in full while
// `container` (the element's hitbox) is hovered. Tests find each thumb as
// a record "<record_id>:scrollbar-y" / "-x" whose style opacity is the
// bar's.
void paint_scrollbars(Window& window, const ScrollHandle& handle, Bounds bounds,
                      ScrollbarHitboxes strips, HitboxId container, std::string_view record_id);

}  // namespace ombrix::ui
