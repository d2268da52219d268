// Taking changed files into the link graph one by one, so that it ends where
// a full index of the vault would start.
//
// A file's node is named by the shortest link target naming the file, and
// a link names whichever file its target resolves to; both depend only on
// the files that bear the target's spelling. Every spelling of a file lies
// in the group of its name (NameGroups), so a file that comes, goes or
// moves can change the names and link targets of that group alone: the
// update reads the changed files, the files of their groups again (their
// names may pass from one to another) and every note or canvas linking to
// a node of those groups.

#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "graph_files.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/graph/graph_topology.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::graph {

// The work of one `GraphTopology::update_files`.
class FileUpdate {
public:
    FileUpdate(GraphTopology& graph, vault::Vault& vault) : g_(graph), vault_(vault) {}

    void run(const FileChanges& changes);

private:
    // A graph file to register again, with the name it gets when the
    // resolver does not hold it.
    struct File {
        fs::path path;
        vault::NodeType type;
        std::string fallback;
        std::string name;
    };

    void forget_entry(const fs::path& path);
    void forget_moved_folder(const fs::path& from, const fs::path& to,
                             const vault::FileTreeNode& folder);
    void forget_node(NodeId id);
    // The files at and under `entry`; the groups of their names when
    // `arrived`.
    void take_entry(const vault::FileTreeNode& entry, bool arrived);
    void take_groups();
    void register_files();
    void read_links_again();
    void read_links(NodeId id, vault::NodeType type, const fs::path& path);

    void add_group_of(std::string_view name);
    void add_file(const fs::path& path, vault::NodeType type, std::string fallback);
    void add_linking_notes(NodeId id);
    void add_linking_note(NodeId source);
    const vault::FileTreeNode* tree_node(const fs::path& path) const;

    GraphTopology& g_;
    vault::Vault& vault_;
    std::vector<uint32_t> groups_;
    std::unordered_set<uint32_t> group_set_;
    std::vector<File> files_;
    std::unordered_set<std::string> file_paths_;
    std::vector<NodeId> linking_;
    std::unordered_set<NodeId> linking_set_;
    std::unordered_set<NodeId> registered_;
};

namespace {

vault::NodeType type_of_kind(const std::optional<std::string>& kind) {
    if (kind == "canvas") return vault::NodeType::Canvas;
    if (kind == "drawing") return vault::NodeType::Drawing;
    return vault::NodeType::Markdown;
}

std::string_view file_name_text(const fs::path& path) {
    std::string_view text = path.native();
    const size_t slash = text.rfind('/');
    return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

// Calls fn(node) for every file (not folder) at or under `node`.
template <typename Fn>
void for_each_tree_file(const vault::FileTreeNode& node, Fn&& fn) {
    if (!node.is_folder()) {
        fn(node);
        return;
    }
    for (const vault::FileTreeNode& child : node.children) for_each_tree_file(child, fn);
}

}  // namespace

void GraphTopology::update_files(vault::Vault& vault, const FileChanges& changes) {
    settle();
    FileUpdate(*this, vault).run(changes);
}

void FileUpdate::run(const FileChanges& changes) {
    g_.group_new_names();
    // What left, found through the resolver the graph knew it by.
    for (const fs::path& path : changes.removed) forget_entry(path);
    std::vector<const vault::FileTreeNode*> arrived;
    for (const auto& [from, to] : changes.moved) {
        const vault::FileTreeNode* now = tree_node(to);
        if (now && now->is_folder()) {
            forget_moved_folder(from, to, *now);
        } else {
            forget_entry(from);
        }
        if (now) arrived.push_back(now);
    }
    for (const fs::path& path : changes.created) {
        if (const vault::FileTreeNode* now = tree_node(path)) arrived.push_back(now);
    }

    // What is there now.
    g_.adopt_resolver(vault_.link_resolver());
    for (const vault::FileTreeNode* entry : arrived) take_entry(*entry, true);
    for (const fs::path& path : changes.modified) {
        // A file the graph knows keeps its place.
        if (auto id = g_.node_at_path(path)) {
            add_file(path, type_of_kind(g_.notes_[*id].kind), g_.notes_[*id].name);
            continue;
        }
        // One it does not know yet is new to it.
        const vault::FileTreeNode* now = tree_node(path);
        if (now && !now->is_folder()) take_entry(*now, true);
    }
    take_groups();
    register_files();
    read_links_again();
    g_.group_new_names();
    ++g_.revision_;
}

// ---- what left ----

void FileUpdate::forget_entry(const fs::path& path) {
    add_group_of(file_name_text(path));
    if (auto id = g_.node_at_path(path)) {
        forget_node(*id);
        return;
    }
    // A file outside the graph.
    if (g_.resolver_ && g_.resolver_->file_at(path)) return;
    // A folder, or a file no resolver holds: every node under it.
    const std::string& prefix = path.native();
    for (NodeId id = 0; id < g_.notes_.size(); ++id) {
        const std::optional<fs::path>& at = g_.notes_[id].path;
        // Tree paths are absolute and plain: one under `path` starts with
        // its text and a '/'.
        if (at && at->native().size() > prefix.size() && at->native().starts_with(prefix) &&
            at->native()[prefix.size()] == '/') {
            forget_node(id);
        }
    }
}

// The folder's files are found at their new places; their old paths follow.
void FileUpdate::forget_moved_folder(const fs::path& from, const fs::path& to,
                                     const vault::FileTreeNode& folder) {
    bool all_found = g_.resolver_ != nullptr;
    for_each_tree_file(folder, [&](const vault::FileTreeNode& file) {
        const std::string& now = file.path.native();
        if (!now.starts_with(to.native())) {
            all_found = false;
            return;
        }
        const fs::path before(from.native() + now.substr(to.native().size()));
        add_group_of(file_name_text(before));
        if (auto id = g_.node_at_path(before)) {
            forget_node(*id);
        } else if (all_found && !g_.resolver_->file_at(before)) {
            all_found = false;
        }
    });
    if (!all_found) forget_entry(from);
}

// The node keeps its name and the links to it; the notes linking to it are
// read again, since their targets may name another file now.
void FileUpdate::forget_node(NodeId id) {
    NoteNode& node = g_.notes_[id];
    if (!node.path) return;
    add_group_of(node.name);
    add_linking_notes(id);
    g_.graph_.remove_outgoing(id);
    if (g_.resolver_) {
        if (auto file = g_.resolver_->file_at(*node.path);
            file && *file < g_.node_of_file_.size() && g_.node_of_file_[*file] == id) {
            g_.node_of_file_[*file] = GraphTopology::kNoNode;
        }
    }
    node.path.reset();
    node.kind.reset();
    node.tags.clear();
    node.on_disk = false;
}

// ---- what is there now ----

void FileUpdate::take_entry(const vault::FileTreeNode& entry, bool arrived) {
    if (arrived) {
        for_each_tree_file(entry, [&](const vault::FileTreeNode& file) {
            add_group_of(file_name_text(file.path));
        });
    }
    std::vector<graph_files::GraphFile> found;
    if (entry.rel_path.empty()) {
        graph_files::collect(entry, true, found);
    } else {
        // `collect` checks each name from `entry` down; the folders above
        // it are checked here.
        if (graph_files::has_sensitive_component(entry.rel_path.parent_path())) return;
        graph_files::collect(entry, false, found);
    }
    for (graph_files::GraphFile& file : found) {
        add_file(file.node->path, file.node->node_type, std::move(file.name));
    }
}

// Every file of a touched group is registered again (its name may have
// passed to another file, or come to it) and every note linking to a node
// of the group, or to a file outside the graph by a target of the group,
// is read again.
void FileUpdate::take_groups() {
    std::vector<NodeId> members;
    for (uint32_t group : groups_) {
        g_.outside_links_.for_each(group, [&](NodeId source) { add_linking_note(source); });
        members.clear();
        g_.name_groups_.for_each(group, [&](NodeId id) { members.push_back(id); });
        for (NodeId id : members) {
            add_linking_notes(id);
            const NoteNode& node = g_.notes_[id];
            if (!node.path || !g_.resolver_) continue;
            if (auto file = g_.resolver_->file_at(*node.path)) {
                add_file(*node.path, g_.resolver_->type(*file), node.name);
            }
        }
    }
}

// Each file under the name the resolver gives it now; a node whose file
// took another name is forgotten first, so its old name is free for the
// file that now bears it.
void FileUpdate::register_files() {
    for (File& file : files_) {
        file.name = file.fallback;
        if (g_.resolver_) {
            if (auto id = g_.resolver_->file_at(file.path)) {
                file.name = g_.resolver_->shortest_target(*id);
            }
        }
        if (auto current = g_.node_at_path(file.path);
            current && g_.notes_[*current].name != file.name) {
            forget_node(*current);
        }
    }
    // Every file is registered before any link is resolved, so links among
    // the files find their nodes.
    std::vector<std::pair<NodeId, std::optional<vault::CachedNoteEntry>>> notes;
    std::vector<std::pair<NodeId, const File*>> others;
    for (const File& file : files_) {
        switch (file.type) {
            case vault::NodeType::Markdown: {
                auto entry = graph_files::read_note(vault_, file.path);
                std::vector<std::string> tags;
                if (entry) tags = entry->frontmatter().tags;
                const NodeId id =
                    g_.register_disk_note(file.name, file.path, std::move(tags), "markdown");
                notes.emplace_back(id, entry ? std::optional(std::move(*entry)) : std::nullopt);
                registered_.insert(id);
                break;
            }
            case vault::NodeType::Canvas:
            case vault::NodeType::Drawing: {
                const bool canvas = file.type == vault::NodeType::Canvas;
                const NodeId id =
                    g_.register_disk_note(file.name, file.path, {}, canvas ? "canvas" : "drawing");
                others.emplace_back(id, &file);
                registered_.insert(id);
                break;
            }
            default:
                break;
        }
    }
    for (const auto& [id, entry] : notes) {
        g_.replace_links_from_text(id, entry ? entry->body() : std::string_view());
    }
    for (const auto& [id, file] : others) read_links(id, file->type, file->path);
}

// The notes and canvases linking to what changed, but for those registered
// (and read) above.
void FileUpdate::read_links_again() {
    for (size_t i = 0; i < linking_.size(); ++i) {
        const NodeId id = linking_[i];
        if (registered_.contains(id)) continue;
        const NoteNode& node = g_.notes_[id];
        if (!node.on_disk || !node.path) continue;
        const fs::path path = *node.path;
        read_links(id, type_of_kind(node.kind), path);
    }
}

// Replaces the node's outgoing links by those its file holds now.
void FileUpdate::read_links(NodeId id, vault::NodeType type, const fs::path& path) {
    switch (type) {
        case vault::NodeType::Markdown: {
            auto entry = graph_files::read_note(vault_, path);
            g_.replace_links_from_text(id, entry ? entry->body() : std::string_view());
            break;
        }
        case vault::NodeType::Canvas: {
            auto text = core::read_file_utf8(path);
            g_.update_note_links(g_.notes_[id].name,
                                 text ? graph_files::canvas_links(*text, g_.resolver_.get())
                                      : std::vector<WikiLink>{});
            break;
        }
        default:
            // A drawing links to nothing.
            g_.graph_.remove_outgoing(id);
            break;
    }
}

// ---- bookkeeping ----

void FileUpdate::add_group_of(std::string_view name) {
    const uint32_t group = NameGroups::key_of(name);
    if (group_set_.insert(group).second) groups_.push_back(group);
}

void FileUpdate::add_file(const fs::path& path, vault::NodeType type, std::string fallback) {
    if (!graph_files::is_graph_kind(type) || !file_paths_.insert(path.native()).second) return;
    files_.push_back(File{path, type, std::move(fallback), {}});
}

void FileUpdate::add_linking_notes(NodeId id) {
    for (NodeId source : g_.graph_.incoming(id)) add_linking_note(source);
}

void FileUpdate::add_linking_note(NodeId source) {
    if (linking_set_.insert(source).second) linking_.push_back(source);
}

const vault::FileTreeNode* FileUpdate::tree_node(const fs::path& path) const {
    if (path == vault_.root()) return &vault_.tree();
    return vault::file_tree::find_node(vault_.tree(), vault_.root(), path);
}

}  // namespace ombrix::graph
