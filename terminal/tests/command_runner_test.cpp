#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "ombrix/core/process_tree.hpp"
#include "ombrix/terminal/command_runner.hpp"
#include "ombrix/terminal/terminal_drain.hpp"
#include "ombrix/terminal/terminal_state.hpp"
#include "ombrix/testing/process_watch.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace command_runner_test {

using namespace ombrix::terminal;
namespace fs = std::filesystem;

namespace {

// Drains the runner the way the window does, waking on the queue's wakeup
// instead of polling.
class Drainer {
public:
    explicit Drainer(CommandRunner& runner) : runner_(runner) {
        runner_.queue().set_wakeup([this] {
            std::lock_guard lock(mutex_);
            ++wakeups_;
            cv_.notify_all();
        });
    }

    // Applies messages until `done` holds (or 20 s pass).
    template <typename Done>
    bool apply_until(TerminalState& state, const fs::path& root, Done done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (true) {
            size_t seen;
            {
                std::lock_guard lock(mutex_);
                seen = wakeups_;
            }
            drain_terminal(state, runner_.queue(), root);
            if (done()) return true;
            std::unique_lock lock(mutex_);
            if (!cv_.wait_until(lock, deadline, [&] { return wakeups_ != seen; })) return false;
        }
    }

private:
    CommandRunner& runner_;
    std::mutex mutex_;
    std::condition_variable cv_;
    size_t wakeups_ = 0;
};

std::vector<std::string> texts(const TerminalState& state) {
    std::vector<std::string> out;
    for (const auto& line : state.lines) {
        std::string t;
        for (const auto& s : line.segments) t += s.text;
        out.push_back(t);
    }
    return out;
}

bool contains(const TerminalState& state, const std::string& text) {
    for (const auto& t : texts(state)) {
        if (t == text) return true;
    }
    return false;
}

struct RunnerTest : ::testing::Test {
    ombrix::testing::TempFolder vault;
    CommandRunner runner;
    Drainer drainer{runner};
    TerminalState state;

    CommandId run(const std::string& command) {
        auto r = state.submit(command, vault.path());
        EXPECT_EQ(r.action, SubmitAction::Start);
        CommandId id =
            runner.start({.command = r.command, .working_dir = vault.path(), .shell = "/bin/sh"});
        state.command_started(id);
        return id;
    }
    bool until_idle() {
        return drainer.apply_until(state, vault.path(), [&] { return !state.running; });
    }
};

}  // namespace

TEST_F(RunnerTest, OutputExitCodeAndWorkingFolder) {
    run("pwd; echo oops >&2; printf 'no newline'; exit 1");
    ASSERT_TRUE(until_idle());
    // Lines of both streams may interleave, and the last partial line can
    // trail the exit notice; wait for all of them.
    ASSERT_TRUE(
        drainer.apply_until(state, vault.path(), [&] { return contains(state, "no newline"); }));
    EXPECT_TRUE(contains(state, fs::canonical(vault.path()).string()));
    EXPECT_TRUE(contains(state, "oops"));
    EXPECT_TRUE(contains(state, "[进程已结束，退出代码: 1]"));
}

TEST_F(RunnerTest, InvalidUtf8NeverStopsAReader) {
    run("printf 'caf\\351\\nafter 1\\n'; printf 'gr\\374n\\nafter 2\\n' >&2");
    ASSERT_TRUE(until_idle());
    ASSERT_TRUE(drainer.apply_until(state, vault.path(), [&] {
        return contains(state, "after 1") && contains(state, "after 2");
    }));
    EXPECT_TRUE(contains(state, "caf\xEF\xBF\xBD"));
    EXPECT_TRUE(contains(state, "gr\xEF\xBF\xBDn"));
}

TEST_F(RunnerTest, StartFailureIsReportedAsAnExitOfMinusOne) {
    auto r = state.submit("true", vault.path());
    CommandId id = runner.start(
        {.command = r.command, .working_dir = vault.path(), .shell = "/nonexistent/shell"});
    state.command_started(id);
    ASSERT_TRUE(until_idle());
    EXPECT_TRUE(contains(state, "无法启动终端进程: No such file or directory"));
    EXPECT_TRUE(contains(state, "[进程已结束，退出代码: -1]"));
}

TEST_F(RunnerTest, KillEndsTheWholeGroup) {
    run("sleep 100 & sleep 100 & echo ready; wait");
    uint32_t pid = 0;
    ASSERT_TRUE(drainer.apply_until(state, vault.path(), [&] { return contains(state, "ready"); }));
    // The group id is the shell's pid; find it through /proc by our child.
    for (const auto& entry : ombrix::core::list_processes()) {
        if (entry.parent == ::getpid() && !entry.dead()) pid = static_cast<uint32_t>(entry.group);
    }
    ASSERT_NE(pid, 0u);
    EXPECT_GE(ombrix::testing::live_group_members(static_cast<pid_t>(pid)).size(), 3u);
    auto target = state.take_kill_target();
    ASSERT_TRUE(target);
    runner.kill(*target);
    EXPECT_FALSE(state.running);  // at the press
    ASSERT_TRUE(drainer.apply_until(state, vault.path(),
                                    [&] { return contains(state, "[已终止该命令进程]"); }));
    EXPECT_TRUE(ombrix::testing::group_ended(static_cast<pid_t>(pid)));
}

TEST_F(RunnerTest, StaleKilledLeavesTheNewCommandRunningAndKillable) {
    run("sleep 100");
    auto first = state.take_kill_target();
    ASSERT_TRUE(first);
    // The new command starts before the old one's notice arrives.
    run("echo second; sleep 100");
    runner.kill(*first);
    ASSERT_TRUE(drainer.apply_until(state, vault.path(), [&] {
        return contains(state, "[已终止该命令进程]") && contains(state, "second");
    }));
    EXPECT_TRUE(state.running);
    ASSERT_TRUE(state.kill_target);
    runner.kill(*state.take_kill_target());
    ASSERT_TRUE(drainer.apply_until(state, vault.path(), [&] {
        size_t notices = 0;
        for (const auto& t : texts(state)) notices += t == "[已终止该命令进程]";
        return notices == 2;
    }));
    EXPECT_FALSE(state.running);
}

TEST_F(RunnerTest, AChildWritingTenMegabytesExitsWhileTheDrainIsPaused) {
    run("head -c 10000000 /dev/zero | tr '\\0' 'x' | fold -w 100; echo done > finished");
    // Nobody drains until the child is through: a full queue must never
    // block it.
    const fs::path flag = vault.path() / "finished";
    for (int i = 0; i < 3000 && !fs::exists(flag); ++i) ::usleep(10000);
    ASSERT_TRUE(fs::exists(flag));
    ASSERT_TRUE(until_idle());
    EXPECT_EQ(state.lines.size(), kMaxLogLines);
    EXPECT_EQ(texts(state).back().size(), 100u);
}

// With room for every line, a reader taking what a fast writer has ready in
// large reads still delivers each stream whole and in order, also across
// reads that end inside a line.
TEST(RunnerStreamTest, EveryLineOfALargeStreamArrivesInOrder) {
    ombrix::testing::TempFolder vault;
    CommandRunner runner({.read_chunk_bytes = 100'003});
    constexpr int kOut = 1'000'000;
    constexpr int kErr = 200'000;
    runner.queue().set_line_limit(2 * (kOut + kErr));
    const CommandId id = runner.start({.command = "seq 1 200000 >&2 & seq 1 1000000; wait",
                                       .working_dir = vault.path(),
                                       .shell = "/bin/sh"});
    std::vector<std::string> out, err;
    size_t dropped = 0;
    std::optional<int32_t> exit_code;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // Read before draining: once idle, every message is in the queue.
        const bool idle = runner.idle();
        for (auto& message : runner.queue().drain()) {
            if (auto* line = std::get_if<msg::Line>(&message)) {
                ASSERT_EQ(line->command, id);
                (line->kind == TerminalLineKind::Stdout ? out : err).push_back(line->text);
            } else if (auto* gone = std::get_if<msg::LinesDropped>(&message)) {
                dropped += gone->count;
            } else if (auto* exited = std::get_if<msg::Exited>(&message)) {
                exit_code = exited->code;
            }
        }
        if (idle) break;
        (void)runner.queue().wait_for_message(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(dropped, 0u);
    ASSERT_EQ(out.size(), static_cast<size_t>(kOut));
    ASSERT_EQ(err.size(), static_cast<size_t>(kErr));
    for (int i = 0; i < kOut; ++i) ASSERT_EQ(out[i], std::to_string(i + 1)) << i;
    for (int i = 0; i < kErr; ++i) ASSERT_EQ(err[i], std::to_string(i + 1)) << i;
}

// However much a command writes between two drains, a drain hands the
// window no more lines than its log keeps; the lines let go are counted, so
// that with the ones handed over they make up the whole stream, and the log
// ends as the stream's last lines.
TEST_F(RunnerTest, EachDrainOfAFloodHoldsNoMoreThanTheLogKeeps) {
    run("yes | head -c 20000000");
    size_t handed = 0, dropped = 0, largest = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // Read before draining: once idle, every message is in the queue.
        const bool idle = runner.idle();
        std::deque<TerminalMsg> batch = runner.queue().drain();
        size_t lines = 0;
        for (const auto& message : batch) {
            if (std::holds_alternative<msg::Line>(message)) ++lines;
            if (auto* gone = std::get_if<msg::LinesDropped>(&message)) dropped += gone->count;
        }
        handed += lines;
        largest = std::max(largest, lines);
        state.apply(std::move(batch), vault.path());
        runner.queue().set_line_limit(state.pending_line_limit());
        if (idle) break;
        (void)runner.queue().wait_for_message(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(runner.idle());
    EXPECT_FALSE(state.running);
    EXPECT_LE(largest, kMaxLogLines + 1);
    EXPECT_GT(dropped, 0u);
    EXPECT_EQ(handed + dropped, 10'000'000u);
    ASSERT_EQ(state.lines.size(), kMaxLogLines);
    for (const auto& text : texts(state)) ASSERT_EQ(text, "y");
}

TEST_F(RunnerTest, DroppingTheRunnerKillsWhatRuns) {
    pid_t group = 0;
    {
        CommandRunner local;
        local.start({.command = "sleep 100 & echo $$; wait",
                     .working_dir = vault.path(),
                     .shell = "/bin/sh"});
        TerminalState s;
        Drainer d(local);
        ASSERT_TRUE(d.apply_until(s, vault.path(), [&] { return s.lines.size() >= 1; }));
        group = std::stoi(s.lines[0].segments[0].text);
    }
    EXPECT_TRUE(ombrix::testing::group_ended(group));
}

// Each command prints the ids of processes it leaves running in the
// background; stopping the command, or dropping the runner, ends them.
TEST(RunnerProcessTreeTest, BackgroundJobsEndWithStopAndWithTheRunner) {
    ASSERT_TRUE(ombrix::core::become_child_subreaper().has_value());
    struct Case {
        const char* name;
        const char* command;
    };
    const Case cases[] = {
        {"background job holding the output", "sleep 30 & echo $!"},
        {"background job with its output elsewhere", "sleep 30 >/dev/null 2>&1 & echo $!"},
        {"job that left the group", "setsid sleep 30 & echo $!; wait"},
        {"orphan that left the group",
         "setsid -f sh -c 'echo $$; exec sleep 30 >/dev/null 2>&1'; echo started"},
        {"orphan that left the group and cleared its environment",
         "setsid -f env -u OMBRIX_PROCESS_TREE sh -c 'echo $$; exec sleep 30 >/dev/null 2>&1'; "
         "echo started"},
        {"orphan that left the session and dropped its descriptors and environment",
         "(setsid sh -c 'echo $$; exec >/dev/null 2>&1 3>&-; exec env -i sleep 30' </dev/null &); "
         "echo started"},
        {"python orphan that left the session and dropped its descriptors and environment",
         "python3 -c 'import os; os.setsid(); print(os.getpid(), flush=True); "
         "fd = os.open(\"/dev/null\", os.O_RDWR); os.dup2(fd, 1); os.dup2(fd, 2); "
         "os.closerange(3, 4096); os.execve(\"/bin/sleep\", [\"sleep\", \"30\"], {})' "
         "</dev/null & echo started"},
    };
    enum class Ending { Stop, DropRunner };
    for (const Case& c : cases) {
        for (Ending ending : {Ending::Stop, Ending::DropRunner}) {
            const std::string name =
                std::string(c.name) + (ending == Ending::Stop ? ", stopped" : ", runner dropped");
            ombrix::testing::TempFolder vault;
            auto runner = std::make_unique<CommandRunner>();
            Drainer drainer(*runner);
            TerminalState state;
            CommandId id = runner->start(
                {.command = c.command, .working_dir = vault.path(), .shell = "/bin/sh"});
            std::vector<pid_t> pids;
            ASSERT_TRUE(drainer.apply_until(state, vault.path(), [&] {
                pids.clear();
                for (const auto& text : texts(state)) {
                    if (!text.empty() &&
                        text.find_first_not_of("0123456789") == std::string::npos) {
                        pids.push_back(static_cast<pid_t>(std::stol(text)));
                    }
                }
                return !pids.empty();
            })) << name;
            for (pid_t pid : pids) EXPECT_TRUE(ombrix::testing::process_running(pid)) << name;
            // The runner's end never waits for the children it ends.
            if (ending == Ending::Stop) {
                runner->kill(id);
            } else {
                runner.reset();
            }
            EXPECT_TRUE(ombrix::testing::all_ended(pids, ombrix::testing::kEndBound)) << name;
        }
    }
}

// The window feeds the log only while the runner is busy: it must not go
// idle while a command's shell runs or its output is open, and must go idle
// once both ended, with every message already queued.
TEST_F(RunnerTest, IdleOnlyOnceTheShellAndItsOutputHaveEnded) {
    EXPECT_TRUE(runner.idle());
    CommandId id = run("sleep 30 & echo started; sleep 30");
    EXPECT_FALSE(runner.idle());
    ASSERT_TRUE(
        drainer.apply_until(state, vault.path(), [&] { return contains(state, "started"); }));
    runner.kill(id);
    // Nothing more arrives once idle; waiting on the queue paces the check.
    bool idle = false;
    for (int i = 0; i < 1000 && !(idle = runner.idle()); ++i) {
        drain_terminal(state, runner.queue(), vault.path());
        (void)runner.queue().wait_for_message(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(idle);
    drain_terminal(state, runner.queue(), vault.path());
    EXPECT_TRUE(runner.queue().drain().empty());
    EXPECT_FALSE(state.running);
    EXPECT_TRUE(contains(state, "[已终止该命令进程]"));
}
}  // namespace command_runner_test
