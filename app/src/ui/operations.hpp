#pragma once

// The window operations that features call across their folders. Each is
// defined in the folder named beside it; a feature's other operations are
// declared in its own folder. Every operation runs on the interface thread
// and asks for a redraw when it changed something visible.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "i18n/local_text.hpp"
#include "ombrix/core/error.hpp"
#include "ombrix/ui/app.hpp"
#include "ombrix/vault/file_tree.hpp"
#include "ui/feedback/toasts.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

class AppWindow;
using WindowCx = ui::Context<AppWindow>;

// ---- documents (document/) ----

// Whether an open is recorded in the back-and-forward history.
enum class HistoryPush : uint8_t { Record, Skip };

// What `show_file` did.
enum class FileShown : uint8_t {
    Shown,          // the document view shows the file (maybe read-only)
    AskedPassword,  // encrypted, no held password opens it: the unlock dialog is open
    Missing,        // a note that does not exist, or a folder: nothing changed
};

// What the document view shows while an encrypted file's password is asked for.
enum class WhileLocked : uint8_t {
    KeepView,    // what it showed before (opening from the tree or a tab)
    ShowLocked,  // the file, locked: no text, read-only (a pane entered again)
};

// The one function that shows a file in the document view, for every route
// (file tree, tab, pane, restored layout, vault switch): it decides the
// view by `kind` (Other: from the path), whether the file is read-only and
// which password it is read and written with. A note or board that cannot
// be read (bytes that are not UTF-8, no permission) is shown read-only with
// the reason and never written; an encrypted file is opened with the
// password held for it (which becomes its own), never another file's. No
// tab, history or recent-file change: callers add those.
FileShown show_file(AppWindow& w, const std::filesystem::path& path, vault::NodeType kind,
                    WhileLocked locked, WindowCx& cx);

// Opens any file of the vault into the editor area: keeps the editor
// session of the note being left, saves that note when it has unsaved edits
// (and stays put when that save fails), then shows the file in the view of
// its kind, opens or activates its tab, records recent files (and history
// unless `push` is Skip) and saves the vault state. `kind` Other means
// "derive the kind from the path". Opening the note already open keeps its
// live text. The file is shown by `show_file`: a Markdown note that does
// not exist changes nothing, one that cannot be read opens read-only; an
// encrypted file without a working password opens the unlock dialog.
void open_file_by_path_internal(AppWindow& w, const std::filesystem::path& path,
                                vault::NodeType kind, WindowCx& cx,
                                HistoryPush push = HistoryPush::Record);

// Opens a note by wiki-link target: "Name", "Name#Heading" or "#Heading"
// (blanks around both parts ignored). The name resolves through
// `find_path_for_note`, else "<root>/<Name>.md"; a heading is then jumped
// to; a target without "#" clears the last heading jump.
void open_note(AppWindow& w, std::string_view target, WindowCx& cx);

// Opens the Markdown note at `path` (`open_file_by_path_internal` with kind
// Markdown, history recorded).
void open_note(AppWindow& w, const std::filesystem::path& path, WindowCx& cx);
// A literal is a wiki-link target.
inline void open_note(AppWindow& w, const char* target, WindowCx& cx) {
    open_note(w, std::string_view(target), cx);
}

// Scrolls the open note to the first heading whose text equals `heading`
// and remembers it as the last heading jump.
void jump_to_heading(AppWindow& w, std::string_view heading, WindowCx& cx);

// Writes the open note (front matter and body, or the encrypted payload)
// and reports it. True when nothing is left unsaved afterwards; a failed
// write keeps the note unsaved and shows an error toast. For boards and
// viewers, which hold nothing to write, it saves the vault state only.
bool save_current_note(AppWindow& w, WindowCx& cx);

// Saves the open note when it has unsaved edits; true when the user may
// leave it (nothing unsaved, or the save succeeded).
bool save_before_leaving(AppWindow& w, WindowCx& cx);

// Scrolls the source editor so that the byte offset's row sits near the top
// of the view (32 % of its height above it, at least 72 px); never above
// the text.
void scroll_editor_to_byte_offset(AppWindow& w, size_t offset, WindowCx& cx);

// ---- navigation (navigation/) ----

// Opens a Markdown note of the vault picked at random, another than the
// open one when there is another, and names it in the status; says so when
// the vault has none or the note could not be opened.
void open_random_note(AppWindow& w, WindowCx& cx);

// ---- boards (boards/) ----

// New canvas, base and drawing files in a folder (the vault root when
// none), opened in their boards.
void create_canvas_in(AppWindow& w, const std::optional<std::filesystem::path>& folder,
                      WindowCx& cx);
void create_base_in(AppWindow& w, const std::optional<std::filesystem::path>& folder, WindowCx& cx);
void create_drawing_in(AppWindow& w, const std::optional<std::filesystem::path>& folder,
                       WindowCx& cx);
// Puts a card for the file on the open canvas.
void add_note_to_canvas(AppWindow& w, const std::filesystem::path& path, WindowCx& cx);

// ---- note encryption (dialogs/password/) ----

// Encrypts the note, or decrypts it when it is encrypted.
void toggle_file_encryption(AppWindow& w, const std::filesystem::path& path, WindowCx& cx);

// Flips automatic saving; switching it on saves an unsaved note. Persists.
void toggle_auto_save(AppWindow& w, WindowCx& cx);

// ---- feedback (feedback/) ----

// Copies `text` to the clipboard as plain text and shows a success toast
// with the Chinese or English message by the locale; an empty text does
// nothing at all. A copy that fails shows the failure instead.
void copy_text_with_toast(AppWindow& w, std::string text, std::string_view zh, std::string_view en,
                          WindowCx& cx);

// Puts `text` on the window's clipboard, failing with the reason when the
// window has none or the clipboard refused it. Shows nothing.
core::VoidResult write_text_to_clipboard(AppWindow& w, std::string text);

// Puts `text` on the system clipboard. When that cannot be done (the window
// has no clipboard, or it refused the text) an error toast says so and the
// answer is false: callers confirm a copy only on true.
bool copy_to_clipboard(AppWindow& w, std::string text, WindowCx& cx);

// The error toast of a copy that could not be made.
void report_copy_failure(AppWindow& w, const core::Error& error, WindowCx& cx);

// Shows a toast for three seconds; also replaces the status text. A
// `LocalText` or `PackText` shows in the interface language, and the status
// says it again in the new one after a switch.
void show_toast(AppWindow& w, std::string message, ToastKind kind, WindowCx& cx);
void show_toast(AppWindow& w, const LocalText& message, ToastKind kind, WindowCx& cx);
void show_toast(AppWindow& w, const PackText& message, ToastKind kind, WindowCx& cx);

// Logs each symbolic link moved aside from where the program keeps its own
// files since the last call (`core::take_moved_kept_links`) and shows one
// warning toast naming the first; nothing when there was none.
void report_moved_kept_links(AppWindow& w, WindowCx& cx);

// Replaces the status text. Never changes whether the note counts as unsaved.
// A plain string reads the same in every language; a `LocalText` or
// `PackText` is said in the interface language, again after each switch.
void set_status(AppWindow& w, std::string message);
void set_status(AppWindow& w, LocalText message);
void set_status(AppWindow& w, PackText message);

// Says the status text again in the interface language, when it came from a
// `LocalText` or `PackText`.
void say_status_again(AppWindow& w);

// ---- the preview's ways into notes (navigation/, document/) ----

// Opens the note a wiki-link names: the part before '#' (trimmed) is the
// note, found by `find_path_for_note`, else "<name>.md" in the vault root;
// a heading after '#' is then jumped to, none clears the heading highlight.
// An empty name does nothing.
void open_note_link(AppWindow& w, std::string_view target, WindowCx& cx);

// Shows the hover card of the note a link names; nothing for an empty
// name, an unknown note, the open note itself or a failed read.
void show_hover_preview(AppWindow& w, std::string_view target, WindowCx& cx);

// Finds the first heading of the open note equal to `heading` (trimmed,
// ASCII case ignored), highlights it, unfolds it and scrolls the preview to
// it, or selects it in the source editor while editing. Nothing when no
// heading matches or the open document is not a note.
void jump_to_heading(AppWindow& w, std::string_view heading, WindowCx& cx);

// Ticks or unticks the task at `block_index` of the open note: only that
// line's box changes in the note's text, which is then saved. Nothing when
// the index is not a task.
void toggle_checklist_item(AppWindow& w, size_t block_index, WindowCx& cx);

// How long a click on a task waits for a second press before it ticks.
inline constexpr std::chrono::milliseconds kTaskTickWait{400};

// A single click on the task at `block_index` of the open note's preview:
// the task is ticked (toggle_checklist_item) after `kTaskTickWait`, unless
// a double click took the note into the source editor first, another note
// was opened or the source editor was shown meanwhile.
void click_checklist_item(AppWindow& w, size_t block_index, WindowCx& cx);

// Switches the open note to the source editor and selects the first
// occurrence (ASCII case ignored) of the first non-blank line of `text`,
// scrolled into view. A task tick waiting for a double click is dropped.
// Nothing for documents that are not notes.
void edit_at_block_text(AppWindow& w, std::string_view text, ui::Window* window, WindowCx& cx);

// Switches the open note to the source editor and selects line `line`
// (1-based, as the editor's gutter numbers the body, which is how the
// vault's task, backlink and search lists number lines too), scrolled into
// view; the status names the line, with what the jump came `from` in its
// text ("已跳转至待办第 4 行" / "Jumped to task line 4"). The editor takes the
// focus when a window is given.
enum class LineJumpFrom : uint8_t { Search, Backlink, Task };
void jump_to_note_line(AppWindow& w, size_t line, LineJumpFrom from, ui::Window* window,
                       WindowCx& cx);

// Ticks the open task on a 1-based line of a note's body (numbered as the
// task list numbers it), saving the
// open note first when it is that note and reloading it afterwards. When
// `expected_text` is given the line must still hold that task (as the task
// list showed it); otherwise nothing is written, the status reads
// "未找到可勾选的未完成待办行" and the sidebar's lists are recomputed.
void complete_vault_task(AppWindow& w, const std::filesystem::path& path, size_t line,
                         const std::optional<std::string>& expected_text, WindowCx& cx);

// Turns the first plain-text mention of the open note's title in another
// note into a wiki-link (or in every note that mentions it, one mention
// each), re-indexes the link graph and reports in the status; the Links
// tab's lists are recomputed afterwards.
void convert_unlinked_mention(AppWindow& w, const std::filesystem::path& path, WindowCx& cx);
void convert_all_unlinked_mentions(AppWindow& w, WindowCx& cx);

// Opens the daily note `offset` days from the open daily note (from today
// when the open note is not one) and pages the calendar to its month.
void open_adjacent_daily_note(AppWindow& w, int64_t offset, ui::Window* window, WindowCx& cx);

// Opens the tag rename dialog for a tag (trimmed, leading '#' removed);
// nothing for an empty tag.
void start_tag_rename(AppWindow& w, std::string_view tag, ui::Window* window, WindowCx& cx);

// ---- vault (vault_session/) ----

// Saves the vault's state file: gathers the state now and writes it on the
// state writer's thread within a fraction of a second; a failure is logged,
// never shown.
void persist_app_state(AppWindow& w);

// Returns once every state handed to the writer is on disk.
void flush_app_state(AppWindow& w);

// The file a link's target `name` names by the vault's `LinkResolver` (by
// path or name, with or without extension, in any letter case), else the
// file "<name>.md" in the vault root when it exists.
std::optional<std::filesystem::path> find_path_for_note(const AppWindow& w, std::string_view name);

// Brings the window up to date with changes other programs made to the vault.
void sync_vault_changes(AppWindow& w, WindowCx& cx);

// Saves the open note and opens another vault; a failed save, a folder that
// does not open, the home folder and "/" keep the current one.
void switch_vault(AppWindow& w, const std::filesystem::path& folder, WindowCx& cx);

// Opens the vault switcher with the open vault's path in its input, wholly
// selected; the input takes the focus when a window is given.
void open_vault_switcher(AppWindow& w, ui::Window* window, WindowCx& cx);

// Asks for an outside folder and copies its notes and attachments into the
// open vault; nothing when cancelled.
void prompt_import_vault(AppWindow& w, WindowCx& cx);

// ---- vault statistics (dialogs/stats/) ----

// Moves the attachments no file mentions to the trash and reports it; moves
// nothing while some note could not be read.
void clean_orphan_attachments_action(AppWindow& w, WindowCx& cx);

// ---- the right sidebar and the graph board ----

// Recomputes the right sidebar's lists for its tab now.
void force_refresh_right_sidebar_data(AppWindow& w);
// Recomputes them when the tab or the note changed since the last time.
void refresh_right_sidebar_data_if_needed(AppWindow& w);
// Points the graph board at the open note.
void sync_graph_board(AppWindow& w);

// ---- reached by chords and commands ----

// Opens the in-note find bar and focuses its input when a window is given
// (find/).
void open_find_bar(AppWindow& w, ui::Window* window, WindowCx& cx);
// Shows or hides the terminal drawer; showing it re-reads the git branch,
// greets an empty log with the banner and, when a window is given, focuses
// the prompt (terminal/).
void toggle_terminal(AppWindow& w, WindowCx& cx, ui::Window* window = nullptr);
// Hands the editor's selection (source mode), the preview's selected
// snippet, or else the note's first 800 characters to the agent
// (`send_text_to_acp_agent`), focusing its prompt when a window is given
// (agent/).
void ask_agent_with_selection(AppWindow& w, ui::Window* window, WindowCx& cx);
// The agent hand-off: opens the agent tab of the right sidebar with a
// prompt quoting `text`, line breaks kept, in the agent's prompt input,
// where the agent panel takes it (it is not sent), focuses that input when
// a window is given and confirms with a toast. Blank text does nothing.
// While the open note is encrypted nothing is handed over: a warning toast
// says so (navigation/).
void send_text_to_acp_agent(AppWindow& w, std::string_view text, ui::Window* window, WindowCx& cx);
// Whether the document open in the window is a note whose file is
// encrypted: none of its text goes to the agent (navigation/).
bool open_note_encrypted(const AppWindow& w);
// Writes the agent conversation through the vault to "AI/AI_Chat_<stamp>.md"
// (a free name: an older file is never replaced) and opens it; a warning
// toast when there is no conversation, an error toast when the write fails
// (navigation/).
void save_acp_chat_to_note(AppWindow& w, WindowCx& cx);
// One step back or forward in the history of opened documents; nothing at
// either end (navigation/).
void go_back(AppWindow& w, WindowCx& cx);
void go_forward(AppWindow& w, WindowCx& cx);
// Moves the active tab one place left (-1) or right (+1) in its pane;
// nothing at the ends (panes/).
void move_active_tab(AppWindow& w, int step, WindowCx& cx);

// ---- commands (palette/) ----

// Runs the command `id` of the command registry (exact, case-sensitive)
// after closing the palette; an unknown id does nothing more. The window,
// when given, takes keyboard focus where the command moves it. Also takes
// "open_marketplace", which has no registry record.
void execute_command(AppWindow& w, std::string_view id, ui::Window* window, WindowCx& cx);
// Closes every dialog, menu and popup of the window at once (not the find
// bar, the completion popup or the preview's selection); no redraw.
void close_all_modals(AppWindow& w, WindowCx& cx);

// ---- appearance (appearance/) ----

// Gives the note editor and every input the window's light flag, so their
// text and syntax colours follow the theme.
void sync_editors_theme(AppWindow& w, WindowCx& cx);
// Makes `theme_id` the window's theme: light exactly for "catppuccin-latte",
// every editor and input follows, the status bar names the id and the vault
// state is saved. An id outside the six draws like Mocha (or Latte).
void set_theme_id(AppWindow& w, std::string_view theme_id, WindowCx& cx);
// Dark ↔ light with the matching theme id, said in the status text;
// saves the vault state.
void toggle_theme(AppWindow& w, WindowCx& cx);
// The next locale pack becomes active (see `set_locale_code`).
void toggle_locale(AppWindow& w, WindowCx& cx);
// Makes the locale pack of `code` active (normalised; empty means zh-CN),
// records it in the global and vault state and says so in the new language.
// A code no pack has changes nothing and saves nothing; returns whether a
// pack was found.
bool set_locale_code(AppWindow& w, std::string_view code, WindowCx& cx);
// Limits the preview to a readable width, or lets it fill the column;
// saves the vault state.
void toggle_readable_line_width(AppWindow& w, WindowCx& cx);
// Hides both sidebars, or brings back what was shown before.
void toggle_zen_mode(AppWindow& w, WindowCx& cx);

// ---- the graph board (graph_board/) ----

// Shows or hides the graph in place of the document; showing it points
// the board at the open note and fills it from the vault's link graph.
// The toolbar's graph button and the palette's graph command both come
// here, so they show the same board.
void toggle_view_mode(AppWindow& w, WindowCx& cx);

// ---- the open note's texts (document/) ----

// Copying the open note's wiki-link, relative path or Markdown lives with the
// file tree's note commands (file_tree/note_commands.hpp).

// Moves the source editor's selection of the open note into a new note in
// the same folder (a taken name gets a free one, see `Vault::unique_path`),
// replaces it with a wiki-link to that note as one edit, shows the source
// editor (focused when a window is given) and saves the open note. Only for
// Markdown notes and a selection that is not blank (the status says so).
// When the new note cannot be written the open note is left as it was and
// an error toast says why; when the open note cannot be saved afterwards it
// keeps the link unsaved and the save's error toast is shown instead of
// the success toast.
void extract_selection_to_note(AppWindow& w, ui::Window* window, WindowCx& cx);

// Folds every heading of the open note in the preview, or unfolds them all
// (its other notes' folds stay), and says so in the status bar.
void toggle_fold_all_headings(AppWindow& w, bool fold, WindowCx& cx);

// ---- the marketplace (marketplace/) ----

// Closes the other dialogs and opens the marketplace with an empty query;
// a quiet refresh of the feed starts (marketplace/marketplace_ops.hpp).
void open_marketplace(AppWindow& w, ui::Window* window, WindowCx& cx);

// ---- not built yet ----
// Each says so in the status bar ("尚未提供: …" / "Not available yet: …")
// until its feature arrives (feedback/ holds the message).
void report_not_built(AppWindow& w, std::string_view what, WindowCx& cx);

// ---- software updates (update/) ----

// Starts one update check unless one is under way (then nothing changes):
// the feed is fetched and a newer release downloaded, verified and
// installed off the interface thread, each step shown in the update status.
// A visible check (not `silent`) also reports in the status text; a silent
// one only when it installed a release. A release not newer than the
// running one, nor than one already installed, is never fetched.
void trigger_update_check(AppWindow& w, bool silent, WindowCx& cx);
// Saves the open note when it has unsaved edits (else the vault state),
// starts the installed program and quits; when the save or the start
// fails the program keeps running and says why.
void restart_to_apply_update(AppWindow& w, WindowCx& cx);
// The graph board's own options (local graph, tag hubs, local depth):
// shows the graph view; the option itself arrives with the board.
enum class GraphBoardOption : uint8_t { LocalMode, TagHubs, LocalDepth };
void flip_graph_board_option(AppWindow& w, GraphBoardOption option, WindowCx& cx);

// ---- pasted images and note status (pasted_images/) ----

// An image extension as file names use it: trimmed, leading dots dropped,
// ASCII lower case; empty gives "png".
std::string normalise_image_extension(std::string_view extension);
// Writes the bytes as "assets/Pasted_Image_<ms since the epoch>.<ext>" (a
// name taken already, even in the same millisecond, gets " 1", " 2", …) and
// returns the path relative to the vault with forward slashes; none when
// the write failed.
std::optional<std::string> save_pasted_image_to_vault(AppWindow& w, std::string_view extension,
                                                      std::string_view bytes);
// Saves a pasted image and puts "![[<path>]]" in place of the editor's
// selection as one edit (saving the note when auto-save is on); a failed
// save shows "粘贴图片保存失败" and changes no text.
void handle_pasted_image_in_editor(AppWindow& w, std::string_view extension, std::string_view bytes,
                                   WindowCx& cx);
// Sets the front-matter property "status" of the note and writes it
// atomically, after saving the open note's unsaved edits when it is that
// note (and keeping the open note's header in step). Failures are shown
// and returned; nothing is written then.
core::VoidResult update_note_status_frontmatter(AppWindow& w, const std::filesystem::path& note,
                                                std::string_view status, WindowCx& cx);

// ---- reached from the window's chrome ----
// Opens the vault switcher as above, with no window to move the focus
// (focus arbitration gives it to the input).
void open_vault_switcher(AppWindow& w, WindowCx& cx);
// Shows the open note in the source editor (`edit`), the preview, or both
// side by side (`edit` and `split`); leaving the editor saves the note and
// focuses the window when a window is given. Any of them closes the graph
// view; for other documents only that (document/).
void set_markdown_view_mode(AppWindow& w, bool edit, bool split, ui::Window* window, WindowCx& cx);
// Exports of the open note into "_exports/" (document/): a share card (also
// to the clipboard), an HTML page, a PDF (made on the background pool behind
// a progress toast). An earlier export of the same name is replaced by the
// complete new file; every outcome is told in a toast.
void export_current_note_share_card(AppWindow& w, WindowCx& cx);
void export_current_note_html(AppWindow& w, WindowCx& cx);
void export_current_note_pdf(AppWindow& w, WindowCx& cx);

// ---- the window ----

// Saves an unsaved note (a failure keeps the window open), else the vault
// state, then quits.
void quit(AppWindow& w, WindowCx& cx);

}  // namespace ombrix::app
