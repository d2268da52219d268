// Applying a note template.

#include <fmt/core.h>

#include "i18n/locale.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "note_text/template_text.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/window.hpp"
#include "ombrix/vault/templates.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/templates/templates_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/operations.hpp"
#include "ui/palette/palette_state.hpp"
#include "ui/search/search_state.hpp"

namespace ombrix::app {

void open_template_modal(AppWindow& w, ui::Context<AppWindow>& cx) {
    w.tree->tree_context_menu.reset();
    w.tree->tree_context_target.reset();
    w.search->search_modal_open = false;
    w.command_palette->palette_open = false;
    w.templates->template_modal_open = true;
    cx.notify();
}

namespace {

void create_note_from_template(AppWindow& w, std::string_view content, std::string_view date,
                               std::string_view time, ui::Context<AppWindow>& cx) {
    // The number is used up even when the creation below fails: with new_note_counter at 3 the
    // name ends in 3 and the counter moves on to 4. The pattern is chosen at run time, hence
    // fmt::runtime.
    std::string name = fmt::format(
        fmt::runtime(prefers_chinese(w.appearance->locale) ? "模板笔记 {}" : "Template Note {}"),
        w.tree->new_note_counter++);
    // The note's name doubles as its {{title}}.
    std::string filled = vault::apply_template_variables(content, name, date, time);
    auto created = w.vault.create_file_with_ext(std::nullopt, name, "md", filled);
    if (!created) {
        show_toast(
            w,
            LocalText{fmt::format("创建模板笔记失败: {}", created.error().message()),
                      fmt::format("Failed to create the note: {}", created.error().message())},
            ToastKind::Error, cx);
        return;
    }
    // Indexed before opening, so the graph is rebuilt with the new note in the vault.
    w.graph.index_vault(w.vault);
    open_file_by_path_internal(w, *created, vault::NodeType::Markdown, cx);
}

}  // namespace

void insert_template(AppWindow& w, std::string_view content, ui::Window* window,
                     ui::Context<AppWindow>& cx) {
    // Cleared before the branches below, so the picker is closed whichever way the template is
    // applied.
    w.templates->template_modal_open = false;
    auto now = w.env.now();
    std::string date = now ? core::format_ymd(*now) : std::string("Today");
    std::string time = now ? core::format_hm(*now) : std::string("09:00");
    DocumentState& d = *w.doc;
    if (d.view_kind != ViewKind::Markdown || d.path.empty()) {
        create_note_from_template(w, content, date, time, cx);
        cx.notify();
        return;
    }
    std::string filled = vault::apply_template_variables(content, d.title, date, time);
    // Whether the note already has a header is read before the block below can replace it. The
    // parsed fields and the header text are then replaced together, so they stay in step.
    TemplateMerge merge = merge_template(filled, d.frontmatter_block.has_value());
    if (merge.frontmatter) {
        d.frontmatter = std::move(*merge.frontmatter);
        d.frontmatter_block = std::move(merge.header);
    }
    if (d.is_editing) {
        // The template replaces the selection; with nothing selected, start equals end and it is
        // inserted there.
        w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
            e.apply_text_edit(e.selected_range.start, e.selected_range.end, merge.insert, ecx);
        });
        d.note_dirty = true;
        if (window) d.editor.focus.focus(*window);
    } else {
        // The note's own text stays as written; the template goes after it.
        std::string text = d.raw_text;
        // Starts the template on a new line: "abc" first becomes "abc\n", while "abc\n" or a note
        // of only blanks gets no extra line break.
        if (!core::trim(text).empty() && !text.ends_with('\n')) text.push_back('\n');
        text += merge.insert;
        d.raw_text = std::move(text);
        // The editor, the parsed document and raw_text are all brought to the same text before the
        // save, so source mode and preview agree.
        w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
            e.set_content(d.raw_text, ecx);
        });
        d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
        d.note_dirty = true;
        save_current_note(w, cx);
    }
    cx.notify();
}

}  // namespace ombrix::app
