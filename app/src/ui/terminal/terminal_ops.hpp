#pragma once

// What the terminal's prompt, buttons and keys do. The log and the command
// rules are the session's (terminal/ library); these operations start and
// stop commands on the window's runner and feed its output to the session
// once a frame.

#include <chrono>
#include <string_view>

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/action.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

namespace terminal_keys {
// Ctrl+C in the prompt: stops the running command (copies as usual when
// none runs).
OMBRIX_ACTION(terminal, Interrupt)
}  // namespace terminal_keys

// The key context of the prompt's box.
inline constexpr std::string_view kTerminalPromptContext = "TerminalPrompt";

// How often the runner's output is handed to the log while a command runs:
// once a frame.
inline constexpr std::chrono::milliseconds kTerminalFeedPeriod{16};

// Registers the terminal's actions and binds Ctrl+C in the prompt; call
// after the editor's keys are bound, so it is tried before their copy.
core::VoidResult bind_terminal_keys(ui::App& app);

// Runs one submitted input as the session decides: built-ins answer at
// once, a command starts on the runner (in the vault's folder) unless one
// runs already. The prompt is emptied whenever the input was not blank.
void run_terminal_command(AppWindow& w, std::string_view text, ui::Context<AppWindow>& cx);

// Enter or the run button: records the prompt's text in the history and
// runs it.
void submit_terminal_prompt(AppWindow& w, ui::Context<AppWindow>& cx);

// The stop button and Ctrl+C: ends the running command's processes (its
// whole group, and what it left running) and gives the prompt back at
// once; the notice follows from the runner.
void stop_terminal_command(AppWindow& w, ui::Context<AppWindow>& cx);

// The clear chip: empties the log; a running command goes on.
void clear_terminal(AppWindow& w, ui::Context<AppWindow>& cx);

// Up (older) and Down (newer) in the prompt: shows that history entry.
enum class HistoryStep : uint8_t { Older, Newer };
void step_terminal_history(AppWindow& w, HistoryStep step, ui::Context<AppWindow>& cx);

// The prompt's events: Enter submits, Up and Down step the history.
void handle_terminal_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                 ui::Context<AppWindow>& cx);

// Hands pending output to the log now (what the per-frame feed does).
void drain_terminal_output(AppWindow& w, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
