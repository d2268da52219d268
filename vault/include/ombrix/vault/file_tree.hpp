#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::vault {

namespace fs = std::filesystem;

// The kind of a vault entry; decides the viewer a file opens in and which
// files the vault-wide features read.
enum class NodeType : uint8_t {
    Folder = 0,
    Markdown = 1,
    Canvas = 2,
    Drawing = 3,
    Base = 4,
    Image = 5,
    Pdf = 6,
    Other = 7,
};

// Kind from the path: a directory (symbolic links followed) is a Folder,
// everything else is decided by the name alone.
NodeType node_type_from_path(const fs::path& path);

// Kind of a file (not a folder) from its name.
NodeType node_type_from_name(const fs::path& path);
NodeType node_type_from_file_name(std::string_view file_name);

// One file or folder of the vault's tree.
struct FileTreeNode {
    std::string name;                    // empty when the name is not valid UTF-8
    fs::path path;                       // absolute
    fs::path rel_path;                   // relative to the scanned root; empty for the root
    std::vector<FileTreeNode> children;  // sorted; empty for files
    bool expanded = false;
    NodeType node_type = NodeType::Other;

    // One node without children.
    static FileTreeNode make(const fs::path& root, const fs::path& path);

    // Folders first, then by full-Unicode lower-cased name; ties keep the
    // listing order. Recursive.
    void sort();

    bool is_folder() const { return node_type == NodeType::Folder; }

    friend bool operator==(const FileTreeNode&, const FileTreeNode&) = default;
};

namespace file_tree {

// The whole tree under `root`, sorted; hidden names (leading ".") are left
// out at every depth, and so are named pipes, sockets and devices, which
// are never opened. Never fails: unreadable folders are empty.
FileTreeNode scan(const fs::path& root);

// Fills a folder node's children recursively (unsorted).
void populate_children(FileTreeNode& node, const fs::path& root);

// `scan`, also collecting the files whose first four bytes are the
// encrypted-note magic — one pass instead of two over a large vault.
FileTreeNode scan_with_encrypted(const fs::path& root, std::vector<fs::path>* encrypted);

// What a scan gathers besides the tree, each when its list is given.
struct ScanExtras {
    std::vector<fs::path>* encrypted = nullptr;   // files starting with the magic
    std::vector<fs::path>* temp_files = nullptr;  // our temporary files, by name
};

// `scan` with extras gathered on the way.
FileTreeNode scan_with(const fs::path& root, ScanExtras extras);

// What `add_file` did to the tree.
enum class AddedFile : uint8_t {
    Added,      // a new node for the file, in its sorted place
    Unchanged,  // the tree holds the file already, or a scan leaves it out
    NeedsScan,  // the tree cannot say (a folder it does not know): scan again
};

// Puts the regular file `file` (absolute, under `root`, just written) into
// `tree`, the sorted tree of `root`, as a scan would show it; a write
// into a large vault then need not scan the whole vault again.
AddedFile add_file(FileTreeNode& tree, const fs::path& root, const fs::path& file);

// The components of `path` below `root` as the tree names its nodes; none
// when the path does not lie strictly under the root or a component is one
// the tree cannot name (not UTF-8, ".", "..").
std::optional<std::vector<std::string>> components_under(const fs::path& root,
                                                         const fs::path& path);

// The node of `tree` (the tree of `root`) at the absolute path `path`, found
// component by component; null for the root itself and for a path the tree
// does not list.
const FileTreeNode* find_node(const FileTreeNode& tree, const fs::path& root, const fs::path& path);

// What `move_node` did to the tree.
enum class MovedNode : uint8_t {
    Moved,      // the node (and everything under it) is at its new place
    NeedsScan,  // the tree cannot say (an end it does not list): scan again
};

// After the entry at `from` got the path `to` on disk (a rename, or a move
// into a folder the tree lists): moves its node there as a scan would show
// it, so a large vault need not be scanned again. The paths of everything
// under it follow, a file's kind follows its new name, and it takes its
// sorted place among its new siblings (after an equal name). A new name
// that hides it (leading ".") takes it out of the tree. Nothing changes
// when the tree cannot say: an end it does not list, a name it cannot
// hold, a hidden source, a name already taken, a folder moved into itself.
MovedNode move_node(FileTreeNode& tree, const fs::path& root, const fs::path& from,
                    const fs::path& to);

}  // namespace file_tree

}  // namespace ombrix::vault
