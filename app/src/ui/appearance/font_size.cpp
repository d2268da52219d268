#include "ui/appearance/font_size.hpp"

#include <fmt/format.h>

#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void adjust_font_size(AppWindow& w, FontSizeStep step, ui::Context<AppWindow>& cx) {
    bool reset = step == FontSizeStep::Reset;
    float delta = step == FontSizeStep::Larger ? 1.0f : step == FontSizeStep::Smaller ? -1.0f : 0;
    float preview = reset ? 15.0f : clamp_size(w.appearance.preview_font_size + delta, 12, 24);
    float editor_size = reset ? 14.0f : preview - 1;
    editor_size = clamp_size(editor_size, 11, 23);
    w.appearance.preview_font_size = preview;
    w.update_editor(w.doc.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        e.set_font_size(editor_size, ecx);
    });
    persist_app_state(w);
    bool zh = prefers_chinese(w.appearance.locale);
    set_status(w, fmt::format("{}: {:.0f}px ({}: {:.0f}px)", zh ? "预览字号" : "Preview Font",
                              preview, zh ? "编辑字号" : "Editor Font", editor_size));
    cx.notify();
}

}  // namespace ombrix::app
