// Reading and writing files that are not what they seem: pipes, links,
// huge or deeply nested documents, interrupted writes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ombrix/core/exclusive_write.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/temp_file.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::core::hardening_io_test {
namespace {

namespace fs = std::filesystem;
using ombrix::testing::TempFolder;

// Opening a pipe for reading normally waits for a writer, and none ever comes here, so each helper
// has to notice the file type without such a wait.
TEST(SpecialFilesIo, PipesAreRefusedWithoutBlocking) {
    // The alarm belongs to the whole process, which is why the test clears it at the end: it would
    // otherwise strike during a later test.
    alarm(30);  // a hang fails the run instead of stalling it
    TempFolder dir;
    fs::path pipe = dir.path() / "pipe.md";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto read = read_file_bytes(pipe);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message(), "not a regular file");
    EXPECT_FALSE(read_file_utf8(pipe));
    EXPECT_FALSE(file_is_valid_utf8(pipe));
    EXPECT_FALSE(copy_file_atomic(pipe, dir.path() / "copy"));
    // A folder is not a regular file either, but it keeps its own error code so that callers can
    // tell the two apart.
    auto folder = read_file_bytes(dir.path());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().code(), std::errc::is_a_directory);
    alarm(0);
}

TEST(TempFiles, NamesAreShortFixedAndRecognised) {
    TempFolder dir;
    // The call hands over an open descriptor together with the path, and the caller has to close
    // it.
    auto made = create_temp_file(dir.path());
    ASSERT_TRUE(made);
    ::close(made->fd);
    std::string name = made->path.filename().string();
    EXPECT_EQ(name.size(), kTempFilePrefix.size() + 6);
    EXPECT_TRUE(is_temp_file_name(name));
    // In turn: too few characters after the prefix, too many, an underscore among the six, no
    // leading dot, and a different naming pattern.
    for (const char* other : {".~ombrix-abc", ".~ombrix-abcdefg", ".~ombrix-ab_def",
                              "~ombrix-abcdef", ".x.md.1234abcd.tmp"}) {
        EXPECT_FALSE(is_temp_file_name(other)) << other;
    }
}

// Renaming a finished file over the link's own name would turn the link into a plain file and
// leave the target old, so the write has to land at the place the link points to.
TEST(AtomicWrites, ALinkStaysALinkAndItsTargetChanges) {
    TempFolder dir;
    fs::path target = dir.write("real/note.md", "old");
    // A relative target counts from the folder that holds the link, not from the working
    // directory.
    fs::create_symlink("real/note.md", dir.path() / "link.md");
    ASSERT_TRUE(write_file_atomic(dir.path() / "link.md", "new"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.md"));
    EXPECT_EQ(dir.read("real/note.md"), "new");
    // A dangling link gets its target created.
    fs::create_symlink("real/missing.md", dir.path() / "dangling.md");
    ASSERT_TRUE(write_file_atomic(dir.path() / "dangling.md", "made"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "dangling.md"));
    EXPECT_EQ(dir.read("real/missing.md"), "made");
    // The two entries are note.md and missing.md; a leftover temporary file beside the target
    // would be a third.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "real"), fs::directory_iterator()),
              2);
}

// Common file systems allow 255 bytes in a name. A temporary name made by adding to the target's
// name would be too long here.
TEST(AtomicWrites, NamesAtTheFileSystemLimitCanBeWritten) {
    TempFolder dir;
    std::string name(255, 'x');
    ASSERT_TRUE(write_file_atomic(dir.path() / name, "a"));
    // The first write creates the file and this one replaces it; both ways have to cope with the
    // long name.
    ASSERT_TRUE(write_file_atomic(dir.path() / name, "b"));
    EXPECT_EQ(dir.read(name), "b");
    ASSERT_TRUE(write_new_file_atomic(dir.path() / std::string(255, 'y'), "c"));
}

TEST(StreamingUtf8, ChecksAcrossPieceBoundaries) {
    TempFolder dir;
    // Multi-byte characters straddle every 64 KiB boundary at some offset.
    std::string text;
    while (text.size() < 300'000) text += "a文字😀é";
    // One unit is 1 + 3 + 3 + 4 + 2 = 13 bytes, and 65,536 leaves a remainder of 3 when divided by
    // 13. The four boundaries thus fall at offsets 3, 6, 9 and 12 of a unit, which cuts each of
    // the four multi-byte characters once.
    dir.write("good.txt", text);
    EXPECT_EQ(file_is_valid_utf8(dir.path() / "good.txt").value(), true);
    std::string bad = text;
    // This offset lies in the fourth 64 KiB piece, so the check must go on past the pieces that
    // were good.
    bad[200'000] = '\xff';
    dir.write("bad.txt", bad);
    EXPECT_EQ(file_is_valid_utf8(dir.path() / "bad.txt").value(), false);
    std::string cut = text.substr(0, text.size() - 1);  // ends inside "é"
    dir.write("cut.txt", cut);
    // An unfinished character is normal at the end of a piece but an error at the end of the file.
    EXPECT_EQ(file_is_valid_utf8(dir.path() / "cut.txt").value(), false);
    // Bad text is a result of false, whereas a file that cannot be read is an error without a
    // value.
    EXPECT_FALSE(file_is_valid_utf8(dir.path() / "missing.txt"));

    ASSERT_TRUE(copy_file_atomic(dir.path() / "good.txt", dir.path() / "copy.txt"));
    EXPECT_EQ(dir.read("copy.txt"), text);
}

TEST(JsonDepthWhileReading, DeepDocumentsAreRefusedWhereTheyGetTooDeep) {
    struct Case {
        size_t depth;
        size_t limit;
        bool accepted;
    } cases[] = {{512, 512, true}, {513, 512, false}, {3, 2, false}, {2, 2, true}, {1, 0, false}};
    // The limit is inclusive: 512 levels pass at 512 and 513 do not. With a limit of 0 even a
    // single "[]" is refused.
    for (const auto& c : cases) {
        std::string doc = std::string(c.depth, '[') + std::string(c.depth, ']');
        auto read = parse_json_strict(doc, {.max_depth = c.limit});
        EXPECT_EQ(read.has_value(), c.accepted) << c.depth << " / " << c.limit;
        if (!read) {
            EXPECT_EQ(read.error().message(), "Invalid JSON: recursion limit exceeded");
        }
    }
    // Objects count like arrays, and the default limit holds.
    std::string objects;
    for (int i = 0; i < 600; ++i) objects += "{\"a\":";
    objects += '1';
    objects.append(600, '}');
    EXPECT_FALSE(parse_json_strict(objects));
    // Unbalanced: refused at the limit, long before the end of the text.
    std::string opened(50'000'000, '[');
    auto refused = parse_json_strict(opened);
    // The text never closes a bracket, so a reader that ran to its end would complain about the
    // end instead of the depth.
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "Invalid JSON: recursion limit exceeded");
}

TEST(JsonFiles, ReadWhileStreamingWithTheSameRules) {
    TempFolder dir;
    dir.write("ok.json", R"({"a": [1, 2.5], "b": {"c": null}})");
    auto ok = parse_json_file_strict(dir.path() / "ok.json");
    ASSERT_TRUE(ok) << ok.error().message();
    // Reading from the file must give the same document as reading the same text from memory.
    EXPECT_EQ(*ok, *parse_json_strict(R"({"a": [1, 2.5], "b": {"c": null}})"));
    dir.write("dup.json", R"({"a": 1, "a": 2})");
    EXPECT_NE(parse_json_file_strict(dir.path() / "dup.json").error().message().find("duplicate"),
              std::string::npos);
    dir.write("trailing.json", "{} x");
    EXPECT_FALSE(parse_json_file_strict(dir.path() / "trailing.json"));
    dir.write("deep.json", std::string(10'000, '['));
    EXPECT_EQ(parse_json_file_strict(dir.path() / "deep.json").error().message(),
              "Invalid JSON: recursion limit exceeded");
    auto missing = parse_json_file_strict(dir.path() / "missing.json");
    ASSERT_FALSE(missing);
    // The system's error code comes through, so a missing file is not mistaken for bad JSON.
    EXPECT_EQ(missing.error().code(), std::errc::no_such_file_or_directory);
}

// Lays out a vault beside a folder named outside, with links in the vault that lead out, up to the
// parent, to a folder within, and to nothing. The relative targets count from the vault, so
// "../outside" is the sibling folder.
class Confinement : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = base_.path() / "vault";
        fs::create_directories(root_ / "notes");
        fs::create_directories(base_.path() / "outside");
        fs::create_directory_symlink("../outside", root_ / "out");
        fs::create_directory_symlink("..", root_ / "up");
        fs::create_directory_symlink("notes", root_ / "alias");
        fs::create_symlink("../outside/nothing.md", root_ / "dangling.md");
    }
    TempFolder base_;
    fs::path root_;
};

// StayInside follows every link and judges where the path ends. EntryStaysInside follows those on
// the way but takes the last name as it is, so "out" passes while "out/a.md" does not. Lexical
// looks at the spelling alone.
TEST_F(Confinement, EachPolicyOnCraftedPaths) {
    struct Case {
        std::string candidate;
        LinkPolicy links;
        bool accepted;
    } cases[] = {
        {"notes/a.md", LinkPolicy::StayInside, true},
        {"alias/a.md", LinkPolicy::StayInside, true},
        {"out/a.md", LinkPolicy::StayInside, false},
        {"out/a.md", LinkPolicy::EntryStaysInside, false},
        {"out/a.md", LinkPolicy::Lexical, true},
        {"out", LinkPolicy::StayInside, false},
        {"out", LinkPolicy::EntryStaysInside, true},  // the link itself
        {"up/outside/a.md", LinkPolicy::StayInside, false},
        {"up/vault/notes/a.md", LinkPolicy::StayInside, true},
        {"dangling.md", LinkPolicy::StayInside, false},
        {"dangling.md", LinkPolicy::EntryStaysInside, true},
        {"%2e%2e/x.md", LinkPolicy::StayInside, true},
        {"../outside/a.md", LinkPolicy::Lexical, false},
        {std::string("notes/a.md\0/../../..", 20), LinkPolicy::Lexical, false},
        {"", LinkPolicy::StayInside, true},
    };
    // "up/vault/notes/a.md" leaves the root and returns, which is accepted because the end counts.
    // The candidate with a zero byte is built with its length of 20, or the string would stop at
    // that byte.
    for (const auto& c : cases) {
        auto result = confine_to_root(root_, c.candidate, {.links = c.links});
        EXPECT_EQ(result.has_value(), c.accepted)
            << quoted_path(c.candidate) << " policy " << static_cast<int>(c.links);
        if (result) {
            EXPECT_TRUE(path_starts_with(*result, root_)) << *result;
        }
    }
    // Percent signs are not decoded: "%2e%2e" is an ordinary folder name, not a step up.
    EXPECT_EQ(confine_to_root(root_, "%2e%2e/x.md").value(), root_ / "%2e%2e/x.md");
    EXPECT_EQ(confine_to_root(root_, "notes/").value(), root_ / "notes");
}

TEST_F(Confinement, RealLocationFollowsLinksLikeTheSystem) {
    // The temporary folder may itself be reached through a link, so expected paths start from its
    // resolved form.
    const fs::path real_base = fs::canonical(base_.path());
    // Neither x nor y.md exists; names after the last existing folder are kept as written.
    EXPECT_EQ(real_location(root_ / "out/x/y.md"), real_base / "outside/x/y.md");
    EXPECT_EQ(real_location(root_ / "alias/../z.md"), real_base / "vault/z.md");
    EXPECT_EQ(real_location(root_ / "dangling.md"), real_base / "outside/nothing.md");
    // The first "up" leads to the base folder, which has no entry "up", so the second stays as a
    // plain name.
    EXPECT_EQ(real_location(root_ / "up/up"), real_base / "up");
    // A loop of links ends instead of spinning.
    fs::create_symlink("loop-b", root_ / "loop-a");
    fs::create_symlink("loop-a", root_ / "loop-b");
    // Which path comes back for a loop is left open; it just has to return, and not empty.
    EXPECT_FALSE(real_location(root_ / "loop-a").empty());
}

}  // namespace
}  // namespace ombrix::core::hardening_io_test
