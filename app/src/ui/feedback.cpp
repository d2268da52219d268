// Toasts, the status message, saving the open note and the vault's state file.

#include <cstdio>

#include <spdlog/spdlog.h>

#include "ombrix/core/file_io.hpp"
#include "ombrix/vault/crypto.hpp"
#include "shell_state/state_gather.hpp"
#include "ui/app_window.hpp"
#include "ui/editor_bridge.hpp"

namespace ombrix::app {

// The callers give the message up: it is moved, not copied, and no redraw is asked for here, so a
// caller that wants it seen at once calls notify itself.
void AppWindow::set_status(std::string message) {
    status_message = std::move(message);
}

// The message serves twice: as the status text, which stays, and as a toast, which goes. Each
// toast starts its own timer of one lifetime, so the timer finds at least its own toast old
// enough. When that toast was already dismissed or pushed out, nothing is removed and no redraw is
// asked for.
void AppWindow::show_toast(std::string message, uint8_t kind, ui::Context<AppWindow>& cx) {
    status_message = message;
    push_toast(toasts, next_toast_id, std::move(message), kind, cx.app().now());
    cx.notify();
    cx.timer(kToastLifetime, [](AppWindow& w, ui::Context<AppWindow>& tcx) {
          if (remove_expired_toasts(w.toasts, tcx.app().now())) tcx.notify();
      }).detach();
}

// The EditorContext handed to `f` lives on this stack frame, so `f` must not keep a reference to
// it after it returns.
void AppWindow::update_editor(const EditorInput& input, ui::App& app,
                              const std::function<void(MarkdownEditor&, EditorContext&)>& f) const {
    input.entity.update(app, [&](MarkdownEditor& e, ui::Context<MarkdownEditor>& ecx) {
        EntityEditorContext ctx(ecx);
        f(e, ctx);
    });
}

std::string AppWindow::editor_text(const EditorInput& input, const ui::App& app) const {
    return input.entity.read(app).content();
}

// Paths inside the vault are stored relative to its root, so the state still fits after the vault
// folder moves. The recent vaults are other roots and are stored whole.
PersistedAppState AppWindow::gather_persisted_state() const {
    PersistedAppState s;
    const fs::path& root = vault.root();
    s.theme_mode = light_mode ? ThemeMode::Light : ThemeMode::Dark;
    s.theme_id = theme_id;
    s.locale = Locale::from_code(locale);
    s.preview_font_size = preview_font_size;
    s.readable_line_width = readable_line_width;
    s.auto_save = auto_save;
    s.left_sidebar_open = left_sidebar_open;
    s.right_sidebar_open = right_sidebar_open;
    s.left_sidebar_width = left_sidebar_width;
    s.right_sidebar_width = right_sidebar_width;
    s.bookmarks = vault_relative_texts(root, bookmarks);
    for (const auto& v : recent_vaults) s.recent_vaults.push_back(v.string());
    s.last_active_file = vault_relative_text(root, path);
    collect_open_tabs(workspace, root, s.open_tabs, s.pinned_tabs);
    s.collapsed_folders = sorted_vault_relative_texts(
        root, std::vector<fs::path>(collapsed_folders.begin(), collapsed_folders.end()));
    s.is_editing = is_editing;
    s.split_preview = split_preview;
    s.right_panel_tab = right_panel_tab;
    s.file_tree_sort_desc = file_tree_sort_desc;
    s.acp_command = acp_command;
    s.pane_layout = workspace.export_layout();
    return s;
}

void AppWindow::persist_app_state() {
    // A failed write is only logged: no caller learns of it or stops for it.
    if (auto written = write_persisted_state(vault.root(), gather_persisted_state()); !written) {
        spdlog::warn("Could not save the vault state: {}", written.error().full_message());
    }
}

void AppWindow::save_current_note(ui::Context<AppWindow>& cx) {
    if (view_kind != 0) {
        // Boards write themselves on every change; other viewers hold nothing to write.
        persist_app_state();
        cx.notify();
        return;
    }
    // Only while editing is the editor's text taken over; otherwise `raw_text` is written as it
    // stands.
    if (is_editing) raw_text = editor_text(editor, cx.app());
    // `raw_text` holds the body alone, so the frontmatter block is put back in front, or the save
    // would drop it from the file.
    std::string text = frontmatter_block ? *frontmatter_block + raw_text : raw_text;

    // Failing leaves `note_dirty` as it was, so the edits still count as unsaved. Kind 3 is the
    // error toast.
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "Failed to save note: %s\n", why.c_str());
        show_toast(std::string(i18n.t("status.save_failed")), 3, cx);
        persist_app_state();
    };

    // Without a password the save stops before any write, so the note's plain text does not
    // replace the encrypted file.
    if (vault.is_file_encrypted(path)) {
        if (!note_password) return fail("no password is held for the encrypted note");
        auto payload = vault::crypto::encrypt_payload(text, *note_password);
        if (!payload) return fail(payload.error().full_message());
        if (auto written = core::write_file_atomic(path, *payload); !written) {
            return fail(written.error().full_message());
        }
        document = markdown::DocumentTree::from_markdown(raw_text, path);
        note_dirty = false;
        show_toast(std::string(i18n.t("status.encrypted_e2ee")), 1, cx);
        return;
    }

    if (auto written = vault.write_note(path, text); !written)
        return fail(written.error().full_message());
    // Cleared only once the write has succeeded. The graph, the board and the sidebar are then
    // brought up to the text now on disk.
    note_dirty = false;
    document = markdown::DocumentTree::from_markdown(raw_text, path);
    graph.update_markdown_note(title, path, frontmatter.tags, raw_text);
    sync_graph_board();
    // Cached passages may have been taken from this note's earlier text.
    transclusion_cache.clear();
    force_refresh_right_sidebar_data();
    show_toast(std::string(i18n.t("status.saved")), 1, cx);
    persist_app_state();
    cx.notify();
}

}  // namespace ombrix::app
