/*
 * Checks path helpers for prefixes, quoting, name parts and plain names with made-up paths, and
 * confinement to a root with real folders. The confinement tests need the disk because a symbolic
 * link shows where it leads only when it is followed. Their fixture builds a fresh tree before
 * each test and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ombrix/core/path.hpp"

namespace path_test {

namespace fs = std::filesystem;
using namespace ombrix::core;

// Whole components are compared: "/a/bc" begins with the text "/a/b" but does not lie under it. A
// path counts as its own prefix.
TEST(PathTest, PrefixIsComponentWise) {
    struct Case {
        const char* path;
        const char* prefix;
        bool expected;
    } cases[] = {
        {"/a/b/c.md", "/a/b", true}, {"/a/bc", "/a/b", false},      {"/a/b", "/a/b/", true},
        {"/a/b/", "/a/b", true},     {"/a/./b/c", "/a/b", true},    {"a/b", "/a/b", false},
        {"/a/b", "/a/b/c", false},   {"notes/a.md", "notes", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path_starts_with(c.path, c.prefix), c.expected) << c.path << " vs " << c.prefix;
    }
}

TEST(PathTest, StripPrefixLeavesRelativeRest) {
    EXPECT_EQ(strip_path_prefix("/v/notes/a.md", "/v"), fs::path("notes/a.md"));
    // Stripping a path from itself succeeds with an empty path, which callers must tell apart from
    // the nullopt of a mismatch.
    EXPECT_EQ(strip_path_prefix("/v", "/v"), fs::path());
    EXPECT_FALSE(strip_path_prefix("/w/a.md", "/v").has_value());
}

TEST(PathTest, QuotedFormEscapesSpecialCharacters) {
    EXPECT_EQ(quoted_path("/v/a.md"), "\"/v/a.md\"");
    EXPECT_EQ(quoted_path("/v/say \"hi\".md"), "\"/v/say \\\"hi\\\".md\"");
    EXPECT_EQ(quoted_path("/v/back\\slash\nx"), "\"/v/back\\\\slash\\nx\"");
    EXPECT_EQ(quoted_path("/v/笔记.md"), "\"/v/笔记.md\"");
    // A byte that is not valid UTF-8 is written as a visible \xff escape, while valid non-ASCII
    // characters stay readable.
    EXPECT_EQ(quoted_path(std::string("/v/\xff.md")), "\"/v/\\xff.md\"");
}

// An empty extension and a missing one differ: "name." has the first, "README" the second. Only
// the last dot splits, and a leading dot belongs to the stem.
TEST(PathTest, ExtensionAndStemRules) {
    struct Case {
        const char* path;
        std::optional<std::string> ext;
        std::optional<std::string> stem;
    } cases[] = {
        {"a.md", "md", "a"},
        {"dir/archive.tar.gz", "gz", "archive.tar"},
        {".hidden", std::nullopt, ".hidden"},
        {"name.", "", "name"},
        {"README", std::nullopt, "README"},
        {"/", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(file_extension(c.path), c.ext) << c.path;
        EXPECT_EQ(file_stem(c.path), c.stem) << c.path;
    }
}

class ConfineTest : public ::testing::Test {
protected:
    void SetUp() override {
        base =
            fs::temp_directory_path() /
            ("ombrix-confine-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that ended before TearDown may have left under the same name.
        fs::remove_all(base);
        root = base / "vault";
        fs::create_directories(root / "notes");
        fs::create_directories(base / "outside");
    }
    void TearDown() override { fs::remove_all(base); }
    fs::path base, root;
};

TEST_F(ConfineTest, AcceptsPathsInsideTheRoot) {
    EXPECT_EQ(confine_to_root(root, "notes/a.md").value(), root / "notes/a.md");
    // A ".." is accepted as long as the resolved path stays inside, and the result comes back
    // without it.
    EXPECT_EQ(confine_to_root(root, "notes/../b.md").value(), root / "b.md");
    // Absolute paths are accepted too, and neither the file nor its parent folders need to exist.
    EXPECT_EQ(confine_to_root(root, root / "new/deep/c.md").value(), root / "new/deep/c.md");
}

TEST_F(ConfineTest, RefusesEscapes) {
    EXPECT_FALSE(confine_to_root(root, "../outside/x.md").has_value());
    // The first ".." leads back to the root and the second leaves it.
    EXPECT_FALSE(confine_to_root(root, "notes/../../x.md").has_value());
    EXPECT_FALSE(confine_to_root(root, base / "outside/x.md").has_value());
    EXPECT_FALSE(confine_to_root(root, "/etc/passwd").has_value());
}

TEST_F(ConfineTest, RefusesSymbolicLinksThatLeaveTheRoot) {
    // The path tested below has no "..", so its text alone looks harmless; only following the link
    // leads to the sibling folder.
    fs::create_directory_symlink(base / "outside", root / "link");
    auto result = confine_to_root(root, "link/secret.md");
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().message().find("symbolic link"), std::string::npos);
}

// Dots are refused only when they are the whole name, so "..x" passes. The case with a zero byte
// gives its length, since a view built from the bare literal would end at "a".
TEST(PathTest, PlainFileNames) {
    struct Case {
        std::string_view name;
        bool plain;
    };
    const Case cases[] = {
        {"gtd_workflow", true},
        {"js:notes", true},
        {".hidden", true},
        {"..x", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"/etc/passwd", false},
        {"../x", false},
        {std::string_view("a\0b", 3), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ombrix::core::is_plain_file_name(c.name), c.plain) << c.name;
    }
}
}  // namespace path_test
