#pragma once

#include <filesystem>
#include <utility>
#include <vector>

namespace ombrix::graph {

// Changes to a vault's files that the link graph takes in file by file
// (`GraphTopology::update_files`). Every path is absolute and plain (as the
// vault's tree spells it); an entry is a file or a folder.
struct FileChanges {
    // Entries that are gone.
    std::vector<std::filesystem::path> removed;
    // Entries that appeared (a folder with everything in it).
    std::vector<std::filesystem::path> created;
    // Files whose content changed in place.
    std::vector<std::filesystem::path> modified;
    // Entries renamed or moved: (old path, new path).
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moved;
};

}  // namespace ombrix::graph
