// What the window does around an agent's connection and conversation: it
// comes to the front when the agent connects (asked of the desktop through
// the window's host, which the test window counts), and a saved
// conversation heads each message by its role, the agent's answers too.

#include <fmt/format.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/agent/agent_ops.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/periodic_tasks.hpp"
#include "shell_state/persisted_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::agent_connection_window_test {
namespace {

using agent::AcpConnectionState;
using agent::AcpEvent;
using testing::read_text;
using testing::WindowFixture;
using testing::write_text;
using Cx = ui::Context<AppWindow>;

class AgentConnectionWindowTest : public WindowFixture {
protected:
    fs::path script_path = dir / "script.txt";
    fs::path log_path = dir / "agent.log";

    void show_agent_tab() {
        update([](AppWindow& win, Cx& cx) {
            win.chrome->right_sidebar_open = true;
            win.right_sidebar->right_panel_tab = RightPanelTab::Ai;
            cx.notify();
        });
    }

    void pump(std::vector<AcpEvent> events) {
        update([&](AppWindow& win, Cx& cx) { apply_agent_events(win, std::move(events), cx); });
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

    // The one conversation note saved under "AI".
    std::string saved_conversation() {
        std::vector<fs::path> notes;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(vault_dir / "AI", ec))
            notes.push_back(entry.path());
        EXPECT_EQ(notes.size(), 1u);
        return notes.empty() ? std::string() : read_text(notes.front());
    }
};

}  // namespace

// The real route: the fake agent answers the handshake, the pump applies
// its events, and the connection brings the window forward exactly once.
TEST_F(AgentConnectionWindowTest, ConnectingBringsTheWindowToTheFront) {
    write_text(script_path,
               "expect initialize\nreply {}\nexpect session/new\nreply {\"sessionId\":\"s1\"}\n");
    open();
    show_agent_tab();
    update([&](AppWindow& win, Cx& cx) {
        win.update_editor(win.agent->agent_command_input, cx.app(),
                          [&](MarkdownEditor& e, EditorContext& ecx) {
                              e.set_content(fmt::format("{} {} {}", OMBRIX_FAKE_AGENT_PATH,
                                                        script_path.string(), log_path.string()),
                                            ecx);
                          });
    });
    EXPECT_EQ(tw->activations(), 0u);
    ASSERT_TRUE(tw->click("acp-connect-btn"));
    EXPECT_EQ(tw->activations(), 0u) << "starting the agent is not yet a connection";
    ASSERT_TRUE(pump_until([&] {
        return std::holds_alternative<AcpConnectionState::Connected>(
            w().agent->model.connection_state.value);
    })) << "the fake agent never connected";
    EXPECT_EQ(tw->activations(), 1u);
}

// Only the step to Connected raises the window: answers, a failure and a
// disconnect do not.
TEST_F(AgentConnectionWindowTest, OnlyTheConnectionRaisesTheWindow) {
    open();
    struct Case {
        const char* name;
        AcpEvent event;
        size_t activations;
    };
    const Case cases[] = {
        {"answer", {AcpEvent::MessageChunk{"hi"}}, 0},
        {"connecting", {AcpEvent::State{{AcpConnectionState::Connecting{}}}}, 0},
        {"failed", {AcpEvent::State{{AcpConnectionState::Failed{"boom"}}}}, 0},
        {"connected", {AcpEvent::State{{AcpConnectionState::Connected{}}}}, 1},
        {"answer after", {AcpEvent::MessageChunk{"more"}}, 1},
        {"not connected", {AcpEvent::State{{AcpConnectionState::NotConnected{}}}}, 1},
        {"connected again", {AcpEvent::State{{AcpConnectionState::Connected{}}}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pump({c.event});
        EXPECT_EQ(tw->activations(), c.activations);
    }
}

// The panel stores the agent's answers as "assistant": the saved note
// heads them as answers, in the interface's language.
TEST_F(AgentConnectionWindowTest, ASavedConversationHeadsTheAgentsAnswers) {
    struct Case {
        const char* locale;
        const char* question;
        const char* answer;
    };
    const Case cases[] = {
        {"zh-CN", "### 👤 用户提问\n\nWhat is up?", "### 🤖 AI 回复\n\nAll is well."},
        {"en-US", "### 👤 You\n\nWhat is up?", "### 🤖 Agent\n\nAll is well."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        fs::remove_all(vault_dir / "AI");
        open();
        show_agent_tab();
        update([&](AppWindow& win, Cx&) {
            win.appearance->i18n.set_active_code(c.locale);
            win.appearance->locale = win.appearance->i18n.active_pack().code;
            win.agent->model.append("user", "What is up?");
        });
        pump({{AcpEvent::MessageChunk{"All is "}}, {AcpEvent::MessageChunk{"well."}}});
        ASSERT_EQ(w().agent->model.messages.back().role, "assistant");
        ASSERT_TRUE(tw->click("acp-save-chat-btn"));
        const std::string note = saved_conversation();
        EXPECT_NE(note.find(c.question), std::string::npos) << note;
        EXPECT_NE(note.find(c.answer), std::string::npos) << note;
        EXPECT_EQ(note.find("💬"), std::string::npos) << note;
    }
}

// An agent command read from the vault's state file (which whoever shares
// the vault may have written) is marked as such by the panel and by the
// launch notice, until the user types or chooses one.
TEST_F(AgentConnectionWindowTest, ACommandFromTheVaultsStateIsMarked) {
    struct Case {
        const char* name;
        std::string command;  // in the state file; empty: none saved
        bool marked;
    };
    const Case cases[] = {
        {"none saved", "", false},
        {"the default", "gemini --experimental-acp", false},
        {"another command", "/bin/true --from-the-vault", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(vault_dir / kStateFileName);
        if (!c.command.empty()) {
            PersistedAppState state;
            state.acp_command = c.command;
            write_text(vault_dir / kStateFileName, *state.to_json_text());
        }
        open();
        show_agent_tab();
        EXPECT_EQ(tw->find("acp-command-from-vault").has_value(), c.marked);
        if (!c.marked) continue;
        EXPECT_NE(tw->find("acp-command-from-vault")->text.find("来自本仓库保存的状态"),
                  std::string::npos);

        ASSERT_TRUE(tw->click("acp-connect-btn"));
        bool said = false;
        for (const auto& m : w().agent->model.messages)
            said = said || (m.text.starts_with("▶ 启动 Agent") &&
                            m.text.ends_with("（命令来自本仓库保存的状态）"));
        EXPECT_TRUE(said) << "the launch notice names where the command came from";

        // Typed by the user: the mark goes.
        ASSERT_TRUE(tw->click("acp-command-box"));
        tw->type_text(" -v");
        tw->draw();
        EXPECT_FALSE(tw->find("acp-command-from-vault").has_value());
    }
}

}  // namespace ombrix::app::agent_connection_window_test
