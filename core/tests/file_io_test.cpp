/*
 * Exercises the file reading and writing helpers and the UUID generator against the real file
 * system. A file test gets its own folder from fresh_dir, fills it through write_file_atomic, and
 * then compares contents, modes, error kinds or the number of folder entries. The tests share no
 * state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ombrix/core/file_io.hpp"
#include "ombrix/core/uuid.hpp"

namespace file_io_test {

namespace fs = std::filesystem;
using namespace ombrix::core;

namespace {

fs::path fresh_dir(const std::string& name) {
    // The process id keeps two runs at the same time out of each other's folders.
    fs::path dir =
        fs::temp_directory_path() / ("ombrix-fileio-" + name + "-" + std::to_string(::getpid()));
    // A run stopped by a failed ASSERT leaves its folder behind, and process ids come round again,
    // so leftovers go first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace

TEST(FileIoTest, AtomicWriteReplacesContentAndKeepsMode) {
    fs::path dir = fresh_dir("replace");
    fs::path file = dir / "note.md";
    ASSERT_TRUE(write_file_atomic(file, "first").has_value());
    ::chmod(file.c_str(), 0600);
    ASSERT_TRUE(write_file_atomic(file, "second").has_value());
    EXPECT_EQ(read_file_bytes(file).value(), "second");
    struct stat st {};
    ::stat(file.c_str(), &st);
    // The mask drops the file type bits that st_mode also carries, leaving just the permissions to
    // compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

TEST(FileIoTest, FailedWriteLeavesOldFileIntact) {
    // Root could still create entries in a 0500 folder, so the write below would succeed and prove
    // nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    fs::path dir = fresh_dir("readonly");
    fs::path file = dir / "note.md";
    ASSERT_TRUE(write_file_atomic(file, "keep me").has_value());
    ::chmod(dir.c_str(), 0500);
    // Mode 0500 lets the folder be searched but not given new entries. The mode is restored before
    // the first ASSERT, because an early return would otherwise leave a folder that cannot be
    // emptied.
    auto result = write_file_atomic(file, "lost");
    ::chmod(dir.c_str(), 0700);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), ErrorKind::PermissionDenied);
    EXPECT_EQ(read_file_bytes(file).value(), "keep me");
    fs::remove_all(dir);
}

TEST(FileIoTest, AFileTheUserMadeReadOnlyIsRefused) {
    fs::path dir = fresh_dir("refuse");
    struct Case {
        const char* name;
        mode_t mode;
        bool refused;
    } cases[] = {
        {"0644", 0644, false}, {"0600", 0600, false}, {"0444", 0444, true},
        {"0000", 0000, true},  {"0400", 0400, true},  {"0464 (a group may write)", 0464, false},
    };
    for (const Case& c : cases) {
        fs::path file = dir / "note.md";
        ASSERT_TRUE(write_file_atomic(file, "keep me").has_value());
        ::chmod(file.c_str(), c.mode);
        auto checked = refuse_read_only_file(file);
        // The superuser may write where the group may; nobody else may here.
        const bool refused = c.refused || (::geteuid() != 0 && (c.mode & 0200) == 0);
        // The table holds the result for root. For 0464 it says accepted, but 0464 & 0200 is 0, so
        // an ordinary owner expects a refusal; 0644 & 0200 is not 0 and stays accepted for both.
        EXPECT_EQ(!checked.has_value(), refused) << c.name;
        if (!checked) {
            EXPECT_EQ(checked.error().kind(), ErrorKind::PermissionDenied) << c.name;
            EXPECT_NE(checked.error().message().find("read-only"), std::string::npos);
        }
        ::chmod(file.c_str(), 0644);
        // Removing the file lets the next case start from a newly created one instead of
        // inheriting this mode.
        fs::remove(file);
    }
    // A new file may be written where none is.
    EXPECT_TRUE(refuse_read_only_file(dir / "missing.md").has_value());
    fs::remove_all(dir);
}

TEST(FileIoTest, WriteOverAFolderFailsWithoutDamage) {
    fs::path dir = fresh_dir("folder");
    fs::create_directory(dir / "sub");
    EXPECT_FALSE(write_file_atomic(dir / "sub", "x").has_value());
    EXPECT_TRUE(fs::is_directory(dir / "sub"));
    // The one entry is "sub" itself; a temporary file left by the failed write would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

TEST(FileIoTest, ReadErrors) {
    fs::path dir = fresh_dir("read");
    auto missing = read_file_bytes(dir / "missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);
    // The explicit length keeps the trailing zero byte. 0xff occurs nowhere in UTF-8, so the byte
    // reader takes this file and the text reader must refuse it.
    ASSERT_TRUE(write_file_atomic(dir / "bin", std::string("VTGE\xff\x00", 6)).has_value());
    EXPECT_TRUE(read_file_bytes(dir / "bin").has_value());
    auto not_text = read_file_utf8(dir / "bin");
    ASSERT_FALSE(not_text.has_value());
    EXPECT_EQ(not_text.error().kind(), ErrorKind::Invalid);
    auto folder = read_file_bytes(dir);
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error().kind(), ErrorKind::Io);
    // The system reports "not a directory" here, not "no such file", yet both must come out as
    // NotFound.
    auto file_as_folder = read_file_bytes(dir / "bin" / "x");
    ASSERT_FALSE(file_as_folder.has_value());
    EXPECT_EQ(file_as_folder.error().kind(), ErrorKind::NotFound);
    fs::remove_all(dir);
}

TEST(UuidTest, VersionFourLayoutAndUniqueness) {
    UuidGenerator gen;
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string id = gen.next();
        ASSERT_EQ(id.size(), 36u);
        // In the 8-4-4-4-12 layout index 14 opens the third group and holds the version; index 19
        // opens the fourth, where the variant bits allow just 8, 9, a or b.
        EXPECT_EQ(id[14], '4');
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
    // Generators built with the same seed give the same first id.
    EXPECT_EQ(UuidGenerator(7).next(), UuidGenerator(7).next());
}

TEST(FileIoTest, LargeFilesAreReadIntoOneBufferOfTheirSize) {
    fs::path dir = fresh_dir("large");
    for (size_t size : {size_t{32 * 1024}, size_t{1'000'000}, size_t{3'000'001}}) {
        std::string content(size, 'n');
        content[size / 2] = '\n';
        ASSERT_TRUE(write_file_atomic(dir / "f", content).has_value());
        auto read = read_file_bytes(dir / "f");
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, content) << size;
        // Growing the buffer to find the end would leave half again as much.
        EXPECT_LT(read->capacity(), size + size / 8) << size;
    }
    // The file still holds the last size, with its line break at offset 1,500,000, so the first
    // four bytes are all 'n'.
    auto head = read_file_prefix(dir / "f", 4);
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(*head, "nnnn");
    ASSERT_TRUE(write_file_atomic(dir / "short", "ab").has_value());
    // A file shorter than the limit gives what it has, not an error.
    EXPECT_EQ(read_file_prefix(dir / "short", 4).value_or("?"), "ab");
    EXPECT_FALSE(read_file_prefix(dir / "missing", 4).has_value());
    EXPECT_FALSE(read_file_lines(dir, 0, 1).has_value());
    fs::remove_all(dir);
}
}  // namespace file_io_test
