/*
 * Checks how arguments become an action, first through the parser alone and then by running the
 * built program in a shell. The second test also watches the exit status, both output streams and
 * the folders the program might write to, since a correct parse does not show that the program
 * stops before it creates anything.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "main/startup.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace command_line_test {

using namespace ombrix::app;
namespace fs = std::filesystem;

namespace {

TEST(CommandLineTest, OptionsAreNeverTakenForAVault) {
    // Help wins over version, version over an unknown option, and that over running. Only a usage
    // error names an option, and it is the first unknown one: "-x" out of "-x -y". A lone "-"
    // counts as an option too.
    struct Case {
        std::vector<std::string> args;
        CommandLineAction action;
        std::string unknown;
    } cases[] = {
        {{"ombrix"}, CommandLineAction::Run, ""},
        {{"ombrix", "notes"}, CommandLineAction::Run, ""},
        {{"ombrix", "notes", "extra"}, CommandLineAction::Run, ""},
        {{"ombrix", "--help"}, CommandLineAction::PrintHelp, ""},
        {{"ombrix", "notes", "--help"}, CommandLineAction::PrintHelp, ""},
        {{"ombrix", "--version"}, CommandLineAction::PrintVersion, ""},
        {{"ombrix", "--version", "--help"}, CommandLineAction::PrintHelp, ""},
        {{"ombrix", "--bogus", "--version"}, CommandLineAction::PrintVersion, ""},
        {{"ombrix", "--bogus"}, CommandLineAction::UsageError, "--bogus"},
        {{"ombrix", "-h"}, CommandLineAction::UsageError, "-h"},
        {{"ombrix", "notes", "-x", "-y"}, CommandLineAction::UsageError, "-x"},
        {{"ombrix", "-"}, CommandLineAction::UsageError, "-"},
    };
    for (const auto& c : cases) {
        CommandLine parsed = parse_command_line(c.args);
        EXPECT_EQ(parsed.action, c.action) << c.args.back();
        EXPECT_EQ(parsed.unknown_option, c.unknown) << c.args.back();
    }
}

// A file that cannot be opened reads as an empty string.
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The iterator throws if the folder does not exist, so the test creates its folders first.
std::vector<fs::path> entries_under(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) out.push_back(e.path());
    return out;
}

// Starts the real program with HOME and the working folder inside a
// temporary folder, so that anything it creates shows up there.
TEST(CommandLineTest, TheProgramAnswersAndCreatesNothing) {
    ombrix::testing::TempFolder dir;
    const fs::path home = dir.path() / "home";
    const fs::path work = dir.path() / "work";
    // Lies beside home and work, because the redirected output files would otherwise count as
    // something the program created.
    const fs::path out = dir.path() / "out";
    fs::create_directories(home);
    fs::create_directories(work);
    fs::create_directories(out);

    struct Case {
        std::string arg;
        int status;
        std::string stdout_start;
        std::string stderr_start;
    } cases[] = {
        {"--help", 0, "Usage: ombrix [VAULT]", ""},
        {"--version", 0, "ombrix ", ""},
        {"--bogus", 2, "", "ombrix: unknown option \"--bogus\"\nUsage: ombrix [VAULT]"},
    };
    for (const auto& c : cases) {
        // The quotes keep paths with spaces whole. XDG_CONFIG_HOME is set as well, since a value
        // inherited from the session could lead the program out of the temporary home.
        const std::string command =
            "cd '" + work.string() + "' && HOME='" + home.string() + "' XDG_CONFIG_HOME='" +
            home.string() + "/.config' '" + OMBRIX_PROGRAM + "' " + c.arg + " >'" +
            (out / "stdout").string() + "' 2>'" + (out / "stderr").string() + "'";
        int raw = std::system(command.c_str());
        // std::system returns a wait status, not the exit code, and WEXITSTATUS has a meaning only
        // after a normal exit.
        ASSERT_TRUE(WIFEXITED(raw)) << c.arg;
        EXPECT_EQ(WEXITSTATUS(raw), c.status) << c.arg;
        std::string printed = read_all(out / "stdout");
        std::string errors = read_all(out / "stderr");
        EXPECT_TRUE(printed.starts_with(c.stdout_start)) << c.arg << ": " << printed;
        // Every string starts with the empty string, so a stream expected to stay silent needs its
        // own comparison.
        if (c.stdout_start.empty()) {
            EXPECT_EQ(printed, "") << c.arg;
        }
        EXPECT_TRUE(errors.starts_with(c.stderr_start)) << c.arg << ": " << errors;
        if (c.stderr_start.empty()) {
            EXPECT_EQ(errors, "") << c.arg;
        }
        // No vault folder, no global state, no recent vault.
        EXPECT_TRUE(entries_under(work).empty()) << c.arg;
        EXPECT_TRUE(entries_under(home).empty()) << c.arg;
    }
}

}  // namespace
}  // namespace command_line_test
