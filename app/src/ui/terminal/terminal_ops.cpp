// The terminal's operations: running and stopping commands on the window's
// runner, the prompt's history and keys, and the per-frame feed of the
// runner's output into the log.

#include "ui/terminal/terminal_ops.hpp"

#include <optional>
#include <string>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/terminal/terminal_drain.hpp"
#include "ombrix/ui/window.hpp"
#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/operations.hpp"
#include "ui/terminal/terminal_state.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// The terminal writes its own lines in the interface language.
void follow_language(AppWindow& w) {
    w.terminal->session.chinese = prefers_chinese(w.appearance->locale);
}

void set_prompt(AppWindow& w, std::string_view text, Cx& cx) {
    w.update_editor(w.terminal->terminal_input, cx.app(),
                    [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(text, ecx); });
}

// Runs once a frame while output may come: hands what the runner sent to the
// session, and ends itself once no command runs and none has output open.
void start_feed(AppWindow& w, Cx& cx) {
    if (!w.terminal->feed.is_cancelled()) return;
    w.terminal->feed = cx.interval(kTerminalFeedPeriod, [](AppWindow& self, Cx& tcx) {
        TerminalState& t = *self.terminal;
        // Read before draining: once idle, every message is in the queue.
        const bool idle = !t.runner || t.runner->idle();
        drain_terminal_output(self, tcx);
        if (idle && !t.session.running) t.feed = ui::Task();
    });
}

void start_command(AppWindow& w, const std::string& command, Cx& cx) {
    TerminalState& t = *w.terminal;
    if (!t.runner) t.runner = std::make_unique<terminal::CommandRunner>();
    terminal::CommandId id = t.runner->start({.command = command,
                                              .working_dir = w.vault.root(),
                                              .shell = w.env.terminal_shell.value_or("")});
    t.session.command_started(id);
    start_feed(w, cx);
}

// True when the log was last drawn scrolled to its end (or never drawn).
bool shows_its_end(const ui::ScrollHandle& scroll) {
    constexpr float kSlack = 1;
    return scroll.offset().y >= scroll.max_offset().y - kSlack;
}

}  // namespace

core::VoidResult bind_terminal_keys(ui::App& app) {
    app.register_action<terminal_keys::Interrupt>();
    return app.bind_keys(
        {ui::KeyBinding("ctrl-c", terminal_keys::Interrupt{},
                        std::string(kTerminalPromptContext) + " && MarkdownEditor")});
}

void toggle_terminal(AppWindow& w, WindowCx& cx, ui::Window* window) {
    TerminalState& t = *w.terminal;
    t.terminal_open = !t.terminal_open;
    if (t.terminal_open) {
        follow_language(w);
        t.session.show(w.vault.root());
        if (window) window->focus(t.terminal_input.focus);
    }
    t.session.visible = t.terminal_open;
    cx.notify();
}

void run_terminal_command(AppWindow& w, std::string_view text, Cx& cx) {
    TerminalState& t = *w.terminal;
    t.session.visible = t.terminal_open;
    follow_language(w);
    terminal::SubmitResult result = t.session.submit(text, w.vault.root());
    if (result.action == terminal::SubmitAction::Ignored) return;
    set_prompt(w, "", cx);
    t.terminal_open = t.session.visible;
    if (result.action == terminal::SubmitAction::Start) start_command(w, result.command, cx);
    // What the user just ran is shown, however far up the log was scrolled.
    t.drawer_log.scroll.scroll_to_bottom();
    t.tab_log.scroll.scroll_to_bottom();
    cx.notify();
}

void submit_terminal_prompt(AppWindow& w, Cx& cx) {
    std::string text = w.editor_text(w.terminal->terminal_input, cx.app());
    w.terminal->terminal_history.record(text);
    run_terminal_command(w, text, cx);
}

void stop_terminal_command(AppWindow& w, Cx& cx) {
    TerminalState& t = *w.terminal;
    if (auto target = t.session.take_kill_target(); target && t.runner) t.runner->kill(*target);
    cx.notify();
}

void clear_terminal(AppWindow& w, Cx& cx) {
    w.terminal->session.clear();
    cx.notify();
}

void step_terminal_history(AppWindow& w, HistoryStep step, Cx& cx) {
    TerminalState& t = *w.terminal;
    std::optional<std::string> shown =
        step == HistoryStep::Older
            ? t.terminal_history.older(w.editor_text(t.terminal_input, cx.app()))
            : t.terminal_history.newer();
    if (!shown) return;
    set_prompt(w, *shown, cx);
    cx.notify();
}

void handle_terminal_input_event(AppWindow& w, const MarkdownEditorEvent& e, Cx& cx) {
    if (e.is<MarkdownEditorEvent::Submitted>()) {
        submit_terminal_prompt(w, cx);
    } else if (e.is<MarkdownEditorEvent::CompletionPrev>()) {
        step_terminal_history(w, HistoryStep::Older, cx);
    } else if (e.is<MarkdownEditorEvent::CompletionNext>()) {
        step_terminal_history(w, HistoryStep::Newer, cx);
    }
}

void drain_terminal_output(AppWindow& w, Cx& cx) {
    TerminalState& t = *w.terminal;
    if (!t.runner) return;
    follow_language(w);
    if (terminal::drain_terminal(t.session, t.runner->queue(), w.vault.root()) ==
        terminal::Redraw::Yes) {
        // A log shown at its end follows what comes; one scrolled up to
        // read stays where the reader is.
        for (TerminalLogView* view : {&t.drawer_log, &t.tab_log}) {
            if (shows_its_end(view->scroll)) view->scroll.scroll_to_bottom();
        }
        cx.notify();
    }
}

}  // namespace ombrix::app
