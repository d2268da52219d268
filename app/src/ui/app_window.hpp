#pragma once

// The one state object of the main window and its root view. It owns the
// open vault, the link graph, the open document, the pane layout, every
// panel and dialog flag and the user feedback; its operations are split
// into files by feature.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "i18n/i18n_registry.hpp"
#include "markdown_editor/editor_session_state.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/graph/graph_topology.hpp"
#include "ombrix/markdown/document_tree.hpp"
#include "ombrix/ui/app.hpp"
#include "ombrix/ui/element.hpp"
#include "ombrix/ui/input.hpp"
#include "ombrix/ui/scroll.hpp"
#include "ombrix/vault/frontmatter.hpp"
#include "ombrix/vault/search.hpp"
#include "ombrix/vault/vault.hpp"
#include "ombrix/vault/vault_task_item.hpp"
#include "ombrix/workspace/workspace.hpp"
#include "shell_state/persisted_state.hpp"
#include "theme/theme_palette.hpp"
#include "ui/focus.hpp"
#include "ui/panel_drag.hpp"
#include "ui/toasts.hpp"
#include "ui/window_types.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

namespace fs = std::filesystem;

// What the window takes from the process around it, so tests can give their
// own home folder, date and clipboard.
struct AppEnvironment {
    // Home folder for the global state file and user locale packs.
    std::optional<fs::path> home;
    // Today as "YYYY-MM-DD"; a text that does not parse leaves the calendar
    // on its fallback month.
    std::function<std::string()> today;
    std::optional<std::string> gemini_api_key;
    std::optional<std::string> marketplace_feed_url;
    // The recent vaults the menu bar was built from (its item N opens entry N).
    std::vector<fs::path> menu_recent_vaults;
    // The folder picker; none when cancelled.
    std::function<std::optional<fs::path>()> pick_folder;
    // The system clipboard; none in tests that do not need one.
    std::shared_ptr<Clipboard> clipboard;

    // Home from $HOME, today from the local clock, the two variables read.
    static AppEnvironment from_process();
};

// A single-line input or the note editor: the editor entity and the focus
// handle its element tracks.
struct EditorInput {
    ui::Entity<MarkdownEditor> entity;
    ui::FocusHandle focus;
};

// A board whose view comes later; the window keeps its focus handle.
struct BoardSlot {
    ui::FocusHandle focus;
};

// The per-pane copy of the open-document state.
struct PaneSnapshot {
    uint8_t view_kind = 0;
    fs::path path;
    std::string title;
    bool is_editing = false;
    bool split_preview = false;
};

using PathList = std::vector<std::pair<fs::path, vault::NodeType>>;

class AppWindow {
public:
    // Builds the window over an opened vault, in the fixed order: state,
    // graph, start note, tabs, editors, tasks, global state, locale.
    static AppWindow create(vault::Vault vault, AppEnvironment env, ui::Context<AppWindow>& cx);

    // Opens the vault at `path` and builds the window entity; the error when
    // the vault can neither be found nor created.
    static core::Result<ui::Entity<AppWindow>> open(ui::App& app, const fs::path& path,
                                                    AppEnvironment env);

    // ---- the frame ----
    ui::AnyElement render(ui::Window& window, ui::Context<AppWindow>& cx);
    ThemePalette palette() const { return window_palette(theme_id, light_mode); }

    // ---- feedback and state ----
    void show_toast(std::string message, uint8_t kind, ui::Context<AppWindow>& cx);
    void set_status(std::string message);
    void persist_app_state();
    PersistedAppState gather_persisted_state() const;
    void save_current_note(ui::Context<AppWindow>& cx);
    // The open note has edits not yet written.
    bool is_note_dirty() const { return note_dirty; }

    // ---- vault ----
    void sync_vault_changes(ui::Context<AppWindow>& cx);
    void sync_graph_board();
    void force_refresh_right_sidebar_data();
    void refresh_right_sidebar_data_if_needed();
    std::optional<fs::path> find_path_for_note(std::string_view name) const;
    void switch_vault(const fs::path& folder, ui::Context<AppWindow>& cx);
    void clear_recent_vaults(ui::Context<AppWindow>& cx);
    void prompt_open_vault(ui::Context<AppWindow>& cx);

    // ---- views ----
    void adjust_font_size(bool reset, float step, ui::Context<AppWindow>& cx);
    void toggle_edit_mode(ui::Window* window, ui::Context<AppWindow>& cx);
    void toggle_split_preview(ui::Window* window, ui::Context<AppWindow>& cx);
    void open_command_palette(ui::Window* window, ui::Context<AppWindow>& cx);
    void open_search_modal_with_query(std::string_view query, std::optional<std::string> scope,
                                      ui::Window* window, ui::Context<AppWindow>& cx);
    void open_quick_capture(ui::Window* window, ui::Context<AppWindow>& cx);
    void reveal_active_file_in_tree(ui::Context<AppWindow>& cx);
    void quit(ui::Context<AppWindow>& cx);
    void step_slide(int step, ui::Context<AppWindow>& cx);
    void select_all_preview(ui::Context<AppWindow>& cx);
    void open_shortcuts_modal(ui::Context<AppWindow>& cx);
    // Keeps the caret's row inside the source view's scroll area.
    void ensure_editor_cursor_visible(size_t offset, ui::Context<AppWindow>& cx);

    // ---- keys no focused element took ----
    // True when the key was acted on (its propagation then stops).
    bool handle_key_down(const ui::KeyDownEvent& event, ui::Window& window,
                         ui::Context<AppWindow>& cx);

    // ---- focus ----
    FocusFlags focus_flags() const;
    std::optional<FocusSlot> focused_slot(const ui::Window& window) const;
    ui::FocusHandle handle_for(FocusSlot slot) const;
    void sync_window_focus(ui::Window& window);
    bool has_mounted_child_focus(const ui::Window& window) const;

    // ---- editors ----
    // Runs `f(MarkdownEditor&, EditorContext&)` as an update of the editor.
    void update_editor(const EditorInput& input, ui::App& app,
                       const std::function<void(MarkdownEditor&, EditorContext&)>& f) const;
    std::string editor_text(const EditorInput& input, const ui::App& app) const;

    // ---- vault and link graph ----
    vault::Vault vault;
    graph::GraphTopology graph;

    // ---- open document ----
    uint8_t view_kind = 0;
    fs::path path;
    std::string title;
    std::string raw_text;
    markdown::DocumentTree document;
    vault::Frontmatter frontmatter;
    std::optional<std::string> frontmatter_block;
    std::string other_text;
    uint64_t other_size = 0;
    bool other_is_binary = false;
    bool other_truncated = false;
    std::optional<std::string> note_password;
    std::optional<std::string> jump_heading;
    // Set by an edit of the open note, cleared only by a successful save.
    bool note_dirty = false;

    // ---- panes, tabs and editor sessions ----
    workspace::WorkspaceState workspace;
    std::map<workspace::Uuid, PaneSnapshot> pane_snapshots;
    std::unordered_map<std::string, EditorSessionState> editor_sessions;

    // ---- navigation, bookmarks and file tree ----
    std::vector<fs::path> bookmarks;
    PathList history;
    size_t history_index = 0;
    PathList recent_files;
    std::vector<fs::path> recent_vaults;
    std::set<fs::path> collapsed_folders;
    bool file_tree_sort_desc = false;
    bool show_tree_filter = false;
    std::optional<size_t> selected_tree_row;
    std::optional<fs::path> tree_context_target;
    std::optional<TreeContextMenuState> tree_context_menu;
    uint64_t new_note_counter = 1;

    // ---- search, find, palette and completion ----
    std::vector<vault::SearchHit> search_hits;
    size_t search_selected = 0;
    std::optional<std::string> search_scope;
    bool search_match_case = false;
    bool search_whole_word = false;
    bool search_file_names_only = false;
    bool search_grouped = true;
    bool search_modal_open = false;
    std::vector<std::pair<size_t, size_t>> find_matches;
    size_t find_match_index = 0;
    bool find_bar_open = false;
    bool palette_open = false;
    size_t palette_selected = 0;
    size_t completion_selected = 0;

    // ---- child components ----
    EditorInput editor;
    BoardSlot graph_board;
    BoardSlot canvas_board;
    BoardSlot drawing_board;
    BoardSlot base_board;
    // The graph board's focused note (the board itself comes later).
    std::string graph_focus_title;

    EditorInput rename_input;
    EditorInput search_input;
    EditorInput palette_input;
    EditorInput property_input;
    EditorInput find_input;
    EditorInput replace_input;
    EditorInput vault_path_input;
    EditorInput tag_rename_input;
    EditorInput marketplace_query_input;
    EditorInput update_feed_input;
    EditorInput tree_filter_input;
    EditorInput sidebar_filter_input;
    EditorInput agent_command_input;
    EditorInput agent_prompt_input;
    EditorInput api_key_input;
    EditorInput password_input;
    EditorInput quick_capture_input;
    EditorInput shortcut_filter_input;
    EditorInput terminal_input;

    // ---- focus and scrolling ----
    ui::FocusHandle focus_handle;
    ui::ScrollHandle editor_scroll;
    ui::ScrollHandle preview_scroll;
    ui::ScrollHandle chat_scroll;
    ui::ScrollHandle tree_scroll;
    ui::ScrollHandle palette_scroll;
    ui::ScrollHandle search_scroll;
    // A shown input or view that held focus when the pointer went down on
    // the window's bare background; it keeps focus over the root.
    std::optional<ui::FocusHandle> focus_kept_on_click;

    // ---- sidebars, view and appearance ----
    bool left_sidebar_open = true;
    bool right_sidebar_open = true;
    float left_sidebar_width = 260;
    float right_sidebar_width = 280;
    RightPanelTab right_panel_tab = RightPanelTab::Links;
    std::pair<bool, bool> sidebar_open_before_zen{true, true};
    bool zen_mode = false;
    bool show_graph_view = false;
    bool is_editing = false;
    bool split_preview = false;
    bool readable_line_width = true;
    bool auto_save = true;
    float preview_font_size = 15;
    bool light_mode = false;
    std::string theme_id;
    std::string locale;
    I18nRegistry i18n;
    int32_t calendar_year = 2026;
    int32_t calendar_month = 11;
    float terminal_height = 220;
    PanelDrag panel_resize_drag;

    // ---- dialogs and menus ----
    bool settings_open = false;
    bool template_modal_open = false;
    bool vault_switcher_open = false;
    bool trash_modal_open = false;
    bool stats_modal_open = false;
    bool snapshot_modal_open = false;
    bool marketplace_open = false;
    bool quick_capture_open = false;
    bool shortcuts_open = false;
    bool password_dialog_open = false;
    bool password_dialog_encrypt = false;
    std::optional<fs::path> password_dialog_target;
    std::optional<std::string> password_dialog_error;
    bool show_property_input = false;
    bool slides_open = false;
    bool slides_fullscreen = true;
    size_t slide_index = 0;
    std::optional<EditorContextMenuState> editor_context_menu;
    std::optional<TabContextMenuState> tab_context_menu;
    std::optional<PreviewContextMenuState> preview_context_menu;
    std::optional<HoverPreviewState> hover_preview;
    std::optional<fs::path> rename_target;
    std::optional<fs::path> move_target;
    std::optional<fs::path> delete_target;
    std::optional<std::string> tag_rename_source;
    std::optional<std::string> selected_snapshot;
    bool plugin_preferences_open = false;
    std::optional<size_t> preview_selection_start;
    std::optional<size_t> preview_selection_end;
    std::optional<std::string> preview_text_selection;
    bool preview_dragging = false;
    std::map<fs::path, std::set<size_t>> folded_headings;
    std::map<fs::path, std::set<size_t>> folded_blocks;
    std::map<std::string, std::string> transclusion_cache;
    std::string shortcut_filter;
    // Read by the shortcut sheet's drawing only.
    std::pair<float, float> shortcut_sheet_offsets{0, 0};

    // ---- right sidebar data ----
    std::vector<vault::VaultTaskItem> unlinked_mentions;
    std::vector<vault::VaultTaskItem> backlink_mentions;
    std::vector<vault::VaultTaskItem> open_tasks;
    std::vector<std::pair<std::string, size_t>> tag_counts;
    std::set<std::string> calendar_note_dates;
    std::string sidebar_data_title;
    uint8_t sidebar_data_tab = 6;

    // ---- agent panel ----
    std::string acp_command;
    std::vector<std::pair<std::string, std::string>> agent_messages;
    bool agent_busy = false;
    bool acp_always_proceed = false;
    bool acp_attach_note = false;

    // ---- terminal drawer ----
    bool terminal_open = false;
    bool terminal_running = false;
    bool terminal_expanded = false;
    std::vector<std::string> terminal_history;
    std::optional<size_t> terminal_history_cursor;
    std::optional<std::string> terminal_branch;

    // ---- plugins and marketplace ----
    std::string marketplace_category = "all";
    std::string marketplace_query;
    std::string marketplace_feed_url;
    bool marketplace_refreshing = false;

    // ---- self-update ----
    AutoUpdateStatus update_status;
    std::string update_feed_url;
    bool auto_update_enabled = true;
    // Silent checks started by the hourly task (the check itself comes later).
    uint64_t silent_update_checks = 0;

    // ---- feedback ----
    std::string status_message = "已保存";
    std::vector<ToastNotification> toasts;
    uint64_t next_toast_id = 1;

    // ---- process ----
    AppEnvironment env;
    // Passes of the periodic tasks, for the curious (tests, benchmarks).
    uint64_t agent_task_passes = 0;
    uint64_t vault_sync_passes = 0;
    uint64_t update_task_passes = 0;

private:
    AppWindow(vault::Vault v, AppEnvironment e);
    void load_vault_bound_state(const PersistedAppState& state, ui::Context<AppWindow>& cx);
    void start_periodic_tasks_agent(ui::Context<AppWindow>& cx);
    void start_periodic_tasks_sync(ui::Context<AppWindow>& cx);
};

// The global state file for a home folder.
std::optional<fs::path> global_state_file(const std::optional<fs::path>& home);

}  // namespace ombrix::app
