/*
 * Checks how detect_git_branch finds the name to show for a folder from its .git entry. The tests
 * write small folder trees by hand and run no git: .git is either a folder holding HEAD or a file
 * whose gitdir line names the real folder. A missing entry, invalid text, a FIFO or an oversized
 * HEAD gives no value.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "ombrix/terminal/git_branch.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace git_branch_test {

using ombrix::terminal::detect_git_branch;
namespace fs = std::filesystem;

// Text without the refs/heads/ prefix is cut to its first seven bytes, so the other ref yields
// "ref: re" and the shorter abc yields nothing. In abcde中文 the cut falls inside the three-byte 中
// and backs up to abcde.
TEST(GitBranchTest, HeadFileTable) {
    struct Case {
        const char* name;
        std::string head;
        std::optional<std::string> expected;
    } cases[] = {
        {"branch", "ref: refs/heads/main\n", "main"},
        {"slash in branch", "ref: refs/heads/feature/x-1\n", "feature/x-1"},
        {"empty branch name", "ref: refs/heads/\n", ""},
        {"detached", "0123456789abcdef0123456789abcdef01234567\n", "0123456"},
        {"other ref", "ref: refs/remotes/origin/main", "ref: re"},
        {"short", "abc\n", std::nullopt},
        {"blank", "  \n", std::nullopt},
        {"cut inside a character", "abcde中文", "abcde"},
        {"not UTF-8", "ref: refs/heads/\xff", std::nullopt},
    };
    for (const auto& c : cases) {
        ombrix::testing::TempFolder tmp;
        tmp.write(".git/HEAD", c.head);
        EXPECT_EQ(detect_git_branch(tmp.path()), c.expected) << c.name;
    }
}

TEST(GitBranchTest, GitFilePointsToTheRealFolder) {
    ombrix::testing::TempFolder tmp;
    fs::path vault = tmp.path() / "vault";
    fs::create_directories(vault);
    tmp.write("repo/worktrees/w/HEAD", "ref: refs/heads/linked\n");
    // A relative gitdir resolves against the folder holding the .git file, here
    // vault/../repo/worktrees/w, not against the working directory.
    tmp.write("vault/.git", "gitdir: ../repo/worktrees/w\n");
    EXPECT_EQ(detect_git_branch(vault), "linked");
    tmp.write("vault/.git", "gitdir: " + (tmp.path() / "repo/worktrees/w").string() + "\n");
    EXPECT_EQ(detect_git_branch(vault), "linked");
    tmp.write("vault/.git", "no gitdir here\n");
    EXPECT_EQ(detect_git_branch(vault), std::nullopt);
}

TEST(GitBranchTest, NothingWithoutGitOrWithOddFiles) {
    ombrix::testing::TempFolder tmp;
    EXPECT_EQ(detect_git_branch(tmp.path()), std::nullopt);
    // A FIFO as HEAD must not block.
    fs::create_directories(tmp.path() / ".git");
    // Without the assert, a failed mkfifo would leave HEAD merely missing and the next check would
    // pass for the wrong reason.
    ASSERT_EQ(::mkfifo((tmp.path() / ".git/HEAD").c_str(), 0600), 0);
    EXPECT_EQ(detect_git_branch(tmp.path()), std::nullopt);
    // A huge HEAD is not git's.
    ombrix::testing::TempFolder big;
    // The prefix is valid, so only the size, 100,016 bytes, can be the reason to refuse it.
    big.write(".git/HEAD", "ref: refs/heads/" + std::string(100000, 'x'));
    EXPECT_EQ(detect_git_branch(big.path()), std::nullopt);
}
}  // namespace git_branch_test
