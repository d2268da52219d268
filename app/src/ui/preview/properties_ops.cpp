#include "ui/preview/properties_ops.hpp"

#include <fmt/core.h>

#include <string>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/unicode.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/search/search_ops.hpp"

namespace ombrix::app {

void edit_frontmatter(AppWindow& w, const std::function<void(vault::Frontmatter&)>& edit,
                      ui::Context<AppWindow>& cx) {
    edit(w.doc->frontmatter);
    rewrite_frontmatter_and_save(w, cx);
}

void rewrite_frontmatter_and_save(AppWindow& w, ui::Context<AppWindow>& cx) {
    // Only the keys that changed are written; the rest of the header and
    // the blank lines before the body stay as the user wrote them.
    w.doc->frontmatter_block =
        vault::rewrite_header(w.doc->frontmatter_block.value_or(""), w.doc->frontmatter);
    save_current_note(w, cx);
    cx.notify();
}

void cycle_frontmatter_status(AppWindow& w, ui::Context<AppWindow>& cx) {
    std::optional<std::string> next = w.doc->frontmatter.cycle_status();
    rewrite_frontmatter_and_save(w, cx);
    set_status(w,
               next ? LocalText{fmt::format("状态 → {}", *next), fmt::format("Status → {}", *next)}
                    : LocalText{"已清除 status 属性", "Cleared the status property"});
}

void submit_frontmatter_property(AppWindow& w, ui::Context<AppWindow>& cx) {
    PreviewState& p = *w.preview;
    const std::string typed = w.editor_text(p.property_input, cx.app());
    const std::string_view text = core::trim(typed);
    if (text.empty()) {
        p.show_property_input = false;
        cx.notify();
        return;
    }
    if (size_t colon = text.find(':'); colon != std::string_view::npos) {
        w.doc->frontmatter.set_extra_prop(text.substr(0, colon), text.substr(colon + 1));
    } else {
        w.doc->frontmatter.add_tag(text);
    }
    w.update_editor(p.property_input, cx.app(),
                    [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("", ecx); });
    p.show_property_input = false;
    rewrite_frontmatter_and_save(w, cx);
}

void open_property_input(AppWindow& w, std::string_view text, ui::Window* window,
                         ui::Context<AppWindow>& cx) {
    PreviewState& p = *w.preview;
    p.show_property_input = true;
    w.update_editor(p.property_input, cx.app(),
                    [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(text, ecx); });
    if (window) p.property_input.focus.focus(*window);
    cx.notify();
}

void toggle_property_input(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx) {
    if (w.preview->show_property_input) {
        w.preview->show_property_input = false;
        cx.notify();
        return;
    }
    open_property_input(w, "", window, cx);
}

void search_for_tag(AppWindow& w, std::string_view tag, ui::Window* window,
                    ui::Context<AppWindow>& cx) {
    open_content_search(w, fmt::format("#{}", tag), window, cx);
}

void handle_property_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                 ui::Context<AppWindow>& cx) {
    if (e.is<MarkdownEditorEvent::Submitted>()) submit_frontmatter_property(w, cx);
}

}  // namespace ombrix::app
