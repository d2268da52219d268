/*
 * Checks which arguments reach the outside program when a login opens a web link or runs a command
 * in a terminal. The fixture puts recording scripts ahead of the real programs on PATH; a test
 * calls the launcher, then waits for the script's file and compares it. PATH and TERMINAL belong
 * to the whole process, so the destructor puts PATH back and removes TERMINAL after each test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "agent_fixture.hpp"
#include "ombrix/agent/login_launch.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::agent::login_launch_test {
namespace {

namespace fs = std::filesystem;

// Puts fake "xdg-open" and terminal programs first on PATH; each writes its
// arguments, one per line, to a file named after it.
class LoginLaunch : public ::testing::Test {
protected:
    LoginLaunch() {
        bin = temp.path() / "bin";
        for (const char* name : {"xdg-open", "my-term"}) {
            auto script =
                temp.write(fs::path("bin") / name,
                           "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                               (temp.path() / name).string() + ".tmp\"\nmv \"" +
                               (temp.path() / name).string() + ".tmp\" \"" +
                               (temp.path() / name).string() + "\"\n");
            ::chmod(script.c_str(), 0755);
        }
        // Copied into a string because setenv may invalidate the pointer that getenv returned.
        old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
    }
    ~LoginLaunch() override {
        setenv("PATH", old_path.c_str(), 1);
        unsetenv("TERMINAL");
    }

    // What the fake program `name` wrote once it has run (`kGiveUp` at
    // most): it writes its file whole, by renaming.
    std::string wait_for(const char* name) {
        const auto deadline = std::chrono::steady_clock::now() + testing::kGiveUp;
        while (!fs::exists(temp.path() / name) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return temp.read(name);
    }

    ombrix::testing::TempFolder temp;
    fs::path bin;
    std::string old_path;
};

TEST_F(LoginLaunch, OpensOnlyWebLinksAsOneArgument) {
    EXPECT_EQ(open_browser_url("file:///etc/passwd").error(), "仅支持打开 http/https 链接");
    EXPECT_EQ(open_browser_url("--help https://x").error(), "仅支持打开 http/https 链接");
    // Outer spaces are trimmed, the inner space and semicolon stay; a split at the space would
    // give two output lines.
    ASSERT_TRUE(open_browser_url("  https://login.example/a b;c  "));
    EXPECT_EQ(wait_for("xdg-open"), "https://login.example/a b;c\n");
}

TEST_F(LoginLaunch, TerminalLoginRunsTheConfirmedArgv) {
    setenv("TERMINAL", "my-term", 1);
    ASSERT_TRUE(start_terminal_login({"agent-cli", "login", "$(rm -rf ~)"}));
    // A shell would have expanded $(...), so the literal text shows that the argument arrived as
    // it was given.
    EXPECT_EQ(wait_for("my-term"), "-e\nagent-cli\nlogin\n$(rm -rf ~)\n");
    EXPECT_EQ(start_terminal_login({}).error(), "登录命令为空");
    setenv("TERMINAL", "no-such-terminal-here", 1);
    // With only bin on PATH, a terminal installed on the machine can't be found instead.
    setenv("PATH", bin.string().c_str(), 1);
    EXPECT_TRUE(start_terminal_login({"x"}).error().starts_with("无法启动终端: "));
}

}  // namespace
}  // namespace ombrix::agent::login_launch_test
