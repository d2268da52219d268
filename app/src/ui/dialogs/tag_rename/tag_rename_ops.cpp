/*
 * Carries a tag rename from the opening of the dialog to the rewritten vault. start_tag_rename
 * stores the bare old tag in tag_rename_source, which is also what keeps the dialog open;
 * confirm_tag_rename takes it out again, checks the typed name and rewrites the notes. The order
 * there matters: a pending link rewrite and unsaved edits are dealt with before the tags are
 * rewritten, and the graph, sidebar and open note are refreshed after it.
 */
#include "ui/file_tree/link_rewrite_job.hpp"
#include "ui/dialogs/tag_rename/tag_rename_ops.hpp"
#include "i18n/pick_text.hpp"

#include <fmt/core.h>

#include <algorithm>

#include "i18n/locale.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/window.hpp"
#include "ombrix/vault/tags.hpp"
#include "ui/app_window.hpp"
#include "ui/dialogs/tag_rename/tag_rename_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/editor_sessions.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

// U+3000, the ideographic space, is three bytes in UTF-8, so no single char can match it and it is
// searched for as a string.
bool has_blank_or_hash(std::string_view name) {
    return std::any_of(name.begin(), name.end(),
                       [](char c) {
                           return c == '#' || c == ' ' || c == '\t' || c == '\n' || c == '\r' ||
                                  c == '\v' || c == '\f';
                       }) ||
           name.find("\u3000") != std::string_view::npos;
}

}  // namespace

// Trimming comes first, since a leading blank would hide the "#" from the loop: "  ##work " gives
// "work". The result is a view, so the text behind it must outlive it.
std::string_view bare_tag(std::string_view tag) {
    tag = core::trim(tag);
    while (!tag.empty() && tag.front() == '#') tag.remove_prefix(1);
    return tag;
}

void start_tag_rename(AppWindow& w, std::string_view tag, ui::Window* window,
                      ui::Context<AppWindow>& cx) {
    std::string t(bare_tag(tag));
    if (t.empty()) return;
    w.tag_rename->tag_rename_source = t;
    w.update_editor(w.tag_rename->tag_rename_input, cx.app(),
                    [&](MarkdownEditor& e, EditorContext& ecx) {
                        e.set_content(t, ecx);
                        e.select_all(ecx);
                    });
    if (window) w.tag_rename->tag_rename_input.focus.focus(*window);
    cx.notify();
}

void confirm_tag_rename(AppWindow& w, ui::Context<AppWindow>& cx) {
    // Taking the value out closes the dialog at once, so every return below leaves it closed.
    auto old_tag = std::exchange(w.tag_rename->tag_rename_source, std::nullopt);
    cx.notify();
    if (!old_tag) return;
    std::string typed = w.editor_text(w.tag_rename->tag_rename_input, cx.app());
    std::string new_tag(bare_tag(typed));
    // The comparison is exact, so "work" to "Work" still counts as a rename.
    if (new_tag.empty() || new_tag == *old_tag) return;
    if (has_blank_or_hash(new_tag)) {
        set_status(w, LocalText{fmt::format("标签名不能包含空格或 #: {}", new_tag),
                                fmt::format("A tag name cannot hold spaces or #: {}", new_tag)});
        return;
    }
    // The rewrite reads notes from disk: the open note's edits go there first.
    finish_link_rewrite(w, cx);
    if (w.doc->note_dirty && !save_before_leaving(w, cx)) return;
    size_t count = vault::rename_tag_across_vault(w.vault, *old_tag, new_tag);
    take_rewritten_notes(w);
    w.graph.index_vault(w.vault);
    sync_graph_board(w);
    // The sidebar's tags, tasks and mentions are computed again from the
    // rewritten notes.
    w.right_sidebar->sidebar_data_tab.reset();
    if (w.doc->view_kind == ViewKind::Markdown && !w.doc->path.empty()) reload_open_note(w, cx);
    set_status(
        w, LocalText{fmt::format("标签 #{} → #{}（已更新 {} 篇）", *old_tag, new_tag, count),
                     fmt::format("Tag #{} → #{} ({} notes updated)", *old_tag, new_tag, count)});
}

void handle_tag_rename_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                   ui::Context<AppWindow>& cx) {
    if (e.is<MarkdownEditorEvent::Submitted>()) confirm_tag_rename(w, cx);
}

}  // namespace ombrix::app
