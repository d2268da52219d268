#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <fstream>
#include <thread>

#include "agent_fixture.hpp"
#include "ombrix/agent/protocol.hpp"
#include "ombrix/testing/temp_folder.hpp"
#include "terminal_requests.hpp"

namespace ombrix::agent::terminal_requests_test {
namespace {

using namespace std::chrono_literals;
using ombrix::testing::TempFolder;

// Terminal requests against a real /bin/sh, on a loop run by the test.
class TerminalRequests : public ::testing::Test {
protected:
    TerminalRequests() {
        setenv("SHELL", "/bin/sh", 1);
        fs::create_directories(temp.path() / "vault/sub");
        host.executor = io.get_executor();
        host.root = temp.path() / "vault";
        host.reply_later = [this](core::Json reply) { later.push_back(json_line(reply)); };
    }
    ~TerminalRequests() override {
        host.shut_down();
        pump(2s);
    }

    // Runs the loop for a while (it stops by itself whenever it runs out of
    // work).
    void pump(std::chrono::milliseconds duration) {
        io.restart();
        io.run_for(duration);
    }

    std::optional<std::string> ask(std::string_view method, core::Json params) {
        auto answer = handle_terminal_request(host, json_rpc_request(next_id++, method, params));
        EXPECT_TRUE(answer.has_value());
        if (!answer || !answer->now) return std::nullopt;
        return json_line(*answer->now);
    }
    core::Json result(std::string_view method, core::Json params) {
        auto line = ask(method, std::move(params));
        EXPECT_TRUE(line);
        auto parsed = core::parse_json_strict(line.value_or("{}"));
        return parsed->contains("result") ? (*parsed)["result"] : *parsed;
    }
    std::string create(core::Json params) {
        auto made = result("terminal/create", std::move(params));
        return made.value("terminalId", "");
    }
    // Runs the loop until the terminal has exited (its output is complete
    // by then), `testing::kGiveUp` at most.
    core::Json finished_output(const std::string& id) {
        const auto deadline = std::chrono::steady_clock::now() + testing::kGiveUp;
        while (std::chrono::steady_clock::now() < deadline) {
            auto output = result("terminal/output", core::Json{{"terminalId", id}});
            if (output.contains("exitStatus")) return output;
            pump(10ms);
        }
        ADD_FAILURE() << "terminal " << id << " never exited";
        return {};
    }
    // Runs the loop until `done` holds, `testing::kGiveUp` at most.
    template <typename Done>
    bool pump_until(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + testing::kGiveUp;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pump(10ms);
        }
        return true;
    }

    TempFolder temp;
    boost::asio::io_context io;
    TerminalHost host;
    std::vector<std::string> later;
    uint64_t next_id = 1;
};

TEST_F(TerminalRequests, CommandsAndExitCodes) {
    struct Case {
        core::Json params;
        std::string output;
        core::Json exit_code;
    };
    const Case cases[] = {
        // Arguments are quoted: ";" and "$" stay literal.
        {{{"command", "printf '%s|'"}, {"args", {"a;echo hacked", "b c", "$HOME", 7}}},
         "a;echo hacked|b c|$HOME|\n",
         0},
        {{{"command", "printf 'a\\r\\nb'; exit 3"}}, "a\nb\n", 3},
        // Invalid UTF-8 is replaced and reading goes on.
        {{{"command", "printf 'x\\377y\\nafter\\n'"}}, "x\xEF\xBF\xBDy\nafter\n", 0},
        {{{"command", "echo out; echo err >&2"}, {"cwd", "sub"}}, "", 0},
        {{{"command", "pwd"}, {"cwd", "sub"}}, (temp.path() / "vault/sub").string() + "\n", 0},
        {{{"command", "echo $FOO"}, {"env", {{{"name", "FOO"}, {"value", "bar"}}, {{"name", 1}}}}},
         "bar\n",
         0},
    };
    for (const auto& c : cases) {
        std::string id = create(c.params);
        ASSERT_FALSE(id.empty()) << c.params.dump();
        auto output = finished_output(id);
        if (!c.output.empty()) {
            EXPECT_EQ(output["output"], c.output) << c.params.dump();
        }
        EXPECT_EQ(output["exitStatus"]["exitCode"], c.exit_code) << c.params.dump();
        EXPECT_EQ(output["exitCode"], c.exit_code) << c.params.dump();
        EXPECT_EQ(output["truncated"], false);
    }
    EXPECT_EQ(host.terminals.size(), std::size(cases));
    EXPECT_TRUE(host.terminals.contains("term_1"));
}

TEST_F(TerminalRequests, CwdOutsideTheVaultIsRefused) {
    fs::create_directories(temp.path() / "elsewhere");
    auto answer = ask("terminal/create", core::Json{{"command", "pwd"}, {"cwd", "../elsewhere"}});
    EXPECT_NE(answer->find("-32001"), std::string::npos) << *answer;
    EXPECT_TRUE(host.terminals.empty());
    EXPECT_EQ(create({{"command", "true"}}), "term_1");
}

// A command that outlives the life limit is killed, ends with 124, and the
// notice is the last line of its output, after everything it wrote.
TEST_F(TerminalRequests, LifeLimitKillsWith124) {
    const std::string notice = "\n[ombrix] Terminal process killed: 30s timeout exceeded\n";
    // The shell has to print before the limit kills it, which a loaded
    // machine may delay past a short limit: the limit doubles until it did.
    bool printed = false;
    for (auto limit = 100ms; !printed && limit < testing::kGiveUp; limit *= 2) {
        SCOPED_TRACE("limit " + std::to_string(limit.count()) + " ms");
        host.options.terminal_life_limit = limit;
        auto output = finished_output(create({{"command", "echo started; sleep 30"}}));
        EXPECT_EQ(output["exitCode"], 124);
        EXPECT_EQ(output["exitStatus"]["exitCode"], 124);
        std::string text = output["output"];
        ASSERT_TRUE(text == notice || text == "started\n" + notice) << text;
        printed = text != notice;
    }
    EXPECT_TRUE(printed) << "the shell never printed before its limit";

    // A command still writing when it is killed: what the pipes held is
    // read after the kill, and the notice still comes last.
    host.options.terminal_life_limit = 100ms;
    auto output = finished_output(create({{"command", "yes tick"}, {"outputByteLimit", 200}}));
    EXPECT_EQ(output["exitCode"], 124);
    std::string text = output["output"];
    EXPECT_TRUE(text.ends_with(notice)) << text;
}

TEST_F(TerminalRequests, WaitIsAnsweredAtTheRealExit) {
    std::string id = create({{"command", "sleep 0.3; exit 5"}});
    auto held = handle_terminal_request(
        host, json_rpc_request(77, "terminal/wait_for_exit", core::Json{{"terminalId", id}}));
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->now) << "answered before the command ended";
    ASSERT_TRUE(pump_until([&] { return !later.empty(); })) << "the held wait was never answered";
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0], R"({"jsonrpc":"2.0","id":77,"result":{"exitCode":5,"signal":null}})");
    // Once ended, a wait is answered at once.
    EXPECT_EQ(result("terminal/wait_for_exit", {{"terminalId", id}})["exitCode"], 5);
}

// The exit is reported once the output holds everything the shell wrote:
// an agent that asks for the output when its wait is answered gets all of
// it, also when the pipes still held much of it as the shell ended.
TEST_F(TerminalRequests, TheExitIsReportedWithTheWholeOutput) {
    host.options.terminal_output_limit = 1 << 20;
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::string id =
            create({{"command", "head -c 300000 /dev/zero | tr '\\0' x; echo; echo last"}});
        std::optional<std::string> at_exit;
        host.reply_later = [&](core::Json reply) {
            later.push_back(json_line(reply));
            at_exit = host.terminals.at(id)->output.bytes;
        };
        auto held = handle_terminal_request(
            host,
            json_rpc_request(90 + run, "terminal/wait_for_exit", core::Json{{"terminalId", id}}));
        ASSERT_TRUE(held);
        ASSERT_TRUE(pump_until([&] { return at_exit.has_value(); }))
            << "the exit was never reported";
        EXPECT_EQ(at_exit->size(), 300000u + std::string_view("\nlast\n").size());
        EXPECT_TRUE(at_exit->ends_with("x\nlast\n"));
    }
}

TEST_F(TerminalRequests, WaitLimitAnswersWithoutAnExitCode) {
    host.options.wait_for_exit_limit = 50ms;
    std::string id = create({{"command", "sleep 30"}});
    auto held = handle_terminal_request(
        host, json_rpc_request(78, "terminal/wait_for_exit", core::Json{{"terminalId", id}}));
    ASSERT_TRUE(pump_until([&] { return !later.empty(); })) << "the held wait was never answered";
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0], R"({"jsonrpc":"2.0","id":78,"result":{"exitCode":null,"signal":null}})");
}

TEST_F(TerminalRequests, KillAndReleaseEndTheWholeGroup) {
    auto pid_file = temp.path() / "pids";
    std::string id =
        create({{"command", "sleep 100 & echo $! > " + pid_file.string() + "; sleep 100 & wait"}});
    ASSERT_TRUE(pump_until([&] { return !temp.read("pids").empty(); }))
        << "the background job's id was never written";
    pid_t grandchild = std::stoi(temp.read("pids"));
    EXPECT_EQ(result("terminal/kill", {{"terminalId", id}}), core::Json::object());
    auto output = finished_output(id);
    EXPECT_EQ(output["exitStatus"]["signal"], "SIGKILL");
    EXPECT_TRUE(output["exitStatus"]["exitCode"].is_null());
    EXPECT_EQ(output["exitCode"], -9);
    EXPECT_TRUE(testing::ended_within(grandchild, testing::kGiveUp))
        << "the background job survived the kill";
    // A second kill changes nothing.
    EXPECT_EQ(result("terminal/kill", {{"terminalId", id}}), core::Json::object());
    EXPECT_EQ(result("terminal/release", {{"terminalId", id}}), core::Json::object());
    EXPECT_NE(ask("terminal/output", {{"terminalId", id}})->find("-32004"), std::string::npos);
    EXPECT_EQ(result("terminal/release", {{"terminalId", "nope"}}), core::Json::object());
}

TEST_F(TerminalRequests, OutputKeepsTheNewestBytes) {
    std::string id = create({{"command", "for i in 1 2 3 4 5; do echo line$i; done; printf 'é\\n'"},
                             {"outputByteLimit", 13}});
    auto output = finished_output(id);
    // "line5\né\n" is 9 bytes; the cut never splits a character.
    EXPECT_EQ(output["truncated"], true);
    std::string text = output["output"];
    EXPECT_LE(text.size(), 13u);
    EXPECT_TRUE(text.ends_with("line5\né\n")) << text;
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos);
}

// The agent's outputByteLimit can lower the connection's limit, never raise it.
TEST_F(TerminalRequests, OutputLimitIsClampedToTheConnections) {
    host.options.terminal_output_limit = 20;
    struct Case {
        std::optional<uint64_t> requested;
        size_t kept;
    };
    const Case cases[] = {
        {std::nullopt, 20}, {1'000'000'000'000ull, 20}, {21, 20}, {8, 8}, {0, 0},
    };
    for (const Case& c : cases) {
        core::Json params{{"command", "printf '%s\\n' aaaaaaaaa bbbbbbbbb ccccccccc"}};
        if (c.requested) params["outputByteLimit"] = *c.requested;
        auto output = finished_output(create(params));
        std::string text = output["output"];
        EXPECT_LE(text.size(), c.kept) << text;
        EXPECT_EQ(output["truncated"], true) << c.kept;
        if (c.kept >= 10) {
            EXPECT_TRUE(text.ends_with("ccccccccc\n")) << text;
        }
    }
}

TEST(TerminalOutput, CutsAtACharacterBoundary) {
    TerminalOutput output{.bytes = {}, .limit = 4, .truncated = false};
    output.append_line("aé");  // 61 c3 a9 0a
    EXPECT_FALSE(output.truncated);
    output.append_line("b");  // 6 bytes: dropping 2 would split é, so 3 go
    EXPECT_TRUE(output.truncated);
    EXPECT_EQ(output.bytes, "\nb\n");
}

}  // namespace
}  // namespace ombrix::agent::terminal_requests_test
