#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ombrix/graph/directed_graph.hpp"
#include "ombrix/graph/file_changes.hpp"
#include "ombrix/graph/flat_id_table.hpp"
#include "ombrix/graph/name_groups.hpp"
#include "ombrix/graph/wiki_link.hpp"
#include "ombrix/vault/link_resolver.hpp"

namespace ombrix::vault {
class Vault;
class CachedNoteEntry;
struct FileTreeNode;
}  // namespace ombrix::vault

namespace ombrix::graph {

namespace fs = std::filesystem;

class DeferredIndex;
class FileUpdate;
class IndexSources;

// One node of the link graph: a note, canvas or drawing, or a ghost for a
// link target without a file.
struct NoteNode {
    std::string name;
    std::vector<std::string> tags;    // front-matter tags; empty but for notes
    std::optional<fs::path> path;     // absent for ghosts
    std::optional<std::string> kind;  // "markdown", "canvas" or "drawing"
    bool on_disk = false;

    friend bool operator==(const NoteNode&, const NoteNode&) = default;
};

// Weight of the edge from a linking node to a linked node.
struct NoteEdge {
    std::optional<std::string> alias;
    bool embed = false;

    friend bool operator==(const NoteEdge&, const NoteEdge&) = default;
};

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept {
        return std::hash<std::string_view>{}(s);
    }
};

// The nodes and edges of a link graph as a view of it copies them, packed so
// that taking it costs little: the names end to end, a flag and the tags
// per node, and the edges as node ids. Immutable once taken, so it may be
// read on any thread.
struct TopologySnapshot {
    std::string names;                             // every node's name, end to end, id order
    std::vector<size_t> name_ends;                 // where each name ends in `names`
    std::vector<uint8_t> on_disk;                  // 1 per node with a file
    std::vector<std::vector<std::string>> tags;    // per node
    std::vector<std::pair<NodeId, NodeId>> edges;  // in the order all_edges() lists them
    uint64_t revision = 0;

    size_t node_count() const { return name_ends.size(); }
    std::string_view name(size_t id) const {
        const size_t start = id == 0 ? 0 : name_ends[id - 1];
        return std::string_view(names).substr(start, name_ends[id] - start);
    }
};

// The vault's link graph, keyed by node name, compared byte for byte. A full
// index over a vault resolves every link with the vault's `LinkResolver`, so
// the graph agrees with every other view on which file a link names: a
// file's node is named by its shortest link target (its stem, or its path
// when another file has the stem), a link to a file outside the graph (an
// image, a PDF) makes no edge, and a link naming no file makes a ghost node
// named by the link's target. Node ids are handed out in the order names are
// first met and start again at 0 on every full index. Lives in memory only.
//
// A graph may be handed a full index that is still being built elsewhere
// (`defer_index`): until that index is taken, every member that reads or
// changes the graph first takes it, waiting for it or building it. Such a
// graph is then not to be read from several threads at once.
class GraphTopology {
public:
    GraphTopology() = default;
    // A copy of a graph waiting for its index takes the index first.
    GraphTopology(const GraphTopology& other);
    GraphTopology& operator=(const GraphTopology& other);
    GraphTopology(GraphTopology&&) noexcept = default;
    GraphTopology& operator=(GraphTopology&&) noexcept = default;
    ~GraphTopology();

    // Rebuilds everything from the vault's tree, its note cache and the
    // canvas files. Never fails: unreadable files become nodes without links.
    // A deferred index is dropped.
    void index_vault(vault::Vault& vault);

    // What a Markdown file of the sources holds; none when it cannot be read.
    using NoteReader =
        std::function<std::optional<vault::CachedNoteEntry>(size_t index, const fs::path& path)>;
    // Rebuilds everything from `sources` (the graph `index_vault` builds when
    // the sources are its tree's and `read` answers as the vault does);
    // canvases are read from disk. A deferred index is dropped.
    void index_sources(const IndexSources& sources, const NoteReader& read);

    // From now on the graph is what `index` builds (see above).
    void defer_index(std::shared_ptr<DeferredIndex> index);
    // True while a deferred index was not taken yet; never waits.
    bool index_pending() const { return pending_ != nullptr; }
    // Takes `which` when it is this graph's deferred index and is built;
    // never waits. True when the index was taken by this call.
    bool take_index_if_built(const DeferredIndex& which);

    // Re-registers one Markdown note and replaces its outgoing links with the
    // links of `text`. A note of the last full index keeps the node that
    // index gave it; `name` names a note the index did not see. Never
    // removes nodes.
    void update_markdown_note(std::string_view name, const fs::path& path,
                              std::vector<std::string> tags, std::string_view text);

    // Takes in changes to the vault's files, whose tree and link resolver
    // already show them, so that the graph is what a full index of the vault
    // would be now. Reads only the files changed and the few a change may
    // name differently: the files and ghosts that share a changed file's name
    // (in any letter case, see NameGroups) and the notes and canvases
    // linking to those or, by a target of that name, to a file outside the
    // graph. A removed file's node turns into a ghost, which stays while
    // something links to it by a target that names no file now. Files under
    // a folder kept out of the graph, and files of other kinds, get no node.
    // Never fails: an unreadable file keeps no links.
    // Time grows with the files changed and their links, not with the vault,
    // but for a removed folder (every node is looked at once) and a tree
    // scanned again since the graph last looked (every node's file is found
    // again).
    void update_files(vault::Vault& vault, const FileChanges& changes);

    void register_disk_note_with_type(std::string_view name, const fs::path& path,
                                      std::vector<std::string> tags, std::string_view kind);

    // Replaces every outgoing edge of the named node by one edge per distinct
    // target (links to the node itself are dropped; for a repeated target the
    // last link's alias and embed flag stay).
    void update_note_links(std::string_view name, const std::vector<WikiLink>& links);
    // The same for links viewed in a text.
    void update_note_links(std::string_view name, const std::vector<WikiLinkRef>& links);

    NodeId get_or_create_node_id(std::string_view name);

    // Names of the nodes linking to / linked from the named node, in the
    // order their edges were added; empty for an unknown name.
    std::vector<std::string> get_backlinks(std::string_view name) const;
    std::vector<std::string> get_forward_links(std::string_view name) const;
    // How many names those two would list, without building the lists; 0
    // for an unknown name.
    size_t backlink_count(std::string_view name) const;
    size_t forward_link_count(std::string_view name) const;

    // Nodes with a path and no edges either way, sorted by lower-cased name.
    std::vector<std::pair<std::string, fs::path>> orphan_notes() const;

    // Ghost nodes that something links to, with their linking names, sorted
    // by lower-cased name.
    std::vector<std::pair<std::string, std::vector<std::string>>> unresolved_links() const;

    // Every edge as (source, target) in the order the edges were added.
    std::vector<std::pair<std::string, std::string>> all_edges() const;

    // The nodes and edges as a snapshot (see TopologySnapshot).
    TopologySnapshot snapshot() const;

    // Every node, in id order.
    const std::vector<NoteNode>& all_nodes() const {
        settle();
        return notes_;
    }

    // The name of the node of the file at `path` (an absolute path of the
    // vault's tree): its shortest link target, so a note that shares its
    // name with another has a path for a name ("sub/b"). `fallback` for a
    // file the last full index did not see, or a graph indexed without a
    // vault.
    std::string_view name_of(const fs::path& path, std::string_view fallback) const;

    const NoteNode* find(std::string_view name) const;
    std::optional<NodeId> id_of(std::string_view name) const;
    const NoteEdge* edge(std::string_view source, std::string_view target) const;
    size_t node_count() const {
        settle();
        return notes_.size();
    }
    size_t edge_count() const {
        settle();
        return graph_.edge_count();
    }
    NodeId next_id() const {
        settle();
        return next_id_;
    }
    // Grows with every change of nodes, tags or edges (a full index too), so
    // a reader can tell whether the graph changed since it last looked. Says
    // nothing about other GraphTopology objects.
    uint64_t revision() const {
        settle();
        return revision_;
    }

    // Empties the graph; a deferred index is dropped.
    void clear();

private:
    friend class FileUpdate;  // the work of one `update_files`

    // Takes a deferred index, if any, before the graph is used. A graph is
    // only ever given one by a non-const member, so the const members may
    // take it too.
    void settle() const {
        if (pending_) const_cast<GraphTopology*>(this)->take_pending();
    }
    void take_pending();

    // The node holding the file at `path` by the resolver, or none.
    std::optional<NodeId> node_at_path(const fs::path& path) const;
    // From now on links resolve with `current`, the resolver of the tree as
    // it is now; the map from files to nodes follows it.
    void adopt_resolver(std::shared_ptr<const vault::LinkResolver> current);
    // Files the nodes made since the last call under their names' groups.
    void group_new_names();

    // register_disk_note_with_type, returning the node's id.
    NodeId register_disk_note(std::string_view name, const fs::path& path,
                              std::vector<std::string> tags, std::string_view kind);
    // Replaces the outgoing edges of `source` by one edge per link of
    // `text`, in text order.
    void replace_links_from_text(NodeId source, std::string_view text);
    template <typename Links>
    void replace_links(NodeId source, const Links& links);
    void add_link(NodeId source, std::string_view target,
                  const std::optional<std::string_view>& alias, bool embed);
    // The node a link target names: the node of the file the resolver finds,
    // none for a file outside the graph, else the node of that name (a ghost
    // when it is new). Without a resolver, always the node of that name.
    // A ghost of that name is taken only when the resolver finds no file
    // either: after an update one may be left that a file now takes over.
    std::optional<NodeId> link_target_node(std::string_view target);
    // The same with the target's key already computed, for a full index: a
    // node of that name is taken without asking the resolver.
    std::optional<NodeId> link_target_node(std::string_view target, uint64_t key);
    // Room for `nodes` nodes and some more: the renames and new notes of a
    // session add nodes one by one, and the first of them would otherwise
    // move every node to a table twice as large.
    void reserve(size_t nodes);
    // `count` and the room that `reserve` leaves past it.
    static size_t with_room(size_t count);
    // get_or_create_node_id with the name's key already computed.
    NodeId get_or_create_node_id(std::string_view name, uint64_t key);
    static uint64_t name_key(std::string_view name) { return std::hash<std::string_view>{}(name); }

    DirectedGraph<NoteEdge> graph_;
    // Indexed by node id; notes_[id].name is the id's name.
    std::vector<NoteNode> notes_;
    FlatIdTable id_by_name_;  // hash of the name -> node id
    // Every node's name again, packed end to end in id order, so that
    // checking a hash hit reads a small dense array instead of a node.
    std::string name_text_;
    std::vector<size_t> name_ends_;
    std::string_view packed_name(NodeId id) const {
        const size_t start = id == 0 ? 0 : name_ends_[id - 1];
        return std::string_view(name_text_).substr(start, name_ends_[id] - start);
    }
    NodeId next_id_ = 0;
    uint64_t revision_ = 0;
    std::shared_ptr<DeferredIndex> pending_;
    // Which file a link names, from the last full index over a vault tree,
    // and each of its files' node (kNoNode for files outside the graph).
    static constexpr NodeId kNoNode = static_cast<NodeId>(-1);
    std::shared_ptr<const vault::LinkResolver> resolver_;
    std::vector<NodeId> node_of_file_;
    // The nodes by their names' groups, for finding what a changed file's
    // name touches; the first `grouped_` nodes are filed.
    NameGroups name_groups_;
    size_t grouped_ = 0;
    // The notes and canvases with a link to a file outside the graph (an
    // attachment, a private note), which leaves no edge, by the group of
    // the link's target. Never emptied but by a full index: a note that
    // links there no more is only read again for nothing.
    NameGroups outside_links_;
};

}  // namespace ombrix::graph
