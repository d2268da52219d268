// Opening files into the editor area: the one function that shows a file
// (kind, read-only state, password) for every route, the open operation
// around it, and opening by wiki-link target.

#include <fmt/core.h>

#include <algorithm>

#include "i18n/locale.hpp"
#include "ombrix/core/unicode.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/base/base_board.hpp"
#include "ui/boards/board_file_ops.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/find/find_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/preview/preview_ops.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/dialogs/password/password_ops.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/document/editor_sessions.hpp"
#include "ui/document/other_file.hpp"
#include "ui/operations.hpp"
#include "ui/vault_session/vault_paths.hpp"

namespace ombrix::app {

namespace {

inline constexpr size_t kMaxRecentFiles = 16;

// The stem, or "Untitled"; for every kind but notes the file name when it
// is valid UTF-8.
std::string title_for(const fs::path& path, vault::NodeType kind) {
    std::string stem = path.stem().native();
    std::string title = stem.empty() || !core::is_valid_utf8(stem) ? "Untitled" : stem;
    if (kind != vault::NodeType::Markdown) {
        std::string name = path.filename().native();
        if (!name.empty() && core::is_valid_utf8(name)) title = std::move(name);
    }
    return title;
}

// The status text of a pack key, said again after a language switch.
PackText status_text(std::string_view key) {
    return {.key = std::string(key)};
}

// Shows a note's parts: fields, editor session, parse.
void show_note(AppWindow& w, const fs::path& path, std::string title, vault::NoteParts parts,
               ui::App& app) {
    DocumentState& d = *w.doc;
    d.view_kind = ViewKind::Markdown;
    d.title = std::move(title);
    d.path = path;
    d.frontmatter_block = std::move(parts.header);
    d.frontmatter = std::move(parts.frontmatter);
    d.raw_text = std::move(parts.body);
    d.note_dirty = false;
    d.note_locked = false;
    d.note_file_removed = false;
    // Edits that could not be saved when the note was left come back, still
    // unsaved.
    if (auto kept = d.editor_sessions.find(path);
        kept != d.editor_sessions.end() && kept->second.unsaved) {
        d.raw_text = kept->second.state.content;
        d.note_dirty = true;
    }
    load_or_restore_editor_session(w, path, d.raw_text, app);
    park_parse(d.parse_cache, std::move(d.document));
    d.document = parse_note_text(d.parse_cache, path, d.raw_text);
    w.graph_view->show_graph_view = false;
    w.find->find_matches.clear();
}

// Shows a file that has a view but no note text.
void show_viewer(AppWindow& w, const fs::path& path, std::string title, ViewKind kind) {
    DocumentState& d = *w.doc;
    d.view_kind = kind;
    d.title = std::move(title);
    d.path = path;
    d.note_dirty = false;
    d.note_locked = false;
    d.note_file_removed = false;
    w.graph_view->show_graph_view = false;
    d.is_editing = false;
}

void record_recent(PathList& recent, const fs::path& path, vault::NodeType kind) {
    std::erase_if(recent, [&](const auto& entry) { return same_path(entry.first, path); });
    recent.insert(recent.begin(), {path, kind});
    if (recent.size() > kMaxRecentFiles) recent.resize(kMaxRecentFiles);
}

void record_history(NavigationState& nav, const fs::path& path, vault::NodeType kind) {
    if (nav.history_index < nav.history.size() &&
        same_path(nav.history[nav.history_index].first, path)) {
        return;
    }
    if (!nav.history.empty() && nav.history_index + 1 < nav.history.size()) {
        nav.history.resize(nav.history_index + 1);
    }
    nav.history.emplace_back(path, kind);
    nav.history_index = nav.history.size() - 1;
}

// The steps every successful open ends with.
void finish_open(AppWindow& w, const fs::path& path, vault::NodeType kind, HistoryPush push,
                 WindowCx& cx) {
    w.nav->hover_preview.reset();
    clear_preview_selection(w);
    record_recent(w.nav->recent_files, path, kind);
    if (auto* pane = w.panes->workspace.active_pane_mut()) {
        pane->open_or_activate(workspace::TabItem::note(w.panes->workspace.ids(), path));
    }
    if (push == HistoryPush::Record) record_history(*w.nav, path, kind);
    persist_app_state(w);
    cx.notify();
}

// The text of a board's file: an encrypted file decrypted with a password
// held for it (which becomes the file's own, so every later write uses it).
// None when the file is encrypted and no held password opens it.
struct BoardFileText {
    core::Result<std::string> text;
    std::optional<std::string> password;
};

std::optional<BoardFileText> read_board_file(AppWindow& w, const fs::path& path) {
    if (!w.vault.is_file_encrypted(path)) return BoardFileText{w.vault.read_raw(path), {}};
    auto plain = w.vault.read_text_with_password(path, std::nullopt);
    // Text that merely starts like a payload, or a damaged payload (which
    // then opens read-only with the reason).
    if (plain || plain.error().kind() != core::ErrorKind::Locked) {
        return BoardFileText{std::move(plain), {}};
    }
    auto unlocked = read_text_with_held_password(w, path);
    if (!unlocked) return std::nullopt;
    // The password that opened it is the file's own from now on.
    hold_file_password(w, path, unlocked->password);
    return BoardFileText{std::move(unlocked->text), std::move(unlocked->password)};
}

// The reason a locked file is shown read-only.
constexpr std::string_view kLockedReason = "the file is encrypted and its password is not held";

// Loads the file into its board. A file that cannot be read opens empty and
// read-only with the reason, so nothing is ever written over it. An
// encrypted file opens with a password held for it; without one the unlock
// dialog opens, and the board either stays as it was or shows the file
// empty and read-only (`locked`).
FileShown open_board(AppWindow& w, const fs::path& path, std::string title, ViewKind kind,
                     std::string_view status_key, WhileLocked locked, WindowCx& cx) {
    std::optional<BoardFileText> read = read_board_file(w, path);
    const bool asked = !read;
    if (asked) {
        open_password_dialog(w, path, PasswordDialogMode::Unlock, cx);
        if (locked == WhileLocked::KeepView) return FileShown::AskedPassword;
        read = BoardFileText{core::fail(core::ErrorKind::Locked, std::string(kLockedReason)), {}};
    }
    show_viewer(w, path, std::move(title), kind);
    BoardSlot* slot = w.boards->slot_for(kind);
    if (!slot || !slot->document) {
        set_status(w, status_text(status_key));
        return FileShown::Shown;
    }
    BoardDocument& board = *slot->document;
    if (!read->text) {
        board.load_unreadable(read->text.error().full_message(), path);
    } else if (auto loaded = board.load_json(*read->text, path); !loaded) {
        board.load_unreadable(loaded.error().full_message(), path);
    }
    board.file_removed = false;
    board.save_error.reset();
    if (auto reason = board.unreadable_reason()) {
        set_status(w, board_read_only_text(kind, *reason));
    } else {
        set_status(w, status_text(read->password ? "status.decrypted_e2ee" : status_key));
    }
    return asked ? FileShown::AskedPassword : FileShown::Shown;
}

// A note whose file cannot be read (bytes that are not UTF-8, no permission
// to read it) opens in the read-only file view with the reason, so nothing
// is ever written over it.
void show_unreadable_note(AppWindow& w, const fs::path& path, std::string title,
                          const core::Error& why) {
    OtherFilePreview preview = read_other_file_preview(path);
    show_viewer(w, path, std::move(title), ViewKind::Other);
    w.doc->other_text = std::move(preview.text);
    w.doc->other_size = preview.size;
    w.doc->other_is_binary = preview.is_binary;
    w.doc->other_truncated = preview.truncated;
    const std::string reason = why.full_message();
    set_status(
        w, LocalText{fmt::format("无法读取此笔记，已以只读方式打开（{}）", reason),
                     fmt::format("This note cannot be read; it is open read-only ({})", reason)});
}

// An encrypted note shown without its text behind the unlock dialog:
// nothing of it is edited or written until a password opens it.
void show_locked_note(AppWindow& w, const fs::path& path, std::string title, ui::App& app) {
    show_note(w, path, std::move(title), vault::NoteParts{}, app);
    w.doc->note_locked = true;
    w.doc->note_dirty = false;
}

// Shows a file that starts like an encrypted note but cannot be one (cut
// short, another version) in the read-only file view, so nothing is ever
// written back over it; false when the note is not damaged.
bool show_damaged_encrypted_note(AppWindow& w, const fs::path& path, const std::string& title) {
    auto probe = w.vault.read_note_full_with_password(path, std::nullopt);
    if (probe || probe.error().kind() != core::ErrorKind::Invalid) return false;
    OtherFilePreview preview = read_other_file_preview(path);
    show_viewer(w, path, title, ViewKind::Other);
    w.doc->other_text = std::move(preview.text);
    w.doc->other_size = preview.size;
    w.doc->other_is_binary = preview.is_binary;
    w.doc->other_truncated = preview.truncated;
    set_status(w, LocalText{fmt::format("{}，已以只读方式打开", probe.error().message()),
                            "This encrypted note is damaged (cut short or in an unknown format); "
                            "it is open read-only"});
    return true;
}

}  // namespace

FileShown show_file(AppWindow& w, const fs::path& path, vault::NodeType kind, WhileLocked locked,
                    WindowCx& cx) {
    DocumentState& d = *w.doc;
    // A link out of the vault is listed in the tree but never read, whatever
    // its name says it is: not as a note, a board or a read-only viewer.
    if (!w.vault.confine(path)) {
        set_status(w, LocalText{"此文件链接到仓库之外，不读取",
                                "This file links outside the vault; it is not read"});
        return FileShown::Missing;
    }
    if (kind == vault::NodeType::Other) kind = vault::node_type_from_path(path);
    std::string title = title_for(path, kind);

    switch (kind) {
        case vault::NodeType::Folder:
            return FileShown::Missing;
        case vault::NodeType::Markdown: {
            if (w.vault.is_file_encrypted(path)) {
                if (show_damaged_encrypted_note(w, path, title)) return FileShown::Shown;
                // Its own password of this session, else the one given last.
                auto unlocked = read_with_held_password(w, path);
                if (!unlocked) {
                    open_password_dialog(w, path, PasswordDialogMode::Unlock, cx);
                    if (locked == WhileLocked::ShowLocked)
                        show_locked_note(w, path, std::move(title), cx.app());
                    return FileShown::AskedPassword;
                }
                hold_file_password(w, path, unlocked->password);
                show_note(w, path, std::move(title), std::move(unlocked->parts), cx.app());
                set_status(w, status_text("status.decrypted_e2ee"));
                return FileShown::Shown;
            }
            auto parts = w.vault.read_note_full(path);
            if (!parts) {
                if (parts.error().kind() == core::ErrorKind::NotFound) return FileShown::Missing;
                show_unreadable_note(w, path, std::move(title), parts.error());
                return FileShown::Shown;
            }
            show_note(w, path, std::move(title), std::move(*parts), cx.app());
            // Nothing was written: the status says nothing of saving.
            set_status(w, std::string());
            return FileShown::Shown;
        }
        case vault::NodeType::Canvas:
            return open_board(w, path, std::move(title), ViewKind::Canvas, "status.canvas_ready",
                              locked, cx);
        case vault::NodeType::Drawing:
            return open_board(w, path, std::move(title), ViewKind::Drawing, "status.drawing_ready",
                              locked, cx);
        case vault::NodeType::Base: {
            FileShown shown = open_board(w, path, std::move(title), ViewKind::Base,
                                         "status.base_ready", locked, cx);
            if (d.view_kind == ViewKind::Base && same_path(d.path, path)) refresh_base_rows(w, cx);
            return shown;
        }
        case vault::NodeType::Image:
            show_viewer(w, path, std::move(title), ViewKind::Image);
            set_status(w, status_text("status.image_preview"));
            return FileShown::Shown;
        case vault::NodeType::Pdf:
            show_viewer(w, path, std::move(title), ViewKind::Pdf);
            set_status(w, status_text("status.pdf_reader"));
            return FileShown::Shown;
        case vault::NodeType::Other: {
            OtherFilePreview preview = read_other_file_preview(path);
            show_viewer(w, path, std::move(title), ViewKind::Other);
            d.other_text = std::move(preview.text);
            d.other_size = preview.size;
            d.other_is_binary = preview.is_binary;
            d.other_truncated = preview.truncated;
            set_status(w, status_text(d.other_is_binary ? "status.attachment_detail"
                                                        : "status.text_file_preview"));
            return FileShown::Shown;
        }
    }
    return FileShown::Missing;
}

void open_file_by_path_internal(AppWindow& w, const fs::path& path, vault::NodeType kind,
                                WindowCx& cx, HistoryPush push) {
    DocumentState& d = *w.doc;
    bool same_note = d.view_kind == ViewKind::Markdown && same_path(d.path, path);
    const bool another_file = !same_path(d.path, path);
    save_active_editor_session(w, cx.app());
    // Edits that cannot be written never keep the user in the note: they stay
    // in its session (stored just above) and come back with it.
    if (!d.path.empty() && !same_path(d.path, path) && !save_before_leaving(w, cx)) {
        show_toast(
            w,
            LocalText{
                fmt::format("未能保存「{}」，未保存的更改保留在内存中，再次打开即可继续", d.title),
                fmt::format("Could not save \"{}\"; its unsaved changes are kept in "
                            "memory and come back when you open it again",
                            d.title)},
            ToastKind::Warning, cx);
    }

    if (kind == vault::NodeType::Other) kind = vault::node_type_from_path(path);
    if (kind == vault::NodeType::Folder) return;
    // The open note with unsaved edits keeps its live text.
    if (!(kind == vault::NodeType::Markdown && same_note && d.note_dirty)) {
        if (show_file(w, path, kind, WhileLocked::KeepView, cx) != FileShown::Shown) return;
    }
    if (kind == vault::NodeType::Canvas) w.chrome->right_sidebar_open = false;
    if (another_file) {
        // The lists of the note shown before start at their top for the next.
        for (RightPanelTab tab : {RightPanelTab::Links, RightPanelTab::Outline}) {
            w.right_sidebar->tab_scrolls[static_cast<size_t>(tab)].set_offset({});
        }
    }
    finish_open(w, path, kind, push, cx);
}

void open_note(AppWindow& w, const fs::path& path, WindowCx& cx) {
    open_file_by_path_internal(w, path, vault::NodeType::Markdown, cx);
}

void open_note(AppWindow& w, std::string_view target, WindowCx& cx) {
    size_t hash = target.find('#');
    std::string_view name = core::trim(target.substr(0, hash));
    std::optional<std::string_view> heading;
    if (hash != std::string_view::npos) heading = core::trim(target.substr(hash + 1));

    if (!name.empty()) {
        fs::path path =
            find_path_for_note(w, name).value_or(w.vault.root() / (std::string(name) + ".md"));
        // A link may name an attachment ("files/manual.pdf"): opened as its kind.
        open_file_by_path_internal(w, path, vault::NodeType::Other, cx);
    }
    if (!heading) {
        w.doc->jump_heading.reset();
    } else if (!heading->empty()) {
        jump_to_heading(w, *heading, cx);
    }
}

}  // namespace ombrix::app
