// The window's own key handler: keys that no focused element consumed.
// Escape closes menus and dialogs one at a time, Enter confirms a pending
// folder delete, the presentation takes its paging keys, and the
// application's chords map to window operations. Chords whose feature the
// window does not have yet are taken (so they reach nothing else) and do
// nothing.

#include <algorithm>

#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui_helpers/note_text.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

bool is_source_view(const AppWindow& w) {
    return w.view_kind == 0 && w.is_editing;
}
bool is_preview_view(const AppWindow& w) {
    return w.view_kind == 0 && !w.is_editing && !w.show_graph_view;
}

bool has_editor_selection(const AppWindow& w, const ui::App& app) {
    const MarkdownEditor& e = w.editor.entity.read(app);
    return e.selected_range.start < e.selected_range.end;
}

void wrap_in_editor(AppWindow& w, std::string_view prefix, std::string_view suffix,
                    std::string_view placeholder, Cx& cx) {
    w.update_editor(w.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        e.wrap_selection(prefix, suffix, placeholder, ecx);
    });
}

// Escape: context menus first, then the editor's transient state, then one
// dialog. True when focus should be placed again.
bool handle_escape(AppWindow& w, Cx& cx) {
    if (w.tree_context_menu || w.editor_context_menu || w.preview_context_menu ||
        w.tab_context_menu || w.hover_preview) {
        w.tree_context_menu.reset();
        w.tree_context_target.reset();
        w.editor_context_menu.reset();
        w.preview_context_menu.reset();
        w.tab_context_menu.reset();
        w.hover_preview.reset();
        return false;
    }
    if (w.editor.entity.read(cx.app()).completion_active) {
        w.editor.entity.update(cx.app(), [](MarkdownEditor& e, ui::Context<MarkdownEditor>& ecx) {
            e.completion_active = false;
            ecx.notify();
        });
        w.completion_selected = 0;
        return false;
    }
    if (w.find_bar_open) {
        w.find_bar_open = false;
        w.find_matches.clear();
        w.find_match_index = 0;
        w.editor.entity.update(cx.app(), [](MarkdownEditor& e, ui::Context<MarkdownEditor>& ecx) {
            e.match_ranges.clear();
            e.active_match.reset();
            ecx.notify();
        });
        return true;
    }
    if (w.preview_dragging || w.preview_text_selection) {
        w.preview_selection_start.reset();
        w.preview_selection_end.reset();
        w.preview_dragging = false;
        w.preview_text_selection.reset();
        return false;
    }
    // One dialog per Escape, in this order.
    if (w.delete_target) {
        w.delete_target.reset();
    } else if (w.rename_target) {
        w.rename_target.reset();
    } else if (w.move_target) {
        w.move_target.reset();
    } else if (w.tag_rename_source) {
        w.tag_rename_source.reset();
    } else if (w.search_modal_open) {
        w.search_modal_open = false;
    } else if (w.palette_open) {
        w.palette_open = false;
    } else if (w.quick_capture_open) {
        w.quick_capture_open = false;
    } else if (w.template_modal_open) {
        w.template_modal_open = false;
    } else if (w.settings_open) {
        w.settings_open = false;
    } else if (w.show_property_input) {
        w.show_property_input = false;
    } else if (w.vault_switcher_open) {
        w.vault_switcher_open = false;
    } else if (w.trash_modal_open) {
        w.trash_modal_open = false;
    } else if (w.stats_modal_open) {
        w.stats_modal_open = false;
    } else if (w.snapshot_modal_open) {
        w.snapshot_modal_open = false;
    } else if (w.plugin_preferences_open) {
        w.plugin_preferences_open = false;
    } else if (w.marketplace_open) {
        w.marketplace_open = false;
    } else if (w.slides_open) {
        w.slides_open = false;
    } else if (w.shortcuts_open) {
        w.shortcuts_open = false;
    } else if (w.password_dialog_open) {
        w.password_dialog_open = false;
    }
    return true;
}

void open_search(AppWindow& w, std::string_view query, std::optional<bool> names_only,
                 std::optional<bool> grouped, ui::Window& window, Cx& cx) {
    if (names_only) w.search_file_names_only = *names_only;
    if (grouped) w.search_grouped = *grouped;
    w.open_search_modal_with_query(query, std::nullopt, &window, cx);
}

// The shortcut chords; true when the key was one of them.
bool handle_chord(AppWindow& w, const ui::Keystroke& k, ui::Window& window, Cx& cx) {
    const auto& m = k.modifiers;
    const bool mod = m.control || m.platform;
    const std::string& key = k.key;

    if (key == "f1") {
        w.open_command_palette(&window, cx);
        return true;
    }
    if (!mod) return false;
    const bool shift = m.shift;

    if (key == "p" && shift) {
        w.open_command_palette(&window, cx);
    } else if ((key == "p" || key == "o") && !shift) {
        open_search(w, "", true, false, window, cx);
    } else if (key == "o") {
        open_search(w, "@", std::nullopt, std::nullopt, window, cx);
    } else if (key == "f" && shift) {
        open_search(w, "", false, true, window, cx);
    } else if (key == "f") {
        // The in-note find bar arrives with find and replace.
    } else if (key == "g" && !shift) {
        open_search(w, ":", std::nullopt, std::nullopt, window, cx);
    } else if (key == "k") {
        if (is_source_view(w) && has_editor_selection(w, cx.app())) {
            wrap_in_editor(w, "[", "](https://)", "链接文字", cx);
        } else {
            w.open_command_palette(&window, cx);
        }
    } else if (key == "a" && shift) {
        // Asking the agent arrives with the agent panel.
    } else if (key == "a") {
        if (!is_preview_view(w)) return false;
        w.select_all_preview(cx);
    } else if (key == "c" && !shift) {
        if (!is_preview_view(w)) return false;
        // Copying from the preview arrives with the preview.
    } else if (key == "b" && !m.alt) {
        if (is_source_view(w) && has_editor_selection(w, cx.app())) {
            wrap_in_editor(w, "**", "**", "加粗文本", cx);
        } else {
            w.left_sidebar_open = !w.left_sidebar_open;
        }
    } else if (key == "b") {
        w.right_sidebar_open = !w.right_sidebar_open;
    } else if (key == "\\" && !shift) {
        w.left_sidebar_open = !w.left_sidebar_open;
    } else if ((key == "\\" || key == "|") && shift) {
        w.right_sidebar_open = !w.right_sidebar_open;
    } else if (key == "i" && shift) {
        w.open_quick_capture(&window, cx);
    } else if (key == "i") {
        if (!is_source_view(w)) return false;
        wrap_in_editor(w, "*", "*", "斜体文本", cx);
    } else if (key == "e" && shift) {
        w.reveal_active_file_in_tree(cx);
    } else if (key == "e") {
        w.toggle_edit_mode(&window, cx);
    } else if ((key == "j" && !shift) || ((key == "`" || key == "~") && m.control)) {
        // The terminal drawer arrives with the terminal.
    } else if (key == "s" && !shift) {
        w.save_current_note(cx);
    } else if (key == "t") {
        w.template_modal_open = true;
        w.tree_context_menu.reset();
        w.tree_context_target.reset();
        w.search_modal_open = false;
        w.palette_open = false;
    } else if (key == "x" && shift) {
        w.marketplace_open = !w.marketplace_open;
    } else if (key == ",") {
        w.settings_open = !w.settings_open;
    } else if (key == "?" || (key == "/" && shift)) {
        w.open_shortcuts_modal(cx);
    } else if (key == "=" || key == "+") {
        w.adjust_font_size(false, 1, cx);
    } else if (key == "-") {
        w.adjust_font_size(false, -1, cx);
    } else if (key == "0" && !shift) {
        w.adjust_font_size(true, 0, cx);
    } else if ((key == "d" || key == "j" || key == "n" || key == "w" || key == "[" || key == "]") &&
               !shift) {
        // Daily notes, new notes, tabs and history arrive with their features.
    } else if ((key == "r" || key == "s" || key == "[" || key == "]") && shift) {
        // Random note, share card and tab stepping arrive with their features.
    } else if (key == "{" || key == "}" || (key.size() == 1 && key[0] >= '1' && key[0] <= '9')) {
        // Tab stepping and switching arrive with the tab strip.
    } else if ((key == "left" || key == "right") && m.alt) {
        // Tab stepping and moving arrive with the tab strip.
    } else {
        return false;
    }
    cx.notify();
    return true;
}

}  // namespace

void AppWindow::step_slide(int step, Cx& cx) {
    auto slides = split_markdown_slides(raw_text);
    long last = static_cast<long>(std::max<size_t>(slides.size(), 1)) - 1;
    long index = std::min<long>(static_cast<long>(slide_index), last) + step;
    slide_index = static_cast<size_t>(std::clamp<long>(index, 0, last));
    cx.notify();
}

void AppWindow::select_all_preview(Cx& cx) {
    if (document.blocks.empty()) return;
    preview_selection_start = 0;
    preview_selection_end = document.blocks.size() - 1;
    cx.notify();
}

void AppWindow::open_shortcuts_modal(Cx& cx) {
    shortcuts_open = true;
    shortcut_filter.clear();
    update_editor(shortcut_filter_input, cx.app(),
                  [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("", ecx); });
    cx.notify();
}

bool AppWindow::handle_key_down(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx) {
    const ui::Keystroke& k = event.keystroke;
    const bool mod = k.modifiers.control || k.modifiers.platform;

    if (k.key == "escape") {
        if (handle_escape(*this, cx)) sync_window_focus(window);
        cx.notify();
        return true;
    }
    if (k.key == "enter" && !mod && delete_target) {
        // Deleting arrives with the file operations; until then the
        // confirmation stays open and nothing is removed.
        sync_window_focus(window);
        cx.notify();
        return true;
    }
    if (slides_open && !mod) {
        const std::string& key = k.key;
        if (key == "f") {
            slides_fullscreen = !slides_fullscreen;
            cx.notify();
            return true;
        }
        if (key == "up" || key == "left" || key == "pageup") {
            step_slide(-1, cx);
            return true;
        }
        if (key == "down" || key == "right" || key == "space" || key == "enter" ||
            key == "pagedown") {
            step_slide(1, cx);
            return true;
        }
    }
    if (handle_chord(*this, k, window, cx)) {
        sync_window_focus(window);
        return true;
    }
    return false;
}

}  // namespace ombrix::app
