#pragma once

// Opening many files of a tree relative to their folders: each folder is
// opened once, so opening a file walks one name instead of its whole path.

#include <cstdint>
#include <vector>

#include "ombrix/vault/file_tree.hpp"

namespace ombrix::vault::detail {

class FolderHandles {
public:
    // Opens the folder of each file once. The nodes must outlive this.
    explicit FolderHandles(const std::vector<const FileTreeNode*>& files);
    FolderHandles(const FolderHandles&) = delete;
    FolderHandles& operator=(const FolderHandles&) = delete;
    ~FolderHandles();

    // Opens file `i` as `::open(path, flags)` would (a folder that could not
    // be opened falls back to the whole path); -1 with `errno` on failure.
    int open(size_t i, int flags) const;

private:
    const std::vector<const FileTreeNode*>& files_;
    std::vector<int> folders_;         // opened folders, -1 where opening failed
    std::vector<uint32_t> folder_of_;  // per file: its entry in `folders_`
    std::vector<uint32_t> name_at_;    // per file: where its name starts in its path
};

}  // namespace ombrix::vault::detail
