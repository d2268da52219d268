/*
 * Turns the app_menu action types into type-erased values, key bindings and the content of the
 * menu bar. AllActions is the single list behind both registration and action_names, so the two
 * agree in content and order. recent_actions links a position in the recent list with its
 * OpenRecentN action in both directions: build_menu_bar puts action i on vault i, and
 * open_recent_index turns a triggered action back into i. The menus are returned as plain data,
 * with the shortcut texts looked up while they are built.
 */
#include "ui/app_menu.hpp"

#include <array>

#include <fmt/core.h>

#include "commands/chord_table.hpp"
#include "commands/shortcut_text.hpp"
#include "markdown_editor/key_map.hpp"
#include "ombrix/ui/app.hpp"
#include "shell_state/global_state.hpp"

namespace ombrix::app::app_menu {

namespace {

// The array index is the position in the recent list, so OpenRecentN has to stay at index N. The
// array is built on the first call and then shared by the lookups in both directions.
const std::array<ui::AnyAction, 10>& recent_actions() {
    static const std::array<ui::AnyAction, 10> actions = {
        ui::AnyAction::of(OpenRecent0{}), ui::AnyAction::of(OpenRecent1{}),
        ui::AnyAction::of(OpenRecent2{}), ui::AnyAction::of(OpenRecent3{}),
        ui::AnyAction::of(OpenRecent4{}), ui::AnyAction::of(OpenRecent5{}),
        ui::AnyAction::of(OpenRecent6{}), ui::AnyAction::of(OpenRecent7{}),
        ui::AnyAction::of(OpenRecent8{}), ui::AnyAction::of(OpenRecent9{})};
    return actions;
}

// Expands a list of action types: the comma fold registers them from left to right, and the braced
// pack yields their names in the same order. An action left out of the list is neither registered
// nor named.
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
               SelectAllAction, ShowShortcutsAction, AboutAction>;

}  // namespace

std::optional<ui::AnyAction> open_recent_action(size_t index) {
    // Ten and above give nullopt instead of reading past the array; a caller that dereferences the
    // result must keep its index below 10.
    if (index >= recent_actions().size()) return std::nullopt;
    return recent_actions()[index];
}

// The inverse of open_recent_action, found by comparing with the ten stored actions in turn:
// OpenRecent3 matches at i = 3, while QuitApp matches none and gives nullopt.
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
    // Two bindings lead to the same zoom action; on a US keyboard = and + share one key, the
    // latter with Shift.
    bindings.emplace_back("cmd-=", ZoomInAction{});
    bindings.emplace_back("cmd-+", ZoomInAction{});
    bindings.emplace_back("cmd--", ZoomOutAction{});
    bindings.emplace_back("cmd-0", ResetZoomAction{});
    return bindings;
}

// Two vaults with the same name still read differently in the menu when their parents differ.
std::string recent_vault_label(const std::filesystem::path& vault) {
    auto [name, parent] = format_recent_vault_title(vault);
    if (parent.empty()) return fmt::format("📁 {}", name);
    return fmt::format("📁 {} — 📁 {}", name, parent);
}

namespace {

// Builds an Action entry from a concrete action type. The values follow the field order of
// MenuEntry, with `{}` standing for the empty child list, so a field moved or inserted there has
// to be matched here.
template <ui::ActionType A>
MenuEntry item(std::string label, A action, std::string shortcut = {},
               MenuRole role = MenuRole::None) {
    return MenuEntry{MenuEntry::Kind::Action, std::move(label), ui::AnyAction::of(action), role, {},
                     std::move(shortcut)};
}

// Quit, Quick Capture, Export Share Card and the zoom commands also have literal keystrokes in
// global_key_bindings; the chord shown for them has to name the same keys.
std::string chord(ChordCommand command) {
    return chord_display_text(command);
}

// The editor's first binding of one of its actions, as shown.
std::string editor_key(std::string_view action) {
    // The order of the key map decides which keystroke is shown when an action has several. A name
    // that matches no binding gives an empty text, so a misspelt action name shows up as a missing
    // shortcut, not as an error.
    for (const EditorKeyBinding& b : editor_key_map()) {
        if (b.action == action) return keystroke_display_text(b.keystroke);
    }
    return {};
}
// The default MenuEntry is already a separator: its kind starts as Separator, and its label and
// child list are empty.
MenuEntry separator() {
    return MenuEntry{};
}

}  // namespace

// Fills the recent list first, then adds the menus in bar order and hands that list to the File
// menu. Labels and vault names are copied into the result, so a change of language or of the
// recent vaults shows after the bar is built again.
std::vector<MenuSpec> build_menu_bar(const std::vector<std::filesystem::path>& recent_vaults,
                                     bool chinese) {
    auto L = [chinese](const char* english, const char* zh) {
        return std::string(chinese ? zh : english);
    };
    std::vector<MenuEntry> recent;
    recent.push_back(item(L("Manage Workspaces...", "管理工作区..."), OpenRecentAction{}));
    recent.push_back(separator());
    // The limit equals the size of recent_actions. It keeps i between 0 and 9, where
    // open_recent_action has a value, so the dereference below is valid. With 12 vaults the last
    // two are left out; a higher limit needs more OpenRecentN actions first.
    for (size_t i = 0; i < recent_vaults.size() && i < 10; ++i) {
        // Written out in full because the action is already an AnyAction, while item() wraps a
        // concrete action type.
        recent.push_back(MenuEntry{MenuEntry::Kind::Action,
                                   recent_vault_label(recent_vaults[i]),
                                   *open_recent_action(i),
                                   MenuRole::None,
                                   {},
                                   {}});
    }
    recent.push_back(separator());
    recent.push_back(item(L("Clear Recent", "清除最近记录"), ClearRecentAction{}));

    using C = ChordCommand;
    std::vector<MenuSpec> menus;
    // The Services entry has neither an action nor children, so whoever draws the bar has to
    // recognise it by its kind.
    menus.push_back(
        {"Ombrix",
         {item(L("About Ombrix", "关于 Ombrix"), AboutAction{}),
          item(L("Check for Updates...", "检查更新..."), CheckForUpdatesAction{}), separator(),
          item(L("Preferences...", "偏好设置..."), OpenSettingsAction{}, chord(C::Settings)),
          separator(),
          MenuEntry{MenuEntry::Kind::Services, L("Services", "服务"), {}, MenuRole::None, {}, {}},
          separator(), item(L("Quit Ombrix", "退出 Ombrix"), QuitApp{}, chord(C::Quit))}});
    // `recent` is moved into the Open Recent submenu here and must not be read afterwards. The
    // submenu entry has no action of its own; its children carry them.
    menus.push_back(
        {L("File", "文件"),
         {item(L("New Note", "新建笔记"), NewFileAction{}, chord(C::NewNote)),
          item(L("Quick Open...", "快速打开..."), QuickOpenAction{}, chord(C::FileFinder)),
          item(L("Open Today's Daily Note", "打开今日日记"), OpenDailyNoteAction{},
               chord(C::DailyNote)),
          item(L("Quick Capture to Daily Note...", "速记到今日日记..."), QuickCaptureAction{},
               chord(C::QuickCapture)),
          separator(), item(L("Save", "保存"), SaveFileAction{}, chord(C::Save)),
          item(L("Export Share Card Image...", "导出分享卡片图片..."), ExportShareCardAction{},
               chord(C::ShareCard)),
          separator(), item(L("Open Vault...", "打开知识库..."), OpenVaultAction{}),
          MenuEntry{MenuEntry::Kind::Submenu,
                    L("Open Recent", "最近打开"),
                    {},
                    MenuRole::None,
                    std::move(recent),
                    {}}}});
    // The six editing items take their shortcut from the editor's key map, under the editor's own
    // action names, and carry a role that identifies them without comparing actions. Find in Vault
    // is a window command, so it uses a chord and no role.
    menus.push_back(
        {L("Edit", "编辑"),
         {item(L("Undo", "撤销"), UndoAction{}, editor_key("markdown_editor::Undo"),
               MenuRole::Undo),
          item(L("Redo", "重做"), RedoAction{}, editor_key("markdown_editor::Redo"),
               MenuRole::Redo),
          separator(),
          item(L("Cut", "剪切"), CutAction{}, editor_key("markdown_editor::Cut"), MenuRole::Cut),
          item(L("Copy", "复制"), CopyAction{}, editor_key("markdown_editor::Copy"),
               MenuRole::Copy),
          item(L("Paste", "粘贴"), PasteAction{}, editor_key("markdown_editor::Paste"),
               MenuRole::Paste),
          item(L("Select All", "全选"), SelectAllAction{}, editor_key("markdown_editor::SelectAll"),
               MenuRole::SelectAll),
          separator(),
          item(L("Find in Vault...", "在知识库中查找..."), FindInVaultAction{},
               chord(C::SearchAll))}});
    menus.push_back({L("View", "视图"),
                     {item(L("Command Palette...", "命令面板..."), CommandPaletteAction{},
                           chord(C::CommandPalette)),
                      separator(),
                      item(L("Toggle Edit / Preview", "切换编辑 / 预览"), TogglePreviewAction{},
                           chord(C::ToggleEdit)),
                      item(L("Toggle Split Preview", "切换分屏预览"), ToggleSplitPreviewAction{},
                           chord(C::ToggleSplit)),
                      separator(),
                      item(L("Reveal Active File in Tree", "在文件树中定位当前文件"),
                           RevealActiveFileAction{}, chord(C::RevealInTree)),
                      // Ctrl+B bolds in the editor; this key hides the
                      // sidebar wherever the user is.
                      item(L("Toggle Left Sidebar", "切换左侧边栏"), ToggleLeftSidebarAction{},
                           chord(C::LeftSidebar)),
                      item(L("Toggle Right Sidebar", "切换右侧边栏"), ToggleRightSidebarAction{},
                           chord(C::RightSidebar)),
                      separator(),
                      item(L("Toggle Knowledge Graph", "切换知识图谱"), ToggleGraphViewAction{},
                           chord(C::ToggleGraph)),
                      separator(), item(L("Zoom In", "放大"), ZoomInAction{}, chord(C::ZoomIn)),
                      item(L("Zoom Out", "缩小"), ZoomOutAction{}, chord(C::ZoomOut)),
                      item(L("Actual Size", "实际大小"), ResetZoomAction{}, chord(C::ZoomReset))}});
    // Command Palette and About repeat entries of the View and Ombrix menus with the same actions,
    // so a new label has to be written in both places.
    menus.push_back(
        {L("Help", "帮助"),
         {item(L("Keyboard Shortcuts", "快捷键速查"), ShowShortcutsAction{}, chord(C::Shortcuts)),
          item(L("Command Palette...", "命令面板..."), CommandPaletteAction{},
               chord(C::CommandPalette)),
          separator(), item(L("About Ombrix", "关于 Ombrix"), AboutAction{})}});
    return menus;
}

// The text colour is the same with and without the pointer on an item; the background alone marks
// it. C++20 requires these initialisers to keep the field order of MenuColors.
MenuColors menu_colors(const ThemeRoles& roles) {
    return MenuColors{.background = roles.panel,
                      .text = roles.text,
                      .highlight = roles.surface_hover,
                      .highlight_text = roles.text,
                      .disabled_text = roles.text_faint,
                      .border = roles.border};
}

}  // namespace ombrix::app
