#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/read_until.hpp>

#include <chrono>
#include <string>

#include "ombrix/core/child_process.hpp"
#include "ombrix/core/orphan_reaper.hpp"
#include "ombrix/core/process_tree.hpp"
#include "ombrix/testing/process_watch.hpp"

namespace orphan_reaper_test {

namespace asio = boost::asio;
using namespace ombrix::core;

namespace {

// True while `pid` is a child of this process that has not been reaped.
bool unreaped_child(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

// Waits until `pid` is no longer an unreaped child, giving the reaper's
// thread the processor meanwhile; false after `bound`.
bool reaped_within(pid_t pid, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (unreaped_child(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        ::sched_yield();
    }
    return true;
}

// Starts a shell that leaves a `cat` reading the shell's input behind and
// ends; the `cat` is adopted by this process. Returns the child (already
// reaped) and the orphan's id; the orphan ends once the child's input closes.
std::pair<ChildProcess, pid_t> leave_orphan(asio::io_context& io) {
    auto child = ChildProcess::start(io.get_executor(),
                                     {.program = "/bin/sh",
                                      .args = {"-c", "exec 4<&0; cat <&4 >/dev/null & echo $!"},
                                      .stdin_mode = ChildInput::Pipe,
                                      .stderr_mode = ChildOutput::Null});
    EXPECT_TRUE(child.has_value()) << child.error().full_message();
    std::string line;
    asio::read_until(child->stdout_pipe(), asio::dynamic_buffer(line), '\n');
    pid_t orphan = static_cast<pid_t>(std::stol(line));
    EXPECT_EQ(child->wait().code, 0);
    return {std::move(*child), orphan};
}

}  // namespace

// An adopted orphan that ends is reaped by itself, with no child of ours
// ending after it.
TEST(OrphanReaperTest, AnAdoptedOrphanIsReapedWhenItEnds) {
    ASSERT_TRUE(become_child_subreaper().has_value());
    auto reaper = OrphanReaper::start();
    ASSERT_TRUE(reaper.has_value()) << reaper.error().full_message();
    asio::io_context io;
    auto [child, orphan] = leave_orphan(io);
    ASSERT_TRUE(ombrix::testing::process_running(orphan));
    child.stdin_pipe().close();
    ASSERT_TRUE(ombrix::testing::all_ended({orphan}, ombrix::testing::kEndBound));
    EXPECT_TRUE(reaped_within(orphan, ombrix::testing::kEndBound)) << "the orphan stays a zombie";
}

// A child its owner waits for is left to the owner, and only one reaper
// runs at a time.
TEST(OrphanReaperTest, OwnedChildrenStayWithTheirOwner) {
    auto reaper = OrphanReaper::start();
    ASSERT_TRUE(reaper.has_value()) << reaper.error().full_message();
    EXPECT_FALSE(OrphanReaper::start().has_value());
    asio::io_context io;
    auto child =
        ChildProcess::start(io.get_executor(), {.program = "/bin/sh", .args = {"-c", "exit 7"}});
    ASSERT_TRUE(child.has_value());
    ASSERT_TRUE(ombrix::testing::all_ended({child->pid()}, ombrix::testing::kEndBound));
    EXPECT_EQ(child->wait(), (ChildExit{.code = 7}));
}

}  // namespace orphan_reaper_test
