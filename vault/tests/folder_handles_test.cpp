#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "folder_handles.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::vault::detail::folder_handles_test {
namespace {

using ombrix::testing::TempFolder;

std::string read_all(int fd) {
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return out;
}

// Files opened relative to their folders are the files their whole paths
// name: nested and repeated folders, a folder reached through a link, files
// that went away after the folders were opened.
TEST(FolderHandles, EachFileOpensWhatItsPathOpens) {
    TempFolder dir;
    dir.write("top.md", "top");
    dir.write("a/one.md", "one");
    dir.write("a/b/two.md", "two");
    dir.write("a/three.md", "three");
    dir.write("gone/four.md", "four");
    dir.write("a/removed.md", "removed");
    fs::create_directory_symlink(dir.path() / "a", dir.path() / "link");
    std::vector<FileTreeNode> nodes;
    for (const char* rel : {"top.md", "a/one.md", "a/b/two.md", "a/three.md", "link/one.md",
                            "gone/four.md", "a/removed.md", "a/never.md"}) {
        FileTreeNode node;
        node.path = dir.path() / rel;
        nodes.push_back(node);
    }
    std::vector<const FileTreeNode*> files;
    for (const auto& node : nodes) files.push_back(&node);
    const FolderHandles handles(files);
    fs::remove(dir.path() / "a/removed.md");
    fs::rename(dir.path() / "gone", dir.path() / "moved");

    // A folder moved away after it was opened still gives its files, as a
    // read just before the move would have.
    const size_t moved = 5;
    ASSERT_EQ(files[moved]->path.filename(), "four.md");
    EXPECT_EQ(read_all(handles.open(moved, O_RDONLY | O_CLOEXEC)), "four");

    for (size_t i = 0; i < files.size(); ++i) {
        if (i == moved) continue;
        SCOPED_TRACE(files[i]->path.native());
        errno = 0;
        const int by_path = ::open(files[i]->path.c_str(), O_RDONLY | O_CLOEXEC);
        const int path_errno = errno;
        errno = 0;
        const int by_folder = handles.open(i, O_RDONLY | O_CLOEXEC);
        const int folder_errno = errno;
        if (by_path < 0) {
            EXPECT_LT(by_folder, 0);
            EXPECT_EQ(folder_errno, path_errno);
            if (by_folder >= 0) ::close(by_folder);
            continue;
        }
        ASSERT_GE(by_folder, 0);
        EXPECT_EQ(read_all(by_folder), read_all(by_path));
    }
}

}  // namespace
}  // namespace ombrix::vault::detail::folder_handles_test
