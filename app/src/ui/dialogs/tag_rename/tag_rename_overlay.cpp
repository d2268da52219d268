#include "ui/dialogs/tag_rename/tag_rename_state.hpp"

#include "ui/app_window.hpp"

namespace ombrix::app {

Overlay tag_rename_overlay() {
    return Overlay{
        .id = "tag-rename",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.tag_rename.tag_rename_source.has_value(); },
        .close = [](AppWindow& w, Overlay::Cx&) { w.tag_rename.tag_rename_source.reset(); },
        .render = &render_tag_rename,
        .focus_claim = FocusClaim::Takes,
        .claimed_slot = FocusSlot::TagRenameInput,
        .focus_rank = 5,
        .input = FocusSlot::TagRenameInput,
        .escape_priority = 13,
        .black_backdrop_alpha = 0x88,
    };
}

}  // namespace ombrix::app
