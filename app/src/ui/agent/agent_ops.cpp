/*
 * Runs the agent panel: it connects to an agent process, sends prompts, applies the events that
 * come back, and handles logins, permissions and links. User actions call the client and record
 * their outcome in the panel model, mostly as "system" lines in the transcript. Replies take the
 * other way, from the client's event queue through apply_agent_events into the same model. The
 * command text is held both in its input field and in acp_command, together with a flag telling
 * whether it came from the vault's saved state.
 */
#include "ui/agent/agent_ops.hpp"

#include <fmt/core.h>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/agent/login_launch.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/markdown/web_links.hpp"
#include "ombrix/ui/window.hpp"
#include "ombrix/marketplace/preferences.hpp"
#include "ombrix/plugins/discovery.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/agent/agent_transcript_views.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/canvas/chrome/plugin_runs.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

// Replaces the whole text of an input; whatever was typed there is lost.
void set_input_text(AppWindow& w, const EditorInput& input, const std::string& text, AgentCx& cx) {
    w.update_editor(input, cx.app(),
                    [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(text, ecx); });
}

// Connecting counts as active too, so pressing connect during a slow start cancels the attempt
// instead of starting a second one.
bool connection_active(const agent::AcpConnectionState& state) {
    return !std::holds_alternative<agent::AcpConnectionState::NotConnected>(state.value) &&
           !std::holds_alternative<agent::AcpConnectionState::Failed>(state.value);
}

// The name of the open note as the prompt shows it.
std::string open_note_name(const AppWindow& w) {
    // A document without a path gives an empty name, and a file name need not be valid UTF-8. Both
    // take the placeholder, since the name goes into the prompt and the transcript as text.
    std::string name = w.doc->path.filename().string();
    if (name.empty() || !core::is_valid_utf8(name)) return "当前笔记";
    return name;
}

// Asks for the window parts that hold the panel to be drawn again, the
// others kept.
void redraw_panel(AgentState& a, AgentCx& cx) {
    // Without a separate redraw entity the whole window is asked to redraw, so the change still
    // shows.
    if (!a.panel_redraw) {
        cx.notify();
        return;
    }
    a.panel_redraw.update(
        cx.app(), [](AgentPanelRedraw&, ui::Context<AgentPanelRedraw>& pcx) { pcx.notify(); });
}

// Expanded thoughts and the cached views belong to the old messages, so this must go with each
// clearing of the transcript.
void forget_transcript_views(AgentState& a) {
    a.acp_expanded_thoughts.clear();
    a.acp_show_all_messages = false;
    a.transcript_views->forget();
}

}  // namespace

// The returned reference points into the cache, so it must not be held across a later call or a
// reset, either of which may replace the list.
const std::vector<plugins::AcpAgentPreset>& acp_agent_presets(AppWindow& w) {
    // The plugin folder is hidden from the vault's tree and its events: a
    // hand edit of one of its files shows at the next frame through the
    // folder's stamp.
    std::optional<AgentPresetCache>& cache = w.agent->presets;
    const fs::path folder = w.vault.root() / ".plugins";
    std::string stamp = plugins::plugin_folder_stamp(folder);
    // The stamp is taken on each call, but discovery runs again only if there is no cache, the
    // vault has changed or the stamp differs.
    if (!cache || cache->root != w.vault.root() || cache->folder_stamp != stamp) {
        cache = AgentPresetCache{.root = w.vault.root(),
                                 .folder_stamp = std::move(stamp),
                                 .presets = marketplace::discover_acp_agent_presets(folder)};
    }
    return cache->presets;
}

void forget_acp_agent_presets(AppWindow& w) {
    // Dropping the cache makes the next acp_agent_presets call discover the presets again, even if
    // the folder's stamp is unchanged.
    w.agent->presets.reset();
}

void handle_agent_command_input_event(AppWindow& w, const MarkdownEditorEvent& e, AgentCx& cx) {
    if (auto* changed = e.get<MarkdownEditorEvent::Changed>()) {
        // Typed (or chosen) by the user: no longer the vault's word alone.
        if (changed->text != w.agent->acp_command) w.agent->acp_command_from_vault = false;
        // Stored after the comparison: done earlier, the two texts would be equal and the flag
        // would stay set.
        w.agent->acp_command = changed->text;
    }
    if (e.is<MarkdownEditorEvent::Submitted>()) connect_acp(w, cx);
}

void handle_agent_prompt_input_event(AppWindow& w, const MarkdownEditorEvent& e, AgentCx& cx) {
    if (e.is<MarkdownEditorEvent::Changed>()) redraw_panel(*w.agent, cx);
    // Typing at the end of a prompt taller than its box keeps the end shown.
    if (auto* moved = e.get<MarkdownEditorEvent::CursorMoved>()) {
        AgentState& a = *w.agent;
        // Only a cursor at the very end scrolls: in a 5-byte prompt offset 5 does and offset 3
        // does not, so editing in the middle leaves the view where it is.
        if (moved->offset >= w.editor_text(a.agent_prompt_input, cx.app()).size()) {
            a.prompt_scroll.scroll_to_bottom();
        }
    }
    // Submitting from the keyboard sends the question without the open note.
    if (e.is<MarkdownEditorEvent::Submitted>()) send_acp_prompt(w, false, cx);
}

// Works as a toggle: an active connection is closed and the function ends there, so changing
// agents takes two calls, one to disconnect and one to connect.
void connect_acp(AppWindow& w, AgentCx& cx) {
    AgentState& a = *w.agent;
    if (connection_active(a.model.connection_state)) {
        a.acp_client->disconnect();
        agent::reset_after_disconnect(a.model);
        cx.notify();
        return;
    }
    // The input field is the source here, and acp_command is brought in line with it before the
    // state is saved.
    std::string command = w.editor_text(a.agent_command_input, cx.app());
    a.acp_command = command;
    // Login methods offered by an earlier agent may not apply to this one.
    a.model.auth_methods.clear();
    // Saved before the command is parsed, so a command that fails to parse is still there to
    // correct after a restart.
    persist_app_state(w);
    auto config = agent::AcpConfig::from_command_line(command, w.vault.root());
    if (!config) {
        std::string message = config.error().message();
        a.model.connection_state = {agent::AcpConnectionState::Failed{message}};
        a.model.append("system", message);
    } else {
        // What is about to run, before it runs: the program, one argument
        // each, and the variables set for it.
        std::string line = config->program;
        // The brackets show where each argument ends: "--dir" and "my notes" appear as ⟨--dir⟩ ⟨my
        // notes⟩, so a space inside one cannot be mistaken for a break.
        for (const auto& arg : config->args) line += fmt::format(" ⟨{}⟩", arg);
        a.model.append("system",
                       fmt::format("▶ 启动 Agent：{}（工作目录 {}）{}", line, config->cwd.string(),
                                   a.acp_command_from_vault ? "（命令来自本仓库保存的状态）" : ""));
        a.model.connection_state = {agent::AcpConnectionState::Connecting{}};
        // The config is moved away here, so the transcript line that reads it has to be built
        // first.
        a.acp_client->connect(std::move(*config));
    }
    cx.notify();
}

void send_acp_prompt(AppWindow& w, bool attach_note, AgentCx& cx) {
    AgentState& a = *w.agent;
    std::string typed = w.editor_text(a.agent_prompt_input, cx.app());
    std::string question(core::trim(typed));
    // A prompt of nothing but white space is ignored, and the input keeps its text.
    if (question.empty()) return;
    std::string prompt = question;
    if (attach_note) {
        std::string name = open_note_name(w);
        // An encrypted note never leaves in clear, also while it is open
        // and unlocked.
        const bool encrypted = open_note_encrypted(w);
        // Stays without a value for an encrypted note, so the body is not handed on at all; the
        // name still is, for the notice below.
        std::optional<std::string> text;
        // The body as edited, unsaved edits included.
        if (!encrypted) text = w.doc->raw_text;
        // The view points into text, which therefore has to live until this call returns.
        auto attached = agent::prompt_with_note(
            question, name, text ? std::optional<std::string_view>(*text) : std::nullopt);
        prompt = std::move(attached.prompt);
        if (attached.withheld) {
            a.model.append("system",
                           fmt::format("🛡️ "
                                       "隐私安全拦截：当前活动笔记《{}》已加密，其明文内容已自"
                                       "动从发送给 AI Agent 的上下文中屏蔽隔离。",
                                       name));
        }
    }
    // The transcript gets the question as typed, not the prompt with the note's body in it.
    a.model.append("user", question);
    set_input_text(w, a.agent_prompt_input, "", cx);
    if (auto sent = a.acp_client->send_prompt(std::move(prompt)); sent) {
        // Set only once the client has taken the prompt; after a refused send no turn is running
        // that could clear it.
        a.model.busy = true;
    } else {
        a.model.append("system", sent.error());
    }
    a.chat_scroll.scroll_to_bottom();
    cx.notify();
}

// Draining is kept apart from applying, so a caller that already holds a list of events can use
// apply_agent_events directly.
void pump_agent_events(AppWindow& w, AgentCx& cx) {
    apply_agent_events(w, w.agent->acp_client->drain_events(), cx);
}

void apply_agent_events(AppWindow& w, std::vector<agent::AcpEvent> events, AgentCx& cx) {
    AgentState& a = *w.agent;
    auto outcome = agent::apply_events(a.model, std::move(events));
    // An agent that just connected (after a slow start or a login in the
    // browser) brings the window to the front, ready for the question.
    if (outcome.connected) cx.activate_window();
    // Tested after the activation above, so a new connection raises the window whatever this flag
    // says. Without a change the chat keeps its scroll position.
    if (!outcome.changed) return;
    a.chat_scroll.scroll_to_bottom();
    redraw_panel(a, cx);
}

void stop_acp_turn(AppWindow& w, AgentCx& cx) {
    w.agent->acp_client->cancel_turn();
    // The model is put into its stopped state here, right after the cancel request, without
    // waiting for an event.
    agent::after_stop(w.agent->model);
    cx.notify();
}

// Tries three ways in a fixed order: a command run in a terminal, a restart with the key in an
// environment variable, and an authenticate request to the running agent. The first that fits the
// method returns, so a method with a terminal command does not reach the key checks.
void login_with_method(AppWindow& w, const agent::AcpAuthMethod& method, AgentCx& cx) {
    AgentState& a = *w.agent;
    std::string typed = w.editor_text(a.api_key_input, cx.app());
    std::string key(core::trim(typed));
    if (method.terminal_auth) {
        std::vector<std::string> argv;
        std::string program = method.terminal_auth->command.value_or("");
        if (!method.terminal_auth->command) {
            // When the method names no command, the agent's own program is used. The callback
            // keeps the first word and ignores the rest, so "agent --acp" gives "agent".
            core::for_each_white_space_piece(a.acp_command, [&](std::string_view word) {
                if (program.empty()) program = std::string(word);
            });
        }
        if (program.empty()) {
            a.model.append("system", "未找到终端认证命令");
            cx.notify();
            return;
        }
        argv.push_back(program);
        argv.insert(argv.end(), method.terminal_auth->args.begin(),
                    method.terminal_auth->args.end());
        std::string line;
        // Joined for display only, "agent" and "login" becoming "agent login"; the launcher
        // receives the separate words.
        for (const auto& word : argv) line += (line.empty() ? "" : " ") + word;
        // The whole command line is shown before anything starts.
        a.model.append("system", fmt::format("🔐 即将在终端运行认证命令：{}", line));
        // The connection state is left alone on success, because the login happens outside this
        // program and the user connects again afterwards.
        if (auto started = agent::start_terminal_login(argv); !started) {
            a.model.append("system",
                           fmt::format("启动认证命令失败 ({}): {}", program, started.error()));
        } else {
            a.model.append("system", fmt::format("🔐 已启动认证命令：{}，请在浏览器完成登录后点击"
                                                 "「连接」重试。",
                                                 line));
        }
        cx.notify();
        return;
    }
    if (!method.env_vars.empty()) {
        if (key.empty()) {
            a.model.append(
                "system",
                fmt::format("⚠️ 认证方式「{}」需要先在上方输入框填写 {}。",
                            method.name, method.env_vars.front()));
            cx.notify();
            return;
        }
        (void)a.credentials->write("agent", method.id, key);
        // The key goes into the first variable the method lists, the same one the messages name.
        if (auto restarted =
                a.acp_client->restart_with_env(method.id, method.env_vars.front(), key);
            !restarted) {
            a.model.append("system", restarted.error());
        } else {
            a.model.connection_state = {agent::AcpConnectionState::Connecting{}};
            a.model.append("system", fmt::format("正在使用「{}」重新启动 Agent（已设置 {}）...",
                                                 method.name, method.env_vars.front()));
        }
        cx.notify();
        return;
    }
    // A missing key stops only the methods that ask for one; the others go on with no argument.
    if (key.empty() && method.api_key) {
        a.model.append(
            "system",
            fmt::format("⚠️ 认证方式「{}」需要先在上方输入框填写 API Key。",
                        method.name));
        cx.notify();
        return;
    }
    std::optional<std::string> argument;
    if (!key.empty()) {
        argument = key;
        (void)a.credentials->write("agent", method.id, key);
    }
    // A successful send means only that the request went out, so the state becomes Connecting, not
    // connected.
    if (auto sent = a.acp_client->authenticate(method.id, std::move(argument)); sent) {
        a.model.connection_state = {agent::AcpConnectionState::Connecting{}};
        a.model.append("system", fmt::format("正在使用「{}」拉起认证流程，完成后将自动连接会话...",
                                             method.name));
    } else {
        a.model.append("system", sent.error());
    }
    cx.notify();
}

void answer_permission(AppWindow& w, const agent::AcpPermissionRequest& request,
                       const std::string& option_id, bool always, AgentCx& cx) {
    AgentState& a = *w.agent;
    if (always) {
        // The panel's flag and the client's are set together, before the answer goes out, so the
        // two agree from this request on.
        a.acp_always_proceed = true;
        a.acp_client->set_always_proceed(true);
    }
    a.acp_client->respond_permission(request.request_id, option_id);
    agent::permission_answered(a.model, request.request_id);
    cx.notify();
}

void open_agent_login_link(AppWindow& w, AgentCx& cx) {
    AgentState& a = *w.agent;
    if (!a.model.login_link) return;
    // Copied out because the reset on the next line destroys the original, while its URL and
    // request id are needed afterwards.
    agent::AcpEvent::LoginLink link = *a.model.login_link;
    // Cleared before the browser opens, so a second click finds no link and does not answer the
    // same request twice.
    a.model.login_link.reset();
    auto opened = agent::open_browser_url(link.url);
    // Only a link that came with a request id is answered. A browser that did not open is reported
    // as a cancel, so the agent is not told the user went on.
    if (link.request_id) {
        a.acp_client->respond_elicitation(
            *link.request_id,
            opened ? agent::AcpElicitationAction::Accept : agent::AcpElicitationAction::Cancel);
    }
    if (!opened) a.model.append("system", opened.error());
    cx.notify();
}

void open_answer_link(AppWindow& w, const std::string& url, AgentCx& cx) {
    // The address comes from the agent's answer, so anything but a web address is refused before
    // it reaches the system's browser launcher.
    if (!markdown::is_web_address(url)) {
        set_status(w, LocalText{"仅支持打开 http/https 链接，已拒绝打开此链接",
                                "Only http and https links open; this link was refused"});
        cx.notify();
        return;
    }
    if (auto opened = agent::open_browser_url(url); !opened) {
        set_status(w, LocalText{fmt::format("无法打开链接: {}", opened.error()),
                                fmt::format("Could not open the link: {}", opened.error())});
        cx.notify();
    }
}

void send_mermaid_to_canvas(AppWindow& w, const std::string& mermaid, AgentCx& cx) {
    // The built-in Mermaid plugin turns the block into cards and connectors
    // on the loaded canvas (one undo step, written when it lands); nothing
    // is claimed that was not written.
    CanvasBoard* board = canvas_board(w);
    // The checks for no loaded board and for a read-only one come before the run starts, each with
    // its own message, so the user learns why nothing was written.
    if (!board || board->loaded_path.empty()) {
        w.agent->model.append("system",
                              "📊 没有打开的 .canvas 白板，未写入任何内容。请先打开一个白板。");
        cx.notify();
        return;
    }
    if (board->model.read_only()) {
        w.agent->model.append("system", "📊 白板文件无法读取，未写入任何内容。");
        cx.notify();
        return;
    }
    start_canvas_plugin_run(
        w, "mermaid-to-canvas", mermaid, cx,
        [](AppWindow& w, plugins::CanvasPluginRun outcome, const std::string& failure, AgentCx& c) {
            // The board is looked up again because it may have been closed or replaced by the time
            // the run ends; the pointer from the outer function is not captured.
            const CanvasBoard* board = canvas_board(w);
            if (outcome != plugins::CanvasPluginRun::Applied || !board) {
                w.agent->model.append("system",
                                      fmt::format("📊 Mermaid 未能生成到白板: {}", failure));
            } else if (board->save_error) {
                w.agent->model.append("system",
                                      fmt::format("📊 写入白板失败: {}", *board->save_error));
            } else if (w.doc->view_kind != ViewKind::Canvas) {
                // This message is for a user looking at another view. With the canvas on screen
                // the new cards speak for themselves and no line is added.
                w.agent->model.append("system",
                                      "📊 已写入白板！切换到 .canvas 标签页即可查看节点。");
            }
            c.notify();
        });
}

void start_new_acp_session(AppWindow& w, AgentCx& cx) {
    AgentState& a = *w.agent;
    // The old transcript is cleared before the new session is requested, so it is gone even if the
    // request fails; the error then stands as its first line.
    agent::clear_transcript(a.model);
    forget_transcript_views(a);
    a.model.busy = false;
    if (auto sent = a.acp_client->new_session(); sent) {
        a.model.append("system", "✨ 已开启新会话（上下文已重置）。");
    } else {
        a.model.append("system", sent.error());
    }
    cx.notify();
}

// Clears what the panel shows and sends the agent nothing, so its session goes on with its
// context, unlike start_new_acp_session.
void clear_acp_chat(AppWindow& w, AgentCx& cx) {
    agent::clear_transcript(w.agent->model);
    forget_transcript_views(*w.agent);
    cx.notify();
}

void cycle_acp_mode(AppWindow& w, AgentCx& cx) {
    agent::AcpPanelModel& m = w.agent->model;
    // When next_option gives nothing, neither the model nor the agent is touched.
    if (auto next = agent::next_option(m.mode_options, m.current_mode)) {
        // The panel shows the new mode at once, without waiting for the agent to confirm it.
        m.current_mode = *next;
        w.agent->acp_client->set_mode(*next);
    }
    cx.notify();
}

void cycle_acp_model(AppWindow& w, AgentCx& cx) {
    agent::AcpPanelModel& m = w.agent->model;
    if (auto next = agent::next_option(m.model_options, m.current_model)) {
        m.current_model = *next;
        w.agent->acp_client->set_model(*next);
    }
    cx.notify();
}

void choose_acp_model(AppWindow& w, const std::string& id, AgentCx& cx) {
    w.agent->model.current_model = id;
    w.agent->acp_client->set_model(id);
    w.agent->acp_model_menu_open = false;
    cx.notify();
}

void toggle_acp_always_proceed(AppWindow& w, AgentCx& cx) {
    w.agent->acp_always_proceed = !w.agent->acp_always_proceed;
    // Passes the flag just flipped, not a second toggle, so panel and client cannot drift apart.
    w.agent->acp_client->set_always_proceed(w.agent->acp_always_proceed);
    cx.notify();
}

void use_acp_preset(AppWindow& w, const std::string& command, AgentCx& cx) {
    // Set before the input's text, so a Changed event carrying the same text finds no difference.
    // The preset is only filled in and saved; connecting is a separate step.
    w.agent->acp_command = command;
    w.agent->acp_command_from_vault = false;
    set_input_text(w, w.agent->agent_command_input, command, cx);
    persist_app_state(w);
    cx.notify();
}

void put_slash_command(AppWindow& w, const std::string& name, ui::Window* window, AgentCx& cx) {
    // The trailing space lets arguments be typed straight away: "plan" gives "/plan ". Any prompt
    // already typed is replaced.
    set_input_text(w, w.agent->agent_prompt_input, fmt::format("/{} ", name), cx);
    // Without a window the text is still set, but focus stays where it was.
    if (window) w.agent->agent_prompt_input.focus.focus(*window);
    cx.notify();
}

}  // namespace ombrix::app
