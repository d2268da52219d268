#pragma once

// The one state object of the main window and its root view. Its state is
// composed of one struct per feature (the folders beside this file); the
// operations that several features call are declared in operations.hpp,
// the others in their feature's folder. README.md says how a feature is
// added.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/graph/graph_topology.hpp"
#include "ombrix/ui/app.hpp"
#include "ombrix/ui/element.hpp"
#include "ombrix/ui/input.hpp"
#include "ombrix/vault/vault.hpp"
#include "shell_state/persisted_state.hpp"
#include "theme/theme_palette.hpp"
#include "theme/theme_roles.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/about/about_state.hpp"
#include "ui/dialogs/delete_confirm/delete_confirm_state.hpp"
#include "ui/dialogs/move/move_state.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/dialogs/plugin_preferences/plugin_preferences_state.hpp"
#include "ui/dialogs/quick_capture/quick_capture_state.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/dialogs/slides/slides_state.hpp"
#include "ui/dialogs/snapshots/snapshots_state.hpp"
#include "ui/dialogs/stats/stats_state.hpp"
#include "ui/dialogs/tag_rename/tag_rename_state.hpp"
#include "ui/dialogs/templates/templates_state.hpp"
#include "ui/dialogs/trash/trash_state.hpp"
#include "ui/dialogs/vault_switcher/vault_switcher_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/environment.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/find/find_state.hpp"
#include "ui/focus.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/palette/palette_state.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/search/search_state.hpp"
#include "ui/terminal/terminal_state.hpp"
#include "ui/update/update_state.hpp"
#include "ui/vault_session/vault_session_state.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

namespace fs = std::filesystem;

// How often the periodic tasks ran, for the curious (tests, benchmarks).
struct TaskPasses {
    uint64_t agent = 0;
    uint64_t vault_sync = 0;
    uint64_t update = 0;
};

class AppWindow {
public:
    // Builds the window over an opened vault, in the order listed in
    // construction.cpp.
    static AppWindow create(vault::Vault vault, AppEnvironment env, ui::Context<AppWindow>& cx);

    // Opens the vault at `path` and builds the window entity; the error when
    // the vault can neither be found nor created.
    static core::Result<ui::Entity<AppWindow>> open(ui::App& app, const fs::path& path,
                                                    AppEnvironment env);

    // ---- the frame ----
    ui::AnyElement render(ui::Window& window, ui::Context<AppWindow>& cx);
    ThemePalette palette() const {
        return window_palette(appearance.theme_id, appearance.light_mode);
    }
    ThemeRoles roles() const { return theme_roles(palette()); }

    // ---- keys no focused element took ----
    // True when the key was acted on (its propagation then stops).
    bool handle_key_down(const ui::KeyDownEvent& event, ui::Window& window,
                         ui::Context<AppWindow>& cx);

    // ---- focus ----
    FocusFlags focus_flags(const ui::App& app) const;
    std::optional<FocusSlot> focused_slot(const ui::Window& window) const;
    ui::FocusHandle handle_for(FocusSlot slot) const;
    void sync_window_focus(ui::Window& window, const ui::App& app);
    bool has_mounted_child_focus(const ui::Window& window, const ui::App& app) const;

    // ---- editors ----
    // Runs `f(MarkdownEditor&, EditorContext&)` as an update of the editor.
    void update_editor(const EditorInput& input, ui::App& app,
                       const std::function<void(MarkdownEditor&, EditorContext&)>& f) const;
    std::string editor_text(const EditorInput& input, const ui::App& app) const;

    // ---- shared by every feature ----
    vault::Vault vault;
    graph::GraphTopology graph;
    AppEnvironment env;
    // The root's own focus handle (keys no child takes).
    ui::FocusHandle focus_handle;
    // A shown input or view that held focus when the pointer went down on
    // the window's bare background; it keeps focus over the root.
    std::optional<ui::FocusHandle> focus_kept_on_click;
    TaskPasses task_passes;
    VaultSessionState session;

    // ---- features ----
    DocumentState doc;
    PanesState panes;
    NavigationState nav;
    FileTreeState tree;
    SearchState search;
    FindState find;
    PaletteState command_palette;
    ChromeState chrome;
    RightSidebarState right_sidebar;
    PreviewState preview;
    AppearanceState appearance;
    FeedbackState feedback;
    GraphBoardState graph_view;
    BoardsState boards;
    AgentState agent;
    TerminalState terminal;
    MarketplaceState marketplace;
    UpdateState update;

    // ---- dialogs ----
    RenameDialogState rename;
    MoveDialogState move_dialog;
    DeleteConfirmState delete_confirm;
    TemplatePickerState templates;
    SettingsDialogState settings;
    VaultSwitcherState vault_switcher;
    TrashDialogState trash;
    TagRenameState tag_rename;
    StatsDialogState stats;
    SnapshotDialogState snapshots;
    SlidesState slides;
    PluginPreferencesState plugin_prefs;
    PasswordDialogState password;
    QuickCaptureState quick_capture;
    ShortcutSheetState shortcuts;
    AboutDialogState about;

private:
    AppWindow(vault::Vault v, AppEnvironment e);
};

// The global state file for a home folder.
std::optional<fs::path> global_state_file(const std::optional<fs::path>& home);

}  // namespace ombrix::app
