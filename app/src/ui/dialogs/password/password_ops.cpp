/*
 * Carries out the password dialog's confirm and the encrypt, decrypt and unlock commands, using
 * passwords held in the window's password state. Two stores work together: a map with each file's
 * own password, and the single password given last in the open vault, which serves as fallback.
 * Reads try the first and then the second; a success by way of the dialog updates both. The
 * commands share one order: save the open note if needed, work on the file, record the password,
 * then reopen or refresh, because the reopening relies on the password already being held.
 */
#include "ui/dialogs/password/password_ops.hpp"

#include <fmt/core.h>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "i18n/pick_text.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/boards/board_file_ops.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

std::string text_of(const AppWindow& w, std::string_view key) {
    return std::string(w.appearance->i18n.t(key));
}

// Empties the input so the password stays in no editor (its history goes too).
void clear_password_input(AppWindow& w, ui::App& app) {
    w.update_editor(w.password->password_input, app,
                    [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("", ecx); });
}

// Used once a confirm has gone through. Target and mode are left as they are, since
// open_password_dialog sets both before the next use.
void close_dialog(AppWindow& w, ui::App& app) {
    w.password->password_dialog_open = false;
    w.password->password_dialog_error.reset();
    clear_password_input(w, app);
}

// Held passwords are keyed by the file's path in normal form, so two
// spellings of one path find the same password.
std::filesystem::path password_key(const std::filesystem::path& path) {
    // "/v/a/../b.md" and "/v/./b.md" both become "/v/b.md". This works on the text alone and never
    // asks the disk, so links are not resolved. Every lookup, insert and erase in the password
    // maps has to go through here, or an entry would be missed.
    return path.lexically_normal();
}

// Remembers the password for the note (or board file) and as the one to try
// next; whatever shows the file writes it encrypted with it from now on.
void hold_password(AppWindow& w, const std::filesystem::path& note, const std::string& password) {
    w.password->master_password = password;
    hold_file_password(w, note, password);
}

// The passwords to try on an encrypted file: its own of this session, then
// the one given last in this vault.
std::vector<const std::string*> held_passwords(const AppWindow& w,
                                               const std::filesystem::path& path) {
    // The pointers refer into the window's password state, so they hold only until that state
    // changes; use them at once and do not store them. The list is empty when nothing is held, and
    // the readers then return none without touching the file.
    std::vector<const std::string*> tries;
    if (auto own = w.password->note_passwords.find(password_key(path));
        own != w.password->note_passwords.end())
        tries.push_back(&own->second);
    if (w.password->master_password) tries.push_back(&*w.password->master_password);
    return tries;
}

// The open note's unsaved edits go to disk (with its own password when it is
// encrypted) before another note's file is touched; false when that failed.
bool save_open_note_first(AppWindow& w, ui::Context<AppWindow>& cx) {
    // Only a dirty note in the Markdown view is saved here; for other views true means there was
    // nothing for this function to do, not that a save took place.
    if (!w.doc->note_dirty || w.doc->view_kind != ViewKind::Markdown) return true;
    return save_current_note(w, cx);
}

}  // namespace

std::optional<std::string> held_file_password(const AppWindow& w,
                                              const std::filesystem::path& path) {
    auto own = w.password->note_passwords.find(password_key(path));
    if (own == w.password->note_passwords.end()) return std::nullopt;
    return own->second;
}

void hold_file_password(AppWindow& w, const std::filesystem::path& path,
                        const std::string& password) {
    w.password->note_passwords.insert_or_assign(password_key(path), password);
}

// Takes the matching entries out first and puts them back under their new keys afterwards.
// Inserting during the walk could let it meet an entry already moved, for example when "/v/a"
// becomes "/v/a/b" and the new key still lies under the old root.
void rebind_file_passwords(AppWindow& w, const std::filesystem::path& from,
                           const std::filesystem::path& to) {
    auto& held = w.password->note_passwords;
    const std::filesystem::path old_root = password_key(from);
    const std::filesystem::path new_root = password_key(to);
    std::vector<std::pair<std::filesystem::path, std::string>> moved;
    for (auto it = held.begin(); it != held.end();) {
        auto rest = core::strip_path_prefix(it->first, old_root);
        if (!rest) {
            ++it;
            continue;
        }
        // With "/v/a" renamed to "/v/b", the key "/v/a/x.md" leaves "x.md" and becomes
        // "/v/b/x.md". An exact match leaves an empty rest and takes new_root itself, because
        // joining an empty path would add a trailing separator and make a different key.
        moved.emplace_back(rest->empty() ? new_root : new_root / *rest, std::move(it->second));
        it = held.erase(it);
    }
    // A password already held under a destination key is replaced by the moved one.
    for (auto& [path, password] : moved) held.insert_or_assign(path, std::move(password));
}

void switch_vault_passwords(AppWindow& w, const std::filesystem::path& left,
                            const std::filesystem::path& entered) {
    PasswordDialogState& p = *w.password;
    // The password of the vault being left is stored before the lookup for the entered one, so
    // switching to the same vault gives it back unchanged. With none held, the old entry is erased
    // so that a stale password cannot return later.
    if (p.master_password) {
        p.vault_master_passwords.insert_or_assign(password_key(left), *p.master_password);
    } else {
        p.vault_master_passwords.erase(password_key(left));
    }
    // Cleared before the lookup, so a vault without a kept password starts with none and does not
    // inherit the previous vault's.
    p.master_password.reset();
    if (auto kept = p.vault_master_passwords.find(password_key(entered));
        kept != p.vault_master_passwords.end()) {
        p.master_password = kept->second;
    }
}

std::optional<UnlockedNote> read_with_held_password(const AppWindow& w,
                                                    const std::filesystem::path& path) {
    // The first password that opens the file wins and is returned with the content, so the caller
    // knows which one worked.
    for (const std::string* password : held_passwords(w, path)) {
        if (auto parts = w.vault.read_note_full_with_password(path, *password)) {
            return UnlockedNote{std::move(*parts), *password};
        }
    }
    return std::nullopt;
}

std::optional<UnlockedText> read_text_with_held_password(const AppWindow& w,
                                                         const std::filesystem::path& path) {
    for (const std::string* password : held_passwords(w, path)) {
        if (auto text = w.vault.read_text_with_password(path, *password)) {
            return UnlockedText{std::move(*text), *password};
        }
    }
    return std::nullopt;
}

// Every early return before close_dialog leaves the dialog open with its input intact, so the user
// can correct it and confirm again.
void submit_note_password(AppWindow& w, ui::Context<AppWindow>& cx) {
    PasswordDialogState& p = *w.password;
    cx.notify();
    auto say = [&w](std::string_view chinese, std::string_view english) {
        return std::string(pick_text(w.appearance->locale, chinese, english));
    };
    // Surrounding whitespace is dropped before use: " abc " encrypts or unlocks as "abc", and
    // blanks alone count as empty. The local copy also outlives the clearing of the input in
    // close_dialog.
    std::string password(core::trim(w.editor_text(p.password_input, cx.app())));
    if (password.empty()) {
        p.password_dialog_error = say("密码不能为空", "The password cannot be empty");
        return;
    }
    if (!p.password_dialog_target) {
        close_dialog(w, cx.app());
        return;
    }
    const std::filesystem::path target = *p.password_dialog_target;

    if (p.password_dialog_mode == PasswordDialogMode::Encrypt) {
        // The open note's edits are written before its file is encrypted.
        if (w.doc->path == target && !save_open_note_first(w, cx)) {
            p.password_dialog_error = say("加密失败: 未能先保存当前笔记",
                                          "Encryption failed: the note could not be saved first");
            return;
        }
        // The password is held only after the vault reports success, so a failed encryption leaves
        // no password recorded for a file it does not open.
        if (auto done = w.vault.encrypt_note_file(target, password); !done) {
            p.password_dialog_error =
                fmt::format(fmt::runtime(say("加密失败: {}", "Encryption failed: {}")),
                            done.error().full_message());
            return;
        }
        hold_password(w, target, password);
        close_dialog(w, cx.app());
        w.tree->tree_rows_cache.invalidate();
        set_status(w, text_of(w, "status.e2ee_encrypted"));
        return;
    }

    // This read serves as the password check; its content is not used, since the file is read
    // again when it opens below.
    auto parts = w.vault.read_note_full_with_password(target, password);
    if (!parts) {
        p.password_dialog_error = say("密码错误或数据已被篡改，无法解密",
                                      "Wrong password, or the data was altered: cannot decrypt");
        return;
    }
    // The note being left is saved with its own password first.
    if (w.doc->path != target && !save_open_note_first(w, cx)) return;
    // Must come before the open call, which looks for a held password to read the encrypted file
    // with.
    hold_password(w, target, password);
    close_dialog(w, cx.app());
    // A note, or a board over an encrypted file, opens in its own view.
    vault::NodeType kind = vault::node_type_from_path(target);
    // Canvas, Drawing and Base keep their own views; every other kind the path suggests falls back
    // to Markdown.
    if (kind != vault::NodeType::Canvas && kind != vault::NodeType::Drawing &&
        kind != vault::NodeType::Base) {
        kind = vault::NodeType::Markdown;
    }
    open_file_by_path_internal(w, target, kind, cx);
    // The open call's outcome is read from the document's path: the graph view is hidden and the
    // status set only if the target really became the open document.
    if (w.doc->path == target) {
        w.graph_view->show_graph_view = false;
        set_status(w, text_of(w, "status.e2ee_unlocked"));
    }
}

void handle_password_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                 ui::Context<AppWindow>& cx) {
    if (e.is<MarkdownEditorEvent::Submitted>()) submit_note_password(w, cx);
}

// Decrypts an encrypted file on disk or encrypts a plain one, without asking when a held password
// does the job. Edits in the open note are saved first, since the file is about to be rewritten
// from its content on disk.
void toggle_file_encryption(AppWindow& w, const std::filesystem::path& path,
                            ui::Context<AppWindow>& cx) {
    cx.notify();
    if (w.doc->path == path && !save_open_note_first(w, cx)) return;
    if (w.vault.is_file_encrypted(path)) {
        auto held = read_with_held_password(w, path);
        if (!held || !w.vault.decrypt_note_file(path, held->password)) {
            open_password_dialog(w, path, PasswordDialogMode::Unlock, cx);
            return;
        }
        // Once the file is plain its own password is forgotten; the vault's last password stays.
        w.password->note_passwords.erase(password_key(path));
        w.tree->tree_rows_cache.invalidate();
        // An open note is loaded again after its file changed on disk, without adding a step to
        // the history.
        if (w.doc->path == path && w.doc->view_kind == ViewKind::Markdown) {
            open_file_by_path_internal(w, path, vault::NodeType::Markdown, cx, HistoryPush::Skip);
        }
        set_status(w, text_of(w, "status.e2ee_decrypted"));
        return;
    }
    // The order of the test matters: the password is dereferenced only when there is one. Having
    // none and failing to encrypt with it both lead to the dialog.
    if (!w.password->master_password ||
        !w.vault.encrypt_note_file(path, *w.password->master_password)) {
        open_password_dialog(w, path, PasswordDialogMode::Encrypt, cx);
        return;
    }
    hold_password(w, path, *w.password->master_password);
    w.tree->tree_rows_cache.invalidate();
    set_status(w, text_of(w, "status.e2ee_encrypted"));
}

void unlock_file(AppWindow& w, const std::filesystem::path& path, ui::Context<AppWindow>& cx) {
    cx.notify();
    if (!w.vault.is_file_encrypted(path)) return;
    // Only success matters here: the text is dropped, and the read proves that a held password
    // opens the file before it is opened again.
    if (!read_text_with_held_password(w, path)) {
        open_password_dialog(w, path, PasswordDialogMode::Unlock, cx);
        return;
    }
    // Opened again through the one open path, which finds the held
    // password; the file on disk stays as it is.
    vault::NodeType kind = vault::node_type_from_path(path);
    if (kind != vault::NodeType::Canvas && kind != vault::NodeType::Drawing &&
        kind != vault::NodeType::Base) {
        kind = vault::NodeType::Markdown;
    }
    open_file_by_path_internal(w, path, kind, cx, HistoryPush::Skip);
}

}  // namespace ombrix::app
