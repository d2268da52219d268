// The agent panel on a live window with the scripted fake agent: connect,
// log in with an API key, chat with a note attached (cut to 4,000
// characters), answer a permission with "always", stop mid-turn, reconnect
// after the agent exited; screenshots in both themes.

#include <fmt/format.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/agent/agent_ops.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/periodic_tasks.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/window_fixture.hpp"

namespace agent_panel_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// Doubled braces are fmt's escapes for single ones. The body goes in as raw JSON, so it must be a
// whole object. The session id has to be the "s1" that the script's session/new reply hands out.
std::string update_line(const std::string& body) {
    return fmt::format(
        R"(send {{"jsonrpc":"2.0","method":"session/update","params":{{"sessionId":"s1","update":{}}}}})",
        body);
}

// `json_text` must already be a JSON value with its quotes, since it is pasted in unescaped:
// passing `"Hi"` with the quotes gives `"text":"Hi"`.
std::string chunk_line(const char* kind, const std::string& json_text) {
    return update_line(fmt::format(
        R"({{"sessionUpdate":"{}","content":{{"type":"text","text":{}}}}})", kind, json_text));
}

// dump() turns the line breaks into `\n` escapes, so the whole answer fits on one line of the
// script. The test parses it back when it compares the transcript row.
const std::string kAnswer =
    core::Json(
        "Here is the plan:\n\n```cpp\nint main() { return 0; }\n```\n\n"
        "| step | state |\n|---|---|\n| parse | done |\n| write | next |\n\n"
        "- first **bold** point\n- second `code` point\n")
        .dump();

// The steps stand in the order in which the connect test acts, so a new click or prompt there
// needs its step at the same place here. The first session/new is refused to force the login, and
// the second one succeeds with two models. The last step ends the process, which the test sees as
// a lost connection.
std::string script() {
    std::vector<std::string> lines = {
        "expect initialize",
        R"(reply {"protocolVersion":1,"authMethods":[{"id":"gemini-api-key","name":"Use Gemini API key"},{"id":"oauth","name":"Log in with Google"}]})",
        "expect session/new",
        R"(error {"code":-32000,"message":"Authentication required"})",
        "expect authenticate",
        "reply {}",
        "expect session/new",
        R"(reply {"sessionId":"s1","models":{"currentModelId":"m-pro","availableModels":[{"modelId":"m-pro","name":"Model Pro"},{"modelId":"m-flash","name":"Model Flash"}]}})",
        update_line(
            R"({"sessionUpdate":"available_commands_update","availableCommands":[{"name":"plan","description":"p"},{"name":"review","description":"r"}]})"),
        // The model picked from the menu.
        "expect *",
        "reply {}",
        "expect session/prompt",
        chunk_line("agent_thought_chunk", R"("Reading the note first.")"),
        update_line(
            R"({"sessionUpdate":"tool_call","toolCallId":"t1","title":"Read Long.md","status":"pending"})"),
        update_line(
            R"({"sessionUpdate":"tool_call_update","toolCallId":"t1","status":"completed"})"),
        chunk_line("agent_message_chunk", kAnswer),
        R"(reply {"stopReason":"end_turn"})",
        "expect session/prompt",
        R"(send {"jsonrpc":"2.0","id":40,"method":"session/request_permission","params":{"sessionId":"s1","toolCall":{"toolCallId":"t2","title":"Edit Long.md","kind":"edit"},"options":[{"optionId":"once","kind":"allow_once"},{"optionId":"always","kind":"allow_always"},{"optionId":"no","kind":"reject_once"}]}})",
        "expect *",
        chunk_line("agent_message_chunk", R"("Working on it...")"),
        "expect session/cancel",
        "exit 0",
    };
    // One step per line: an entry with a real line break in it would be read as two steps.
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

class AgentPanelTest : public WindowFixture {
public:
    // Both paths build on the fixture's `dir`, which exists by then because the base class is
    // constructed first.
    fs::path script_path = dir / "script.txt";
    fs::path log_path = dir / "agent.log";

    // Leaves the window with the note open, the AI tab shown and the fake agent's command filled
    // in, but not connected. The files are written before the window opens.
    void start() {
        write_text(script_path, script());
        std::string note;
        // Every hundredth character is a line break, the rest are `n`. The tail marker therefore
        // begins at offset 4500, well past the 4,000 characters that may be sent.
        for (int i = 0; i < 4500; ++i) note += i % 100 == 99 ? '\n' : 'n';
        write_text(vault_dir / "Long.md", note + "TAIL-NOT-SENT");
        open();
        update([&](AppWindow& win, WindowCx& cx) {
            win.chrome->right_sidebar_open = true;
            win.right_sidebar->right_panel_tab = RightPanelTab::Ai;
            open_file_by_path_internal(win, vault_dir / "Long.md", vault::NodeType::Markdown, cx);
            // The command is what a user would type in the field: the program, then the script to
            // play and the file to log to.
            win.update_editor(win.agent->agent_command_input, cx.app(),
                              [&](MarkdownEditor& e, EditorContext& ecx) {
                                  e.set_content(
                                      fmt::format("{} {} {}", OMBRIX_FAKE_AGENT_PATH,
                                                  script_path.string(), log_path.string()),
                                      ecx);
                              });
        });
    }

    // Runs the window's agent pump a period at a time until `done` holds.
    bool pump_until(const std::function<bool()>& done) {
        // The limit is in real time because the agent is a separate process. The window's own
        // clock moves only by the step in the loop.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            tw->advance_clock(kAgentEventPeriod);
            tw->draw();
            // Checked after the draw, so `done` may look for elements on screen as well as at the
            // model.
            if (done()) return true;
            std::this_thread::yield();
        }
        // A timeout is only reported, not failed here, so callers wrap the call in ASSERT_TRUE.
        return false;
    }

    std::string state() { return std::string(w().agent->model.connection_state.label()); }

    // Reads the file anew on each call, because the agent goes on writing to it while the test
    // runs.
    std::vector<std::string> log_lines() {
        std::vector<std::string> lines;
        std::istringstream in(read_text(log_path));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Compares raw text, not parsed JSON, so `part` must be spelled as the client serialises it,
    // without spaces after colons or commas.
    bool logged(const std::string& part) {
        for (const auto& line : log_lines()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // Sets the input's content directly instead of through key events, so it doesn't matter which
    // input has the focus. Nothing is sent until a send button is clicked.
    void type_prompt(const std::string& text) {
        update([&](AppWindow& win, WindowCx& cx) {
            win.update_editor(
                win.agent->agent_prompt_input, cx.app(),
                [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(text, ecx); });
        });
    }

    // As the user switches: the inputs take the theme too.
    void set_light(bool light) {
        update([light](AppWindow& win, WindowCx& cx) {
            set_theme_id(win, light ? "catppuccin-latte" : "catppuccin-mocha", cx);
        });
    }

    // Draws first, so that the picture shows the state the test has just set. A failed ASSERT here
    // leaves only this helper: the test is marked failed but runs on.
    void screenshot(const std::string& name) {
        const char* dir_env = std::getenv("OMBRIX_SCREENSHOT_DIR");
        fs::path out = dir_env ? fs::path(dir_env) : fs::temp_directory_path();
        fs::create_directories(out);
        tw->draw();
        ASSERT_TRUE(tw->save_png((out / (name + ".png")).string()));
    }

    // Ends in the dark theme whatever was set before, so the steps after it run in dark.
    void screenshots(const std::string& name) {
        screenshot(name + "_dark");
        set_light(true);
        screenshot(name + "_light");
        set_light(false);
    }
};

// One long test, because the script is a single conversation: each part relies on the agent having
// reached the step before it.
TEST_F(AgentPanelTest, ConnectLogInChatAnswerStopAndReconnect) {
    start();
    ASSERT_TRUE(tw->find("acp-connect-btn"));
    EXPECT_EQ(tw->find("acp-connect-btn")->text, "连接");
    screenshots("agent_panel_not_connected");

    ASSERT_TRUE(tw->click("acp-connect-btn"));
    tw->draw();
    EXPECT_EQ(state(), "连接中...");
    EXPECT_EQ(tw->find("acp-connect-btn")->text, "断开");
    screenshots("agent_panel_connecting");

    // The login card can't be there at once: it follows from the agent's refusal of the first
    // session/new, which the pump has to bring in.
    ASSERT_TRUE(pump_until([&] { return state() == "需要登录"; }));
    ASSERT_TRUE(tw->find("acp-login-card"));
    ASSERT_TRUE(tw->find("acp-api-key-box"));
    // The key field is masked.
    bool masked = false;
    // The editor is reached only inside the callback, so the flag is copied out to a local.
    w().update_editor(w().agent->api_key_input, *app,
                      [&](MarkdownEditor& e, EditorContext&) { masked = e.masked; });
    EXPECT_TRUE(masked);
    // An API-key method with an empty field sends nothing.
    ASSERT_TRUE(tw->click("acp-auth-btn-0"));
    tw->draw();
    EXPECT_EQ(
        w().agent->model.messages.back().text,
        "⚠️ 认证方式「Use Gemini API key」需要先在上方输入框填写 API Key。");
    // The blanks around the key are deliberate: the stored and the sent key are compared below
    // without them, which checks the trimming.
    update([](AppWindow& win, WindowCx& cx) {
        win.update_editor(
            win.agent->api_key_input, cx.app(),
            [](MarkdownEditor& e, EditorContext& ecx) { e.set_content(" sk-test-123 ", ecx); });
    });
    screenshots("agent_panel_login");
    ASSERT_TRUE(tw->click("acp-auth-btn-0"));
    tw->draw();
    // Logging in goes back to the connecting state until the second session/new is answered.
    EXPECT_EQ(state(), "连接中...");
    ASSERT_TRUE(pump_until([&] { return state() == "已连接"; }));
    // The key is kept under the id of the login method that the agent announced, here the first
    // one in its list.
    EXPECT_EQ(w().agent->credentials->read("agent", "gemini-api-key"), "sk-test-123");
    EXPECT_TRUE(logged(R"("_meta":{"api-key":"sk-test-123"})"));
    // The commands come in an update of their own after the session reply, so being connected
    // isn't enough. Chip 1 is "review", so finding it means that both have arrived.
    ASSERT_TRUE(pump_until([&] { return tw->find("acp-slash-cmd-1").has_value(); }));
    screenshots("agent_panel_connected");

    // The model menu.
    ASSERT_TRUE(tw->click("acp-bottom-model-btn"));
    tw->draw();
    ASSERT_TRUE(tw->find("acp-model-opt-1"));
    // The tick stands at "m-pro" because the session reply named it as the current model.
    EXPECT_EQ(tw->find("acp-model-opt-0")->text, "✓ Model Pro");
    screenshots("agent_panel_model_menu");
    ASSERT_TRUE(tw->click("acp-model-opt-1"));
    tw->draw();
    // Checked right after the click, without waiting for the agent's reply to the change.
    EXPECT_EQ(w().agent->model.current_model, "m-flash");
    EXPECT_FALSE(tw->find("acp-model-menu"));

    // A prompt with the note attached: only its first 4,000 characters go.
    type_prompt("Summarise this");
    ASSERT_TRUE(tw->click("acp-send-note-btn"));
    tw->draw();
    EXPECT_TRUE(w().agent->model.busy);
    ASSERT_TRUE(tw->find("acp-cancel-btn"));
    // The script's end_turn reply ends the turn, so by now the thought, the tool call and the
    // answer sent before it have been taken in.
    ASSERT_TRUE(pump_until([&] { return !w().agent->model.busy; }));
    bool cut = false;
    for (const auto& line : log_lines()) {
        if (line.find("session/prompt") == std::string::npos) continue;
        auto prompt = core::Json::parse(line)["params"]["prompt"][0]["text"].get<std::string>();
        // Skips the three backticks and the line break of the opening fence, so `open` is the
        // note's first character. The note is ASCII, so bytes and characters count the same.
        size_t open = prompt.find("```\n") + 4;
        // The 4000th character of the note (i = 3999) is itself a line break. The search passes
        // over it, because another line break follows it and not a fence, and stops at the next
        // one, so `close - open` is 4000.
        size_t close = prompt.find("\n```", open);
        cut = close - open == 4000 && prompt.find("TAIL-NOT-SENT") == std::string::npos &&
              prompt.ends_with("问题：Summarise this");
    }
    EXPECT_TRUE(cut);
    // A reference to the live list, so the checks further down see rows that are added later. An
    // element's address wouldn't survive the list growing, but the list's own does.
    const auto& rows = w().agent->model.messages;
    auto has_row = [&](const std::string& role, const std::string& text) {
        for (const auto& m : rows) {
            if (m.role == role && m.text == text) return true;
        }
        return false;
    };
    EXPECT_TRUE(has_row("user", "Summarise this"));
    EXPECT_TRUE(has_row("thought", "Reading the note first."));
    // The call and its update share the id "t1", so they make one row: the title comes from the
    // first and the status from the second, which carries no title.
    EXPECT_TRUE(has_row("system", "🔧 工具调用: Read Long.md (completed)"));
    EXPECT_TRUE(has_row("assistant", core::Json::parse(kAnswer).get<std::string>()));
    screenshots("agent_panel_transcript");

    // A permission answered "always" switches always-proceed on.
    type_prompt("Now fix it");
    ASSERT_TRUE(tw->click("acp-send-btn"));
    ASSERT_TRUE(pump_until([&] { return tw->find("acp-permission-card").has_value(); }));
    // Position 0 means that the card's text begins with this line; the button texts may follow it.
    EXPECT_EQ(tw->find("acp-permission-card")
                  ->text.find("⚠️ 操作授权申请 (edit): Edit Long.md"),
              0u);
    screenshots("agent_panel_permission");
    ASSERT_TRUE(tw->click("acp-perm-allow-always"));
    tw->draw();
    EXPECT_FALSE(tw->find("acp-permission-card"));
    EXPECT_TRUE(w().agent->acp_always_proceed);
    // The panel and the client each hold this setting, and the answer has to change both.
    EXPECT_TRUE(w().agent->acp_client->always_proceed());
    // The card closes before the agent has written the answer down, so the log needs a wait.
    ASSERT_TRUE(pump_until([&] { return logged(R"("optionId":"always")"); }));

    // Stop mid-turn: the agent is told, the panel is free at once; the agent
    // then exits and the panel can connect again.
    ASSERT_TRUE(
        pump_until([&] { return !rows.empty() && rows.back().text == "Working on it..."; }));
    // The script answers nothing after "Working on it...", so only this click can end the turn.
    ASSERT_TRUE(tw->click("acp-cancel-btn"));
    tw->draw();
    EXPECT_FALSE(w().agent->model.busy);
    EXPECT_FALSE(tw->find("acp-cancel-btn"));
    EXPECT_EQ(rows.back().text, "已发送停止生成请求 (session/cancel)。");
    // The script exits once it has read the cancel, and the panel must notice the lost process
    // without a click.
    ASSERT_TRUE(pump_until([&] { return state() == "未连接"; }));
    // No wait here: the agent had to read the cancel before it could reach its exit step.
    ASSERT_TRUE(logged("session/cancel"));
    EXPECT_EQ(tw->find("acp-connect-btn")->text, "连接");
    ASSERT_TRUE(tw->click("acp-connect-btn"));
    // The new process plays the script from the top, so the first session/new is refused again and
    // the login is asked for once more.
    ASSERT_TRUE(pump_until([&] { return state() == "需要登录"; }));

    // The key never reaches the state file.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // The log is left out because the fake agent writes down every line it receives, the key
        // included.
        if (!entry.is_regular_file() || entry.path() == log_path) continue;
        EXPECT_EQ(read_text(entry.path()).find("sk-test-123"), std::string::npos) << entry.path();
    }
}

// Two separate cases on one window; neither needs a running agent, and rows are put straight into
// the model.
TEST_F(AgentPanelTest, FoldsOldMessagesAndFailsOnAnEmptyCommand) {
    start();
    update([](AppWindow& win, WindowCx& cx) {
        // Blanks only, so this also checks that a command of spaces counts as empty.
        win.update_editor(win.agent->agent_command_input, cx.app(),
                          [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("   ", ecx); });
    });
    ASSERT_TRUE(tw->click("acp-connect-btn"));
    tw->draw();
    EXPECT_EQ(state(), "连接失败");
    screenshots("agent_panel_failed");
    update([](AppWindow& win, WindowCx&) {
        // Rows left by the failed connection would shift the numbering. After clearing, message i
        // is row i.
        agent::clear_transcript(win.agent->model);
        // One more than the 40 rows that stay visible, so exactly row 0 is folded.
        for (int i = 0; i < 41; ++i) win.agent->model.append("user", fmt::format("message {}", i));
    });
    ASSERT_TRUE(tw->find("acp-show-older-msgs-btn"));
    EXPECT_EQ(tw->find("acp-show-older-msgs-btn")->text,
              "📜 已折叠更早 1 条消息（点击展开全部，或点上方 ✨ 新会话）");
    // A row's id is its index in the whole list, not among the visible ones: folding removes 0 and
    // leaves 40 as it was.
    EXPECT_FALSE(tw->find("acp-msg-0"));
    EXPECT_TRUE(tw->find("acp-msg-40"));
    screenshots("agent_panel_folded");
    ASSERT_TRUE(tw->click("acp-show-older-msgs-btn"));
    tw->draw();
    EXPECT_FALSE(tw->find("acp-show-older-msgs-btn"));
}

// An answer's Mermaid block goes onto the loaded canvas through the
// built-in Mermaid plugin: cards for its nodes and connectors for its
// links, one step, written when the run lands; with no canvas loaded
// nothing is written and the panel says so.
TEST_F(AgentPanelTest, MermaidGoesToTheLoadedCanvas) {
    start();
    update([](AppWindow& win, WindowCx& cx) {
        win.agent->model.append("assistant", "A chart:\n\n```mermaid\ngraph TD\n  A-->B\n```\n");
        cx.notify();
    });
    // The id carries the row's index. Rows added later don't change it, so the same button is
    // clicked again below.
    const std::string button =
        fmt::format("acp-to-canvas-{}", w().agent->model.messages.size() - 1);
    ASSERT_TRUE(tw->find(button));

    // No canvas loaded: nothing written, and the panel says so.
    auto canvases = [&] {
        size_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(vault_dir)) {
            // The comparison adds 1 for a canvas file and 0 for anything else.
            n += e.path().extension() == ".canvas";
        }
        return n;
    };
    ASSERT_TRUE(tw->click(button));
    EXPECT_EQ(w().agent->model.messages.back().text,
              "📊 没有打开的 .canvas 白板，未写入任何内容。请先打开一个白板。");
    EXPECT_EQ(canvases(), 0u);

    // A canvas loaded, a note shown: one card, one step, on disk at once.
    write_text(vault_dir / "Board.canvas", R"({"nodes":[],"edges":[]})");
    update([&](AppWindow& win, WindowCx& cx) {
        // The order matters: the canvas is opened first so that it is loaded, then the note takes
        // its place on screen.
        open_file_by_path_internal(win, vault_dir / "Board.canvas", vault::NodeType::Canvas, cx);
        open_file_by_path_internal(win, vault_dir / "Long.md", vault::NodeType::Markdown, cx);
        // Opening the canvas closed the sidebar.
        win.chrome->right_sidebar_open = true;
        win.right_sidebar->right_panel_tab = RightPanelTab::Ai;
    });
    ASSERT_TRUE(tw->click(button));
    // The plugin's run finishes after the click has returned, so it must be driven to its end
    // before the file and the notice are looked at.
    tw->run_until_parked();
    tw->draw();
    EXPECT_EQ(w().agent->model.messages.back().text,
              "📊 已写入白板！切换到 .canvas 标签页即可查看节点。");
    auto written = core::Json::parse(read_text(vault_dir / "Board.canvas"));
    std::vector<std::string> texts;
    for (const auto& node : written["nodes"]) texts.push_back(node.value("text", ""));
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(written["edges"].size(), 1u);
    // Ids are made during the run, so the connector's ends are compared with the ids of the cards
    // instead of fixed strings.
    EXPECT_EQ(written["edges"][0]["fromNode"], written["nodes"][0]["id"]);
    EXPECT_EQ(written["edges"][0]["toNode"], written["nodes"][1]["id"]);
    // Two cards and a connector, yet one entry: a single undo takes back the whole block.
    EXPECT_EQ(canvas_board(w())->model.undo_stack().size(), 1u);

    // The canvas shown: two more cards, no notice.
    const size_t rows = w().agent->model.messages.size();
    update([&](AppWindow& win, WindowCx& cx) {
        open_file_by_path_internal(win, vault_dir / "Board.canvas", vault::NodeType::Canvas, cx);
        send_mermaid_to_canvas(win, "graph LR\n  C-->D", cx);
    });
    tw->run_until_parked();
    // With the board on screen the new cards speak for themselves, so the transcript must not
    // grow.
    EXPECT_EQ(w().agent->model.messages.size(), rows);
    auto again = core::Json::parse(read_text(vault_dir / "Board.canvas"));
    // The second block is added to the first: 2 + 2 cards, and 1 + 1 connectors below.
    EXPECT_EQ(again["nodes"].size(), 4u);
    EXPECT_EQ(again["edges"].size(), 2u);

    // A block with no node the converter reads: nothing written, and the
    // panel says why.
    update([&](AppWindow& win, WindowCx& cx) { send_mermaid_to_canvas(win, "%% only", cx); });
    tw->run_until_parked();
    // Only the start is compared, because the reason after the colon comes from the run itself.
    EXPECT_TRUE(w().agent->model.messages.back().text.starts_with("📊 Mermaid 未能生成到白板: "))
        << w().agent->model.messages.back().text;
    EXPECT_EQ(core::Json::parse(read_text(vault_dir / "Board.canvas"))["nodes"].size(), 4u);
}

// In English the panel's own texts are English.
TEST_F(AgentPanelTest, SpeaksEnglishInEnglish) {
    start();
    update([](AppWindow& win, WindowCx& cx) {
        // The text table and the locale are set together, so that texts chosen by either of them
        // change.
        win.appearance->i18n.set_active_code("en-US");
        win.appearance->locale = "en-US";
        for (int i = 0; i < 41; ++i) win.agent->model.append("user", fmt::format("message {}", i));
        win.agent->model.append("thought", "abc");
        cx.notify();
    });
    const size_t rows = w().agent->model.messages.size();
    ASSERT_TRUE(tw->find("acp-connect-btn"));
    EXPECT_EQ(tw->find("acp-connect-btn")->text, "Connect");
    EXPECT_EQ(tw->find("acp-status")->text, "Not connected");
    EXPECT_EQ(tw->find("acp-send-btn")->text, "Send");
    ASSERT_TRUE(tw->find("acp-show-older-msgs-btn"));
    // The number is worked out from the row count instead of written down, since the window may
    // hold rows of its own: with just the 42 added here it would be 2.
    EXPECT_EQ(tw->find("acp-show-older-msgs-btn")->text,
              fmt::format("📜 {} earlier messages folded (click to show all, or start a ✨ New "
                          "session above)",
                          rows - 40));
    // The thought was added last, so its index is one less than the count. Its text "abc" gives
    // the 3 characters in the label.
    const std::string toggle = fmt::format("acp-thought-toggle-{}", rows - 1);
    ASSERT_TRUE(tw->find(toggle));
    EXPECT_EQ(tw->find(toggle)->text, "▸ 💭 Thinking (3 characters · click to expand)");
}

// Puts a desktop opener that writes down its arguments first on PATH while
// it lives.
class RecordingOpener {
public:
    // Must be built before a link is clicked, because a program is looked up on PATH when it is
    // started. The directory goes in front of the old value, so this `xdg-open` is found before
    // the system's.
    explicit RecordingOpener(const fs::path& dir) : log_(dir / "opened.txt") {
        fs::create_directories(dir / "bin");
        const fs::path script = dir / "bin" / "xdg-open";
        // printf repeats its format for each argument, so an address that arrived in several
        // pieces would show up as several lines. Appending keeps the earlier openings in the file.
        write_text(script,
                   fmt::format("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '{}'\n", log_.string()));
        ::chmod(script.c_str(), 0755);
        // Copied into a string before setenv runs, since the pointer from getenv may not outlive
        // the change. An unset PATH is kept as empty.
        const char* path = std::getenv("PATH");
        old_path_ = path ? path : "";
        ::setenv("PATH", fmt::format("{}:{}", (dir / "bin").string(), old_path_).c_str(), 1);
    }
    // PATH belongs to the whole process, so later tests would find the recording script without
    // this.
    ~RecordingOpener() { ::setenv("PATH", old_path_.c_str(), 1); }

    // The arguments written so far, once `count` lines came (the opener
    // runs detached), or what came within 15 seconds.
    std::vector<std::string> lines(size_t count) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        std::vector<std::string> out;
        while (true) {
            out.clear();
            // The file doesn't exist until the opener has run for the first time.
            if (fs::exists(log_)) {
                std::istringstream in(read_text(log_));
                for (std::string line; std::getline(in, line);) out.push_back(line);
            }
            // Returns fewer lines than asked for on a timeout, so callers compare the result
            // instead of relying on its length.
            if (out.size() >= count || std::chrono::steady_clock::now() > deadline) return out;
            std::this_thread::yield();
        }
    }

private:
    fs::path log_;
    std::string old_path_;
};

// A link of an answer, written as "[text](url)" or bare, opens through the
// desktop's opener with exactly its address as its one argument; other
// schemes are no links, and one that reaches the opener anyway is refused
// with a status message.
TEST_F(AgentPanelTest, AnswerLinksOpenOnlyWebAddresses) {
    RecordingOpener opener(dir);
    start();
    update([&](AppWindow& win, WindowCx& cx) {
        win.agent->model.append("assistant",
                                "See [the docs](https://example.test/a_(b)?q=1&r=$x;y) or "
                                "看https://x.test/路径。\n\n[bad](javascript:alert(1)) "
                                "[file](file:///etc/passwd)");
        cx.notify();
    });
    // The numbers fit a count over all pieces of the paragraph: "See " is 0, the first link 1, the
    // words between 2 and the bare address 3. Hence there is no link-0.
    ASSERT_TRUE(tw->find("link-1"));
    EXPECT_EQ(tw->find("link-1")->text, "the docs");
    ASSERT_TRUE(tw->find("link-3"));
    // A bare address ends where the Chinese characters begin, so the text after the slash isn't
    // part of it.
    EXPECT_EQ(tw->find("link-3")->text, "https://x.test/");
    EXPECT_FALSE(tw->find("link-0"));
    ASSERT_TRUE(tw->click("link-1"));
    // The address holds `&`, `$` and `;`, which a shell would act on. Getting it back whole as one
    // line shows that it went through as a single argument.
    EXPECT_EQ(opener.lines(1), (std::vector<std::string>{"https://example.test/a_(b)?q=1&r=$x;y"}));
    ASSERT_TRUE(tw->click("link-3"));
    EXPECT_EQ(opener.lines(2), (std::vector<std::string>{"https://example.test/a_(b)?q=1&r=$x;y",
                                                         "https://x.test/"}));

    const size_t rows = w().agent->model.messages.size();
    // Called directly, because the transcript draws no link for such an address that could be
    // clicked.
    update([](AppWindow& win, WindowCx& cx) { open_answer_link(win, "javascript:alert(1)", cx); });
    EXPECT_EQ(w().feedback->status_message, "仅支持打开 http/https 链接，已拒绝打开此链接");
    update([](AppWindow& win, WindowCx& cx) { open_answer_link(win, "file:///etc/passwd", cx); });
    // The refusal is shown in the status line only and adds no row to the conversation.
    EXPECT_EQ(w().agent->model.messages.size(), rows);
    EXPECT_EQ(opener.lines(2).size(), 2u);
}

// The client's own rows say what they say in the interface's language, and
// again in the other one after it changed; words of the agent and the user
// stay as written.
TEST_F(AgentPanelTest, ClientRowsFollowTheInterfaceLanguage) {
    start();
    update([](AppWindow& win, WindowCx& cx) {
        // Start from an empty transcript, so that the rows come out numbered in the order of the
        // calls below.
        agent::clear_transcript(win.agent->model);
        agent::reset_after_disconnect(win.agent->model);
        // The user's words begin just like a client error on purpose: the role decides, so they
        // must not be translated.
        win.agent->model.append("user", "连接错误: 这是我的话");
        std::vector<agent::AcpEvent> events;
        // Only the known beginning is translated; "bad key" is the agent's wording and stays as it
        // is.
        events.push_back({agent::AcpEvent::Error{"认证失败: bad key"}});
        events.push_back(
            {agent::AcpEvent::ToolCall{.id = "t1", .title = "Read a.md", .status = "done"}});
        // Without a title or status the row falls back to a bare "Tool call" that counts as
        // running.
        events.push_back({agent::AcpEvent::ToolCall{.id = "t2", .title = "", .status = ""}});
        events.push_back({agent::AcpEvent::State{
            {agent::AcpConnectionState::Failed{"启动失败 (gemini): No such file or directory"}}}});
        agent::apply_events(win.agent->model, std::move(events));
        // No canvas is loaded in this window, so the call adds the notice that nothing was
        // written.
        send_mermaid_to_canvas(win, "graph TD\n  A-->B", cx);
        agent::after_stop(win.agent->model);
        win.agent->model.append("system", "ACP Agent 尚未连接");
        // Switched only after all rows exist, so the English below must come from drawing them
        // anew and not from how they were added.
        win.appearance->i18n.set_active_code("en-US");
        win.appearance->locale = "en-US";
    });
    tw->draw();
    // Entry i is what row i must contain, in the order of the calls above.
    const std::vector<std::string> english = {
        "ACP session disconnected.",
        "连接错误: 这是我的话",
        "⚠️ Login failed: bad key",
        "🔧 Tool call: Read a.md (done)",
        "🔧 Tool call (running)",
        "Connection error: Could not start the agent (gemini): No such file or directory",
        "📊 No .canvas board is open, so nothing was written. Open a board first.",
        "Stop request sent (session/cancel).",
        "The ACP agent is not connected",
    };
    for (size_t i = 0; i < english.size(); ++i) {
        auto row = tw->find(fmt::format("acp-msg-{}", i));
        ASSERT_TRUE(row) << i;
        EXPECT_NE(row->text.find(english[i]), std::string::npos) << row->text;
    }
    // The same rows again, with nothing added in between, so the change of language works in both
    // directions.
    update([](AppWindow& win, WindowCx&) {
        win.appearance->i18n.set_active_code("zh-CN");
        win.appearance->locale = "zh-CN";
    });
    tw->draw();
    EXPECT_NE(tw->find("acp-msg-0")->text.find("已断开 ACP 会话。"), std::string::npos);
    EXPECT_NE(tw->find("acp-msg-3")->text.find("🔧 工具调用: Read a.md (done)"), std::string::npos);
    EXPECT_NE(tw->find("acp-msg-5")->text.find("连接错误: 启动失败 (gemini): No such file"),
              std::string::npos);
}

// With the agent panel open a toast stands clear of the composer and its
// buttons.
TEST_F(AgentPanelTest, ToastsKeepClearOfTheComposer) {
    start();
    update([](AppWindow& win, WindowCx& cx) {
        show_toast(win, LocalText{"已保存", "Saved"}, ToastKind::Success, cx);
    });
    tw->draw();
    auto toasts = tw->find("toast-stack");
    auto composer = tw->find("acp-composer");
    ASSERT_TRUE(toasts);
    ASSERT_TRUE(composer);
    const ui::Bounds& a = toasts->bounds;
    const ui::Bounds& b = composer->bounds;
    // Two boxes are apart if one ends before the other begins, sideways or vertically. Edges that
    // just touch count as apart.
    const bool apart =
        a.origin.x + a.size.width <= b.origin.x || b.origin.x + b.size.width <= a.origin.x ||
        a.origin.y + a.size.height <= b.origin.y || b.origin.y + b.size.height <= a.origin.y;
    EXPECT_TRUE(apart);
    // Guards against keeping clear by sliding out over the window's left edge.
    EXPECT_GT(a.origin.x, 0);
    screenshots("agent_panel_toast");
}

// The panel with a link, a code block and an error row, in both languages
// and themes.
TEST_F(AgentPanelTest, TranscriptWithLinkCodeAndErrorScreenshots) {
    start();
    update([](AppWindow& win, WindowCx&) {
        agent::clear_transcript(win.agent->model);
        win.agent->model.append("user", "How do I read a file line by line?");
        win.agent->model.append(
            "assistant",
            "Use [std::getline](https://en.cppreference.com/w/cpp/string/basic_string/getline) "
            "(see also https://example.test/io):\n\n```cpp\nstd::ifstream in(path);\nstd::string "
            "line;\nwhile (std::getline(in, line)) use(line);\n```\n");
        std::vector<agent::AcpEvent> events;
        // Goes in as an event, not as a plain row, so that it is drawn as an error and its known
        // beginning can follow the language.
        events.push_back({agent::AcpEvent::Error{"Prompt 错误: rate limited"}});
        agent::apply_events(win.agent->model, std::move(events));
    });
    screenshots("agent_panel_links_zh");
    // The rows stay as they are; the second set of pictures differs in the interface language
    // alone.
    update([](AppWindow& win, WindowCx&) {
        win.appearance->i18n.set_active_code("en-US");
        win.appearance->locale = "en-US";
    });
    screenshots("agent_panel_links_en");
}

}  // namespace
}  // namespace agent_panel_test
