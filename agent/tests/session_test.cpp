/*
 * Runs an AcpClient against a scripted fake agent and checks both sides: the events the client
 * reports and the lines the agent logged. In a script, expect waits for a client line, while
 * reply, error and send write to the client. The client works on its own thread, so the tests wait
 * for an event or a number of logged lines before they look at results. Client requests are
 * numbered from 1 per agent process, so an added request shifts the ids expected after it. One
 * recorded run serves twice: compared as text, then checked by a Node validator where that is
 * installed.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <map>

#include "agent_fixture.hpp"
#include "ombrix/agent/protocol.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::agent::session_test {
namespace {

using namespace std::chrono_literals;
using testing::AgentFixture;
using testing::failure_text;
using testing::state_label;

// The shortest way to a session. It uses up ids 1 and 2, so the first request a test sends after
// it has id 3. The offered oauth method alone asks for no login; that takes an error from
// session/new.
constexpr const char* kHandshake = R"(expect initialize
reply {"protocolVersion":1,"authMethods":[{"id":"oauth","name":"OAuth"}]}
expect session/new
reply {"sessionId":"s1"}
)";

class Session : public AgentFixture {
protected:
    // The lines the agent logged, after the agent logged `count`.
    std::vector<std::string> client_lines(size_t count) { return log_lines_at_least(count); }

    // Returns copies in order of arrival, so the result stays valid after the argument is gone, as
    // when the list is passed straight from drain_events().
    template <typename T>
    static std::vector<T> all_of(const std::vector<AcpEvent>& events) {
        std::vector<T> out;
        for (const auto& event : events) {
            // get_if gives null for an event of another kind, so a mixed list is filtered where
            // std::get would throw.
            if (auto* item = std::get_if<T>(&event.value)) out.push_back(*item);
        }
        return out;
    }
};

// ==== golden lines ========================================================

// A fake session touching every message kind the client writes.
class GoldenSession : public Session {
public:
    using AgentFixture::temp;
    using AgentFixture::vault;

    // The client's lines as the agent received them.
    std::vector<std::string> run() {
        // The tests make this object by hand, so gtest does not call SetUp for it. The folder is
        // the session's cwd and n.md is written below it, so it is made before the agent starts.
        fs::create_directories(vault);
        // Each request is followed by expect *, so the next one is sent after the client's answer
        // and the log has a fixed order. The terminal is waited for before its output is read,
        // which makes output and exit code complete. The prompt, id 3, is answered last, so its
        // turn stays open throughout.
        start(std::string(kHandshake) + R"(expect session/prompt
send {"jsonrpc":"2.0","id":"perm-1","method":"session/request_permission","params":{"sessionId":"s1","toolCall":{"toolCallId":"t1","title":"Edit n.md","kind":"edit"},"options":[{"optionId":"ok","name":"Allow","kind":"allow_once"},{"optionId":"no","name":"Reject","kind":"reject_once"}]}}
expect *
send {"jsonrpc":"2.0","id":50,"method":"fs/write_text_file","params":{"sessionId":"s1","path":"n.md","content":"hi"}}
expect *
send {"jsonrpc":"2.0","id":51,"method":"fs/read_text_file","params":{"sessionId":"s1","path":"n.md"}}
expect *
send {"jsonrpc":"2.0","id":52,"method":"terminal/create","params":{"sessionId":"s1","command":"printf '%s|'","args":["a;b"]}}
expect *
send {"jsonrpc":"2.0","id":53,"method":"terminal/wait_for_exit","params":{"sessionId":"s1","terminalId":"term_1"}}
expect *
send {"jsonrpc":"2.0","id":54,"method":"terminal/output","params":{"sessionId":"s1","terminalId":"term_1"}}
expect *
send {"jsonrpc":"2.0","id":55,"method":"terminal/kill","params":{"sessionId":"s1","terminalId":"term_1"}}
expect *
send {"jsonrpc":"2.0","id":56,"method":"terminal/release","params":{"sessionId":"s1","terminalId":"term_1"}}
expect *
send {"jsonrpc":"2.0","id":57,"method":"x/unknown","params":{}}
expect *
send {"jsonrpc":"2.0","method":"session/update","params":{"sessionId":"s1","update":{"sessionUpdate":"agent_message_chunk","content":{"type":"text","text":"done"}}}}
send {"jsonrpc":"2.0","id":3,"result":{"stopReason":"end_turn"}}
)");
        // A prompt sent before the session exists would be dropped, and the script would wait for
        // it in vain.
        events_until([](const AcpEvent& e) { return state_label(e) == "已连接"; });
        EXPECT_TRUE(client.send_prompt("hello"));
        auto events = events_until_kind<AcpEvent::PermissionRequest>();
        // The ids passed back below come from the request itself: "perm-1" stays a string and "ok"
        // is the option's own id, not the fixed word allow_once.
        auto request = all_of<AcpEvent::PermissionRequest>(events).at(0);
        EXPECT_EQ(request.title, "Edit n.md");
        EXPECT_EQ(request.reject_id, "no");
        client.respond_permission(request.request_id, request.allow_once_id);
        // The commands below must wait for the end of the turn. Sent earlier, their lines could be
        // taken by an expect * meant for an answer, and the order of the log would vary.
        events_until_kind<AcpEvent::TurnFinished>();
        client.set_mode("plan");
        client.set_model("m2");
        client.cancel_turn();
        // Fifteen lines: two for the handshake, the prompt, nine answers to the agent, then mode,
        // model and cancel.
        return client_lines(15);
    }
    // gtest declares TestBody as pure virtual. The empty body lets the class be created outside
    // TEST_F, so that two tests can call run() and use its lines.
    void TestBody() override {}
};

// The vault's path differs from run to run and is therefore filled in; the braces of that one line
// are doubled for fmt. The client's ids go from 3 to 4 across the agent's 50 to 57, as the two
// counts are separate, and session/cancel has none because it is a notification. The output a;b|
// shows that the command is read by a shell while its argument is quoted: unquoted, the semicolon
// would end the command.
std::vector<std::string> golden_lines(const fs::path& vault) {
    return {
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":1,"clientCapabilities":{"fs":{"readTextFile":true,"writeTextFile":true,"editTextFile":true},"terminal":true,"elicitation":{"url":{}},"_meta":{"terminal-auth":true}},"clientInfo":{"name":"ombrix","version":"0.1.0"}}})",
        fmt::format(
            R"({{"jsonrpc":"2.0","id":2,"method":"session/new","params":{{"cwd":"{}","mcpServers":[]}}}})",
            vault.string()),
        R"({"jsonrpc":"2.0","id":3,"method":"session/prompt","params":{"sessionId":"s1","prompt":[{"type":"text","text":"hello"}]}})",
        R"({"jsonrpc":"2.0","id":"perm-1","result":{"outcome":{"outcome":"selected","optionId":"ok"}}})",
        R"({"jsonrpc":"2.0","id":50,"result":{}})",
        R"({"jsonrpc":"2.0","id":51,"result":{"content":"hi"}})",
        R"({"jsonrpc":"2.0","id":52,"result":{"terminalId":"term_1"}})",
        R"({"jsonrpc":"2.0","id":53,"result":{"exitCode":0,"signal":null}})",
        // printf's output has no line ending: the reader still ends the line.
        R"({"jsonrpc":"2.0","id":54,"result":{"output":"a;b|\n","truncated":false,"exitStatus":{"exitCode":0,"signal":null},"exitCode":0}})",
        R"({"jsonrpc":"2.0","id":55,"result":{}})",
        R"({"jsonrpc":"2.0","id":56,"result":{}})",
        R"({"jsonrpc":"2.0","id":57,"error":{"code":-32601,"message":"Method not supported by host: x/unknown"}})",
        R"({"jsonrpc":"2.0","id":4,"method":"session/set_mode","params":{"sessionId":"s1","modeId":"plan"}})",
        R"({"jsonrpc":"2.0","id":5,"method":"session/set_model","params":{"sessionId":"s1","modelId":"m2"}})",
        R"({"jsonrpc":"2.0","method":"session/cancel","params":{"sessionId":"s1"}})",
    };
}

TEST(SessionGolden, ClientLinesMatch) {
    GoldenSession test;
    auto lines = test.run();
    EXPECT_EQ(lines, golden_lines(test.vault));
    // The answer to the write would look the same if nothing had been stored; the file shows that
    // it was, and that the relative path n.md is taken from the vault.
    EXPECT_EQ(test.temp.read("vault/n.md"), "hi");
}

// ==== lifecycle ===========================================================

TEST_F(Session, MissingProgramFailsAfterConnecting) {
    // A program that cannot be started is reported through events, as a connecting state followed
    // by a failure, so callers have one place to look for it.
    client.connect(AcpConfig{.program = "ombrix-no-such-agent", .args = {}, .cwd = vault});
    auto events = events_until_state_other_than_connecting();
    EXPECT_EQ(state_label(events.front()), "连接中...");
    EXPECT_TRUE(failure_text(events.back()).starts_with("启动失败 (ombrix-no-such-agent): "))
        << failure_text(events.back());
    // The client's thread ends just after its last event; a busy machine can
    // take a while to run it.
    auto deadline = std::chrono::steady_clock::now() + testing::kGiveUp;
    while (client.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(client.is_running());
    // The client had been started, so the error is that of a closed queue and differs from the one
    // of a client that was never connected.
    EXPECT_EQ(client.send_prompt("x").error(), "发送队列已关闭: channel closed");
}

TEST_F(Session, LifecycleTable) {
    struct Case {
        const char* name;
        std::string script;
        std::string expected_state;    // label of the first state after Connecting
        std::string expected_failure;  // prefix of its failure text
    };
    // One client runs through all the rows, so each also shows that it can start again after the
    // row before. Invalid UTF-8 counts as an early exit here, but as a read failure once a session
    // exists. An empty sessionId is refused, while the last row connects with no sessionId at all.
    // That row writes 50 * 1024 * 1024 = 52428800 bytes to stderr: if the client did not read
    // them, the agent would block on a full pipe before the handshake.
    const Case cases[] = {
        {"early exit", "exit 0\n", "连接失败", "Agent 进程提前退出"},
        {"invalid UTF-8 in the handshake", "expect initialize\nhex 7b22ff227d\n", "连接失败",
         "Agent 进程提前退出"},
        {"silence then exit", "expect initialize\nsleep 50\nexit 1\n", "连接失败",
         "Agent 进程提前退出"},
        {"initialize refused", "expect initialize\nerror {\"code\":-32600,\"message\":\"no\"}\n",
         "连接失败", "initialize 错误: no"},
        {"empty session id",
         "expect initialize\nreply {}\nexpect session/new\nreply {\"sessionId\":\"\"}\n",
         "连接失败", "session/new 错误: sessionId 为空"},
        {"50 MB of stderr and garbage lines",
         "stderr 52428800\nsend not json\nsend [1,2]\nexpect initialize\nreply {}\nexpect "
         "session/new\nreply {}\n",
         "已连接", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the wait below could end on a state left over from the previous row.
        forget_events();
        start(c.script);
        auto events = events_until_state_other_than_connecting();
        EXPECT_EQ(state_label(events.back()), c.expected_state);
        // The row that connects expects an empty prefix, which every text starts with, so its
        // state is what decides.
        EXPECT_TRUE(failure_text(events.back()).starts_with(c.expected_failure))
            << failure_text(events.back());
        // After a failed row this is called on a connection that is already over; after the last
        // row it ends a live agent.
        client.disconnect();
    }
}

// An agent that refuses to start says why on its error output: the failure
// carries its last lines, and its exit status once it ended.
TEST_F(Session, AFailedStartReportsTheAgentsErrorOutput) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> shown;
        std::vector<std::string> not_shown;
    };
    // The first agent ends, so its exit code 3 can be told along with both error lines, joined by
    // a line break. The second goes on running: the failure has to arrive all the same, so the
    // client cannot wait for an exit without limit, and no exit code may be named.
    const Case cases[] = {
        {"session refused, then the agent exits",
         "expect initialize\nreply {}\nexpect session/new\nstderrline first "
         "line\nstderrline cannot run as root\nerror "
         "{\"code\":-32603,\"message\":\"Internal error\"}\nexit 3\n",
         {"session/new 错误: Internal error", "退出代码 3", "first line\ncannot run as root"},
         {}},
        {"initialize refused by an agent that keeps running",
         "stderrline bad config file\nexpect initialize\nerror "
         "{\"code\":-32603,\"message\":\"Internal error\"}\n",
         {"initialize 错误: Internal error", "bad config file"},
         {"退出代码"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forget_events();
        start(c.script);
        auto events = events_until_state_other_than_connecting();
        EXPECT_EQ(state_label(events.back()), "连接失败");
        const std::string failure = failure_text(events.back());
        for (const auto& part : c.shown)
            EXPECT_NE(failure.find(part), std::string::npos) << failure;
        // A part that must be missing guards against an invented exit code for an agent that is
        // still alive.
        for (const auto& part : c.not_shown) {
            EXPECT_EQ(failure.find(part), std::string::npos) << failure;
        }
        client.disconnect();
    }
}

TEST_F(Session, EndAfterASessionIsNotConnectedAndInvalidUtf8IsAReadFailure) {
    start(std::string(kHandshake) + "expect session/prompt\nexit 0\n");
    events_until([](const AcpEvent& e) { return state_label(e) == "已连接"; });
    // The prompt is what lets the script go on to its exit, so the agent cannot end before the
    // session was reported.
    client.send_prompt("x");
    // An agent that ends after its session began leaves the client not connected, without a
    // failure, even with a prompt still unanswered.
    auto events = events_until([](const AcpEvent& e) { return state_label(e) == "未连接"; });
    EXPECT_EQ(state_label(events.back()), "未连接");

    forget_events();
    // The same bytes as in the handshake row of the table, now sent after session/new was
    // answered, so the failure names the stream and not an early exit.
    start(std::string(kHandshake) + "hex 7b22ff227d\n");
    events = events_until([](const AcpEvent& e) { return state_label(e) == "连接失败"; });
    EXPECT_EQ(failure_text(events.back()), "读取失败: stream did not contain valid UTF-8");
}

TEST_F(Session, CommandsBeforeTheSessionAreDropped) {
    // The sleep holds back the answer to initialize, so both commands below reach the client while
    // it has no session.
    start(
        "expect initialize\nsleep 100\nreply {}\nexpect session/new\nreply "
        "{\"sessionId\":\"s\"}\nexpect session/prompt\n");
    client.send_prompt("early");
    client.set_mode("m");
    auto events = events_until([](const AcpEvent& e) { return state_label(e) == "已连接"; });
    client.send_prompt("late");
    auto lines = log_lines_at_least(3);
    // Id 3 and the text "late" together show that the early commands were neither kept for later
    // nor given an id. Had the first prompt been queued, it would stand on this line.
    EXPECT_NE(lines[2].find("\"id\":3"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("late"), std::string::npos) << lines[2];
}

// ==== login ===============================================================

TEST_F(Session, LoginRequiredThenApiKeyOnlyForKeyMethods) {
    // The client follows a successful authenticate with a new session/new, so the ids run: 1
    // initialize, 2 refused, 3 login, 4 session s2, 5 second login, 6 refused again.
    start(R"(expect initialize
reply {"authMethods":[{"id":"oauth"},{"id":"gemini-api-key","name":"Key"}]}
expect session/new
error {"code":-32000,"message":"Authentication required"}
expect authenticate
reply {}
expect session/new
reply {"sessionId":"s2"}
expect authenticate
reply {"url":" https://login.example/x "}
expect session/new
error {"code":-32000,"message":"again"}
)");
    auto events = events_until_kind<AcpEvent::AuthMethods>();
    // The wait stops at the AuthMethods event, which makes checked - 2 the index of the event
    // before it: the login state has to be reported ahead of the methods.
    EXPECT_EQ(state_label(seen[checked - 2]), "需要登录");
    auto methods = all_of<AcpEvent::AuthMethods>(events).back().methods;
    ASSERT_EQ(methods.size(), 2u);
    // The agent sent no hint besides the id gemini-api-key, and that is enough to mark the method
    // as one that takes a key.
    EXPECT_TRUE(methods[1].api_key);
    // A key offered to a method that takes none is not sent.
    client.authenticate("oauth", "secret-key");
    events = events_until([](const AcpEvent& e) { return state_label(e) == "已连接"; });
    client.authenticate("gemini-api-key", " k2 ");
    // This link arrives in the reply to authenticate and not as a request of the agent. It
    // therefore has no request id and needs no answer; its outer blanks are removed.
    events = events_until_kind<AcpEvent::LoginLink>();
    auto link = all_of<AcpEvent::LoginLink>(events).back();
    EXPECT_EQ(link.url, "https://login.example/x");
    EXPECT_FALSE(link.request_id);
    // Waits for the second refusal, so that a wrong Connected state before it would be among the
    // events counted below.
    events = events_until_kind<AcpEvent::AuthMethods>();
    // A failed session/new never reports Connected.
    int connected = 0;
    for (const auto& e : events) connected += state_label(e) == "已连接";
    // The one Connected state belongs to session s2, from before the second login.
    EXPECT_EQ(connected, 1);

    auto lines = log_lines_at_least(6);
    EXPECT_EQ(lines[2],
              R"({"jsonrpc":"2.0","id":3,"method":"authenticate","params":{"methodId":"oauth"}})");
    EXPECT_EQ(
        lines[4],
        R"({"jsonrpc":"2.0","id":5,"method":"authenticate","params":{"methodId":"gemini-api-key","_meta":{"api-key":"k2"}}})");
    // Checks the whole log, since the key given for oauth must not turn up in another request
    // either.
    for (const auto& line : lines) EXPECT_EQ(line.find("secret-key"), std::string::npos);
}

// A method that reads its credential from the environment is answered by
// starting the agent again with the variable set and, once it is up,
// asking it to log in with that method; the value never reaches the
// agent's input.
TEST_F(Session, EnvironmentLoginRestartsTheAgentWithTheVariable) {
    // Nothing was started yet, so there is no command to run again.
    EXPECT_EQ(client.restart_with_env("openai-api-key", "OMBRIX_TEST_KEY", "k").error(),
              "ACP Agent 尚未启动");
    // The second method names its variable by varName instead of vars. OTHER=X holds the sign that
    // parts name and value in an environment, so it is dropped and the list stays empty.
    const std::string offer =
        R"(reply {"authMethods":[{"id":"openai-api-key","name":"Key","type":"env_var","vars":[{"name":"OMBRIX_TEST_KEY"}]},{"id":"old","type":"env_var","varName":"OTHER=X"}]})";
    // The env line makes the agent log the variable as it sees it, which is how the test can tell
    // that the first process did not have it.
    start("env OMBRIX_TEST_KEY\nexpect initialize\n" + offer +
          "\nexpect session/new\nerror {\"code\":-32000,\"message\":\"Authentication "
          "required\"}\ndrain\n");
    auto events = events_until_kind<AcpEvent::AuthMethods>();
    auto methods = all_of<AcpEvent::AuthMethods>(events).back().methods;
    ASSERT_EQ(methods.size(), 2u);
    EXPECT_EQ(methods[0].env_vars, std::vector<std::string>{"OMBRIX_TEST_KEY"});
    EXPECT_FALSE(methods[0].api_key);
    EXPECT_TRUE(methods[1].env_vars.empty());  // a name that cannot be set
    // A value of blanks counts as none, and the error names the variable to fill in.
    EXPECT_EQ(client.restart_with_env("openai-api-key", "OMBRIX_TEST_KEY", "  ").error(),
              "请输入 OMBRIX_TEST_KEY");

    // The restarted agent keeps asking for a login until it is told which
    // method to use: only an authenticate before the session lets it in.
    temp.write("script.txt", "env OMBRIX_TEST_KEY\nexpect initialize\n" + offer +
                                 "\nexpect authenticate\nreply {}\nexpect session/new\nreply "
                                 "{\"sessionId\":\"s-env\"}\ndrain\n");
    // The new script is on disk by now, as it must be: restart_with_env takes no command, so the
    // same program starts again and reads the same file.
    forget_events();
    ASSERT_TRUE(client.restart_with_env("openai-api-key", "OMBRIX_TEST_KEY", " sk-env-1 "));
    // The wait also ends on a failure or a new login request, so a broken restart shows its reason
    // at once instead of running into the time limit.
    events = events_until([](const AcpEvent& e) {
        return state_label(e) == "已连接" || state_label(e) == "连接失败" ||
               state_label(e) == "需要登录";
    });
    EXPECT_EQ(state_label(events.front()), "连接中...");
    EXPECT_EQ(state_label(events.back()), "已连接") << failure_text(events.back());
    // Seven lines from two processes in one log: env, initialize and session/new from the first,
    // then env, initialize, authenticate and session/new from the second.
    auto lines = log_lines_at_least(7);
    EXPECT_EQ(lines[0], "env OMBRIX_TEST_KEY unset");
    // The second run is found by its env line, which also shows that the blanks around the value
    // were removed.
    auto second = std::find(lines.begin() + 1, lines.end(), "env OMBRIX_TEST_KEY=sk-env-1");
    ASSERT_NE(second, lines.end());
    // The index used below needs these lines to exist. From the env line, second[1] is initialize
    // and second[2] the login, whose id is 2 because a new process starts the count again. The
    // login comes before session/new here, without waiting for a refusal.
    ASSERT_GE(lines.end() - second, 4);
    EXPECT_EQ(
        second[2],
        R"({"jsonrpc":"2.0","id":2,"method":"authenticate","params":{"methodId":"openai-api-key"}})");
    for (const auto& line : lines) {
        // The env lines are the agent's own report of its environment and hold the value by
        // design; the other lines came from the client and must not.
        if (!line.starts_with("env ")) {
            EXPECT_EQ(line.find("sk-env-1"), std::string::npos);
        }
    }
}

TEST_F(Session, ElicitationLinksWaitForTheUser) {
    // Three requests, of which two may reach the user: e1, and e3 under the second method name
    // session/elicitation. Only two answers are awaited by the script, as the third comes after
    // the stop.
    start(
        std::string(kHandshake) +
        R"(send {"jsonrpc":"2.0","id":"e1","method":"elicitation/create","params":{"mode":"url","url":"https://login.example/a"}}
send {"jsonrpc":"2.0","id":"e2","method":"elicitation/create","params":{"url":"file:///etc/passwd"}}
send {"jsonrpc":"2.0","id":"e3","method":"session/elicitation","params":{"url":"https://login.example/b"}}
expect *
expect *
)");
    // The condition counts over the events seen so far and not the current one, because it needs
    // two links.
    auto events = events_until(
        [&](const AcpEvent&) { return all_of<AcpEvent::LoginLink>(seen).size() == 2; });
    auto links = all_of<AcpEvent::LoginLink>(events);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].url, "https://login.example/a");
    // A link from an elicitation carries its request's id, so it can be read without a check here.
    // The stop that follows finds e3 still open.
    client.respond_elicitation(*links[0].request_id, AcpElicitationAction::Accept);
    client.cancel_turn();
    auto lines = log_lines_at_least(5);
    // e2 (not http) is refused as an unknown request; e1 accepted; e3 cancelled on stop.
    EXPECT_EQ(
        lines[2],
        R"({"jsonrpc":"2.0","id":"e2","error":{"code":-32601,"message":"Method not supported by host: elicitation/create"}})");
    EXPECT_EQ(lines[3], R"({"jsonrpc":"2.0","id":"e1","result":{"action":"accept"}})");
    // Asks for one more line than before, since the stop writes two: the answer to e3 and the
    // notification.
    lines = log_lines_at_least(6);
    // The open request is closed before the agent hears of the cancel, so nothing is left waiting
    // when it stops its turn.
    EXPECT_EQ(lines[4], R"({"jsonrpc":"2.0","id":"e3","result":{"action":"cancel"}})");
    EXPECT_EQ(lines[5],
              R"({"jsonrpc":"2.0","method":"session/cancel","params":{"sessionId":"s1"}})");
}

// ==== permissions =========================================================

constexpr const char* kTwoPermissions =
    R"(send {"jsonrpc":"2.0","id":10,"method":"session/request_permission","params":{"toolCall":{"title":"first"},"options":[{"optionId":"once","kind":"allow_once"},{"optionId":"always-x","kind":"allow_always"}]}}
send {"jsonrpc":"2.0","id":11,"method":"requestPermission","params":{"toolCall":{"title":"second"},"options":[{"optionId":"allow_always","kind":"allow_always"},{"optionId":"yes","kind":"allow_once"}]}}
)";

TEST_F(Session, PermissionsQueueAndAStopCancelsThemInOrder) {
    // The second request uses the method name requestPermission, which is treated like the first.
    start(std::string(kHandshake) + kTwoPermissions);
    auto events = events_until(
        [&](const AcpEvent&) { return all_of<AcpEvent::PermissionRequest>(seen).size() == 2; });
    // Both requests are reported at once; the second does not wait for an answer to the first.
    auto requests = all_of<AcpEvent::PermissionRequest>(events);
    EXPECT_EQ(requests[0].title, "first");
    EXPECT_EQ(requests[1].title, "second");
    client.cancel_turn();
    // A late answer to an already cancelled request is not sent twice.
    client.respond_permission(requests[0].request_id, "once");
    // This command serves as a marker. It is queued after the late answer, so an answer that was
    // sent would stand before it in the log and take its place at index 5.
    client.set_mode("plan");
    auto lines = log_lines_at_least(6);
    EXPECT_EQ(lines[2],
              R"({"jsonrpc":"2.0","id":10,"result":{"outcome":{"outcome":"cancelled"}}})");
    EXPECT_EQ(lines[3],
              R"({"jsonrpc":"2.0","id":11,"result":{"outcome":{"outcome":"cancelled"}}})");
    EXPECT_EQ(lines[4],
              R"({"jsonrpc":"2.0","method":"session/cancel","params":{"sessionId":"s1"}})");
    // The id is 3, the next after the handshake: answers and the cancel notification use up none
    // of the client's numbers.
    EXPECT_EQ(
        lines[5],
        R"({"jsonrpc":"2.0","id":3,"method":"session/set_mode","params":{"sessionId":"s1","modeId":"plan"}})");
    EXPECT_EQ(lines.size(), 6u);
}

TEST_F(Session, AlwaysProceedAnswersWithoutAsking) {
    // Set before the agent starts, so the setting has to last through connecting to work on the
    // first request.
    client.set_always_proceed(true);
    start(std::string(kHandshake) + kTwoPermissions);
    auto lines = log_lines_at_least(4);
    // Request 10 offers a lasting allow under an id of its own, always-x, and that one is chosen
    // over once.
    EXPECT_EQ(
        lines[2],
        R"({"jsonrpc":"2.0","id":10,"result":{"outcome":{"outcome":"selected","optionId":"always-x"}}})");
    // Request 11 offers allow_always, the bare word also used when no such option exists, so the
    // one-time yes is taken instead.
    EXPECT_EQ(
        lines[3],
        R"({"jsonrpc":"2.0","id":11,"result":{"outcome":{"outcome":"selected","optionId":"yes"}}})");
    // A request that was answered automatically must not reach the user as well, who could then
    // answer it a second time.
    EXPECT_TRUE(all_of<AcpEvent::PermissionRequest>(client.drain_events()).empty());
}

// A request that offers no allowing option is never answered with one: the
// user is asked.
TEST_F(Session, AlwaysProceedNeverAnswersWithAnOptionNotOffered) {
    client.set_always_proceed(true);
    start(
        std::string(kHandshake) +
        R"(send {"jsonrpc":"2.0","id":12,"method":"session/request_permission","params":{"toolCall":{"title":"rejects only"},"options":[{"optionId":"no","kind":"reject_once"}]}}
)");
    auto events = events_until(
        [&](const AcpEvent&) { return !all_of<AcpEvent::PermissionRequest>(seen).empty(); });
    auto requests = all_of<AcpEvent::PermissionRequest>(events);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "rejects only");
    // Two lines are the handshake alone. By now the request has been passed on to the user, so a
    // third line would be an answer given without asking.
    EXPECT_EQ(log_lines_at_least(2).size(), 2u) << "the request was answered";
}

// ==== disconnect ==========================================================

TEST_F(Session, DisconnectEndsTheAgentItsTerminalsAndTheirChildrenAtOnce) {
    // The terminal's shell writes the number of its background sleep to this file, so the test can
    // follow a process that neither the client nor the agent started directly.
    auto pids = temp.path() / "terminal.pid";
    start(std::string(kHandshake) + fmt::format(R"(pid
grandchild
send {{"jsonrpc":"2.0","id":60,"method":"terminal/create","params":{{"command":"sleep 100 & echo $! > {} ; sleep 100 & wait"}}}}
expect *
silent
)",
                                                pids.string()));
    // Five lines: the handshake, the agent's number, its child's number and the answer to
    // terminal/create.
    auto lines = log_lines_at_least(5);
    auto deadline = std::chrono::steady_clock::now() + testing::kGiveUp;
    // terminal/create is answered without waiting for the command, so the file may still be
    // missing or empty, and stoi would throw on an empty text.
    while (temp.read("terminal.pid").empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(2ms);
    }
    // Cuts off the word and the blank before each number: "pid " has 4 characters, "grandchild "
    // has 11.
    pid_t agent = std::stoi(lines[2].substr(4));
    pid_t grandchild = std::stoi(lines[3].substr(11));
    pid_t terminal_job = std::stoi(temp.read("terminal.pid"));
    // The job has to be alive at this point; otherwise the check for its end would pass without
    // showing anything. The path under /proc exists on Linux while the process does.
    ASSERT_TRUE(fs::exists("/proc/" + std::to_string(terminal_job)));

    client.disconnect();
    // The client must have stopped by the time disconnect() returns, so this is checked without
    // waiting, unlike the ends of the processes.
    EXPECT_FALSE(client.is_running());
    // Killed processes end at once, but a loaded machine may take a while to
    // run them to their end: the bound only limits a failing wait.
    EXPECT_TRUE(testing::fully_gone(agent, testing::kGiveUp)) << "the agent is left (or a zombie)";
    // For the agent no zombie may remain either, as this process is its parent and has to collect
    // it. The other two have other parents, so it is enough that they ended.
    EXPECT_TRUE(testing::ended_within(grandchild, testing::kGiveUp))
        << "the agent's child survived";
    EXPECT_TRUE(testing::ended_within(terminal_job, testing::kGiveUp))
        << "a terminal's job survived";
    // An end the user asked for is no news: neither a lost connection nor a failure may be queued
    // for the next look at the events.
    EXPECT_TRUE(client.drain_events().empty());
}

// ==== client without a connection =========================================

TEST(AcpClientIdle, ReportsNotConnected) {
    // There are two messages: sending needs a connection, while a login needs an agent that was
    // started.
    AcpClient client;
    EXPECT_EQ(client.send_prompt("x").error(), "ACP Agent 尚未连接");
    EXPECT_EQ(client.new_session().error(), "ACP Agent 尚未连接");
    EXPECT_EQ(client.authenticate("m", std::nullopt).error(), "ACP Agent 尚未启动");
    EXPECT_TRUE(client.drain_events().empty());
    client.set_always_proceed(true);
    // Disconnecting without a connection is allowed, and it leaves the always-proceed setting as
    // it was.
    client.disconnect();
    EXPECT_TRUE(client.always_proceed());
}

}  // namespace
}  // namespace ombrix::agent::session_test

namespace ombrix::agent::session_test {
namespace {

// ==== published schema ====================================================

// The schema each client line must satisfy, as named by the SDK's v1 zod
// schemas; nothing for session/set_model, which the published protocol
// does not list.
struct SchemaCase {
    // The name under which the validator finds the schema; part is the member of the line that the
    // schema describes: params, result or error.
    std::string schema;
    std::string part;
};

// Picks the schema from the line alone where it can. An answer does not say what it answers, so
// its id is looked up in the map given by the caller.
std::optional<SchemaCase> schema_for(const core::Json& line,
                                     const std::map<std::string, std::string>& answers) {
    static const std::map<std::string, std::string> requests = {
        {"initialize", "zInitializeRequest"},
        {"session/new", "zNewSessionRequest"},
        {"authenticate", "zAuthenticateRequest"},
        {"session/prompt", "zPromptRequest"},
        {"session/set_mode", "zSetSessionModeRequest"},
        {"session/set_config_option", "zSetSessionConfigOptionRequest"},
        {"session/cancel", "zCancelNotification"},
    };
    // A method marks a request or a notification. This must be asked first, because a request has
    // an id too and would otherwise be looked up as an answer.
    if (line.contains("method")) {
        auto found = requests.find(line["method"].get<std::string>());
        // A method missing from the table gives no schema instead of an error; the count at the
        // end of the test catches one that was forgotten.
        if (found == requests.end()) return std::nullopt;
        return SchemaCase{found->second, "params"};
    }
    if (line.contains("error")) return SchemaCase{"zError", "error"};
    // dump() keeps the quotes of a string id, so the keys are "perm-1" with quotes but 50 without,
    // and a number cannot be mixed up with the same digits in a string. at() throws for an id that
    // is not listed, so a new request in the golden script needs an entry.
    return SchemaCase{answers.at(line["id"].dump()), "result"};
}

// Built from the source folder set at compile time, so the tests find it from whatever folder they
// are run in.
const fs::path kSchemaFolder = fs::path(OMBRIX_SOURCE_DIR) / "agent/tests/schema";

// The folders are looked at first, so node is started just when both packages are there. A zero
// from std::system means the command ran and succeeded.
bool schemas_installed() {
    return fs::exists(kSchemaFolder / "node_modules/@agentclientprotocol/sdk") &&
           fs::exists(kSchemaFolder / "node_modules/ajv") &&
           std::system("node --version > /dev/null 2>&1") == 0;
}

// Runs the validator over CASES (one case per line); its exit status and
// report.
std::pair<int, std::string> validate_cases(ombrix::testing::TempFolder& temp,
                                           const std::string& cases) {
    temp.write("cases.jsonl", cases);
    const fs::path report = temp.path() / "report.txt";
    // The quotes keep a path with blanks in one piece. Error output goes into the report too, so a
    // validator that breaks down leaves its reason there.
    std::string command =
        fmt::format("node '{}' '{}' > '{}' 2>&1", (kSchemaFolder / "validate.mjs").string(),
                    (temp.path() / "cases.jsonl").string(), report.string());
    // On POSIX this is a wait status, not the plain exit code, so callers compare it with zero and
    // nothing else.
    int status = std::system(command.c_str());
    return {status, temp.read("report.txt")};
}

TEST(SessionSchema, EveryClientLineMatchesThePublishedSchema) {
    if (!schemas_installed()) {
        GTEST_SKIP() << "the pinned protocol schemas are not installed (run scripts/setup)";
    }
    // Makes the same run as the golden test, so the text compared there and the text validated
    // here come from one script.
    GoldenSession session;
    auto lines = session.run();
    // Replies to the agent's requests, by the request's id.
    const std::map<std::string, std::string> answers = {
        {"\"perm-1\"", "zRequestPermissionResponse"},
        {"50", "zWriteTextFileResponse"},
        {"51", "zReadTextFileResponse"},
        {"52", "zCreateTerminalResponse"},
        {"53", "zWaitForTerminalExitResponse"},
        {"54", "zTerminalOutputResponse"},
        {"55", "zKillTerminalResponse"},
        {"56", "zReleaseTerminalResponse"},
        {"\"e1\"", "zCreateElicitationResponse"},
        {"\"p2\"", "zRequestPermissionResponse"},
    };
    // Lines the golden session does not write.
    lines.push_back(json_line(json_rpc_request(
        9, "authenticate", authenticate_params("gemini-api-key", std::string("k")))));
    lines.push_back(json_line(json_rpc_request(10, "session/set_config_option",
                                               set_config_option_params("s1", "model", "m"))));
    lines.push_back(json_line(json_rpc_result("p2", permission_cancelled_result())));
    lines.push_back(
        json_line(json_rpc_result("e1", elicitation_result(AcpElicitationAction::Accept))));
    lines.push_back(
        json_line(json_rpc_result("e1", elicitation_result(AcpElicitationAction::Cancel))));

    std::string cases;
    size_t checked = 0;
    for (const auto& text : lines) {
        auto line = core::parse_json_strict(text);
        ASSERT_TRUE(line) << text;
        auto schema = schema_for(*line, answers);
        // A line without a schema is left out and not counted, which the check after the loop
        // relies on.
        if (!schema) continue;
        core::Json entry = core::Json::object();
        entry["schema"] = schema->schema;
        entry["part"] = schema->part;
        entry["message"] = *line;
        // The validator gets one case per line, and json_line writes no line end of its own.
        cases += json_line(entry) + "\n";
        ++checked;
    }
    // Fifteen golden lines and five added ones make twenty, so nineteen must be checked. A method
    // left out of the table would otherwise be skipped in silence.
    EXPECT_EQ(checked, lines.size() - 1) << "only session/set_model is exempt";
    auto [status, report] = validate_cases(session.temp, cases);
    EXPECT_EQ(status, 0) << report;
}

// Optional members of the wrong type pass the SDK's zod schemas; the
// published JSON schema catches them.
TEST(SessionSchema, AnOptionalMemberOfTheWrongTypeFails) {
    if (!schemas_installed()) GTEST_SKIP() << "the pinned protocol schemas are not installed";
    struct Case {
        const char* schema;
        const char* part;
        const char* message;
    };
    // Each row is a good message but for one optional member: a version that is a number, an exit
    // code that is a string, and a _meta that is an array.
    const Case cases[] = {
        {"zInitializeRequest", "params",
         R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":1,"clientInfo":{"name":"ombrix","version":7}}})"},
        {"zTerminalOutputResponse", "result",
         R"({"jsonrpc":"2.0","id":5,"result":{"output":"","truncated":false,"exitStatus":{"exitCode":"0","signal":null}}})"},
        {"zReadTextFileResponse", "result",
         R"({"jsonrpc":"2.0","id":6,"result":{"content":"x","_meta":[1]}})"},
    };
    for (const Case& c : cases) {
        // A new folder per case, so the case file and report of one row cannot be taken for those
        // of the next.
        ombrix::testing::TempFolder temp;
        core::Json entry = core::Json::object();
        entry["schema"] = c.schema;
        entry["part"] = c.part;
        // Read without a check, as the rows are literals of valid JSON: just their types are
        // wrong, not their syntax.
        entry["message"] = *core::parse_json_strict(c.message);
        auto [status, report] = validate_cases(temp, json_line(entry) + "\n");
        EXPECT_NE(status, 0) << c.message;
        // A non-zero status could also mean that node itself failed. The words in the report show
        // that the JSON schema is what refused the case.
        EXPECT_NE(report.find("JSON schema"), std::string::npos) << report;
    }
}

}  // namespace
}  // namespace ombrix::agent::session_test
