#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/read_until.hpp>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "ombrix/core/child_process.hpp"
#include "ombrix/core/process_tree.hpp"
#include "ombrix/testing/process_watch.hpp"

namespace process_tree_test {

namespace asio = boost::asio;
using namespace ombrix::core;
using ombrix::testing::all_ended;
using ombrix::testing::kEndBound;
using ombrix::testing::process_running;
using namespace std::chrono_literals;

namespace {

constexpr pid_t kSelf = 100;

// A fixed table: our child 200 (group 200) with a background job 201, a
// job 202 that left the group and its child 203; orphans 300 (ours,
// adopted) and 301 (another child's), a dead group member 204 whose child
// 303 is being adopted, 304 whose parent is gone from the table, a process
// 400 of someone else's whose parent is 1, and 500, a child of ours in
// another group with child 501.
const std::vector<ProcessEntry> kTable = {
    {.pid = 1, .parent = 0, .group = 1, .state = 'S'},
    {.pid = kSelf, .parent = 1, .group = kSelf, .state = 'S'},
    {.pid = 200, .parent = kSelf, .group = 200, .state = 'S'},
    {.pid = 201, .parent = 200, .group = 200, .state = 'S'},
    {.pid = 202, .parent = 200, .group = 202, .state = 'S'},
    {.pid = 203, .parent = 202, .group = 202, .state = 'R'},
    {.pid = 204, .parent = 200, .group = 200, .state = 'Z'},
    {.pid = 300, .parent = kSelf, .group = 300, .state = 'S'},
    {.pid = 301, .parent = kSelf, .group = 301, .state = 'S'},
    {.pid = 302, .parent = 300, .group = 300, .state = 'T'},
    {.pid = 303, .parent = 204, .group = 303, .state = 'S'},
    {.pid = 304, .parent = 999, .group = 304, .state = 'S'},
    {.pid = 400, .parent = 1, .group = 200, .state = 'S'},
    {.pid = 500, .parent = kSelf, .group = 500, .state = 'S'},
    {.pid = 501, .parent = 500, .group = 500, .state = 'S'},
};

const std::map<pid_t, std::string> kMarkers = {{200, "t1"}, {201, "t1"},  {300, "t1"},
                                               {301, "t2"}, {303, "t1"},  {304, "t2"},
                                               {500, "t3"}, {kSelf, "t1"}};

std::optional<std::string> marker_of(pid_t pid) {
    auto it = kMarkers.find(pid);
    if (it == kMarkers.end()) return std::nullopt;
    return it->second;
}

struct ProcessTreeTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(become_child_subreaper().has_value()); }
};

// Pids printed one per line by a child, read until `count` arrived.
std::vector<pid_t> read_pids(ChildProcess& child, size_t count) {
    std::string text;
    std::vector<pid_t> out;
    while (out.size() < count) {
        boost::system::error_code ec;
        size_t n = asio::read_until(child.stdout_pipe(), asio::dynamic_buffer(text), '\n', ec);
        if (ec) break;
        out.push_back(static_cast<pid_t>(std::stol(text.substr(0, n))));
        text.erase(0, n);
    }
    return out;
}

}  // namespace

TEST(ProcessTreeMembersTest, Table) {
    struct Case {
        const char* name;
        pid_t root, group;
        const char* marker;
        std::vector<pid_t> expected;
    };
    const std::vector<Case> cases = {
        // Group members (400 joined the group), what left the group through
        // its parent, and the marked orphan with its own child.
        {"live child", 200, 200, "t1", {200, 201, 202, 203, 300, 302, 303, 400}},
        // Only the marker: children of ours carrying it, and their trees.
        {"marker only", 0, 0, "t1", {200, 201, 202, 203, 300, 302, 303}},
        // A group counts only while its root is known: once the root was
        // reaped its id may name someone else's group.
        {"group of a reaped root", 0, 202, "", {}},
        {"group of a live root", 202, 202, "", {202, 203}},
        {"no marker", 200, 0, "", {200, 201, 202, 203}},
        {"other marker", 0, 0, "t2", {301, 304}},
        {"group of a child of ours", 500, 500, "t3", {500, 501}},
        {"nothing", 0, 0, "", {}},
    };
    for (const Case& c : cases) {
        ProcessTree tree{.root = c.root, .group = c.group, .marker = c.marker};
        EXPECT_EQ(process_tree_members(kTable, tree, kSelf, marker_of), c.expected) << c.name;
    }
}

// Orphans that cleared their marker are still found by the pipe they
// inherited; a pipe nobody holds finds nothing.
TEST(ProcessTreeMembersTest, PipeHoldersAreMembers) {
    const std::map<pid_t, uint64_t> holders = {{300, 7}, {304, 7}, {201, 7}, {400, 7}, {501, 9}};
    auto holds = [&](pid_t pid, uint64_t pipe) {
        auto it = holders.find(pid);
        return it != holders.end() && it->second == pipe;
    };
    auto no_marker = [](pid_t) -> std::optional<std::string> { return std::nullopt; };
    struct Case {
        const char* name;
        const char* marker;
        uint64_t pipe;
        std::vector<pid_t> expected;
    };
    const Case cases[] = {
        // 201 is no orphan and 400 is not ours: neither counts by the pipe.
        {"pipe only", "", 7, {300, 302, 304}},
        {"pipe and marker", "t2", 7, {300, 301, 302, 304}},
        {"a pipe nobody holds", "", 8, {}},
        {"no pipe", "", 0, {}},
    };
    for (const Case& c : cases) {
        ProcessTree tree{.marker = c.marker, .pipe = c.pipe};
        auto markers = std::string_view(c.marker).empty()
                           ? std::function<std::optional<std::string>(pid_t)>(no_marker)
                           : std::function<std::optional<std::string>(pid_t)>(marker_of);
        EXPECT_EQ(process_tree_members(kTable, tree, kSelf, markers, holds), c.expected) << c.name;
    }
}

TEST_F(ProcessTreeTest, ListProcessesSeesThisProcessAndItsChild) {
    asio::io_context io;
    auto child = ChildProcess::start(io.get_executor(), {.program = "/bin/sleep", .args = {"100"}});
    ASSERT_TRUE(child.has_value());
    auto table = list_processes();
    auto self = std::find_if(table.begin(), table.end(),
                             [](const ProcessEntry& e) { return e.pid == ::getpid(); });
    ASSERT_NE(self, table.end());
    EXPECT_EQ(self->parent, ::getppid());
    auto found = std::find_if(table.begin(), table.end(),
                              [&](const ProcessEntry& e) { return e.pid == child->pid(); });
    ASSERT_NE(found, table.end());
    EXPECT_EQ(found->parent, ::getpid());
    EXPECT_EQ(found->group, child->pid());
    EXPECT_EQ(read_process_marker(child->pid()), child->tree().marker);
    EXPECT_EQ(read_process_marker(::getpid()), std::nullopt);
}

// A program that cleared its environment carries no marker: the reader
// tells an empty environment from one caught in the middle of an exec.
TEST_F(ProcessTreeTest, ClearedEnvironmentHasNoMarker) {
    asio::io_context io;
    auto child = ChildProcess::start(
        io.get_executor(),
        {.program = "/bin/sh", .args = {"-c", "exec env -i /bin/sh -c 'echo $$; exec sleep 100'"}});
    ASSERT_TRUE(child.has_value());
    std::vector<pid_t> pids = read_pids(*child, 1);
    ASSERT_EQ(pids.size(), 1u);
    EXPECT_EQ(read_process_marker(pids[0]), std::nullopt);
    child->kill_tree();
}

// Each command prints the ids of the processes that must end with it.
TEST_F(ProcessTreeTest, KillTreeEndsEveryDescendant) {
    struct Case {
        const char* name;
        const char* script;
        size_t printed;
        bool shell_ends_first;  // the shell exits before the kill
    };
    const Case cases[] = {
        {"background job", "sleep 100 & echo $!; wait", 1, false},
        {"job that left the group", "setsid sleep 100 & echo $!; wait", 1, false},
        {"orphan that left the group", "setsid sleep 100 & echo $!", 1, true},
        {"orphan of an orphan",
         "setsid -f sh -c 'echo $$; exec sleep 100 >/dev/null 2>&1'; sleep 100 & echo $!", 2, true},
    };
    for (const Case& c : cases) {
        asio::io_context io;
        auto child = ChildProcess::start(io.get_executor(),
                                         {.program = "/bin/sh", .args = {"-c", c.script}});
        ASSERT_TRUE(child.has_value()) << c.name;
        std::vector<pid_t> pids = read_pids(*child, c.printed);
        ASSERT_EQ(pids.size(), c.printed) << c.name;
        if (c.shell_ends_first) child->wait();
        for (pid_t pid : pids) EXPECT_TRUE(process_running(pid)) << c.name;
        child->kill_tree();
        EXPECT_TRUE(all_ended(pids, kEndBound)) << c.name;
        if (!c.shell_ends_first) {
            EXPECT_EQ(child->wait(), (ChildExit{.signal = SIGKILL})) << c.name;
        }
    }
}

TEST_F(ProcessTreeTest, DroppingAChildNeverWaitsAndItsOrphansAreReaped) {
    std::vector<pid_t> pids;
    pid_t shell = 0;
    {
        asio::io_context io;
        auto child = ChildProcess::start(
            io.get_executor(),
            {.program = "/bin/sh",
             .args = {"-c",
                      "trap '' TERM; setsid sleep 100 & echo $!; sleep 100 & echo $!; wait"}});
        ASSERT_TRUE(child.has_value());
        shell = child->pid();
        pids = read_pids(*child, 2);
        ASSERT_EQ(pids.size(), 2u);
    }
    pids.push_back(shell);
    EXPECT_TRUE(all_ended(pids, kEndBound));
    // Ended processes of ours that nobody waits for are reaped on request,
    // without blocking: no zombie stays behind.
    reap_orphans();
    for (pid_t pid : pids) EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1) << pid;
}

TEST_F(ProcessTreeTest, EndingATreeLeavesOtherChildrenAlone) {
    asio::io_context io;
    auto keep = ChildProcess::start(io.get_executor(), {.program = "/bin/sleep", .args = {"100"}});
    auto end = ChildProcess::start(
        io.get_executor(), {.program = "/bin/sh", .args = {"-c", "setsid sleep 100 & echo $!"}});
    ASSERT_TRUE(keep.has_value());
    ASSERT_TRUE(end.has_value());
    std::vector<pid_t> pids = read_pids(*end, 1);
    ASSERT_EQ(pids.size(), 1u);
    end->wait();
    EXPECT_TRUE(process_tree_alive(end->tree()));
    end->kill_tree();
    EXPECT_TRUE(all_ended(pids, kEndBound));
    EXPECT_FALSE(process_tree_alive(end->tree()));
    EXPECT_TRUE(process_running(keep->pid()));
    // An orphan reaped by the reaper never steals an owned child's exit.
    reap_orphans();
    keep->kill_tree();
    EXPECT_EQ(keep->wait(), (ChildExit{.signal = SIGKILL}));
}

// A child started to end with its parent dies with the thread that started
// it, even when nobody ends it (as when the program itself is killed).
TEST_F(ProcessTreeTest, ChildEndsWithTheThreadThatStartedIt) {
    pid_t pid = 0;
    std::thread([&] {
        asio::io_context io;
        auto child = ChildProcess::start(
            io.get_executor(), {.program = "/bin/sleep", .args = {"100"}, .end_with_parent = true});
        ASSERT_TRUE(child.has_value());
        pid = child->pid();
        EXPECT_EQ(::getpgid(pid), pid);
        child->detach();
    }).join();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(all_ended({pid}, kEndBound));
    reap_orphans();

    asio::io_context io;
    auto missing_folder = ChildProcess::start(
        io.get_executor(),
        {.program = "/bin/true", .working_dir = "/nonexistent-folder", .end_with_parent = true});
    ASSERT_FALSE(missing_folder.has_value());
    EXPECT_EQ(missing_folder.error().message(), "No such file or directory");
    auto output = ChildProcess::start(
        io.get_executor(),
        {.program = "/bin/sh", .args = {"-c", "echo $PPID"}, .end_with_parent = true});
    ASSERT_TRUE(output.has_value());
    std::string text;
    boost::system::error_code ec;
    asio::read_until(output->stdout_pipe(), asio::dynamic_buffer(text), '\n', ec);
    EXPECT_EQ(text, std::to_string(::getpid()) + "\n");
    EXPECT_EQ(output->wait(), (ChildExit{.code = 0}));
}
}  // namespace process_tree_test
