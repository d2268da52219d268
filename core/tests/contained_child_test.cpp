// Children started with `contain_tree`: whatever they leave behind, even a
// process that left the session and dropped every trace of the tree, ends
// with a kill, with the object and with the thread that started it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/read.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ombrix/core/child_process.hpp"
#include "ombrix/core/process_tree.hpp"
#include "ombrix/testing/process_watch.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace contained_child_test {

namespace asio = boost::asio;
using namespace ombrix::core;

namespace {

// Commands that leave a `sleep` behind which left the session, closed the
// tree's descriptor and cleared its environment.
struct Escape {
    const char* name;
    std::string command;
};

std::vector<Escape> escapes() {
    return {
        {"setsid, closed descriptor, empty environment",
         "(setsid sh -c 'exec 3>&-; exec env -i sleep 600' </dev/null >/dev/null 2>&1 &)"},
        {"python setsid, closerange, execve",
         "python3 -c 'import os; os.setsid(); os.closerange(3,4096); "
         "os.execve(\"/bin/sleep\", [\"sleep\",\"600\"], {})' </dev/null >/dev/null 2>&1 &"},
    };
}

// The live processes whose parent is `parent`.
std::vector<pid_t> live_children_of(pid_t parent) {
    std::vector<pid_t> out;
    for (const ProcessEntry& entry : list_processes()) {
        if (entry.parent == parent && !entry.dead()) out.push_back(entry.pid);
    }
    return out;
}

ChildOptions contained_shell(const std::string& command) {
    return {.program = "/bin/sh",
            .args = {"-c", command},
            .stdout_mode = ChildOutput::Null,
            .stderr_mode = ChildOutput::Null,
            .mark_with_descriptor = true,
            .contain_tree = true};
}

// Starts `command` contained, waits for its shell's exit and returns what it
// left running under its supervisor.
std::vector<pid_t> leftovers(ChildProcess& child) {
    EXPECT_EQ(child.wait(), (ChildExit{.code = 0}));
    // The escaping process is adopted once its short-lived parents ended.
    const auto deadline = std::chrono::steady_clock::now() + ombrix::testing::kEndBound;
    std::vector<pid_t> left = live_children_of(child.pid());
    while (left.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
        left = live_children_of(child.pid());
    }
    return left;
}

}  // namespace

TEST(ContainedChildTest, ReportsTheChildsOwnExitAndOutput) {
    asio::io_context io;
    auto child = ChildProcess::start(io.get_executor(), {.program = "/bin/sh",
                                                         .args = {"-c", "echo $$; exit 4"},
                                                         .stderr_mode = ChildOutput::Null,
                                                         .contain_tree = true});
    ASSERT_TRUE(child.has_value()) << child.error().full_message();
    EXPECT_TRUE(child->contained());
    std::string out;
    boost::system::error_code read_error;
    asio::read(child->stdout_pipe(), asio::dynamic_buffer(out), read_error);
    ChildExit exit;
    child->async_wait([&](boost::system::error_code, ChildExit e) { exit = e; });
    bool all_ended = false;
    child->async_wait_all([&](boost::system::error_code ec) { all_ended = !ec; });
    io.run();
    EXPECT_EQ(exit, (ChildExit{.code = 4}));
    EXPECT_TRUE(all_ended);
    // The shell ran under the supervisor, whose id the object holds.
    ASSERT_FALSE(out.empty());
    EXPECT_NE(std::stol(out), child->pid());
    EXPECT_EQ(::waitpid(child->pid(), nullptr, WNOHANG), -1) << "the supervisor was not reaped";
}

TEST(ContainedChildTest, StartFailuresKeepTheirSystemError) {
    ombrix::testing::TempFolder tmp;
    asio::io_context io;
    auto missing = ChildProcess::start(
        io.get_executor(), {.program = (tmp.path() / "missing").string(), .contain_tree = true});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().code(), std::errc::no_such_file_or_directory);

    auto not_exec = tmp.write("script.sh", "#!/bin/sh\necho hi\n");
    auto denied = ChildProcess::start(io.get_executor(),
                                      {.program = not_exec.string(), .contain_tree = true});
    ASSERT_FALSE(denied.has_value());
    EXPECT_EQ(denied.error().code(), std::errc::permission_denied);
}

// A killed child's wait reports the kill, as an uncontained one does.
TEST(ContainedChildTest, KillEndsTheWaitWithTheKill) {
    asio::io_context io;
    auto child = ChildProcess::start(io.get_executor(), contained_shell("sleep 600"));
    ASSERT_TRUE(child.has_value()) << child.error().full_message();
    child->kill_tree();
    EXPECT_EQ(child->wait(), (ChildExit{.signal = SIGKILL}));
}

TEST(ContainedChildTest, NothingEscapesAKillTheObjectOrTheStartingThread) {
    enum class Ending { Kill, Drop, ThreadEnds };
    for (const Escape& escape : escapes()) {
        for (Ending ending : {Ending::Kill, Ending::Drop, Ending::ThreadEnds}) {
            const std::string name =
                std::string(escape.name) + (ending == Ending::Kill   ? ", killed"
                                            : ending == Ending::Drop ? ", dropped"
                                                                     : ", starting thread ended");
            std::vector<pid_t> left;
            pid_t supervisor = 0;
            auto run = [&] {
                asio::io_context io;
                auto child =
                    ChildProcess::start(io.get_executor(), contained_shell(escape.command));
                ASSERT_TRUE(child.has_value()) << name << ": " << child.error().full_message();
                supervisor = child->pid();
                left = leftovers(*child);
                ASSERT_FALSE(left.empty()) << name << ": nothing was left running";
                // The shell has ended: the leftovers stay with the supervisor.
                for (pid_t pid : left) EXPECT_TRUE(ombrix::testing::process_running(pid)) << name;
                if (ending == Ending::Kill) child->kill_tree();
                // Given up, as by a program that dies without cleaning up.
                if (ending == Ending::ThreadEnds) child->detach();
            };
            if (ending == Ending::ThreadEnds) {
                std::thread(run).join();
            } else {
                run();
            }
            left.push_back(supervisor);
            EXPECT_TRUE(ombrix::testing::all_ended(left, ombrix::testing::kEndBound))
                << name << ": a process outlived its supervisor";
            reap_orphans();
        }
    }
}

}  // namespace contained_child_test
