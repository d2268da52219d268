// Handing note text to the agent panel, and keeping its conversation as a
// note.

#include <fmt/core.h>

#include "i18n/locale.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "note_text/agent_text.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/agent/agent_row_text.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"

namespace ombrix::app {

// A note without a path counts as not encrypted, and the vault is not asked about an empty path.
bool open_note_encrypted(const AppWindow& w) {
    return !w.doc->path.empty() && w.vault.is_file_encrypted(w.doc->path);
}

// Puts the text into the agent panel's prompt input and shows the panel; nothing here submits the
// prompt. Blank text is ignored without a message. The encryption check comes before any change to
// the panel, so a refusal leaves the sidebar and the prompt as they were.
void send_text_to_acp_agent(AppWindow& w, std::string_view text, ui::Window* window, WindowCx& cx) {
    if (core::trim(text).empty()) return;
    // Whatever the text came from, it is the open note's: an encrypted
    // note's text stays here.
    if (open_note_encrypted(w)) {
        show_toast(w, PackText{.key = "status.agent_withheld_encrypted"}, ToastKind::Warning, cx);
        cx.notify();
        return;
    }
    w.chrome->right_sidebar_open = true;
    w.right_sidebar->right_panel_tab = RightPanelTab::Ai;
    std::string prompt = agent_prompt_for(text, prefers_chinese(w.appearance->locale));
    w.update_editor(w.agent->agent_prompt_input, cx.app(),
                    [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(prompt, ecx); });
    // The cursor is at the end, where the question goes.
    w.agent->prompt_scroll.scroll_to_bottom();
    if (window) w.agent->agent_prompt_input.focus.focus(*window);
    show_toast(w, PackText{.key = "status.sent_to_agent"}, ToastKind::Info, cx);
    cx.notify();
}

// Writes the conversation to a new Markdown note in the vault's `AI` folder and opens it. An empty
// conversation or a failed write ends in a toast, and no note is opened.
void save_acp_chat_to_note(AppWindow& w, WindowCx& cx) {
    if (w.agent->model.messages.empty()) {
        show_toast(w, LocalText{"当前暂无对话记录", "No conversation to export"},
                   ToastKind::Warning, cx);
        return;
    }
    auto now = w.env.now();
    // The stamp goes down to the minute: 7 March 2025, 09:05 gives `202503070905`. Two saves
    // within one minute therefore ask for the same name. Without a clock reading the file is named
    // `AI_Chat_Zettel`.
    std::string stamp = now ? fmt::format("{:04}{:02}{:02}{:02}{:02}", now->year, now->month,
                                          now->day, now->hour, now->minute)
                            : std::string("Zettel");
    std::string when = now ? fmt::format("{} {:02}:{:02}:{:02}", core::format_ymd(*now), now->hour,
                                         now->minute, now->second)
                           : std::string("Now");
    // Each message is stored with the text `agent_row_text` gives for its row, paired with its
    // role and in the conversation's order.
    std::vector<std::pair<std::string, std::string>> messages;
    for (const auto& m : w.agent->model.messages)
        messages.emplace_back(m.role, agent_row_text(w, m));
    std::string text = agent_chat_note_text({.now = when,
                                             .command = w.agent->acp_command,
                                             .model = w.agent->model.current_model,
                                             .messages = std::move(messages)},
                                            prefers_chinese(w.appearance->locale));
    fs::path folder = w.vault.root() / "AI";
    std::error_code ec;
    // This overload reports failure through `ec` instead of throwing, and a folder that already
    // exists is no error. The outcome that gets checked is that of creating the file.
    fs::create_directories(folder, ec);
    // The vault picks a free name: an older conversation is never replaced.
    auto created =
        w.vault.create_file_with_ext(folder, fmt::format("AI_Chat_{}", stamp), "md", text);
    if (!created) {
        show_toast(w, LocalText{"保存对话记录失败", "Failed to save conversation"},
                   ToastKind::Error, cx);
        return;
    }
    w.vault.refresh_tree();
    open_file_by_path_internal(w, *created, vault::NodeType::Markdown, cx);
    // Read back from the created path, since the vault may have picked another name than the one
    // asked for.
    std::string name = created->stem().string();
    show_toast(w,
               LocalText{fmt::format("✨ 已将对话记录保存为 AI/{}.md", name),
                         fmt::format("✨ Saved conversation to AI/{}.md", name)},
               ToastKind::Success, cx);
}

}  // namespace ombrix::app
