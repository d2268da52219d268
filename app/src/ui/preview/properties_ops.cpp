/*
 * Every change to the properties first alters the parsed front matter held in `w.doc` and then
 * passes through `rewrite_frontmatter_and_save`, which turns it back into header text and saves,
 * or refuses and parses the old header again. The add row keeps its input and its visible flag in
 * `w.preview`; a Submitted event from that input sends its text down the same path. Callers must
 * therefore edit the parsed front matter before the rewrite, since a refusal discards what they
 * changed.
 */
#include "ui/preview/properties_ops.hpp"

#include <fmt/core.h>

#include <string>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/unreadable_header.hpp"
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

bool rewrite_frontmatter_and_save(AppWindow& w, ui::Context<AppWindow>& cx) {
    DocumentState& d = *w.doc;
    // A header that cannot be read, is not closed or gives a key twice is
    // left to the user: the change is dropped and nothing is written.
    if (d.is_editing) d.raw_text = w.editor_text(d.editor, cx.app());
    // Header and body are held apart, so they are joined here to judge the note's whole text. The
    // body comes from the live editor while editing, because `raw_text` may lag behind it.
    const std::string text = d.frontmatter_block.value_or("") + d.raw_text;
    if (auto refused = vault::header_change_refused(text)) {
        // Parsing the unchanged text again undoes the caller's edit in memory, so the panel shows
        // what the note really holds.
        d.frontmatter = vault::Frontmatter::parse_with_header(text).frontmatter;
        const std::string cause =
            refused->causes().empty() ? refused->message() : refused->causes().front();
        show_toast(
            w,
            LocalText{fmt::format("属性未写入: 笔记的属性区 (front matter) 无法修改，请先修正 ({})",
                                  cause),
                      fmt::format("Properties not written: the note's front matter "
                                  "cannot be changed; fix it first ({})",
                                  cause)},
            ToastKind::Error, cx);
        cx.notify();
        return false;
    }
    // Only the keys that changed are written; the rest of the header and
    // the blank lines before the body stay as the user wrote them.
    w.doc->frontmatter_block =
        vault::rewrite_header(w.doc->frontmatter_block.value_or(""), w.doc->frontmatter);
    const bool saved = save_current_note(w, cx);
    cx.notify();
    return saved;
}

void cycle_frontmatter_status(AppWindow& w, ui::Context<AppWindow>& cx) {
    std::optional<std::string> next = w.doc->frontmatter.cycle_status();
    // A refused rewrite has already reset the status and shown its toast, and a failed save
    // returns false too, so the status text below appears only after a successful write.
    if (!rewrite_frontmatter_and_save(w, cx)) return;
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
    // Without a window the row still opens, but the keyboard focus stays where it was.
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
