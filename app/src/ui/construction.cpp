// Building the window: the vault's state, the link graph, the start note,
// tabs and panes, the editors and their subscriptions, the periodic tasks,
// the global state and the locale packs, in that order.

#include <ctime>
#include <cstdlib>

#include <fmt/format.h>

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/core/unicode.hpp"
#include "shell_state/global_state.hpp"
#include "ui/app_window.hpp"
#include "ui/editor_bridge.hpp"
#include "ui/event_handlers.hpp"
#include "ui/vault_paths.hpp"
#include "ui/welcome_note.hpp"
#include "ombrix/ui/focus.hpp"
#include "ui_helpers/dates.hpp"

namespace ombrix::app {

namespace {

constexpr std::string_view kDefaultAcpCommand = "gemini --experimental-acp";
constexpr std::string_view kReleaseServer = "https://releases.ombrix.app";
constexpr std::string_view kAgentGreeting =
    "已就绪：输入本地 ACP Agent 命令（如 gemini --experimental-acp 或 "
    "claude-code-acp）并点击连接。";

std::string strip_line_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') out.push_back(c);
    }
    return out;
}

bool is_blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

EditorInput make_input(ui::Context<AppWindow>& cx, std::string_view text) {
    EditorInput input;
    input.entity = cx.app().make<MarkdownEditor>([&](ui::Context<MarkdownEditor>&) {
        MarkdownEditor e(strip_line_breaks(text));
        e.single_line = true;
        e.gutter_width = 0;
        e.padding_x = 10;
        e.padding_y = 8;
        return e;
    });
    input.focus = input.entity.update(
        cx.app(),
        [&](MarkdownEditor& e, ui::Context<MarkdownEditor>&) { return e.focus_handle(cx.app()); });
    return input;
}

using InputHandler = void (*)(AppWindow&, const MarkdownEditorEvent&, ui::Context<AppWindow>&);

void subscribe_input(ui::Context<AppWindow>& cx, const EditorInput& input, InputHandler handler) {
    cx.subscribe<MarkdownEditorEvent>(input.entity, [handler](AppWindow& w,
                                                              const ui::Entity<MarkdownEditor>&,
                                                              const MarkdownEditorEvent& e,
                                                              ui::Context<AppWindow>& wcx) {
          handler(w, e, wcx);
      }).detach();
}

}  // namespace

std::optional<fs::path> global_state_file(const std::optional<fs::path>& home) {
    return config_path(home);
}

AppEnvironment AppEnvironment::from_process() {
    AppEnvironment env;
    env.home = home_dir();
    env.today = [] {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        if (!localtime_r(&now, &local)) return std::string("Today");
        return fmt::format("{:04}-{:02}-{:02}", local.tm_year + 1900, local.tm_mon + 1,
                           local.tm_mday);
    };
    if (const char* key = std::getenv("GEMINI_API_KEY")) {
        if (core::is_valid_utf8(key)) env.gemini_api_key = key;
    }
    if (const char* feed = std::getenv("OMBRIX_MARKETPLACE_FEED_URL"))
        env.marketplace_feed_url = feed;
    return env;
}

AppWindow::AppWindow(vault::Vault v, AppEnvironment e) : vault(std::move(v)), env(std::move(e)) {}

core::Result<ui::Entity<AppWindow>> AppWindow::open(ui::App& app, const fs::path& folder,
                                                    AppEnvironment env) {
    auto opened = vault::Vault::open(folder);
    if (!opened) return std::unexpected(opened.error());
    return app.make<AppWindow>([&](ui::Context<AppWindow>& cx) {
        return AppWindow::create(std::move(*opened), std::move(env), cx);
    });
}

// Loads the start note and the per-vault values into the window; used when
// the window is built and again when the vault changes.
void AppWindow::load_vault_bound_state(const PersistedAppState& state, ui::Context<AppWindow>&) {
    // Link graph.
    // Fill the note cache on all cores first; indexing then reads from it.
    vault.preload_notes();
    graph = graph::GraphTopology();
    graph.index_vault(vault);

    // Start note.
    std::optional<fs::path> start;
    if (state.last_active_file) {
        fs::path candidate = vault.root() / fs::path(*state.last_active_file);
        std::error_code ec;
        if (fs::exists(candidate, ec) &&
            vault::node_type_from_path(candidate) == vault::NodeType::Markdown) {
            start = candidate;
        }
    }
    if (!start) start = find_first_md(vault.tree());

    view_kind = 0;
    frontmatter = vault::Frontmatter();
    frontmatter_block.reset();
    raw_text.clear();
    note_dirty = false;
    if (start) {
        path = *start;
        title = file_stem_text(path);
        if (vault.is_in_encrypted_set(path)) {
            password_dialog_open = true;
            password_dialog_encrypt = false;
            password_dialog_target = path;
            password_dialog_error.reset();
        } else if (auto parts = vault.read_note_full(path)) {
            frontmatter = std::move(parts->frontmatter);
            frontmatter_block = std::move(parts->header);
            raw_text = std::move(parts->body);
        }
    } else {
        path = vault.root() / "Welcome.md";
        (void)vault.write_note(path, welcome_note_text());
        title = "Welcome";
        raw_text = std::string(welcome_note_text());
    }
    document = markdown::DocumentTree::from_markdown(raw_text, path);

    // Tabs and panes.
    workspace = workspace::WorkspaceState();
    if (state.pane_layout) {
        workspace.restore_layout(*state.pane_layout);
    } else if (auto* pane = workspace.active_pane_mut()) {
        for (const auto& rel : state.open_tabs) {
            fs::path tab_path = vault.root() / fs::path(rel);
            std::error_code ec;
            if (!fs::exists(tab_path, ec) || fs::is_directory(tab_path, ec)) continue;
            auto tab = workspace::TabItem::for_path(workspace.ids(), tab_path);
            tab.is_pinned = std::find(state.pinned_tabs.begin(), state.pinned_tabs.end(), rel) !=
                            state.pinned_tabs.end();
            pane->open_or_activate(std::move(tab));
        }
        pane->open_or_activate(workspace::TabItem::for_path(workspace.ids(), path));
    }

    // Sizes.
    preview_font_size = clamp_size(state.preview_font_size, 12, 24);
    left_sidebar_width = clamp_size(state.left_sidebar_width, kLeftSidebarMin, kLeftSidebarMax);
    right_sidebar_width = clamp_size(state.right_sidebar_width, kRightSidebarMin, kRightSidebarMax);

    // Copied flags.
    is_editing = state.is_editing;
    split_preview = state.split_preview;
    auto_save = state.auto_save;
    left_sidebar_open = state.left_sidebar_open;
    right_sidebar_open = state.right_sidebar_open;
    readable_line_width = state.readable_line_width;
    right_panel_tab = state.right_panel_tab;
    file_tree_sort_desc = state.file_tree_sort_desc;
    light_mode = state.theme_mode == ThemeMode::Light;
    theme_id = state.theme_id.empty() ? (light_mode ? "catppuccin-latte" : "catppuccin-mocha")
                                      : state.theme_id;

    // Bookmarks and collapsed folders that still exist.
    bookmarks.clear();
    for (const auto& rel : state.bookmarks) {
        fs::path p = vault.root() / fs::path(rel);
        std::error_code ec;
        if (fs::exists(p, ec)) bookmarks.push_back(p);
    }
    collapsed_folders.clear();
    for (const auto& rel : state.collapsed_folders) {
        fs::path p = vault.root() / fs::path(rel);
        std::error_code ec;
        if (fs::is_directory(p, ec)) collapsed_folders.insert(p);
    }

    history = {{path, vault::NodeType::Markdown}};
    history_index = 0;
    recent_files = {{path, vault::NodeType::Markdown}};
    sidebar_data_tab = 6;
    sidebar_data_title.clear();
    transclusion_cache.clear();
    folded_headings.clear();
    folded_blocks.clear();
    graph_focus_title = title;
}

AppWindow AppWindow::create(vault::Vault opened, AppEnvironment env_in,
                            ui::Context<AppWindow>& cx) {
    AppWindow w(std::move(opened), std::move(env_in));

    // Per-vault state, link graph, start note, tabs, sizes.
    PersistedAppState state = load_persisted_state(w.vault.root()).value_or(PersistedAppState{});
    w.load_vault_bound_state(state, cx);

    // The note editor.
    w.editor.entity = cx.app().make<MarkdownEditor>(
        [&](ui::Context<MarkdownEditor>&) { return MarkdownEditor(w.raw_text); });
    w.editor.focus = w.editor.entity.update(
        cx.app(),
        [&](MarkdownEditor& e, ui::Context<MarkdownEditor>&) { return e.focus_handle(cx.app()); });
    w.update_editor(w.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        e.set_font_size(w.preview_font_size - 1, ecx);
    });
    cx.subscribe<MarkdownEditorEvent>(w.editor.entity, [](AppWindow& self,
                                                          const ui::Entity<MarkdownEditor>&,
                                                          const MarkdownEditorEvent& e,
                                                          ui::Context<AppWindow>& wcx) {
          handle_note_editor_event(self, e, wcx);
      }).detach();

    // The boards: focus handles now, their views in later work.
    w.graph_board.focus = cx.focus_handle();
    w.canvas_board.focus = cx.focus_handle();
    w.drawing_board.focus = cx.focus_handle();
    w.base_board.focus = cx.focus_handle();

    // Single-line inputs, in order, with their subscriptions.
    w.acp_command =
        is_blank(state.acp_command) ? std::string(kDefaultAcpCommand) : state.acp_command;
    struct Made {
        EditorInput AppWindow::*field;
        std::string text;
        InputHandler handler;
    };
    const Made first_inputs[] = {
        {&AppWindow::rename_input, "", &handle_rename_input_event},
        {&AppWindow::search_input, "", &handle_search_input_event},
        {&AppWindow::find_input, "", &handle_find_input_event},
        {&AppWindow::replace_input, "", &handle_replace_input_event},
        {&AppWindow::palette_input, "", &handle_palette_input_event},
        {&AppWindow::property_input, "", &handle_property_input_event},
        {&AppWindow::vault_path_input, "", &handle_vault_path_input_event},
        {&AppWindow::tag_rename_input, "", &handle_tag_rename_input_event},
        {&AppWindow::tree_filter_input, "", &handle_redraw_input_event},
        {&AppWindow::sidebar_filter_input, "", &handle_redraw_input_event},
        {&AppWindow::password_input, "", &handle_password_input_event},
        {&AppWindow::quick_capture_input, "", &handle_quick_capture_input_event},
        {&AppWindow::agent_command_input, w.acp_command, &handle_agent_command_input_event},
        {&AppWindow::agent_prompt_input, "", &handle_agent_prompt_input_event},
        {&AppWindow::api_key_input, w.env.gemini_api_key.value_or(""), nullptr},
    };
    for (const auto& m : first_inputs) {
        w.*m.field = make_input(cx, m.text);
        if (m.handler) subscribe_input(cx, w.*m.field, m.handler);
    }

    // Agent events; search listing; bookmarks and folders were restored above.
    w.start_periodic_tasks_agent(cx);
    w.search_hits = vault::search_vault_with_options(w.vault, "", std::nullopt, {});

    // Global state: record this vault, take the recent list and settings.
    auto gfile = global_state_file(w.env.home);
    OmbrixGlobalState global = OmbrixGlobalState::load(gfile);
    global.record_vault(gfile, w.vault.root());
    w.recent_vaults = global.recent_vaults;
    w.auto_update_enabled = global.auto_update_enabled;
    std::string requested_locale = global.locale ? global.locale->code() : state.locale.code();

    w.update_feed_url = is_blank(global.update_feed_url)
                            ? fmt::format("{}/latest.json", kReleaseServer)
                            : global.update_feed_url;
    w.update_feed_input = make_input(cx, w.update_feed_url);
    subscribe_input(cx, w.update_feed_input, &handle_update_feed_input_event);

    w.start_periodic_tasks_sync(cx);

    // The remaining inputs.
    w.shortcut_filter_input = make_input(cx, "");
    subscribe_input(cx, w.shortcut_filter_input, &handle_shortcut_filter_input_event);
    w.terminal_input = make_input(cx, "");
    subscribe_input(cx, w.terminal_input, &handle_terminal_input_event);
    w.marketplace_query_input = make_input(cx, "");
    subscribe_input(cx, w.marketplace_query_input, &handle_marketplace_query_input_event);

    // Theme flag into the editors (the tree filter and password inputs keep theirs).
    for (EditorInput AppWindow::*field :
         {&AppWindow::editor, &AppWindow::rename_input, &AppWindow::search_input,
          &AppWindow::find_input, &AppWindow::replace_input, &AppWindow::palette_input,
          &AppWindow::property_input, &AppWindow::vault_path_input, &AppWindow::tag_rename_input,
          &AppWindow::sidebar_filter_input, &AppWindow::quick_capture_input,
          &AppWindow::agent_command_input, &AppWindow::agent_prompt_input,
          &AppWindow::api_key_input, &AppWindow::update_feed_input,
          &AppWindow::shortcut_filter_input, &AppWindow::terminal_input,
          &AppWindow::marketplace_query_input}) {
        (w.*field).entity.update(cx.app(),
                                 [&](MarkdownEditor& e, ui::Context<MarkdownEditor>& ecx) {
                                     e.light_theme = w.light_mode;
                                     ecx.notify();
                                 });
    }

    // Today, for the calendar.
    std::string today = w.env.today ? w.env.today() : std::string("Today");
    if (auto ymd = parse_ymd(today)) {
        w.calendar_year = ymd->year;
        w.calendar_month = static_cast<int32_t>(ymd->month);
    }

    // Locale packs.
    w.i18n = I18nRegistry::load_with_vault(w.vault.root(), requested_locale, w.env.home);
    w.locale = w.i18n.active_pack().code;

    w.focus_handle = cx.focus_handle();
    w.status_message = "已保存";
    w.marketplace_category = "all";
    w.marketplace_feed_url = w.env.marketplace_feed_url
                                 ? *w.env.marketplace_feed_url
                                 : fmt::format("{}/marketplace.json", kReleaseServer);
    w.agent_messages = {{"system", std::string(kAgentGreeting)}};

    return w;
}

}  // namespace ombrix::app
