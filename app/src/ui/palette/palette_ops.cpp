/*
 * Opens the command palette, lists its rows for the typed filter, moves the highlight and runs the
 * highlighted row. Events of the input arrive in handle_palette_input_event, which turns them into
 * an edit, a step or a run. The rows are not stored: stepping and running each filter the commands
 * afresh through palette_entries. The highlight is therefore a mere index into the current result
 * and goes back to 0 whenever the text changes.
 */
#include "ui/palette/palette_ops.hpp"

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/operations.hpp"
#include "ui/overlays.hpp"
#include "ui/palette/palette_state.hpp"
#include "ui/widgets/search_field.hpp"
#include "ui/window_parts.hpp"

namespace ombrix::app {

// The returned function keeps a pointer to the window's own registry, so it must not outlive the
// window. A key the active pack lacks gives nullopt.
PackLookup active_pack_lookup(const AppWindow& w) {
    const I18nRegistry* i18n = &w.appearance->i18n;
    return [i18n](std::string_view key) -> std::optional<std::string> {
        if (auto found = i18n->get_active(key)) return found->str();
        return std::nullopt;
    };
}

std::vector<CommandEntry> palette_entries(const AppWindow& w, const ui::App& app) {
    return filter_palette_commands(w.editor_text(w.command_palette->palette_input, app),
                                   w.appearance->locale, active_pack_lookup(w));
}

void open_command_palette(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx) {
    // Must come before palette_open is set: the palette has an overlay entry too, and would be
    // closed again at once.
    close_all_modals(w, cx);
    PaletteState& p = *w.command_palette;
    p.palette_open = true;
    p.palette_selected = 0;
    w.update_editor(p.palette_input, cx.app(),
                    [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("", ecx); });
    p.palette_scroll.scroll_to_item(0);
    if (window) p.palette_input.focus.focus(*window);
    cx.notify();
}

void step_command_selection(AppWindow& w, int step, ui::Context<AppWindow>& cx) {
    PaletteState& p = *w.command_palette;
    const size_t n = palette_entries(w, cx.app()).size();
    if (n == 0) {
        p.palette_selected = 0;
        return;
    }
    p.palette_selected = step_selection(p.palette_selected, n, step);
    p.palette_scroll.scroll_to_item(p.palette_selected);
    redraw_overlay_input(w, p.palette_input, cx.app());
}

void execute_selected_command(AppWindow& w, ui::Context<AppWindow>& cx) {
    const auto entries = palette_entries(w, cx.app());
    auto row = row_to_run(w.command_palette->palette_selected, entries.size());
    if (!row) return;
    // The list stays alive in this function until the command has run, and the id is read from it.
    // No window is at hand on the keyboard path, hence the null.
    execute_command(w, entries[*row].id, nullptr, cx);
}

void palette_text_edited(AppWindow& w, ui::Context<AppWindow>& cx) {
    // The input drew its new text: the palette around it is drawn with it.
    w.command_palette->palette_selected = 0;
    redraw_overlay_input(w, w.command_palette->palette_input, cx.app());
}

void handle_palette_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                ui::Context<AppWindow>& cx) {
    auto key = widgets::field_key(e);
    if (!key) return;
    switch (*key) {
        case widgets::FieldKey::Edited:
            palette_text_edited(w, cx);
            break;
        case widgets::FieldKey::Previous:
            step_command_selection(w, -1, cx);
            break;
        case widgets::FieldKey::Next:
            step_command_selection(w, 1, cx);
            break;
        case widgets::FieldKey::Accept:
            execute_selected_command(w, cx);
            break;
    }
}

void close_all_modals(AppWindow& w, ui::Context<AppWindow>& cx) {
    for (const Overlay& o : overlay_table()) {
        // The find bar, the completion popup and the preview's selection are
        // parts of the editor and the preview, not dialogs.
        if (o.id == "find-bar" || o.id == "completion-popup" || o.id == "preview-selection")
            continue;
        // An entry without a close function is left alone, and one that is not open is not closed
        // a second time.
        if (o.close && o.is_open(w, cx.app())) o.close(w, cx);
    }
}

}  // namespace ombrix::app
