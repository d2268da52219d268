#include "ui/app_menu.hpp"

#include <array>

#include <fmt/format.h>

#include "commands/chord_table.hpp"
#include "commands/shortcut_text.hpp"
#include "markdown_editor/key_map.hpp"
#include "ombrix/ui/app.hpp"
#include "shell_state/global_state.hpp"

namespace ombrix::app::app_menu {

namespace {

const std::array<ui::AnyAction, 10>& recent_actions() {
    static const std::array<ui::AnyAction, 10> actions = {
        ui::AnyAction::of(OpenRecent0{}), ui::AnyAction::of(OpenRecent1{}),
        ui::AnyAction::of(OpenRecent2{}), ui::AnyAction::of(OpenRecent3{}),
        ui::AnyAction::of(OpenRecent4{}), ui::AnyAction::of(OpenRecent5{}),
        ui::AnyAction::of(OpenRecent6{}), ui::AnyAction::of(OpenRecent7{}),
        ui::AnyAction::of(OpenRecent8{}), ui::AnyAction::of(OpenRecent9{})};
    return actions;
}

template <typename... A>
struct ActionList {
    static void register_all(ui::App& app) { (app.register_action<A>(), ...); }
    static std::vector<std::string> names() { return {std::string(A::action_name)...}; }
};

// Root binding order.
using AllActions =
    ActionList<OpenVaultAction, OpenRecentAction, ClearRecentAction, OpenRecent0, OpenRecent1,
               OpenRecent2, OpenRecent3, OpenRecent4, OpenRecent5, OpenRecent6, OpenRecent7,
               OpenRecent8, OpenRecent9, QuitApp, NewFileAction, SaveFileAction, QuickOpenAction,
               CommandPaletteAction, FindInVaultAction, RevealActiveFileAction, OpenDailyNoteAction,
               QuickCaptureAction, ExportShareCardAction, ZoomInAction, ZoomOutAction,
               ResetZoomAction, OpenSettingsAction, CheckForUpdatesAction, TogglePreviewAction,
               ToggleSplitPreviewAction, ToggleLeftSidebarAction, ToggleRightSidebarAction,
               ToggleGraphViewAction, UndoAction, RedoAction, CutAction, CopyAction, PasteAction,
               SelectAllAction>;

}  // namespace

std::optional<ui::AnyAction> open_recent_action(size_t index) {
    if (index >= recent_actions().size()) return std::nullopt;
    return recent_actions()[index];
}

std::optional<size_t> open_recent_index(const ui::AnyAction& action) {
    const auto& all = recent_actions();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == action) return i;
    }
    return std::nullopt;
}

void register_actions(ui::App& app) {
    AllActions::register_all(app);
}

std::vector<std::string> action_names() {
    return AllActions::names();
}

}  // namespace ombrix::app::app_menu

namespace ombrix::app {

using namespace app_menu;

std::vector<ui::KeyBinding> global_key_bindings() {
    std::vector<ui::KeyBinding> bindings;
    bindings.emplace_back("cmd-q", QuitApp{});
    bindings.emplace_back("cmd-shift-i", QuickCaptureAction{});
    bindings.emplace_back("cmd-shift-s", ExportShareCardAction{});
    bindings.emplace_back("cmd-=", ZoomInAction{});
    bindings.emplace_back("cmd-+", ZoomInAction{});
    bindings.emplace_back("cmd--", ZoomOutAction{});
    bindings.emplace_back("cmd-0", ResetZoomAction{});
    return bindings;
}

std::string recent_vault_label(const std::filesystem::path& vault) {
    auto [name, parent] = format_recent_vault_title(vault);
    if (parent.empty()) return fmt::format("📁 {}", name);
    return fmt::format("📁 {} — 📁 {}", name, parent);
}

namespace {

template <ui::ActionType A>
MenuEntry item(std::string label, A action, std::string shortcut = {},
               MenuRole role = MenuRole::None) {
    return MenuEntry{MenuEntry::Kind::Action, std::move(label), ui::AnyAction::of(action), role, {},
                     std::move(shortcut)};
}

std::string chord(ChordCommand command) {
    return chord_display_text(command);
}

// The editor's first binding of one of its actions, as shown.
std::string editor_key(std::string_view action) {
    for (const EditorKeyBinding& b : editor_key_map()) {
        if (b.action == action) return keystroke_display_text(b.keystroke);
    }
    return {};
}
MenuEntry separator() {
    return MenuEntry{};
}

}  // namespace

std::vector<MenuSpec> build_menu_bar(const std::vector<std::filesystem::path>& recent_vaults) {
    std::vector<MenuEntry> recent;
    recent.push_back(item("Manage Workspaces...", OpenRecentAction{}));
    recent.push_back(separator());
    for (size_t i = 0; i < recent_vaults.size() && i < 10; ++i) {
        recent.push_back(MenuEntry{MenuEntry::Kind::Action,
                                   recent_vault_label(recent_vaults[i]),
                                   *open_recent_action(i),
                                   MenuRole::None,
                                   {},
                                   {}});
    }
    recent.push_back(separator());
    recent.push_back(item("Clear Recent", ClearRecentAction{}));

    using C = ChordCommand;
    std::vector<MenuSpec> menus;
    menus.push_back({"Ombrix",
                     {item("About Ombrix", OpenSettingsAction{}),
                      item("Check for Updates...", CheckForUpdatesAction{}), separator(),
                      item("Preferences...", OpenSettingsAction{}, chord(C::Settings)), separator(),
                      MenuEntry{MenuEntry::Kind::Services, "Services", {}, MenuRole::None, {}, {}},
                      separator(), item("Quit Ombrix", QuitApp{}, chord(C::Quit))}});
    menus.push_back(
        {"File",
         {item("New Note", NewFileAction{}, chord(C::NewNote)),
          item("Quick Open...", QuickOpenAction{}, chord(C::FileFinder)),
          item("Open Today's Daily Note", OpenDailyNoteAction{}, chord(C::DailyNote)),
          item("Quick Capture to Daily Note...", QuickCaptureAction{}, chord(C::QuickCapture)),
          separator(), item("Save", SaveFileAction{}, chord(C::Save)),
          item("Export Share Card Image...", ExportShareCardAction{}, chord(C::ShareCard)),
          separator(), item("Open Vault...", OpenVaultAction{}),
          MenuEntry{MenuEntry::Kind::Submenu,
                    "Open Recent",
                    {},
                    MenuRole::None,
                    std::move(recent),
                    {}}}});
    menus.push_back(
        {"Edit",
         {item("Undo", UndoAction{}, editor_key("markdown_editor::Undo"), MenuRole::Undo),
          item("Redo", RedoAction{}, editor_key("markdown_editor::Redo"), MenuRole::Redo),
          separator(), item("Cut", CutAction{}, editor_key("markdown_editor::Cut"), MenuRole::Cut),
          item("Copy", CopyAction{}, editor_key("markdown_editor::Copy"), MenuRole::Copy),
          item("Paste", PasteAction{}, editor_key("markdown_editor::Paste"), MenuRole::Paste),
          item("Select All", SelectAllAction{}, editor_key("markdown_editor::SelectAll"),
               MenuRole::SelectAll),
          separator(), item("Find in Vault...", FindInVaultAction{}, chord(C::SearchAll))}});
    menus.push_back(
        {"View",
         {item("Command Palette...", CommandPaletteAction{}, chord(C::CommandPalette)), separator(),
          item("Toggle Edit / Preview", TogglePreviewAction{}, chord(C::ToggleEdit)),
          item("Toggle Split Preview", ToggleSplitPreviewAction{}), separator(),
          item("Reveal Active File in Tree", RevealActiveFileAction{}, chord(C::RevealInTree)),
          item("Toggle Left Sidebar", ToggleLeftSidebarAction{}, chord(C::BoldOrLeftSidebar)),
          item("Toggle Right Sidebar", ToggleRightSidebarAction{}, chord(C::RightSidebar)),
          separator(), item("Toggle Knowledge Graph", ToggleGraphViewAction{}), separator(),
          item("Zoom In", ZoomInAction{}, chord(C::ZoomIn)),
          item("Zoom Out", ZoomOutAction{}, chord(C::ZoomOut)),
          item("Actual Size", ResetZoomAction{}, chord(C::ZoomReset))}});
    menus.push_back(
        {"Help",
         {item("Command Palette...", CommandPaletteAction{}, chord(C::CommandPalette)),
          item("Ombrix Preferences & Help", OpenSettingsAction{}, chord(C::Settings))}});
    return menus;
}

MenuColors menu_colors(const ThemeRoles& roles) {
    return MenuColors{.background = roles.panel,
                      .text = roles.text,
                      .highlight = roles.surface_hover,
                      .highlight_text = roles.text,
                      .disabled_text = roles.text_faint,
                      .border = roles.border};
}

}  // namespace ombrix::app
