#pragma once

// Unlocking and encrypting notes with the passwords the window holds.

#include <filesystem>
#include <optional>
#include <string>

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/app.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::app {

class AppWindow;

// An encrypted note read with a held password, and that password.
struct UnlockedNote {
    vault::NoteParts parts;
    std::string password;
};

// Reads an encrypted note with its own password of this session, else the
// password given last; none when neither opens it.
std::optional<UnlockedNote> read_with_held_password(const AppWindow& w,
                                                    const std::filesystem::path& path);

// An encrypted file's whole text (a board's JSON) and the password that
// opened it.
struct UnlockedText {
    std::string text;
    std::string password;
};

// The same for any encrypted file, as its whole text.
std::optional<UnlockedText> read_text_with_held_password(const AppWindow& w,
                                                         const std::filesystem::path& path);

// The password held for the file at `path`: the one it was unlocked or
// encrypted with this session; none when no password opened it yet.
std::optional<std::string> held_file_password(const AppWindow& w,
                                              const std::filesystem::path& path);

// `password` opens the file at `path` (or now encrypts it): it is the
// file's own from now on.
void hold_file_password(AppWindow& w, const std::filesystem::path& path,
                        const std::string& password);

// The passwords held for `from`, or for files under the folder `from`, go
// with them to `to` (a rename or move made by this program).
void rebind_file_passwords(AppWindow& w, const std::filesystem::path& from,
                           const std::filesystem::path& to);

// The window leaves the vault at `left` for the one at `entered`: the
// password given last in `left` is kept for it and the one given last in
// `entered` (none when none was) comes back.
void switch_vault_passwords(AppWindow& w, const std::filesystem::path& left,
                            const std::filesystem::path& entered);

// The toolbar's lock on an encrypted file: shows it unlocked with its held
// password, else asks for the password. Never decrypts the file on disk.
void unlock_file(AppWindow& w, const std::filesystem::path& path, ui::Context<AppWindow>& cx);

// The dialog's confirm: unlocks the target and opens it (a note, or a
// board over an encrypted file), or encrypts it.
// A blank or wrong password, or a failed encryption, keeps the dialog open
// with a message.
void submit_note_password(AppWindow& w, ui::Context<AppWindow>& cx);

// Enter in the password input confirms.
void handle_password_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                 ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
