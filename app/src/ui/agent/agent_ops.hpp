#pragma once

// The agent panel's operations: connecting, sending, the event pump and
// the handlers of its cards. The logic lives in `agent::AcpPanelModel`;
// these functions join it to the window (inputs, vault, canvas, redraws).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/agent/acp_types.hpp"
#include "ombrix/agent/panel_model.hpp"
#include "ombrix/plugins/manifest.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;
using AgentCx = ui::Context<AppWindow>;

// The transcript's first row when the window is built; the panel shows it
// in the window's language.
inline constexpr std::string_view kAgentGreeting =
    "已就绪：输入本地 ACP Agent 命令（如 gemini --experimental-acp 或 "
    "claude-code-acp）并点击连接。";

// The agent presets the header offers (`discover_acp_agent_presets` over
// the vault's ".plugins" folder), read once per vault and tree generation
// rather than every frame.
const std::vector<plugins::AcpAgentPreset>& acp_agent_presets(AppWindow& w);
// After the marketplace installed or removed something: the presets are
// read again when next drawn.
void forget_acp_agent_presets(AppWindow& w);

// Copies the command input's text into the state; Enter connects.
void handle_agent_command_input_event(AppWindow& w, const MarkdownEditorEvent& e, AgentCx& cx);
// Enter in the prompt input sends without the note.
void handle_agent_prompt_input_event(AppWindow& w, const MarkdownEditorEvent& e, AgentCx& cx);

// Connects with the command field's text, or disconnects when a
// connection is starting or running.
void connect_acp(AppWindow& w, AgentCx& cx);

// Sends the prompt field, with the open note attached when asked. An
// encrypted note (locked or not) sends none of its text and says so in a
// row before the question's.
void send_acp_prompt(AppWindow& w, bool attach_note, AgentCx& cx);

// Applies the connection's queued events (`apply_agent_events`).
void pump_agent_events(AppWindow& w, AgentCx& cx);

// Applies events in arrival order; when there were any, scrolls the
// transcript down and draws the panel again. Only the window parts that
// hold the panel are drawn again: nothing else shows what events change.
void apply_agent_events(AppWindow& w, std::vector<agent::AcpEvent> events, AgentCx& cx);

// Stop: cancels the turn; every waiting permission is answered
// "cancelled" by the connection and the cards close.
void stop_acp_turn(AppWindow& w, AgentCx& cx);

// A login method's button.
void login_with_method(AppWindow& w, const agent::AcpAuthMethod& method, AgentCx& cx);

// A permission card's button: answers `request` with `option_id`.
void answer_permission(AppWindow& w, const agent::AcpPermissionRequest& request,
                       const std::string& option_id, bool always, AgentCx& cx);

// Opens the login link the agent asked for (http/https only).
void open_agent_login_link(AppWindow& w, AgentCx& cx);

// Puts a Mermaid block on the loaded canvas as one text card (one undo
// step) and writes the canvas at once; says so when it is not shown. With
// no canvas loaded, or one that could not be read, it says so and changes
// nothing; a failed write is reported as such.
void send_mermaid_to_canvas(AppWindow& w, const std::string& mermaid, AgentCx& cx);

// Opens a link of an answer: http and https only, through the desktop's
// opener (an argument vector, no shell); anything else is refused, and the
// status line says so, as it does when the opener cannot start.
void open_answer_link(AppWindow& w, const std::string& url, AgentCx& cx);

// The header's and composer's smaller controls.
void start_new_acp_session(AppWindow& w, AgentCx& cx);
void clear_acp_chat(AppWindow& w, AgentCx& cx);
void cycle_acp_mode(AppWindow& w, AgentCx& cx);
void cycle_acp_model(AppWindow& w, AgentCx& cx);
void choose_acp_model(AppWindow& w, const std::string& id, AgentCx& cx);
void toggle_acp_always_proceed(AppWindow& w, AgentCx& cx);
void use_acp_preset(AppWindow& w, const std::string& command, AgentCx& cx);
// A slash-command chip: the prompt becomes "/name " and, with a window,
// takes the keys, so the next ones complete the command.
void put_slash_command(AppWindow& w, const std::string& name, ui::Window* window, AgentCx& cx);

}  // namespace ombrix::app
