// What reaches the agent from the open note, and where the keys go: an
// encrypted note is never sent (attached or handed over), Ctrl+Shift+A
// hands the note over with its line breaks and gives the keys to the
// prompt, and the panel's inputs take the keys also where the panel is
// the editor area's view. The fake agent writes down every line it
// receives.

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/key_map.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/agent/agent_ops.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/periodic_tasks.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/window_fixture.hpp"

namespace agent_handoff_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

constexpr std::string_view kSecretBody = "line one SECRET\nline two SECRET\n";

class AgentHandoffTest : public WindowFixture {
public:
    fs::path script_path = dir / "script.txt";
    fs::path log_path = dir / "agent.log";
    fs::path secret = vault_dir / "Secret.md";

    void start() {
        write_text(secret, std::string(kSecretBody));
        write_text(vault_dir / "Plain.md", "first line\nsecond line\n\nthird line\n");
        write_text(script_path,
                   "expect initialize\nreply {}\nexpect session/new\nreply "
                   "{\"sessionId\":\"s1\"}\necho\n");
        open();
        ASSERT_TRUE(bind_editor_keys(*app));
        ASSERT_TRUE(w().vault.encrypt_note_file(secret, "pw"));
        update([&](AppWindow& win, WindowCx& cx) {
            win.update_editor(win.agent->agent_command_input, cx.app(),
                              [&](MarkdownEditor& e, EditorContext& ecx) {
                                  e.set_content(
                                      fmt::format("{} {} {}", OMBRIX_FAKE_AGENT_PATH,
                                                  script_path.string(), log_path.string()),
                                      ecx);
                              });
        });
    }

    // Opens a note in source mode (an encrypted one with its password held,
    // as after unlocking it).
    void open_note(const fs::path& path) {
        update([&](AppWindow& win, WindowCx& cx) {
            win.password->master_password = "pw";
            open_file_by_path_internal(win, path, vault::NodeType::Markdown, cx);
            win.doc->is_editing = true;
        });
        ASSERT_EQ(w().doc->path, path);
    }

    void show_agent_tab() {
        update([](AppWindow& win, WindowCx&) {
            win.chrome->right_sidebar_open = true;
            win.right_sidebar->right_panel_tab = RightPanelTab::Ai;
        });
    }

    bool pump_until(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            tw->advance_clock(kAgentEventPeriod);
            tw->draw();
            if (done()) return true;
            std::this_thread::yield();
        }
        return false;
    }

    void connect() {
        ASSERT_TRUE(tw->click("acp-connect-btn"));
        ASSERT_TRUE(pump_until([&] {
            return w().agent->model.connection_state.label() == "已连接";
        })) << "the fake agent never connected";
    }

    // The prompt texts the agent received, in order.
    std::vector<std::string> received_prompts() {
        std::vector<std::string> prompts;
        std::istringstream in(read_text(log_path));
        for (std::string line; std::getline(in, line);) {
            if (line.find("\"session/prompt\"") == std::string::npos) continue;
            prompts.push_back(
                core::Json::parse(line)["params"]["prompt"][0]["text"].get<std::string>());
        }
        return prompts;
    }

    // Waits until the agent has received `count` prompts.
    std::vector<std::string> prompts_at_least(size_t count) {
        pump_until([&] { return received_prompts().size() >= count; });
        return received_prompts();
    }

    std::string prompt_text() { return w().editor_text(w().agent->agent_prompt_input, *app); }

    void set_prompt(const std::string& text) {
        update([&](AppWindow& win, WindowCx& cx) {
            win.update_editor(
                win.agent->agent_prompt_input, cx.app(),
                [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(text, ecx); });
        });
    }

    std::string last_toast() {
        const auto& toasts = w().feedback->toasts;
        return toasts.empty() ? std::string() : toasts.back().message;
    }
};

}  // namespace

// Sending with the note attached while an unlocked encrypted note is open:
// the privacy row comes before the question's, and nothing of the note
// reaches the agent; a plain note goes with its text.
TEST_F(AgentHandoffTest, AnOpenEncryptedNoteIsNeverAttached) {
    start();
    open_note(secret);
    ASSERT_EQ(w().doc->raw_text, kSecretBody);  // unlocked and shown
    show_agent_tab();
    ASSERT_TRUE(tw->find("acp-send-note-btn"));
    EXPECT_EQ(tw->find("acp-send-note-btn")->text, "🔒 当前笔记已加密 (隔离保护)");
    connect();

    set_prompt("What does it say?");
    ASSERT_TRUE(tw->click("acp-send-note-btn"));
    auto prompts = prompts_at_least(1);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].find("SECRET"), std::string::npos) << prompts[0];
    EXPECT_TRUE(prompts[0].ends_with("问题：What does it say?")) << prompts[0];
    EXPECT_NE(prompts[0].find("《Secret.md》已启用端到端加密"), std::string::npos) << prompts[0];
    const auto& rows = w().agent->model.messages;
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[rows.size() - 2].role, "system");
    const std::string notice =
        "🛡️ 隐私安全拦截：当前活动笔记《Secret.md》已加密，"
        "其明文内容已自动从发送给 AI Agent 的上下文中屏蔽隔离。";
    EXPECT_EQ(rows[rows.size() - 2].text, notice);
    EXPECT_EQ(rows.back().role, "user");
    EXPECT_EQ(rows.back().text, "What does it say?");

    // A plain note is attached as it is.
    open_note(vault_dir / "Plain.md");
    show_agent_tab();
    EXPECT_EQ(tw->find("acp-send-note-btn")->text, "📎 带当前笔记发送");
    set_prompt("And this?");
    ASSERT_TRUE(tw->click("acp-send-note-btn"));
    prompts = prompts_at_least(2);
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_NE(prompts[1].find("first line\nsecond line\n\nthird line"), std::string::npos)
        << prompts[1];
    for (const auto& prompt : prompts) EXPECT_EQ(prompt.find("SECRET"), std::string::npos);
}

// Ctrl+Shift+A in the editor hands the note over with its line breaks and
// gives the keys to the prompt: what is typed next is the question, not
// part of the note; Enter sends it all, Shift+Enter breaks a line.
TEST_F(AgentHandoffTest, CtrlShiftAHandsTheNoteToThePromptWithItsLines) {
    start();
    show_agent_tab();
    connect();
    open_note(vault_dir / "Plain.md");
    tw->draw();
    ASSERT_EQ(w().focused_slot(tw->window()), FocusSlot::MainEditor);
    const std::string note_before = w().doc->raw_text;

    ASSERT_TRUE(tw->type_keys("ctrl-shift-a"));
    tw->draw();
    EXPECT_EQ(w().focused_slot(tw->window()), FocusSlot::AgentPromptInput);
    EXPECT_EQ(
        prompt_text(),
        "> first line\nsecond line\n\nthird line\n\n请针对以上选中文档内容进行分析或优化改写："
        "\n");
    tw->type_text("Shorter");
    ASSERT_TRUE(tw->type_keys("shift-enter"));
    tw->type_text("please");
    tw->draw();
    EXPECT_EQ(w().doc->raw_text, note_before);
    EXPECT_EQ(w().editor_text(w().doc->editor, *app), note_before);
    // The prompt box grows with the lines.
    auto box = tw->find("acp-prompt-box");
    ASSERT_TRUE(box);
    EXPECT_GT(box->bounds.size.height, 60);
    const char* shots = std::getenv("OMBRIX_SCREENSHOT_DIR");
    ASSERT_TRUE(tw->save_png(
        ((shots ? fs::path(shots) : fs::temp_directory_path()) / "agent_handoff_prompt.png")
            .string()));

    ASSERT_TRUE(tw->type_keys("enter"));
    auto prompts = prompts_at_least(1);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(
        prompts[0],
        "> first line\nsecond line\n\nthird line\n\n请针对以上选中文档内容进行分析或优化改写："
        "\nShorter\nplease");
    EXPECT_EQ(prompt_text(), "");
}

// Ctrl+Shift+A on an encrypted note hands nothing over and says why.
TEST_F(AgentHandoffTest, CtrlShiftAOnAnEncryptedNoteHandsNothingOver) {
    start();
    open_note(secret);
    set_prompt("typed before");
    update([](AppWindow& win, WindowCx&) { win.chrome->right_sidebar_open = false; });
    ASSERT_TRUE(tw->type_keys("ctrl-shift-a"));
    tw->draw();
    EXPECT_EQ(prompt_text(), "typed before");
    EXPECT_FALSE(w().chrome->right_sidebar_open);
    EXPECT_EQ(last_toast(), "🛡️ 当前笔记已加密，其内容未交给 AI Agent");
    // The preview's snippet goes the same way.
    update([](AppWindow& win, WindowCx& cx) {
        send_text_to_acp_agent(win, "line one SECRET", nullptr, cx);
    });
    EXPECT_EQ(prompt_text(), "typed before");
}

// The agent chat as the editor area's view (the sidebar closed): a click on
// its prompt gives it the keys, and they stay there.
TEST_F(AgentHandoffTest, TheAgentChatViewTakesTyping) {
    start();
    update([](AppWindow& win, WindowCx& cx) {
        win.chrome->right_sidebar_open = false;
        split_pane_with_ai(win, workspace::SplitDirection::Horizontal, cx);
    });
    ASSERT_EQ(w().doc->view_kind, ViewKind::AgentChat);
    ASSERT_TRUE(tw->find("acp-prompt-box"));
    ASSERT_TRUE(tw->click("acp-prompt-box"));
    tw->draw();
    tw->type_text("hello");
    tw->draw();
    EXPECT_EQ(w().focused_slot(tw->window()), FocusSlot::AgentPromptInput);
    EXPECT_EQ(prompt_text(), "hello");
}

// A slash-command chip fills the prompt and gives it the keys.
TEST_F(AgentHandoffTest, ASlashChipLeavesTheKeysInThePrompt) {
    start();
    open_note(vault_dir / "Plain.md");
    show_agent_tab();
    update([](AppWindow& win, WindowCx& cx) {
        std::vector<agent::AcpEvent> events;
        events.push_back({agent::AcpEvent::AvailableCommands{
            {{.name = "plan", .description = "p"}, {.name = "review", .description = "r"}}}});
        apply_agent_events(win, std::move(events), cx);
    });
    ASSERT_TRUE(tw->click("acp-slash-cmd-1"));
    tw->draw();
    EXPECT_EQ(w().focused_slot(tw->window()), FocusSlot::AgentPromptInput);
    tw->type_text("now");
    tw->draw();
    EXPECT_EQ(prompt_text(), "/review now");
    EXPECT_EQ(w().doc->raw_text, "first line\nsecond line\n\nthird line\n");
}

}  // namespace agent_handoff_test
