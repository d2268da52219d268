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

#include "ombrix/graph/graph_topology.hpp"
#include "ombrix/ui/app.hpp"
#include "ombrix/ui/element.hpp"
#include "ombrix/ui/focus.hpp"
#include "ombrix/ui/input.hpp"
#include "ombrix/vault/vault.hpp"
#include "theme/theme_palette.hpp"
#include "theme/theme_roles.hpp"
#include "ui/editor_input.hpp"
#include "ui/environment.hpp"
#include "ui/focus.hpp"
#include "ui/boxed.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

namespace fs = std::filesystem;

class EditorContext;
class MarkdownEditor;

// Kept out of line (`Boxed`): each file that reads one of these includes its
// feature's state header.
struct AboutDialogState;
struct AgentState;
struct AppearanceState;
struct BoardsState;
struct ChromeState;
struct DeleteConfirmState;
struct DocumentState;
struct FeedbackState;
struct FileTreeState;
struct FindState;
struct GraphBoardState;
struct MarketplaceState;
struct MoveDialogState;
struct NavigationState;
struct PaletteState;
struct PanesState;
struct PasswordDialogState;
struct PluginPreferencesState;
struct PreviewState;
struct QuickCaptureState;
struct RenameDialogState;
struct RightSidebarState;
struct SearchState;
struct SettingsDialogState;
struct ShortcutSheetState;
struct SlidesState;
struct SnapshotDialogState;
struct StatsDialogState;
struct TagRenameState;
struct TemplatePickerState;
struct TerminalState;
struct TrashDialogState;
struct UpdateState;
struct VaultSessionState;
struct VaultSwitcherState;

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
    // The palette and colour roles of the window's theme and mode.
    ThemePalette palette() const;
    ThemeRoles roles() const;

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
    Boxed<VaultSessionState> session;

    // ---- features ----
    Boxed<DocumentState> doc;
    Boxed<PanesState> panes;
    Boxed<NavigationState> nav;
    Boxed<FileTreeState> tree;
    Boxed<SearchState> search;
    Boxed<FindState> find;
    Boxed<PaletteState> command_palette;
    Boxed<ChromeState> chrome;
    Boxed<RightSidebarState> right_sidebar;
    Boxed<PreviewState> preview;
    Boxed<AppearanceState> appearance;
    Boxed<FeedbackState> feedback;
    Boxed<GraphBoardState> graph_view;
    Boxed<BoardsState> boards;
    Boxed<AgentState> agent;
    Boxed<TerminalState> terminal;
    Boxed<MarketplaceState> marketplace;
    Boxed<UpdateState> update;

    // ---- dialogs ----
    Boxed<RenameDialogState> rename;
    Boxed<MoveDialogState> move_dialog;
    Boxed<DeleteConfirmState> delete_confirm;
    Boxed<TemplatePickerState> templates;
    Boxed<SettingsDialogState> settings;
    Boxed<VaultSwitcherState> vault_switcher;
    Boxed<TrashDialogState> trash;
    Boxed<TagRenameState> tag_rename;
    Boxed<StatsDialogState> stats;
    Boxed<SnapshotDialogState> snapshots;
    Boxed<SlidesState> slides;
    Boxed<PluginPreferencesState> plugin_prefs;
    Boxed<PasswordDialogState> password;
    Boxed<QuickCaptureState> quick_capture;
    Boxed<ShortcutSheetState> shortcuts;
    Boxed<AboutDialogState> about;

    // Defined in construction.cpp, where every boxed state is complete.
    ~AppWindow();
    AppWindow(AppWindow&&);
    AppWindow& operator=(AppWindow&&);

private:
    AppWindow(vault::Vault v, AppEnvironment e);
};

// The global state file for a home folder.
std::optional<fs::path> global_state_file(const std::optional<fs::path>& home);

}  // namespace ombrix::app
