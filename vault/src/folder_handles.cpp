/*
 * Groups files by parent folder and keeps one descriptor per distinct folder. The constructor
 * fills two lists parallel to `files`, which `open` reads by the same index to hand `openat` just
 * the file's name; the destructor closes the folders that did open.
 */
#include "folder_handles.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>
#include <unordered_map>

namespace ombrix::vault::detail {

FolderHandles::FolderHandles(const std::vector<const FileTreeNode*>& files) : files_(files) {
    std::unordered_map<std::string_view, uint32_t> seen;
    folder_of_.reserve(files.size());
    name_at_.reserve(files.size());
    for (const FileTreeNode* node : files) {
        const std::string& path = node->path.native();
        const size_t slash = path.rfind('/');
        // No folder and name to split here: UINT32_MAX makes `open` use the whole path.
        if (slash == std::string::npos || slash + 1 == path.size()) {
            folder_of_.push_back(UINT32_MAX);
            name_at_.push_back(0);
            continue;
        }
        // "/v/a.md" gives folder "/v" and name offset 3; for "/a" the slash itself is the folder.
        const std::string_view folder(path.data(), slash == 0 ? 1 : slash);
        auto [it, added] = seen.try_emplace(folder, static_cast<uint32_t>(folders_.size()));
        if (added) {
            // The view has no terminating null, which `::open` needs.
            const std::string text(folder);
            folders_.push_back(::open(text.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
        folder_of_.push_back(it->second);
        name_at_.push_back(static_cast<uint32_t>(slash + 1));
    }
}

FolderHandles::~FolderHandles() {
    for (int fd : folders_) {
        if (fd >= 0) ::close(fd);
    }
}

int FolderHandles::open(size_t i, int flags) const {
    const char* path = files_[i]->path.c_str();
    const uint32_t folder = folder_of_[i];
    if (folder == UINT32_MAX || folders_[folder] < 0) return ::open(path, flags);
    return ::openat(folders_[folder], path + name_at_[i], flags);
}

}  // namespace ombrix::vault::detail
