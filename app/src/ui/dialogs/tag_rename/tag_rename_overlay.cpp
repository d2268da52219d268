/*
 * Describes the tag rename dialog to the overlay table. The dialog has no flag of its own: it is
 * open while tag_rename_source holds a tag, and closing it resets that value.
 */
#include "ui/dialogs/tag_rename/tag_rename_state.hpp"

#include "ui/app_window.hpp"
#include "ui/overlay_input.hpp"

namespace ombrix::app {

Overlay tag_rename_overlay() {
    return with_input(
        Overlay{
            .id = "tag-rename",
            .is_open = [](const AppWindow& w,
                          const ui::App&) { return w.tag_rename->tag_rename_source.has_value(); },
            .close = [](AppWindow& w, Overlay::Cx&) { w.tag_rename->tag_rename_source.reset(); },
            .render = &render_tag_rename,
            .escape_priority = 13,
            .black_backdrop_alpha = 0x88,
        },
        FocusSlot::TagRenameInput, 5);
}

}  // namespace ombrix::app
