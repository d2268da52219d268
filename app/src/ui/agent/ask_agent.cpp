// Turning to the agent with the open note.

#include <fmt/format.h>

#include "i18n/locale.hpp"
#include "ombrix/core/unicode.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void ask_agent_with_selection(AppWindow& w, WindowCx& cx) {
    // The agent panel is where the question is asked; it lives on the
    // right sidebar's agent tab.
    w.chrome.right_sidebar_open = true;
    w.right_sidebar.right_panel_tab = RightPanelTab::Ai;
    cx.notify();
}

void send_text_to_acp_agent(AppWindow& w, std::string_view text, WindowCx& cx) {
    std::string_view subject = core::trim(text);
    if (subject.empty()) return;
    w.chrome.right_sidebar_open = true;
    w.right_sidebar.right_panel_tab = RightPanelTab::Ai;
    bool zh = prefers_chinese(w.appearance.locale);
    std::string quoted = "> ";
    for (char c : subject) {
        quoted += c;
        if (c == '\n') quoted += "> ";
    }
    std::string prompt = fmt::format(
        "{}\n\n{}", quoted,
        zh ? "请分析或改进上面这段文字。" : "Please analyse or improve the text above.");
    w.update_editor(w.agent.agent_prompt_input, cx.app(),
                    [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(prompt, ecx); });
    cx.notify();
}

}  // namespace ombrix::app
