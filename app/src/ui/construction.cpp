// Building the window. `AppWindow::create` is the one list of construction
// steps, in their fixed order: the vault's state, link graph (built on the
// background pool, see background_index.hpp), start note,
// tabs and sizes; the note editor; the boards; the first inputs; the agent
// task and the search listing; the global state and the feed input; the
// sync tasks; the remaining inputs; the theme into the editors; today for
// the calendar; the locale packs; the root's focus and the fixed texts.

#include <fmt/core.h>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/marketplace/feed.hpp"
#include "ombrix/ui/focus.hpp"
#include "shell_state/global_state.hpp"
#include "ui/agent/agent_ops.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/agent/agent_transcript_views.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/boards/base/base_board.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/boards/drawing/drawing_board_view.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/about/about_state.hpp"
#include "ui/dialogs/delete_confirm/delete_confirm_state.hpp"
#include "ui/dialogs/move/move_state.hpp"
#include "ui/dialogs/password/password_ops.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/dialogs/plugin_preferences/plugin_preferences_state.hpp"
#include "ui/dialogs/quick_capture/quick_capture_state.hpp"
#include "ui/dialogs/rename/rename_ops.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/dialogs/slides/slides_state.hpp"
#include "ui/dialogs/snapshots/snapshots_state.hpp"
#include "ui/dialogs/stats/stats_state.hpp"
#include "ui/dialogs/tag_rename/tag_rename_ops.hpp"
#include "ui/dialogs/tag_rename/tag_rename_state.hpp"
#include "ui/dialogs/templates/templates_state.hpp"
#include "ui/dialogs/trash/trash_state.hpp"
#include "ui/dialogs/vault_switcher/vault_switcher_state.hpp"
#include "ui/document/document_events.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/find/find_ops.hpp"
#include "ui/find/find_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/marketplace/marketplace_ops.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/operations.hpp"
#include "ui/palette/palette_ops.hpp"
#include "ui/palette/palette_state.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/periodic_tasks.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/preview/properties_ops.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/search/search_ops.hpp"
#include "ui/search/search_state.hpp"
#include "ui/terminal/terminal_ops.hpp"
#include "ui/terminal/terminal_state.hpp"
#include "ui/update/update_ops.hpp"
#include "ui/update/update_state.hpp"
#include "ui/vault_session/background_index.hpp"
#include "ui/vault_session/vault_opening.hpp"
#include "ui/vault_session/vault_session.hpp"
#include "ui/vault_session/vault_session_state.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// Used when the vault's state has no command, and also compared against to tell whether the
// command in use differs from the default.
constexpr std::string_view kDefaultAcpCommand = "gemini --experimental-acp";

// Removes CR and LF without putting a space in their place, so "a\r\nb" becomes "ab". Going byte
// by byte is fine for UTF-8, where these two values never occur inside a longer sequence.
std::string strip_line_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') out.push_back(c);
    }
    return out;
}

bool is_blank(std::string_view text) {
    return core::trim(text).empty();
}

// ---- inputs ----

// Every editor the window makes cuts, copies and pastes through the
// window's clipboard.
EditorInput make_input(Cx& cx, std::string_view text, std::shared_ptr<Clipboard> clipboard) {
    // Builds a one-line field; a caller that wants several lines changes the editor afterwards.
    // The clipboard pointer is a by-value parameter, so moving it into the editor leaves the
    // window's own pointer intact.
    EditorInput input;
    input.entity = cx.app().make<MarkdownEditor>([&](ui::Context<MarkdownEditor>&) {
        MarkdownEditor e(strip_line_breaks(text));
        e.clipboard = std::move(clipboard);
        e.single_line = true;
        e.gutter_width = 0;
        e.padding_x = 10;
        e.padding_y = 8;
        return e;
    });
    // The focus handle belongs to the editor, so it can be fetched only once the entity exists. It
    // is stored beside the entity so that later code need not enter the editor to get it.
    input.focus = input.entity.update(
        cx.app(),
        [&](MarkdownEditor& e, ui::Context<MarkdownEditor>&) { return e.focus_handle(cx.app()); });
    return input;
}

using InputHandler = void (*)(AppWindow&, const MarkdownEditorEvent&, Cx&);

// Without a handler nothing is subscribed. Otherwise the subscription is detached, because no one
// here keeps it; the lambda holds only a function pointer and receives the window at each event,
// so it keeps no reference to a window that may since have moved.
void subscribe_input(Cx& cx, const EditorInput& input, InputHandler handler) {
    if (!handler) return;
    cx.subscribe<MarkdownEditorEvent>(input.entity, [handler](AppWindow& w,
                                                              const ui::Entity<MarkdownEditor>&,
                                                              const MarkdownEditorEvent& e,
                                                              Cx& wcx) {
          handler(w, e, wcx);
      }).detach();
}

// Redraws on every change or Enter (filters whose lists read the input).
void redraw_on_input(AppWindow&, const MarkdownEditorEvent& e, Cx& cx) {
    if (e.is<MarkdownEditorEvent::Changed>() || e.is<MarkdownEditorEvent::Submitted>()) cx.notify();
}

// One row for make_inputs: the slot to fill, its starting text and its listener. The slot pointer
// must be valid during that call and is not kept after it.
struct InputSpec {
    EditorInput* input;
    std::string text;
    InputHandler handler;  // none: its feature does not listen yet
};

// Fills the slots in list order. Each slot is assigned before the subscription, which needs the
// entity just stored in it. Running this twice for one slot would replace the editor there.
void make_inputs(AppWindow& w, Cx& cx, std::initializer_list<InputSpec> specs) {
    for (const auto& s : specs) {
        *s.input = make_input(cx, s.text, w.env.clipboard);
        subscribe_input(cx, *s.input, s.handler);
    }
}

// ---- steps ----

void create_note_editor(AppWindow& w, Cx& cx) {
    // Does not go through make_input, because that would strip the line breaks from the note and
    // make the editor one line high. The note's raw text and the font size must be loaded before
    // this step.
    EditorInput& ed = w.doc->editor;
    ed.entity = cx.app().make<MarkdownEditor>([&](ui::Context<MarkdownEditor>&) {
        MarkdownEditor e(w.doc->raw_text);
        e.clipboard = w.env.clipboard;
        return e;
    });
    ed.focus = ed.entity.update(cx.app(), [&](MarkdownEditor& e, ui::Context<MarkdownEditor>&) {
        return e.focus_handle(cx.app());
    });
    // The editor's text is one step smaller than the preview's: a preview size of 16 gives 15
    // here.
    w.update_editor(ed, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        e.set_font_size(w.appearance->preview_font_size - 1, ecx);
    });
    subscribe_input(cx, ed, &handle_note_editor_event);
}

void create_boards(AppWindow& w, Cx& cx) {
    // Focus handles now; each board's view brings its document.
    w.graph_view->graph_board_focus = cx.focus_handle();
    w.boards->canvas_board.focus = cx.focus_handle();
    w.boards->drawing_board.focus = cx.focus_handle();
    w.boards->base_board.focus = cx.focus_handle();
    // All four focus handles are set by now, so the board constructors may rely on them.
    create_canvas_board(w, cx);
    create_base_board(w, cx);
    create_drawing_board(w, cx);
}

void create_first_inputs(AppWindow& w, const PersistedAppState& state, Cx& cx) {
    // A command of nothing but blanks falls back to the default; any other is kept exactly as
    // stored, without trimming. This must come before the inputs are made, since the command field
    // starts with this value.
    w.agent->acp_command =
        is_blank(state.acp_command) ? std::string(kDefaultAcpCommand) : state.acp_command;
    // Compares the resulting command, not whether one was stored: a vault that stores the very
    // text of the default still gives false here.
    w.agent->acp_command_from_vault = w.agent->acp_command != kDefaultAcpCommand;
    // The API key field has a null handler, so typing in it raises no callback; its text has to be
    // read from the editor when needed.
    make_inputs(w, cx,
                {
                    {&w.rename->rename_input, "", &handle_rename_input_event},
                    {&w.search->search_input, "", &handle_search_input_event},
                    {&w.find->find_input, "", &handle_find_input_event},
                    {&w.find->replace_input, "", &handle_replace_input_event},
                    {&w.command_palette->palette_input, "", &handle_palette_input_event},
                    {&w.preview->property_input, "", &handle_property_input_event},
                    {&w.vault_switcher->vault_path_input, "", &handle_vault_path_input_event},
                    {&w.tag_rename->tag_rename_input, "", &handle_tag_rename_input_event},
                    {&w.tree->tree_filter_input, "", &redraw_on_input},
                    {&w.right_sidebar->sidebar_filter_input, "", &redraw_on_input},
                    {&w.password->password_input, "", &handle_password_input_event},
                    {&w.quick_capture->quick_capture_input, "", &handle_quick_capture_input_event},
                    {&w.agent->agent_command_input, w.agent->acp_command,
                     &handle_agent_command_input_event},
                    {&w.agent->agent_prompt_input, "", &handle_agent_prompt_input_event},
                    {&w.agent->api_key_input, w.env.gemini_api_key.value_or(""), nullptr},
                });
    // Secrets are never drawn, even when a dialog shows before anything
    // opened it the usual way (the unlock dialog at start).
    for (EditorInput* secret : {&w.agent->api_key_input, &w.password->password_input}) {
        // make_input does not mask, so both fields are switched here, before the window is
        // returned and can be drawn.
        w.update_editor(*secret, cx.app(),
                        [](MarkdownEditor& e, EditorContext&) { e.masked = true; });
    }
    // The agent's prompt keeps line breaks (a note excerpt handed over, a
    // question typed over several lines): Enter sends, Shift+Enter breaks.
    w.update_editor(w.agent->agent_prompt_input, cx.app(), [](MarkdownEditor& e, EditorContext&) {
        // Undoes the one-line setting of make_input. The field starts empty, so the line breaks
        // stripped there cost nothing.
        e.single_line = false;
        e.submit_on_enter = true;
        e.padding_y = 4;
    });
}

// Records this vault in the global state; returns the locale it asks for
// (on a first start, the system's).
std::string load_global_state(AppWindow& w, const PersistedAppState& state, Cx& cx) {
    // The order matters: approvals are carried over and the vault is recorded first, and only then
    // is the recent list copied, so the switcher's copy is taken after this vault was recorded.
    auto gfile = global_state_file(w.env.home);
    OmbrixGlobalState global = OmbrixGlobalState::load(gfile);
    carry_over_approvals(w.env.home, global, w.vault.root());
    global.record_vault(gfile, w.vault.root());
    w.vault_switcher->recent_vaults = global.recent_vaults;
    w.update->auto_update_enabled = global.auto_update_enabled;
    // The field shows the feed really used: empty while only a built-in
    // placeholder address is set.
    w.update->update_feed_url =
        is_placeholder_update_feed(global.update_feed_url) ? "" : global.update_feed_url;
    // This field is made here and not with the first inputs because its starting text comes from
    // the global state just loaded.
    make_inputs(w, cx,
                {{&w.update->update_feed_input, w.update->update_feed_url,
                  &handle_update_feed_input_event}});
    // The locale is chosen in this order: the one in the global state, then the system's, then the
    // one in the vault's own state.
    if (global.locale) return global.locale->code();
    // The first start speaks the system's language, and keeps it until the
    // user switches.
    if (w.env.system_locale) {
        // Saved at once, so the next start finds a global locale and returns above without asking
        // the system again.
        global.locale = locale_for_system(*w.env.system_locale);
        global.save(gfile);
        return global.locale->code();
    }
    // Reached only with neither a global nor a system locale. Nothing is saved in this case, so
    // the choice is made afresh at the next start.
    return state.locale.code();
}

// These fields need nothing from the earlier steps but the window's clipboard. They must still
// exist before the theme is passed to the editors.
void create_remaining_inputs(AppWindow& w, Cx& cx) {
    make_inputs(
        w, cx,
        {
            {&w.shortcuts->shortcut_filter_input, "", &handle_shortcut_filter_input_event},
            {&w.terminal->terminal_input, "", &handle_terminal_input_event},
            {&w.marketplace->marketplace_query_input, "", &handle_marketplace_query_input_event},
        });
}

// When the clock gives no date, the calendar keeps the year and month it already has.
void set_calendar_to_today(AppWindow& w) {
    if (auto now = w.env.now()) {
        w.right_sidebar->calendar_year = now->year;
        w.right_sidebar->calendar_month = now->month;
    }
}

// The locale is read back from the pack that became active, not copied from the request, so the
// two cannot disagree if the registry settles on another pack. The canvas board is synced last,
// once both fields are set.
void load_locale_packs(AppWindow& w, const std::string& requested_locale) {
    w.appearance->i18n =
        I18nRegistry::load_with_vault(w.vault.root(), requested_locale, w.env.home);
    w.appearance->locale = w.appearance->i18n.active_pack().code;
    sync_canvas_board_language(w);
}

// The greeting is appended to the agent's transcript, not set, so a second call would show it
// twice.
void set_fixed_texts(AppWindow& w) {
    set_status(w, LocalText{"已保存", "Saved"});
    w.marketplace->marketplace_category = "all";
    w.marketplace->marketplace_feed_url =
        marketplace::marketplace_feed_url(w.env.marketplace_feed_url);
    w.agent->model.append("system", std::string(kAgentGreeting));
}

}  // namespace

// The global state shares its path with config_path, so a change to that function moves this file
// too.
std::optional<fs::path> global_state_file(const std::optional<fs::path>& home) {
    return config_path(home);
}

AppWindow::AppWindow(vault::Vault v, AppEnvironment e) : vault(std::move(v)), env(std::move(e)) {}
// The destructor and the moves are generated here, with the headers of the window's states
// included, so a state type that is only forward declared elsewhere is complete at this point.
AppWindow::~AppWindow() = default;
AppWindow::AppWindow(AppWindow&&) = default;
AppWindow& AppWindow::operator=(AppWindow&&) = default;

// Nothing is checked here: whatever opening the folder yields goes straight to open_window_on,
// which supplies the result.
core::Result<ui::Entity<AppWindow>> AppWindow::open(ui::App& app, const fs::path& folder,
                                                    AppEnvironment env) {
    return open_window_on(app, open_vault_for_window(folder), std::move(env));
}

AppWindow AppWindow::create(vault::Vault opened, AppEnvironment env_in, Cx& cx) {
    AppWindow w(std::move(opened), std::move(env_in));
    // A vault without readable saved state is no error: the window starts from default values.
    PersistedAppState state = load_persisted_state(w.vault.root()).value_or(PersistedAppState{});

    // The link graph is built on the background pool; the first frame does
    // not wait for it.
    index_vault_in_background(w, cx);
    scan_encrypted_in_background(w, cx);
    // Deferred matches the background indexing started above. This step must precede the note
    // editor, which takes its text and font size from what is loaded here.
    load_vault_bound_state(w, state, GraphIndexing::Deferred);  // start note, tabs, sizes
    create_note_editor(w, cx);
    create_boards(w, cx);
    create_first_inputs(w, state, cx);
    fit_find_inputs(w, cx);
    w.agent->panel_redraw = cx.app().make_value(AgentPanelRedraw{});
    w.agent->transcript_views = std::make_shared<AgentTranscriptViews>();
    start_periodic_tasks_agent(cx);
    // An empty query fills the search panel with a first listing, so it has content before
    // anything is typed.
    auto listing = vault::search_vault_results(w.vault, "", std::nullopt, {});
    w.search->search_hits = std::move(listing.hits);
    w.search->search_hits_more = listing.more;
    // The locale is only remembered here; the packs are loaded further down, after the remaining
    // inputs exist.
    std::string requested_locale = load_global_state(w, state, cx);
    start_periodic_tasks_sync(cx);
    create_remaining_inputs(w, cx);
    // Placed after the last input is made, so that the note editor, the feed field and all the
    // other inputs exist when the theme is handed out.
    sync_editors_theme(w, cx);
    set_calendar_to_today(w);
    load_locale_packs(w, requested_locale);
    w.focus_handle = cx.focus_handle();
    set_fixed_texts(w);
    refresh_plugin_slash_commands(w);
    report_moved_kept_links(w, cx);
    // The window is a local object until this return, so no step above may keep its address.
    // Handlers get the window as an argument when they run.
    return w;
}

}  // namespace ombrix::app
