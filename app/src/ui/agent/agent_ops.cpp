#include "ui/agent/agent_ops.hpp"

#include "ui/app_window.hpp"

namespace ombrix::app {

void handle_agent_command_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                      ui::Context<AppWindow>&) {
    if (auto* changed = e.get<MarkdownEditorEvent::Changed>()) w.agent.acp_command = changed->text;
}

}  // namespace ombrix::app
