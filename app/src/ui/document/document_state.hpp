#pragma once

// The open document: what the editor area shows, the note editor that edits
// it, and the per-note editor sessions.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <map>
#include <vector>

#include "editor_tools/completion_sources.hpp"
#include "markdown_editor/editor_session_state.hpp"
#include "ombrix/markdown/document_tree.hpp"
#include "ombrix/ui/scroll.hpp"
#include "ombrix/vault/frontmatter.hpp"
#include "ui/document/parse_cache.hpp"
#include "ui/document/view_kind.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::app {

struct Overlay;

// The note editor's context menu: where it opened and what was under the caret.
struct EditorContextMenuState {
    float x = 0;
    float y = 0;
    std::optional<std::string> link_target;
    bool has_selection = false;
    bool multi_line = false;
    friend bool operator==(const EditorContextMenuState&, const EditorContextMenuState&) = default;
};

// The note editor's session for one note, with the editor's and the
// preview's scroll offsets.
struct EditorSession {
    EditorSessionState state;
    float scroll_y = 0;
    float preview_scroll_y = 0;
    // The note was left with edits that could not be saved: opened again, it
    // shows this session's text as unsaved instead of the file's.
    bool unsaved = false;
};

struct DocumentState {
    ViewKind view_kind = ViewKind::Markdown;
    // Path of the open document.
    std::filesystem::path path;
    // File stem of the open document; the graph board centres on it.
    std::string title;
    // Body of the open note (front matter excluded); the editor's text after every edit.
    std::string raw_text;
    // Parse of `raw_text` as last refreshed.
    markdown::DocumentTree document;
    vault::Frontmatter frontmatter;
    // Raw header text, written back in front of the body on save.
    std::optional<std::string> frontmatter_block;
    // The other-file viewer: text shown, file size, attachment card, cut at 64 KB.
    std::string other_text;
    uint64_t other_size = 0;
    bool other_is_binary = false;
    bool other_truncated = false;
    // Heading most recently jumped to.
    std::optional<std::string> jump_heading;
    // Set by an edit of the open note, cleared only by a successful save.
    bool note_dirty = false;
    // The open note's file was deleted or moved away while a pane showed
    // it: a save refuses to bring it back. Cleared when a file is opened.
    bool note_file_removed = false;
    // The open note is encrypted and no password opened it yet: the view
    // shows only the lock, and nothing of the note is edited or written.
    bool note_locked = false;
    // A quit was asked for while unsaved edits could not be written; the
    // next quit leaves without them. Cleared by a successful save.
    bool quit_despite_unsaved = false;
    // Source editor shown (else preview); editor and preview side by side.
    bool is_editing = false;
    bool split_preview = false;
    // Automatic saving switched on.
    bool auto_save = true;

    // The note editor and its scroll area.
    EditorInput editor;
    ui::ScrollHandle editor_scroll;
    // Per absolute note path: text, undo and redo, selection and scroll
    // offset, so a note opened again gets them back. Memory only.
    std::map<std::filesystem::path, EditorSession> editor_sessions;
    // Parses of notes by the text they were made from, so a note shown
    // again is not parsed again. Memory only.
    NoteParseCache parse_cache;

    // Selected inline-completion candidate.
    size_t completion_selected = 0;
    // The vault lists completion reads (note stems, tags), kept between
    // keystrokes by prefix kind and tree generation.
    CompletionSources completion_sources;
    // Slash commands the vault's plugins add to completion, in discovery order.
    std::vector<plugins::PluginSlashCommand> plugin_slash_commands;
    // The plugin folder and its stamp (plugins::plugin_folder_stamp) the
    // list was gathered from; a different one gathers it again.
    std::filesystem::path plugin_slash_folder;
    std::string plugin_slash_stamp;
    std::optional<EditorContextMenuState> editor_context_menu;
};

// Entries in the overlay table: the editor's context menu and its
// completion popup (drawn by the editor view).
Overlay editor_context_menu_overlay();
Overlay completion_popup_overlay();

}  // namespace ombrix::app
