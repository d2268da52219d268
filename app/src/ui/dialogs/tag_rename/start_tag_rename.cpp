// Opening the tag rename dialog for a tag.

#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void start_tag_rename(AppWindow& w, std::string_view tag, ui::Window* window, WindowCx& cx) {
    std::string_view t = core::trim(tag);
    while (t.starts_with('#')) t.remove_prefix(1);
    // A tag of only blanks and "#", such as " ## ", ends here and leaves the dialog's state
    // untouched.
    if (t.empty()) return;
    std::string name(t);
    w.tag_rename.tag_rename_source = name;
    w.update_editor(w.tag_rename.tag_rename_input, cx.app(),
                    [&](MarkdownEditor& e, EditorContext& ecx) {
                        // The content is set before select_all, so the selection covers the whole
                        // new name and typing replaces it.
                        e.set_content(name, ecx);
                        e.select_all(ecx);
                    });
    if (window) w.tag_rename.tag_rename_input.focus.focus(*window);
    cx.notify();
}

}  // namespace ombrix::app
