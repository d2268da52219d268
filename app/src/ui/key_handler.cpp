// The window's own key handler: keys that no focused element consumed.
// Escape closes menus and dialogs one at a time, Enter confirms a pending
// folder delete, the presentation takes its paging keys, and the
// application's chords map to window operations. Chords whose feature the
// window does not have yet are taken (so they reach nothing else) and do
// nothing.

#include <algorithm>

#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/font_size.hpp"
#include "ui/document/view_modes.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/file_tree/file_tree_ops.hpp"
#include "ui/operations.hpp"
#include "ui/overlays.hpp"
#include "ui/palette/palette_ops.hpp"
#include "ui/preview/preview_ops.hpp"
#include "ui/search/search_ops.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

bool is_source_view(const AppWindow& w) {
    return w.doc.view_kind == ViewKind::Markdown && w.doc.is_editing;
}
bool is_preview_view(const AppWindow& w) {
    return w.doc.view_kind == ViewKind::Markdown && !w.doc.is_editing &&
           !w.graph_view.show_graph_view;
}

bool has_editor_selection(const AppWindow& w, const ui::App& app) {
    const MarkdownEditor& e = w.doc.editor.entity.read(app);
    return e.selected_range.start < e.selected_range.end;
}

void wrap_in_editor(AppWindow& w, std::string_view prefix, std::string_view suffix,
                    std::string_view placeholder, Cx& cx) {
    w.update_editor(w.doc.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        e.wrap_selection(prefix, suffix, placeholder, ecx);
    });
}

// Escape closes the open overlays of the lowest priority in the overlay
// table. True when focus should be placed again.
bool handle_escape(AppWindow& w, Cx& cx) {
    auto after = close_for_escape(w, cx);
    return !after || *after == AfterEscape::Refocus;
}

void open_search(AppWindow& w, std::string_view query, std::optional<bool> names_only,
                 std::optional<bool> grouped, ui::Window& window, Cx& cx) {
    if (names_only) w.search.search_file_names_only = *names_only;
    if (grouped) w.search.search_grouped = *grouped;
    open_search_modal_with_query(w, query, std::nullopt, &window, cx);
}

// The shortcut chords; true when the key was one of them.
bool handle_chord(AppWindow& w, const ui::Keystroke& k, ui::Window& window, Cx& cx) {
    const auto& m = k.modifiers;
    const bool mod = m.control || m.platform;
    const std::string& key = k.key;

    if (key == "f1") {
        open_command_palette(w, &window, cx);
        return true;
    }
    if (!mod) return false;
    const bool shift = m.shift;

    if (key == "p" && shift) {
        open_command_palette(w, &window, cx);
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
            open_command_palette(w, &window, cx);
        }
    } else if (key == "a" && shift) {
        // Asking the agent arrives with the agent panel.
    } else if (key == "a") {
        if (!is_preview_view(w)) return false;
        select_all_preview(w, cx);
    } else if (key == "c" && !shift) {
        if (!is_preview_view(w)) return false;
        copy_preview_selection(w, cx);
    } else if (key == "b" && !m.alt) {
        if (is_source_view(w) && has_editor_selection(w, cx.app())) {
            wrap_in_editor(w, "**", "**", "加粗文本", cx);
        } else {
            w.chrome.left_sidebar_open = !w.chrome.left_sidebar_open;
        }
    } else if (key == "b") {
        w.chrome.right_sidebar_open = !w.chrome.right_sidebar_open;
    } else if (key == "\\" && !shift) {
        w.chrome.left_sidebar_open = !w.chrome.left_sidebar_open;
    } else if ((key == "\\" || key == "|") && shift) {
        w.chrome.right_sidebar_open = !w.chrome.right_sidebar_open;
    } else if (key == "i" && shift) {
        open_quick_capture(w, &window, cx);
    } else if (key == "i") {
        if (!is_source_view(w)) return false;
        wrap_in_editor(w, "*", "*", "斜体文本", cx);
    } else if (key == "e" && shift) {
        reveal_active_file_in_tree(w, cx);
    } else if (key == "e") {
        toggle_edit_mode(w, &window, cx);
    } else if ((key == "j" && !shift) || ((key == "`" || key == "~") && m.control)) {
        // The terminal drawer arrives with the terminal.
    } else if (key == "s" && !shift) {
        save_current_note(w, cx);
    } else if (key == "t") {
        w.templates.template_modal_open = true;
        w.tree.tree_context_menu.reset();
        w.tree.tree_context_target.reset();
        w.search.search_modal_open = false;
        w.command_palette.palette_open = false;
    } else if (key == "x" && shift) {
        w.marketplace.marketplace_open = !w.marketplace.marketplace_open;
    } else if (key == ",") {
        w.settings.settings_open = !w.settings.settings_open;
    } else if (key == "?" || (key == "/" && shift)) {
        open_shortcuts_modal(w, cx);
    } else if (key == "=" || key == "+") {
        adjust_font_size(w, FontSizeStep::Larger, cx);
    } else if (key == "-") {
        adjust_font_size(w, FontSizeStep::Smaller, cx);
    } else if (key == "0" && !shift) {
        adjust_font_size(w, FontSizeStep::Reset, cx);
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

bool AppWindow::handle_key_down(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx) {
    const ui::Keystroke& k = event.keystroke;
    const bool mod = k.modifiers.control || k.modifiers.platform;

    if (k.key == "escape") {
        if (handle_escape(*this, cx)) sync_window_focus(window, cx.app());
        cx.notify();
        return true;
    }
    if (k.key == "enter" && !mod && delete_confirm.delete_target) {
        fs::path folder = *std::exchange(delete_confirm.delete_target, std::nullopt);
        execute_delete_path(*this, folder, cx);
        sync_window_focus(window, cx.app());
        cx.notify();
        return true;
    }
    if (!mod && chrome.left_sidebar_open && tree.selected_tree_row && !doc.is_editing &&
        handle_tree_key(*this, k.key, cx)) {
        return true;
    }
    if (slides.slides_open && !mod) {
        const std::string& key = k.key;
        if (key == "f") {
            slides.slides_fullscreen = !slides.slides_fullscreen;
            cx.notify();
            return true;
        }
        if (key == "up" || key == "left" || key == "pageup") {
            step_slide(*this, -1, cx);
            return true;
        }
        if (key == "down" || key == "right" || key == "space" || key == "enter" ||
            key == "pagedown") {
            step_slide(*this, 1, cx);
            return true;
        }
    }
    if (handle_chord(*this, k, window, cx)) {
        sync_window_focus(window, cx.app());
        return true;
    }
    return false;
}

}  // namespace ombrix::app
