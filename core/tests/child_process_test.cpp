/*
 * Starts real programs through ChildProcess and checks their output, exit status, signals,
 * inherited state and clean-up, then checks the path and shell lookups with plain tables. Most
 * process tests start a child on a local io_context, queue pipe reads and a wait, and then run the
 * context until nothing is pending. Handlers write into locals by reference, so those locals have
 * to outlive the run. The tests need a POSIX system with /proc and the usual shell tools.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

#include "ombrix/core/child_process.hpp"
#include "ombrix/testing/process_watch.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace child_process_test {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using namespace ombrix::core;

namespace {

// Everything a child wrote on one pipe, read on the context.
struct Collected {
    std::string bytes;
    bool done = false;
};

// Queues a read that goes on until the pipe fails or closes. The error is ignored because end of
// file is the normal way for it to finish. Nothing is read until the context runs, and both `pipe`
// and `out` must stay alive until then.
void collect(asio::readable_pipe& pipe, Collected& out) {
    asio::async_read(pipe, asio::dynamic_buffer(out.bytes),
                     [&out](boost::system::error_code, size_t) { out.done = true; });
}

struct RunResult {
    std::string out;
    std::string err;
    ChildExit exit;
};

// Runs a child to its end and returns everything it wrote. Both pipes are read while the wait is
// pending, so a child that fills one pipe cannot block for want of a reader. `io.run()` returns
// once both reads and the wait have completed.
RunResult run_to_end(ChildOptions options) {
    asio::io_context io;
    auto child = ChildProcess::start(io.get_executor(), options);
    EXPECT_TRUE(child.has_value()) << child.error().full_message();
    // The fatal ASSERT macros need a function returning void, so a failed start is recorded above
    // and an empty result returned here.
    if (!child) return {};
    Collected out, err;
    collect(child->stdout_pipe(), out);
    collect(child->stderr_pipe(), err);
    ChildExit exit;
    child->async_wait([&](boost::system::error_code, ChildExit e) { exit = e; });
    io.run();
    return {out.bytes, err.bytes, exit};
}

}  // namespace

TEST(ChildProcessTest, PipesBothStreamsAndReportsExitCode) {
    RunResult r = run_to_end(
        {.program = "/bin/sh", .args = {"-c", "printf 'out\\n'; printf 'err\\n' >&2; exit 3"}});
    EXPECT_EQ(r.out, "out\n");
    EXPECT_EQ(r.err, "err\n");
    EXPECT_EQ(r.exit, (ChildExit{.code = 3}));
}

TEST(ChildProcessTest, ArgumentsAreNeverInterpretedByAShell) {
    // printf repeats its format for each argument, so three arguments give three pieces ending in
    // `|`. A shell would have expanded `$HOME`, split the command at `;` and replaced `*` with
    // file names.
    RunResult r = run_to_end({.program = "printf", .args = {"%s|", "a b", "$HOME;ls", "*"}});
    EXPECT_EQ(r.out, "a b|$HOME;ls|*|");
    EXPECT_EQ(r.exit.code, 0);
}

TEST(ChildProcessTest, StartFailuresAreErrorsWithTheSystemText) {
    ombrix::testing::TempFolder tmp;
    asio::io_context io;
    auto missing = ChildProcess::start(io.get_executor(), {.program = "ombrix-no-such-program"});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().code(), std::errc::no_such_file_or_directory);
    EXPECT_NE(missing.error().full_message().find("No such file or directory"), std::string::npos);

    // The program exists here, so the error can only come from the missing working folder.
    auto bad_dir = ChildProcess::start(
        io.get_executor(), {.program = "/bin/true", .working_dir = tmp.path() / "missing"});
    ASSERT_FALSE(bad_dir.has_value());
    EXPECT_EQ(bad_dir.error().code(), std::errc::no_such_file_or_directory);

    // write() creates the file without execute permission, which is what makes the start fail.
    fs::path not_exec = tmp.write("script.sh", "#!/bin/sh\necho hi\n");
    auto denied = ChildProcess::start(io.get_executor(), {.program = not_exec.string()});
    ASSERT_FALSE(denied.has_value());
    EXPECT_EQ(denied.error().code(), std::errc::permission_denied);
}

TEST(ChildProcessTest, WorkingFolderEnvironmentAndStdin) {
    ombrix::testing::TempFolder tmp;
    asio::io_context io;
    auto child = ChildProcess::start(io.get_executor(),
                                     {.program = "/bin/sh",
                                      .args = {"-c", "pwd; echo \"$OMBRIX_TEST_VAR\"; cat"},
                                      .working_dir = tmp.path(),
                                      .env = {{"OMBRIX_TEST_VAR", "value with spaces"}},
                                      .stdin_mode = ChildInput::Pipe});
    ASSERT_TRUE(child.has_value()) << child.error().full_message();
    Collected out;
    collect(child->stdout_pipe(), out);
    // Closing stdin after the write gives `cat` its end of input. Without it `cat` would keep
    // waiting, stdout would stay open and `io.run()` would not return. The buffer points at a
    // string literal, so it stays valid for the whole write.
    asio::async_write(child->stdin_pipe(), asio::buffer(std::string_view("from stdin\n")),
                      [&](boost::system::error_code, size_t) { child->stdin_pipe().close(); });
    ChildExit exit;
    child->async_wait([&](boost::system::error_code, ChildExit e) { exit = e; });
    io.run();
    // The expected folder is resolved first, so the comparison also holds where the temporary
    // directory is reached through a link.
    EXPECT_EQ(out.bytes, fs::canonical(tmp.path()).string() + "\nvalue with spaces\nfrom stdin\n");
    EXPECT_EQ(exit.code, 0);
}

TEST(ChildProcessTest, OnlyTheStandardStreamsAreInherited) {
    // A descriptor this process holds open without close-on-exec.
    int leaked = ::fcntl(STDERR_FILENO, F_DUPFD, 100);
    // F_DUPFD picks the lowest free descriptor from 100 up and leaves close-on-exec off, so a
    // plain exec would pass it on. The high number keeps it apart from descriptors the shell opens
    // itself.
    ASSERT_GE(leaked, 100);
    std::string probe = "if [ -e /proc/self/fd/" + std::to_string(leaked) +
                        " ]; then echo inherited; else echo closed; fi";
    RunResult r = run_to_end({.program = "/bin/sh", .args = {"-c", probe}});
    ::close(leaked);
    EXPECT_EQ(r.out, "closed\n");
    EXPECT_EQ(r.exit.code, 0);
}

TEST(ChildProcessTest, NullStdinEndsAtOnce) {
    // No stdin mode is given, so this checks the default: `cat` has to see end of input
    // immediately, or the run would not finish.
    RunResult r = run_to_end({.program = "/bin/cat"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exit.code, 0);
}

TEST(ChildProcessTest, ChildGetsDefaultSignalsEvenWhenTheParentIgnoresSigpipe) {
    struct sigaction ignore {
    }, old{};
    // An ignored signal stays ignored across exec, so the child would inherit this unless its
    // start resets it. The disposition belongs to the whole process, which is why the old one is
    // put back after the run.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);
    // `yes` dies of SIGPIPE quietly once `head` has gone; with SIGPIPE
    // ignored it would report a write error instead.
    RunResult r = run_to_end({.program = "/bin/sh", .args = {"-c", "yes | head -c 5"}});
    ::sigaction(SIGPIPE, &old, nullptr);
    // `yes` writes "y\n" repeatedly, and its first five bytes are y, newline, y, newline, y.
    EXPECT_EQ(r.out, "y\ny\ny");
    EXPECT_EQ(r.err, "");
}

TEST(ChildProcessTest, KillTreeEndsGrandchildren) {
    asio::io_context io;
    auto child = ChildProcess::start(io.get_executor(), {.program = "/bin/sh",
                                                         .args = {"-c",
                                                                  "sleep 100 & sleep 100 & "
                                                                  "echo started; wait"}});
    ASSERT_TRUE(child.has_value());
    pid_t group = child->pid();
    // The child leads its own process group, so its pid also serves as the group id in the checks
    // below.
    EXPECT_EQ(::getpgid(group), group);
    // Wait until both sleeps exist before killing.
    std::string line;
    // The shell echoes only after it has forked both background jobs, so this blocking read
    // returns when they exist.
    asio::read_until(child->stdout_pipe(), asio::dynamic_buffer(line), '\n');
    // Three members: the shell and its two sleeps.
    EXPECT_GE(ombrix::testing::live_group_members(group).size(), 3u);
    child->kill_tree();
    ChildExit exit = child->wait();
    EXPECT_EQ(exit, (ChildExit{.signal = SIGKILL}));
    // The sleeps died with the shell (their zombies belong to init).
    EXPECT_TRUE(ombrix::testing::group_ended(group));
}

TEST(ChildProcessTest, DroppingAChildKillsAndReapsItsGroup) {
    pid_t group = 0;
    {
        // The scope ends the child's lifetime: `child` is declared after `io`, so it is destroyed
        // first, while its context still exists.
        asio::io_context io;
        auto child = ChildProcess::start(
            io.get_executor(), {.program = "/bin/sh", .args = {"-c", "sleep 100 & wait"}});
        ASSERT_TRUE(child.has_value());
        group = child->pid();
    }
    EXPECT_TRUE(ombrix::testing::group_ended(group));
    // Reaped, by the drop itself or, when it had not ended yet, by the
    // orphan reaper: no zombie of ours stays behind.
    reap_orphans();
    // -1 means this process has no such child any more. A zombie would return its pid here, and a
    // child still running would return 0.
    EXPECT_EQ(::waitpid(group, nullptr, WNOHANG), -1);
}

TEST(ChildProcessTest, WaitCanBeCancelledAndResumed) {
    asio::io_context io;
    auto child = ChildProcess::start(io.get_executor(), {.program = "/bin/sleep", .args = {"100"}});
    ASSERT_TRUE(child.has_value());
    boost::system::error_code first;
    asio::cancellation_signal cancel;
    child->async_wait(asio::bind_cancellation_slot(
        cancel.slot(), [&](boost::system::error_code ec, ChildExit) { first = ec; }));
    // Runs whatever is ready without blocking, so the wait is under way before it is cancelled.
    io.poll();
    // Cancelling the wait (as an `||` of awaitables does) leaves the child.
    cancel.emit(asio::cancellation_type::terminal);
    io.poll();
    EXPECT_EQ(first, asio::error::operation_aborted);
    EXPECT_FALSE(child->reaped());
    // Signal 0 delivers nothing and only checks that the process exists.
    EXPECT_EQ(::kill(child->pid(), 0), 0);

    ChildExit exit;
    boost::system::error_code second;
    child->async_wait([&](boost::system::error_code ec, ChildExit e) {
        second = ec;
        exit = e;
    });
    child->kill_tree();
    // The cancelled wait was the last pending work, so the poll above can leave the context
    // stopped, and run() would then return without handling the second wait.
    io.restart();
    io.run();
    EXPECT_FALSE(second) << second.message();
    EXPECT_EQ(exit, (ChildExit{.signal = SIGKILL}));
}

// Many children ending at once while another thread reaps this process's
// orphans: every wait completes with its child's own exit, whether it began
// before the child ended or after, and never inside the call that began it.
// Each wait has a one-second watchdog armed right after it, as a download's
// run does: a completion that came before the watchdog was armed leaves it
// running, which is how a finished download once waited for its watchdog.
TEST(ChildProcessTest, WaitsEndWhileAnotherThreadReapsOrphans) {
    constexpr int kRuns = 12;
    constexpr int kChildren = 8;
    std::atomic<bool> stop{false};
    std::jthread reaper([&] {
        while (!stop.load()) {
            reap_orphans();
            ::sched_yield();
        }
    });
    // Stops after the first failing run, so one fault is not reported again by later runs.
    for (int run = 0; run < kRuns && !HasFailure(); ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        asio::io_context io;
        std::vector<ChildProcess> children;
        std::vector<pid_t> pids;
        for (int i = 0; i < kChildren; ++i) {
            // Each child blocks in `read` until its input closes, then exits with its own code:
            // child 3 exits with 13. A status delivered to the wrong wait therefore shows up as a
            // mismatch.
            auto child = ChildProcess::start(
                io.get_executor(), {.program = "/bin/sh",
                                    .args = {"-c", "read line; exit " + std::to_string(10 + i)},
                                    .stdin_mode = ChildInput::Pipe,
                                    .stdout_mode = ChildOutput::Null,
                                    .stderr_mode = ChildOutput::Null});
            ASSERT_TRUE(child.has_value()) << child.error().full_message();
            pids.push_back(child->pid());
            children.push_back(std::move(*child));
        }
        struct Wait {
            // Empty until the completion arrives, which keeps a missing completion distinct from a
            // default exit.
            std::optional<ChildExit> exit;
            bool in_call = false;  // async_wait has not returned yet
            bool inside_call = false;
            bool watchdog_fired = false;
            std::unique_ptr<asio::steady_timer> watchdog;
        };
        // Sized once and not grown afterwards, because the handlers keep references to its
        // elements.
        std::vector<Wait> waits(kChildren);
        auto begin_wait = [&](int i) {
            Wait& wait = waits[static_cast<size_t>(i)];
            wait.in_call = true;
            children[static_cast<size_t>(i)].async_wait(
                [&wait](boost::system::error_code ec, ChildExit exit) {
                    EXPECT_FALSE(ec) << ec.message();
                    wait.exit = exit;
                    // Still true only if the handler runs before async_wait has returned, which is
                    // the case this test forbids.
                    wait.inside_call = wait.in_call;
                    // The timer is missing only when the completion comes before arm_watchdog.
                    // Nothing then cancels the timer armed later, so it fires and fails the test.
                    if (wait.watchdog) wait.watchdog->cancel();
                });
            wait.in_call = false;
        };
        // The second is counted from the moment every child has ended.
        auto arm_watchdog = [&](int i) {
            Wait& wait = waits[static_cast<size_t>(i)];
            wait.watchdog = std::make_unique<asio::steady_timer>(io, std::chrono::seconds(1));
            wait.watchdog->async_wait([&wait](boost::system::error_code ec) {
                // A cancelled timer completes with an error, so no error means the full second
                // went by.
                if (!ec) wait.watchdog_fired = true;
            });
        };
        // Half the waits begin while the children still run.
        for (int i = 1; i < kChildren; i += 2) begin_wait(i);
        // End of input lets all the children exit at nearly the same time, while the reaper thread
        // is busy.
        for (auto& child : children) child.stdin_pipe().close();
        ASSERT_TRUE(ombrix::testing::all_ended(pids, ombrix::testing::kEndBound))
            << "the children did not end after their input closed";
        for (int i = 1; i < kChildren; i += 2) arm_watchdog(i);
        // The other half after they ended, each watchdog right after its
        // wait began.
        for (int i = 0; i < kChildren; i += 2) {
            begin_wait(i);
            arm_watchdog(i);
        }
        // Returns when every wait has completed and every timer has fired or been cancelled.
        io.run();
        for (int i = 0; i < kChildren; ++i) {
            const Wait& wait = waits[static_cast<size_t>(i)];
            EXPECT_FALSE(wait.watchdog_fired) << "child " << i << ": no completion within a second";
            EXPECT_FALSE(wait.inside_call) << "child " << i << ": completed inside async_wait";
            // An empty optional equals no exit, so a wait that never completed fails here too.
            EXPECT_EQ(wait.exit, (ChildExit{.code = 10 + i})) << "child " << i;
        }
    }
    stop = true;
}

TEST(ChildPathTest, EnrichedPathTable) {
    // The order is fixed: /usr/local/bin, then three folders below the home, then the inherited
    // path. An empty home or path counts as absent, so no empty entry or bare "/.local/bin"
    // appears.
    struct Case {
        std::optional<std::string> home, inherited;
        std::string expected;
    } cases[] = {
        {std::nullopt, std::nullopt, "/usr/local/bin"},
        {"", "", "/usr/local/bin"},
        {"/home/u", std::nullopt,
         "/usr/local/bin:/home/u/.local/bin:/home/u/.npm-global/bin:/home/u/.cargo/bin"},
        {std::nullopt, "/usr/bin:/bin", "/usr/local/bin:/usr/bin:/bin"},
        {"/h", "/bin", "/usr/local/bin:/h/.local/bin:/h/.npm-global/bin:/h/.cargo/bin:/bin"},
    };
    for (const auto& c : cases) EXPECT_EQ(enriched_path(c.home, c.inherited), c.expected);
}

TEST(ChildPathTest, UserShellTable) {
    // The first argument wins, then the second, then /bin/sh. Empty values are passed over, and so
    // is "/bin/\xff", whose last byte can't occur in valid UTF-8.
    struct Case {
        std::optional<std::string> shell, passwd;
        std::string expected;
    } cases[] = {
        {"/bin/bash", "/bin/zsh", "/bin/bash"},
        {std::nullopt, "/bin/zsh", "/bin/zsh"},
        {"", "/bin/zsh", "/bin/zsh"},
        {"/bin/\xff", "/bin/zsh", "/bin/zsh"},
        {std::nullopt, std::nullopt, "/bin/sh"},
        {std::nullopt, "", "/bin/sh"},
    };
    for (const auto& c : cases) EXPECT_EQ(user_shell(c.shell, c.passwd), c.expected);
}

TEST(ChildPathTest, FindProgramSkipsFoldersAndNonExecutables) {
    ombrix::testing::TempFolder tmp;
    // Three candidates in search order: a folder named `tool`, a file without execute permission,
    // and an executable one. Only the third may be returned, so the search has to go on past the
    // first two.
    fs::create_directories(tmp.path() / "a" / "tool");
    tmp.write("b/tool", "#!/bin/sh\n");
    fs::path good = tmp.write("c/tool", "#!/bin/sh\n");
    fs::permissions(good, fs::perms::owner_all);
    std::string path = (tmp.path() / "a").string() + ":" + (tmp.path() / "b").string() + ":" +
                       (tmp.path() / "c").string();
    EXPECT_EQ(find_program("tool", path), good);
    EXPECT_EQ(find_program("missing", path), std::nullopt);
    // A name containing a slash is returned as given, without a search and without having to
    // exist.
    EXPECT_EQ(find_program("./x/y", ""), fs::path("./x/y"));
    EXPECT_EQ(find_program("", path), std::nullopt);
}
}  // namespace child_process_test
