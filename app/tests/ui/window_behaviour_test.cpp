/*
 * Drives a whole window the way a user, the menus, the clock and the disk do, and checks the state
 * it ends up in. Most tests open the window on the fixture's vault, act on it, and draw a frame
 * where the effect is due only then. Time is the window's own clock, moved by hand, except where a
 * change on disk must first be seen by the system. Drag steps, focus choice and menu building are
 * also tested as plain functions, without a window.
 */
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/app_menu.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/dialogs/vault_switcher/vault_switcher_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/focus.hpp"
#include "ui/chrome/panel_drag.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/search/search_state.hpp"
#include "ui/terminal/terminal_state.hpp"
#include "ui/update/update_state.hpp"
#include "ui/vault_session/vault_paths.hpp"
#include "window_fixture.hpp"

namespace window_behaviour_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;
using namespace std::chrono_literals;

namespace {

// Adds nothing to the fixture; the name gives these tests a suite of their own.
class WindowBehaviourTest : public WindowFixture {};

}  // namespace

// A step adds the pointer's way since the drag began to the size at its start, then clamps. The
// right sidebar and the terminal grow towards smaller coordinates: from 1000 and 280, x = 1270
// gives 280 - 270 = 10, raised to 200. For the terminal, from 600 and 220, y = 819 gives 1, raised
// to 120.
TEST(PanelDragTest, StepsAreClamped) {
    struct Case {
        PanelDrag drag;
        float x, y;
        float left, right, terminal;
    } cases[] = {
        {{PanelDrag::LeftSidebar{260, 260}}, 1260, 0, 440, 280, 220},
        {{PanelDrag::LeftSidebar{260, 260}}, -500, 0, 180, 280, 220},
        {{PanelDrag::LeftSidebar{260, 260}}, 300, 0, 300, 280, 220},
        {{PanelDrag::RightSidebar{1000, 280}}, 0, 0, 260, 460, 220},
        {{PanelDrag::RightSidebar{1000, 280}}, 1270, 0, 260, 200, 220},
        {{PanelDrag::Terminal{600, 220}}, 0, -900, 260, 280, 600},
        {{PanelDrag::Terminal{600, 220}}, 0, 819, 260, 280, 120},
    };
    for (const auto& c : cases) {
        // Fresh sizes for each case, so the panels not dragged must still show their defaults of
        // 260, 280 and 220.
        PanelSizes sizes;
        // A panel drag writes its result into the sizes and returns nothing; only a pane split
        // returns a ratio.
        EXPECT_FALSE(apply_drag_step(c.drag, c.x, c.y, sizes));
        EXPECT_EQ(sizes.left_sidebar_width, c.left);
        EXPECT_EQ(sizes.right_sidebar_width, c.right);
        EXPECT_EQ(sizes.terminal_height, c.terminal);
    }
    // Pane splits stay within 0.15..0.85; a narrow window counts as 200 px.
    PanelSizes narrow;
    // The two default sidebars take 540 px together, more than this window has, so the 200 px
    // floor applies.
    narrow.window_width = 500;
    // The pointer goes 4700 px on from 300, far beyond the 200 px counted, so the ratio ends at
    // its upper bound.
    auto far = apply_drag_step(
        {PanelDrag::PaneSplit{workspace::SplitDirection::Horizontal, {}, 300, 0.5f}}, 5000, 0,
        narrow);
    ASSERT_TRUE(far);
    EXPECT_FLOAT_EQ(far->ratio, 0.85f);
    // From 300 to 280 is -20 px, and -20 / 200 = -0.1 off the starting 0.5.
    auto small = apply_drag_step(
        {PanelDrag::PaneSplit{workspace::SplitDirection::Horizontal, {}, 300, 0.5f}}, 280, 0,
        narrow);
    EXPECT_FLOAT_EQ(small->ratio, 0.4f);  // 20 px of the 200 px floor
    // A vertical split follows y, so the x of 0 plays no part here.
    auto up =
        apply_drag_step({PanelDrag::PaneSplit{workspace::SplitDirection::Vertical, {}, 400, 0.5f}},
                        0, -4000, narrow);
    EXPECT_FLOAT_EQ(up->ratio, 0.15f);
}

TEST_F(WindowBehaviourTest, DraggingTheLeftResizerStopsAtItsBoundAndSaves) {
    open();
    auto centre = tw->center_of("left-sidebar-resizer");
    ASSERT_TRUE(centre);
    // The drag ends far beyond the bound, so the width must come from the clamp and not from the
    // pointer.
    tw->drag(*centre, {centre->x + 1000, centre->y});
    EXPECT_EQ(w().chrome->left_sidebar_width, 440);
    EXPECT_FALSE(w().chrome->panel_resize_drag.active());
    // Flushing puts the pending state on disk, so the load below reads the new width.
    flush_app_state(w());
    auto saved = load_persisted_state(w().vault.root());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->left_sidebar_width, 440);
    // No drag: moving the pointer changes nothing.
    tw->mouse_move({10, 10});
    EXPECT_EQ(w().chrome->left_sidebar_width, 440);
}

// The expected slot is where focus has to move; an empty one means that focus stays where it is.
// Focus stays on an input only while that input is shown.
TEST(FocusTest, ArbitrationTable) {
    using S = FocusSlot;
    FocusFlags base;
    struct Case {
        const char* name;
        FocusFlags flags;
        std::optional<S> focused;
        std::optional<S> expected;
    };
    // Works on a copy of the base flags, so one case cannot leak into the next.
    auto with = [&](auto f) {
        FocusFlags x = base;
        f(x);
        return x;
    };
    using C = FocusClaim;
    Case cases[] = {
        {"strongest claim wins", with([](FocusFlags& f) {
             // Claims are listed strongest first: both of these take focus, and the first gets it.
             f.claims = {{C::Takes, S::PaletteInput}, {C::Takes, S::SearchInput}};
         }),
         S::Root, S::PaletteInput},
        {"settings feed input kept", with([](FocusFlags& f) {
             // An overlay input is allowed to keep focus it already has, even while the note is
             // being edited.
             f.overlay_inputs = {S::UpdateFeedInput};
             f.is_editing = true;
         }),
         S::UpdateFeedInput, std::nullopt},
        {"settings, nothing focused", with([](FocusFlags& f) {
             // The same flags without focus on the feed input: being an overlay input does not
             // pull focus, so the editor gets it.
             f.overlay_inputs = {S::UpdateFeedInput};
             f.is_editing = true;
         }),
         std::nullopt, S::MainEditor},
        {"closed dialog's input not kept", base, S::UpdateFeedInput, S::Root},
        {"preview gives root", base, S::MainEditor, S::Root},
        {"source gives editor", with([](FocusFlags& f) { f.is_editing = true; }), S::Root,
         S::MainEditor},
        {"graph gives root", with([](FocusFlags& f) {
             // The graph covers the editor, so edit mode no longer counts.
             f.is_editing = true;
             f.show_graph_view = true;
         }),
         S::MainEditor, S::Root},
        {"base gives root", with([](FocusFlags& f) { f.view_kind = ViewKind::Base; }), std::nullopt,
         S::Root},
        {"base filter kept", with([](FocusFlags& f) { f.view_kind = ViewKind::Base; }),
         S::BaseBoard, std::nullopt},
        {"canvas board", with([](FocusFlags& f) { f.view_kind = ViewKind::Canvas; }), S::Root,
         S::CanvasBoard},
        {"already focused", with([](FocusFlags& f) { f.view_kind = ViewKind::Drawing; }),
         S::DrawingBoard, std::nullopt},
        {"prefs field kept over marketplace", with([](FocusFlags& f) {
             // KeepsOwnInput holds focus only if its input has it already; that is enough to stop
             // the weaker claim behind it.
             f.claims = {{C::KeepsOwnInput, S::PluginPreferenceInput},
                         {C::Takes, S::MarketplaceQueryInput}};
         }),
         S::PluginPreferenceInput, std::nullopt},
        {"prefs unfocused: marketplace claims", with([](FocusFlags& f) {
             // With focus elsewhere the first claim asks for nothing, and the next one takes
             // effect.
             f.claims = {{C::KeepsOwnInput, S::PluginPreferenceInput},
                         {C::Takes, S::MarketplaceQueryInput}};
         }),
         S::Root, S::MarketplaceQueryInput},
        {"prefs closed returns to marketplace", with([](FocusFlags& f) {
             // With its claim gone the preference input counts as hidden, although it still has
             // focus.
             f.claims = {{C::Takes, S::MarketplaceQueryInput}};
         }),
         S::PluginPreferenceInput, S::MarketplaceQueryInput},
        {"terminal input while open", with([](FocusFlags& f) { f.terminal_open = true; }),
         S::TerminalInput, std::nullopt},
        {"terminal input hidden", base, S::TerminalInput, S::Root},
        {"agent inputs on Ai tab",
         with([](FocusFlags& f) { f.right_panel_tab = RightPanelTab::Ai; }), S::AgentPromptInput,
         std::nullopt},
        {"agent inputs in the agent chat view", with([](FocusFlags& f) {
             // The sidebar is closed, so the prompt is shown by the chat view alone.
             f.right_sidebar_open = false;
             f.view_kind = ViewKind::AgentChat;
         }),
         S::AgentPromptInput, std::nullopt},
        {"agent key input in the agent chat view beside another tab", with([](FocusFlags& f) {
             // The sidebar shows Tasks, but the chat view still shows the key input.
             f.right_panel_tab = RightPanelTab::Tasks;
             f.view_kind = ViewKind::AgentChat;
         }),
         S::ApiKeyInput, std::nullopt},
        {"agent inputs hidden behind the graph", with([](FocusFlags& f) {
             // The graph hides the chat view and the sidebar is closed, so neither place shows the
             // prompt.
             f.right_sidebar_open = false;
             f.view_kind = ViewKind::AgentChat;
             f.show_graph_view = true;
         }),
         S::AgentPromptInput, S::Root},
        {"filter hidden on Tasks",
         with([](FocusFlags& f) { f.right_panel_tab = RightPanelTab::Tasks; }),
         S::SidebarFilterInput, S::Root},
        {"find bar only while editing", with([](FocusFlags& f) { f.find_bar_open = true; }),
         S::FindInput, S::Root},
    };
    for (const auto& c : cases)
        EXPECT_EQ(choose_focus_target(c.flags, c.focused), c.expected) << c.name;
}

TEST_F(WindowBehaviourTest, FocusFollowsTheEditModeOnTheNextFrame) {
    open();
    EXPECT_EQ(w().focused_slot(tw->window()), FocusSlot::Root);
    // Setting the flag moves no focus by itself; the choice is made when the next frame is drawn.
    update([](AppWindow& win, auto&) { win.doc->is_editing = true; });
    tw->draw();
    EXPECT_EQ(w().focused_slot(tw->window()), FocusSlot::MainEditor);
    // Edit mode is still on, so this also shows that the open search outranks the editor.
    update([](AppWindow& win, auto&) { win.search->search_modal_open = true; });
    tw->draw();
    EXPECT_EQ(w().focused_slot(tw->window()), FocusSlot::SearchInput);
}

TEST(AppMenuTest, ActionsKeysAndMenus) {
    auto names = app_menu::action_names();
    EXPECT_EQ(names.size(), 41u);
    EXPECT_EQ(names.front(), "app_menu::OpenVaultAction");
    // The list has a fixed order, so an action put in before this one shifts the index.
    EXPECT_EQ(names[13], "app_menu::QuitApp");

    auto bindings = global_key_bindings();
    // An ASSERT, because the entries are indexed below.
    ASSERT_EQ(bindings.size(), 7u);
    for (const auto& b : bindings) EXPECT_TRUE(b.valid()) << b.source();
    EXPECT_EQ(bindings[3].action(), ui::AnyAction::of(app_menu::ZoomInAction{}));
    // Two different bindings lead to the same zoom action.
    EXPECT_EQ(bindings[4].action(), ui::AnyAction::of(app_menu::ZoomInAction{}));

    std::vector<fs::path> recent;
    // Twelve vaults are more than the menu takes, so the cap of ten is put to the test.
    for (int i = 0; i < 12; ++i) recent.push_back("/vaults/v" + std::to_string(i));
    auto menus = build_menu_bar(recent);
    ASSERT_EQ(menus.size(), 5u);
    const auto& file = menus[1].items;
    const auto& open_recent = file.back();
    ASSERT_EQ(open_recent.label, "Open Recent");
    // Manage, separator, ten vaults, separator, Clear Recent.
    ASSERT_EQ(open_recent.items.size(), 14u);
    // The label names the folder and then its parent. A folder right under the root, such as
    // "/top", has no parent name to show and gets its own name alone.
    EXPECT_EQ(open_recent.items[2].label, "📁 v0 — 📁 vaults");
    // The vaults start at index 2, after Manage and the separator, so the tenth one, number 9, is
    // at 11.
    EXPECT_EQ(open_recent.items[11].action, *app_menu::open_recent_action(9));
    // With no recent vaults the submenu stays, with four entries.
    EXPECT_EQ(build_menu_bar({})[1].items.back().items.size(), 4u);
    EXPECT_EQ(recent_vault_label("/top"), "📁 top");
    // Counts the direct items of the menus only; entries inside submenus are not visited.
    int settings_items = 0;
    for (const auto& m : menus)
        for (const auto& e : m.items)
            if (e.action == ui::AnyAction::of(app_menu::OpenSettingsAction{})) ++settings_items;
    EXPECT_EQ(settings_items, 1);  // Preferences only: About and Help have their own
    EXPECT_EQ(menus[2].items[0].role, MenuRole::Undo);
}

// One window goes through all the steps in order, so a later step starts from the state the
// earlier ones left.
TEST_F(WindowBehaviourTest, ActionTable) {
    open();
    // Toggling a sidebar flips it and writes the state file.
    ASSERT_TRUE(tw->dispatch_action(ui::AnyAction::of(app_menu::ToggleLeftSidebarAction{})));
    EXPECT_FALSE(w().chrome->left_sidebar_open);
    // Without the flush the file could still hold the state from before the toggle.
    flush_app_state(w());
    EXPECT_FALSE(load_persisted_state(w().vault.root())->left_sidebar_open);

    // A recent item past the end does nothing.
    tw->dispatch_action(ui::AnyAction::of(app_menu::OpenRecent3{}));
    EXPECT_FALSE(w().vault_switcher->vault_switcher_open);

    tw->dispatch_action(ui::AnyAction::of(app_menu::OpenSettingsAction{}));
    EXPECT_TRUE(w().settings->settings_open);

    tw->dispatch_action(ui::AnyAction::of(app_menu::QuickOpenAction{}));
    EXPECT_TRUE(w().search->search_modal_open);
    EXPECT_TRUE(w().search->search_file_names_only);
    // The search is already open from Quick Open; this action has to turn the same dialog from
    // file names to full search.
    tw->dispatch_action(ui::AnyAction::of(app_menu::FindInVaultAction{}));
    EXPECT_FALSE(w().search->search_file_names_only);

    tw->dispatch_action(ui::AnyAction::of(app_menu::ZoomInAction{}));
    EXPECT_EQ(w().appearance->preview_font_size, 16);
    // The editor font is kept one pixel below the preview font, hence 16 and 15.
    EXPECT_EQ(w().feedback->status_message, "预览字号: 16px (编辑字号: 15px)");
    tw->dispatch_action(ui::AnyAction::of(app_menu::ResetZoomAction{}));
    EXPECT_EQ(w().appearance->preview_font_size, 15);

    // With a dialog open its input holds focus; closed, the graph view gives the root.
    EXPECT_EQ(w().focused_slot(tw->window()), FocusSlot::SearchInput);
    // The search input would outrank the graph, so the dialog is closed before the graph is shown.
    update([](AppWindow& win, auto&) { win.search->search_modal_open = false; });
    tw->dispatch_action(ui::AnyAction::of(app_menu::ToggleGraphViewAction{}));
    EXPECT_TRUE(w().graph_view->show_graph_view);
    EXPECT_EQ(w().focused_slot(tw->window()), FocusSlot::Root);

    // Select all reaches the editor only while editing.
    update([](AppWindow& win, auto&) {
        win.graph_view->show_graph_view = false;
        // Both flags are needed: behind the graph the editor would not have focus even in edit
        // mode.
        win.doc->is_editing = true;
    });
    tw->dispatch_action(ui::AnyAction::of(app_menu::SelectAllAction{}));
    const auto& ed = w().doc->editor.entity.read(*app);
    EXPECT_EQ(ed.selected_range.start, 0u);
    EXPECT_EQ(ed.selected_range.end, ed.content().size());
}

// The File and Ombrix menu items that start something reach the operation
// their chord or palette command runs.
TEST_F(WindowBehaviourTest, MenuItemsRunTheirOperations) {
    // The check runs after the action and a drawn frame, with the window as it is then.
    struct Case {
        const char* name;
        ui::AnyAction action;
        std::function<void(AppWindow&)> check;
    };
    const Case cases[] = {
        {"New Note creates a note in the vault root and opens it",
         ui::AnyAction::of(app_menu::NewFileAction{}),
         [](AppWindow& win) {
             EXPECT_TRUE(win.doc->path.filename().string().starts_with("未命名笔记"));
             EXPECT_EQ(win.doc->path.parent_path(), win.vault.root());
             EXPECT_TRUE(fs::exists(win.doc->path));
         }},
        {"Open Today's Daily Note opens today's note",
         ui::AnyAction::of(app_menu::OpenDailyNoteAction{}),
         [](AppWindow& win) {
             // The fixture's clock stands in March 2025, so the daily note has a fixed name.
             EXPECT_EQ(win.doc->path.filename(), "2025-03-14.md");
             EXPECT_TRUE(fs::exists(win.doc->path));
         }},
        {"Export Share Card writes the card of the open note",
         ui::AnyAction::of(app_menu::ExportShareCardAction{}),
         [](AppWindow& win) {
             // The name is built from whichever note is open: Alpha.md would give
             // _exports/Alpha_Card.svg.
             EXPECT_TRUE(fs::exists(win.vault.root() / "_exports" /
                                    (win.doc->path.stem().string() + "_Card.svg")));
         }},
        {"Check for Updates starts a check that reports itself",
         ui::AnyAction::of(app_menu::CheckForUpdatesAction{}),
         [](AppWindow& win) { EXPECT_FALSE(win.feedback->status_message.empty()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is opened again for every case, on the same vault folder.
        open();
        // Opening can leave a message behind; once cleared, a message found later comes from the
        // action.
        update([](AppWindow& win, auto&) { win.feedback->status_message.clear(); });
        ASSERT_TRUE(tw->dispatch_action(c.action));
        tw->draw();
        c.check(w());
    }
}

// The action's number must be looked up in the list the menu was built from. In the window's own
// list entry 0 is the vault already open, so looking there would switch to nothing new.
TEST_F(WindowBehaviourTest, OpenRecentOpensTheVaultItsLabelNames) {
    fs::path other = dir / "other";
    write_text(other / "Other.md", "# Other\n");
    // The menu was built from [other]; the window's own list starts with this vault.
    open(environment({other}));
    // Guards the front() below, which needs a list that is not empty.
    ASSERT_FALSE(w().vault_switcher->recent_vaults.empty());
    EXPECT_TRUE(same_path(w().vault_switcher->recent_vaults.front(), w().vault.root()));
    tw->dispatch_action(ui::AnyAction::of(app_menu::OpenRecent0{}));
    EXPECT_TRUE(same_path(w().vault.root(), fs::canonical(other)));
    EXPECT_EQ(w().doc->title, "Other");
    EXPECT_EQ(w().feedback->status_message, "已切换仓库: other");
}

TEST_F(WindowBehaviourTest, QuitSavesAnEditedNoteAndDirtyFlagOutlivesStatusMessages) {
    open();
    update([](AppWindow& win, auto&) { win.doc->is_editing = true; });
    // The path is kept aside so that the file can be read after the quit.
    fs::path note = w().doc->path;
    w().update_editor(w().doc->editor, *app, [](MarkdownEditor& e, EditorContext& ecx) {
        // An empty range at 0 inserts before the text and replaces nothing.
        e.replace_text_in_range(ByteRange{0, 0}, "Edited. ", ecx);
    });
    tw->draw();
    EXPECT_TRUE(w().doc->note_dirty);
    EXPECT_EQ(w().feedback->status_message, "未保存 *");
    // A toast replaces the status text but the note stays unsaved.
    update([](AppWindow& win, auto& cx) { show_toast(win, "hello", ToastKind::Info, cx); });
    // The flag is held apart from the status text; if it were read from the message, the toast
    // would make the note look saved and the quit would skip it.
    EXPECT_TRUE(w().doc->note_dirty);
    tw->dispatch_action(ui::AnyAction::of(app_menu::QuitApp{}));
    EXPECT_FALSE(w().doc->note_dirty);
    EXPECT_TRUE(read_text(note).starts_with("Edited. "));
}

// The agent task runs every 90 ms and the vault sync every 650 ms. Stepping to one millisecond
// short of a period, and then onto it, pins down the exact moment.
TEST_F(WindowBehaviourTest, PeriodicTasksFireAtTheirPeriods) {
    open();
    tw->advance_clock(89ms);
    EXPECT_EQ(w().task_passes.agent, 0u);
    tw->advance_clock(1ms);
    EXPECT_EQ(w().task_passes.agent, 1u);
    // 90 + 559 = 649 ms so far, one short of the sync period.
    tw->advance_clock(559ms);
    EXPECT_EQ(w().task_passes.vault_sync, 0u);
    tw->advance_clock(1ms);
    EXPECT_EQ(w().task_passes.vault_sync, 1u);
    // Seven periods of 90 ms make 630 ms; the eighth would be due at 720.
    EXPECT_EQ(w().task_passes.agent, 7u);
    // Takes off the 650 ms already gone, so the clock stands at 5 s exactly.
    tw->advance_clock(5s - 650ms);
    EXPECT_EQ(w().task_passes.update, 1u);
    EXPECT_EQ(w().update->silent_update_checks, 1u);
    update([](AppWindow& win, auto&) { win.update->auto_update_enabled = false; });
    tw->advance_clock(3600s);
    // The task still passes when updates are switched off; only the silent check inside it is
    // skipped, so the two counters part here.
    EXPECT_EQ(w().task_passes.update, 2u);
    EXPECT_EQ(w().update->silent_update_checks, 1u);
}

namespace {

// The test's own watch on a folder (inotify), to learn when a file written
// in it has been seen, as the window's watch sees it.
class FolderWatch {
public:
    // If inotify cannot be set up the descriptor is negative, and wait then returns false at once.
    explicit FolderWatch(const fs::path& folder) : fd_(::inotify_init1(IN_CLOEXEC)) {
        // A file written in place reports the close after writing; one written elsewhere and
        // renamed into the folder reports the move.
        if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~FolderWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    // The object owns its descriptor; a copy would close the same one twice.
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Waits until a change was seen, `bound` at most; true when one was, and
    // takes what was seen.
    bool wait(std::chrono::milliseconds bound) {
        if (fd_ < 0) return false;
        pollfd item{.fd = fd_, .events = POLLIN, .revents = 0};
        // Poll gives 0 when the time runs out and -1 on failure, and both count as no change seen.
        if (::poll(&item, 1, static_cast<int>(bound.count())) <= 0) return false;
        // The events have to be read out, or the descriptor stays readable and the next wait
        // returns at once for an old change. Their content does not matter.
        char buffer[4096];
        (void)!::read(fd_, buffer, sizeof buffer);
        return true;
    }

private:
    int fd_;
};

// Lets the 650 ms vault-sync task run until `done` holds: once the test's
// own watch has seen the change (waited for, not slept for) the window
// clock moves on a pass at a time until the window has taken the change in
// too. False when that did not happen within 30 s of real time.
template <typename F>
bool settle(FolderWatch& watch, ui::TestWindow& tw, F done) {
    // Taken before the wait on the watch, so the time spent there counts towards the limit.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    if (!watch.wait(30s)) return false;
    // Checked before the clock is moved, so a window that has already taken the change in gets no
    // extra pass.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Gives other threads a chance to run between passes, since the clock moves without any
        // real waiting.
        std::this_thread::yield();
        // One full sync period, so that a pass falls due on every turn.
        tw.advance_clock(650ms);
    }
    return true;
}

}  // namespace

TEST_F(WindowBehaviourTest, OutsideEditReloadsTheOpenNoteOrOnlyWarnsWhenEdited) {
    open();
    fs::path note = w().doc->path;
    ASSERT_EQ(w().doc->title, "Alpha");
    // The watch must exist before the file is written, as inotify reports only what happens after
    // it was added.
    FolderWatch watch(note.parent_path());
    write_text(note, "# Alpha\n\nChanged outside.\n");
    ASSERT_TRUE(
        settle(watch, *tw, [&] { return w().feedback->status_message == "已从磁盘同步更新"; }));
    EXPECT_EQ(w().doc->raw_text, "# Alpha\n\nChanged outside.\n");
    // The note's text and the editor hold separate copies, and the reload has to reach both.
    EXPECT_EQ(w().doc->editor.entity.read(*app).content(), w().doc->raw_text);

    // With unsaved edits the window keeps them and warns.
    update([](AppWindow& win, auto&) { win.doc->is_editing = true; });
    // The edit is made before the second write, so the window already holds unsaved text when it
    // notices the change.
    w().update_editor(w().doc->editor, *app, [](MarkdownEditor& e, EditorContext& ecx) {
        e.replace_text_in_range(ByteRange{0, 0}, "Mine. ", ecx);
    });
    write_text(note, "# Alpha\n\nChanged again.\n");
    ASSERT_TRUE(settle(watch, *tw, [&] {
        return w().feedback->status_message == "⚠️ 磁盘已被外部修改 (未保存 *)";
    }));
    EXPECT_TRUE(w().doc->note_dirty);
    // The text still starts with the typed words, so the version on disk did not replace it.
    EXPECT_TRUE(w().doc->raw_text.starts_with("Mine. "));
}

TEST_F(WindowBehaviourTest, EmptyVaultGetsTheWelcomeNote) {
    // The fixture's vault has notes in it, so the folder is made anew and empty before the window
    // opens.
    fs::remove_all(vault_dir);
    fs::create_directories(vault_dir);
    open();
    EXPECT_EQ(w().doc->title, "Welcome");
    EXPECT_EQ(w().feedback->status_message, "已保存");
    EXPECT_TRUE(fs::exists(vault_dir / "Welcome.md"));
    EXPECT_EQ(w().right_sidebar->calendar_year, 2025);
    EXPECT_EQ(w().right_sidebar->calendar_month, 3);
}

// The saved values lie outside their bounds on purpose: 100 is raised to 180, 900 is lowered to
// 460 and 40 to 24, with the editor font one below at 23.
TEST_F(WindowBehaviourTest, SavedSizesAreClampedAndTabsRestored) {
    PersistedAppState state;
    state.left_sidebar_width = 100;
    state.right_sidebar_width = 900;
    state.preview_font_size = 40;
    // Missing.md is not in the vault and gets no tab. Beta is restored, and Alpha, which is not in
    // this list, is added as the last active file, making two.
    state.open_tabs = {"Missing.md", "Beta.md"};
    state.pinned_tabs = {"Beta.md"};
    state.last_active_file = "Alpha.md";
    // A command of spaces only counts as unset, and the default takes its place.
    state.acp_command = "   ";
    // The state is read when the window opens, so it has to be on disk before that.
    ASSERT_TRUE(write_persisted_state(vault_dir, state));
    open();
    EXPECT_EQ(w().chrome->left_sidebar_width, 180);
    EXPECT_EQ(w().chrome->right_sidebar_width, 460);
    EXPECT_EQ(w().appearance->preview_font_size, 24);
    EXPECT_EQ(w().doc->editor.entity.read(*app).font_size, 23);
    EXPECT_EQ(w().agent->acp_command, "gemini --experimental-acp");
    const auto* pane = w().panes->workspace.active_pane();
    ASSERT_TRUE(pane);
    // The size is asserted first because both items are indexed below.
    ASSERT_EQ(pane->items.size(), 2u);
    EXPECT_TRUE(pane->items[0].is_pinned);
    EXPECT_EQ(pane->items[1].title, "Alpha");
    EXPECT_EQ(pane->active_index, 1u);
}

TEST_F(WindowBehaviourTest, LightThemeReachesEveryInputButTheTreeFilterAndPassword) {
    PersistedAppState state;
    state.theme_mode = ThemeMode::Light;
    ASSERT_TRUE(write_persisted_state(vault_dir, state));
    open();
    struct Case {
        const char* name;
        // A reference to the window's own input, so the window must stay open while the table is
        // in use.
        const EditorInput& input;
        bool light;
    };
    const AppWindow& win = w();
    const Case cases[] = {
        {"editor", win.doc->editor, true},
        {"rename", win.rename->rename_input, true},
        {"update feed", win.update->update_feed_input, true},
        {"shortcut filter", win.shortcuts->shortcut_filter_input, true},
        {"terminal", win.terminal->terminal_input, true},
        {"marketplace query", win.marketplace->marketplace_query_input, true},
        {"tree filter", win.tree->tree_filter_input, false},
        {"password", win.password->password_input, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.input.entity.read(*app).light_theme, c.light) << c.name;
    }
}

// A click on the header asks for no focus of its own; what counts is whether the input that had
// focus is still shown.
TEST_F(WindowBehaviourTest, ClickOnTheBackgroundLeavesFocusOnAShownInput) {
    open();
    struct Case {
        const char* name;
        bool terminal_open;
        bool editing;
        FocusSlot focus_before;
        FocusSlot focus_after;
    };
    const Case cases[] = {
        {"shown terminal input keeps focus", true, false, FocusSlot::TerminalInput,
         FocusSlot::TerminalInput},
        {"hidden terminal input loses it to the root", false, false, FocusSlot::TerminalInput,
         FocusSlot::Root},
        {"editor keeps focus while editing", false, true, FocusSlot::MainEditor,
         FocusSlot::MainEditor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        update([&](AppWindow& win, auto&) {
            // The cases share one window, so both flags are set every time, including back to
            // false.
            win.terminal->terminal_open = c.terminal_open;
            win.doc->is_editing = c.editing;
        });
        // Focus is put on the slot directly, even on the hidden terminal input, which a user could
        // not click.
        w().handle_for(c.focus_before).focus(tw->window());
        tw->draw();
        tw->click("global-header");
        tw->draw();
        // Read after a second frame, so the choice made while drawing is included in the result.
        EXPECT_EQ(w().focused_slot(tw->window()), c.focus_after);
    }
}
}  // namespace window_behaviour_test
