// Agents that misbehave: huge lines, early exits, escaping children, slow
// logins, errors with reasons. Each case must leave no process behind, keep
// memory bounded and tell the user why.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "agent_fixture.hpp"
#include "ombrix/agent/login_launch.hpp"
#include "ombrix/core/child_process.hpp"
#include "ombrix/core/process_tree.hpp"
#include "ombrix/testing/process_watch.hpp"

namespace ombrix::agent::process_hygiene_test {
namespace {

using namespace std::chrono_literals;
using testing::AgentFixture;

constexpr const char* kHandshake = R"(pid
expect initialize
reply {"protocolVersion":1,"authMethods":[{"id":"oauth","name":"OAuth"}]}
expect session/new
reply {"sessionId":"s1"}
)";

// The text an event carries for the user: an error, a failure, a link or a
// message.
std::string event_text(const AcpEvent& event) {
    if (auto* error = std::get_if<AcpEvent::Error>(&event.value)) return error->text;
    if (auto* link = std::get_if<AcpEvent::LoginLink>(&event.value)) return link->url;
    if (auto* chunk = std::get_if<AcpEvent::MessageChunk>(&event.value)) return chunk->text;
    return testing::failure_text(event);
}

// Kibibytes of this process's peak resident memory.
// AddressSanitizer holds freed blocks back (a quarantine of 256 MB) and
// adds its shadow memory, so there the peak resident size says nothing
// about the client's own buffers.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakRssMeasuresTheClient = false;
#else
constexpr bool kPeakRssMeasuresTheClient = true;
#endif

long peak_rss_kib() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    }
    return 0;
}

// Process ids the fake agent logged as "WORD PID".
std::vector<pid_t> logged_pids(const std::vector<std::string>& lines) {
    std::vector<pid_t> out;
    for (const auto& line : lines) {
        for (std::string_view word : {"pid ", "grandchild ", "setsid ", "escape "}) {
            if (line.starts_with(word)) out.push_back(std::stoi(line.substr(word.size())));
        }
    }
    return out;
}

class AgentHygiene : public AgentFixture {
protected:
    void SetUp() override { ASSERT_TRUE(core::become_child_subreaper().has_value()); }

    // Waits for an event whose text holds `reason`.
    bool reason_arrives(const std::string& reason) {
        auto events = events_until(
            [&](const AcpEvent& e) { return event_text(e).find(reason) != std::string::npos; });
        return !events.empty() && event_text(events[checked - 1]).find(reason) != std::string::npos;
    }
};

TEST_F(AgentHygiene, MisbehavingAgentsTable) {
    // A 200 MB note whose first lines are text (the rest is a hole).
    const fs::path note = vault / "huge.md";
    {
        std::string head;
        for (int i = 1; i <= 20; ++i) head += fmt::format("line {}\n", i);
        temp.write("vault/huge.md", head);
        ASSERT_EQ(::truncate(note.c_str(), 200'000'000), 0);
    }
    struct Case {
        const char* name;
        std::string script;
        std::function<void(AcpClient&)> act;  // after the session exists, if set
        std::string reason;                   // a text the user is shown
    };
    const std::string chunk_after =
        R"(send {"jsonrpc":"2.0","method":"session/update","params":{"sessionId":"s1","update":{"sessionUpdate":"agent_message_chunk","content":{"type":"text","text":"still here"}}}})";
    const std::vector<Case> cases = {
        {"a 50 MB line", std::string(kHandshake) + "line 52428800\n" + chunk_after + "\n", nullptr,
         "still here"},
        {"a 400 MB line without a line feed", std::string(kHandshake) + "raw 419430400\nexit 0\n",
         nullptr, "超过 16 MiB"},
        {"an agent that exits mid-turn",
         std::string(kHandshake) +
             "expect session/prompt\nstderrline fatal: model crashed\nexit 3\n",
         [](AcpClient& c) { (void)c.send_prompt("hi"); },
         "Agent 进程已退出（退出代码 3）\nfatal: model crashed"},
        {"an agent that fails before the session",
         "pid\nexpect initialize\nstderrline missing API key\nexit 1\n", nullptr,
         "Agent 进程提前退出（退出代码 1）\nmissing API key"},
        {"an agent that starts setsid sleep", std::string(kHandshake) + "setsid\ngrandchild\n",
         nullptr, ""},
        {"an agent that leaves an escaped setsid sleep", std::string(kHandshake) + "escape\n",
         nullptr, ""},
        {"a 10-line read of a 200 MB note",
         std::string(kHandshake) +
             fmt::format(
                 R"(send {{"jsonrpc":"2.0","id":70,"method":"fs/read_text_file","params":{{"sessionId":"s1","path":"{}","line":2,"limit":10}}}})",
                 note.string()) +
             "\nexpect *\n" + chunk_after + "\n",
         nullptr, "still here"},
        {"a login address printed as plain text",
         "pid\nexpect initialize\nreply {\"protocolVersion\":1}\nexpect session/new\n"
         "send Open https://login.example.test/device?code=42. to sign in\n",
         nullptr, "https://login.example.test/device?code=42"},
        {"an error with data",
         std::string(kHandshake) +
             R"(expect session/prompt
error {"code":-32000,"message":"Authentication required","data":{"message":"token expired"}}
)",
         [](AcpClient& c) { (void)c.send_prompt("hi"); }, "Authentication required: token expired"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget_events();
        std::filesystem::remove(log);
        const long idle_kib = peak_rss_kib();
        start(c.script);
        if (c.act) {
            events_until([](const AcpEvent& e) { return testing::state_label(e) == "已连接"; });
            c.act(client);
        }
        if (!c.reason.empty()) {
            EXPECT_TRUE(reason_arrives(c.reason));
        }
        std::vector<pid_t> pids = logged_pids(log_lines_at_least(1));
        if (std::string(c.name).find("escaped") != std::string::npos) {
            pids = logged_pids(log_lines_at_least(4));
            ASSERT_EQ(pids.size(), 2u);
            for (pid_t pid : pids) EXPECT_TRUE(ombrix::testing::process_running(pid)) << pid;
        } else if (std::string(c.name).find("setsid") != std::string::npos) {
            pids = logged_pids(log_lines_at_least(5));
            ASSERT_EQ(pids.size(), 3u);
            for (pid_t pid : pids) EXPECT_TRUE(ombrix::testing::process_running(pid)) << pid;
        }
        ASSERT_FALSE(pids.empty());
        client.disconnect();
        EXPECT_TRUE(ombrix::testing::all_ended(pids, ombrix::testing::kEndBound));
        if (kPeakRssMeasuresTheClient) {
            EXPECT_LT(peak_rss_kib() - idle_kib, 64 * 1024);
        }
        if (c.reason.find("still here") != std::string::npos) {
            // The session went on after the huge line or the huge note.
            bool reported = false;
            for (const auto& e : seen) {
                reported |= event_text(e).find("超过 16 MiB") != std::string::npos;
            }
            EXPECT_EQ(reported, std::string(c.name) == "a 50 MB line");
        }
    }
}

// A browser the program opens for a login is the user's: it keeps running
// when the agent that asked for it goes.
TEST_F(AgentHygiene, ABrowserOpenedForALoginOutlivesTheAgent) {
    const fs::path browser_pid = temp.path() / "browser.pid";
    auto opener =
        temp.write("bin/xdg-open",
                   "#!/bin/sh\nsleep 557 </dev/null >/dev/null 2>&1 &\n"
                   "echo $! > \"" +
                       browser_pid.string() +
                       ".tmp\"\n"
                       "mv \"" +
                       browser_pid.string() + ".tmp\" \"" + browser_pid.string() + "\"\n");
    ::chmod(opener.c_str(), 0755);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ((temp.path() / "bin").string() + ":" + old_path).c_str(), 1);
    start(std::string(kHandshake));
    events_until([](const AcpEvent& e) { return testing::state_label(e) == "已连接"; });
    auto opened = open_browser_url("https://login.example.test/device");
    ::setenv("PATH", old_path.c_str(), 1);
    ASSERT_TRUE(opened.has_value()) << opened.error();
    const auto deadline = std::chrono::steady_clock::now() + testing::kGiveUp;
    while (!fs::exists(browser_pid) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(fs::exists(browser_pid));
    const pid_t browser = std::stoi(temp.read("browser.pid"));
    std::vector<pid_t> agent_pids = logged_pids(log_lines_at_least(1));
    client.disconnect();
    EXPECT_TRUE(ombrix::testing::all_ended(agent_pids, ombrix::testing::kEndBound));
    EXPECT_TRUE(ombrix::testing::process_running(browser));
    ::kill(browser, SIGKILL);
    EXPECT_TRUE(ombrix::testing::all_ended({browser}, ombrix::testing::kEndBound));
    core::reap_orphans();
}

// A handshake the agent never finishes is given up after the login limit
// (shortened here) with a message that says so.
class AgentLoginDeadline : public AgentFixture {
protected:
    AgentLoginDeadline() : AgentFixture({.login_time_limit = std::chrono::milliseconds(20)}) {}
};

TEST_F(AgentLoginDeadline, AStalledLoginIsGivenUp) {
    start("expect initialize\nreply {\"protocolVersion\":1}\nexpect session/new\nsilent\n");
    auto events = events_until_state_other_than_connecting();
    EXPECT_NE(testing::failure_text(events.back()).find("登录超时"), std::string::npos)
        << testing::failure_text(events.back());
}

// The program quits right after disconnecting: nothing the agent started
// may survive it.
TEST(AgentQuit, NothingOutlivesAProgramThatQuitsRightAfterDisconnect) {
    ASSERT_TRUE(core::become_child_subreaper().has_value());
    ombrix::testing::TempFolder temp;
    temp.write("script.txt",
               "pid\nexpect initialize\nreply {\"protocolVersion\":1}\nexpect session/new\n"
               "setsid\ngrandchild\nescape\nreply {\"sessionId\":\"s1\"}\n");
    const fs::path log = temp.path() / "agent.log";
    boost::asio::io_context io;
    auto program = core::ChildProcess::start(
        io.get_executor(),
        {.program = OMBRIX_QUITTING_CLIENT_PATH,
         .args = {OMBRIX_FAKE_AGENT_PATH, (temp.path() / "script.txt").string(), log.string()},
         .working_dir = temp.path(),
         .stdout_mode = core::ChildOutput::Null,
         .stderr_mode = core::ChildOutput::Null});
    ASSERT_TRUE(program.has_value());
    EXPECT_EQ(program->wait(), (core::ChildExit{.code = 0}));
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<pid_t> pids = logged_pids(lines);
    ASSERT_EQ(pids.size(), 4u);
    EXPECT_TRUE(ombrix::testing::all_ended(pids, ombrix::testing::kEndBound));
}

// Threads of this process.
size_t thread_count() {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/task")) count += entry.exists();
    return count;
}

// The client's end waits for its connection thread: when a program goes on
// to quit, none of the connection still runs (a thread left running then
// finds the program's shared objects destroyed).
TEST(AgentQuit, NoConnectionThreadOutlivesTheClient) {
    ombrix::testing::TempFolder temp;
    temp.write("script.txt",
               "expect initialize\nreply {\"protocolVersion\":1}\nexpect session/new\n"
               "reply {\"sessionId\":\"s1\"}\n");
    const size_t before = thread_count();
    {
        AcpClient client;
        client.connect(AcpConfig{
            .program = OMBRIX_FAKE_AGENT_PATH,
            .args = {(temp.path() / "script.txt").string(), (temp.path() / "agent.log").string()},
            .cwd = temp.path()});
        bool connected = false;
        const auto deadline = std::chrono::steady_clock::now() + testing::kGiveUp;
        while (!connected && std::chrono::steady_clock::now() < deadline) {
            for (const auto& event : client.drain_events()) {
                connected = connected || testing::state_label(event) == "已连接";
            }
            if (!connected) std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(connected);
        EXPECT_EQ(thread_count(), before + 1);
    }
    EXPECT_EQ(thread_count(), before);
}

}  // namespace
}  // namespace ombrix::agent::process_hygiene_test
