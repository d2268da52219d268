/*
 * Holds the link graph of a vault: nodes numbered from 0 in the order they are made, and edges for
 * the links between them. A node stands for a file on disk or is a ghost, a name that notes link
 * to without a file behind it. A name is looked up once for its id, and that id then indexes the
 * node list, the packed names and the adjacency alike. With a resolver, link targets lead to file
 * ids, which `node_of_file_` turns into nodes, so that map has to match the resolver in use.
 * Changes to nodes and edges raise the revision, which tells a reader that its snapshot is old.
 */
#include "ombrix/graph/graph_topology.hpp"

#include <algorithm>
#include <utility>

#include "ombrix/core/unicode.hpp"
#include "ombrix/graph/deferred_index.hpp"

namespace ombrix::graph {

// `other` is settled before the first member is read, so the members copied belong to one state. A
// pending index is not among the members copied here.
GraphTopology::GraphTopology(const GraphTopology& other) {
    other.settle();
    graph_ = other.graph_;
    notes_ = other.notes_;
    id_by_name_ = other.id_by_name_;
    name_text_ = other.name_text_;
    name_ends_ = other.name_ends_;
    next_id_ = other.next_id_;
    revision_ = other.revision_;
    resolver_ = other.resolver_;
    node_of_file_ = other.node_of_file_;
    name_groups_ = other.name_groups_;
    grouped_ = other.grouped_;
    outside_links_ = other.outside_links_;
}

GraphTopology& GraphTopology::operator=(const GraphTopology& other) {
    // The copy is built in full before this object is touched, so a copy that throws leaves the
    // old contents in place.
    if (this != &other) *this = GraphTopology(other);
    return *this;
}

GraphTopology::~GraphTopology() = default;

// A second call replaces an index that is still waiting; `take_index_if_built` then answers false
// for the earlier one.
void GraphTopology::defer_index(std::shared_ptr<DeferredIndex> index) {
    pending_ = std::move(index);
}

bool GraphTopology::take_index_if_built(const DeferredIndex& which) {
    // The identity check comes first: an index that `clear` dropped or a later `defer_index`
    // replaced must not overwrite the graph, even when it is built.
    if (pending_.get() != &which || !which.built()) return false;
    take_pending();
    return true;
}

// The taken index replaces everything; the revision still only grows, so a
// reader that looked before sees a change.
void GraphTopology::take_pending() {
    // The index is moved to a local before the assignment below overwrites the members, `pending_`
    // among them, so it stays alive while it is taken.
    std::shared_ptr<DeferredIndex> index = std::move(pending_);
    pending_.reset();
    const uint64_t before = revision_;
    *this = index->take();
    // At this point `revision_` is the taken index's own count. With 7 before and 40 in the index
    // the result is 48, above both.
    revision_ += before + 1;
}

// Also drops a pending index, so that it cannot bring old contents back later. The revision is
// raised, not reset, because a reader holding an older number must still see a change.
void GraphTopology::clear() {
    pending_.reset();
    graph_.clear();
    notes_.clear();
    id_by_name_.clear();
    name_text_.clear();
    name_ends_.clear();
    next_id_ = 0;
    resolver_.reset();
    node_of_file_.clear();
    name_groups_.clear();
    grouped_ = 0;
    outside_links_.clear();
    ++revision_;
}

// Settles before the lookup, since taking an index replaces the table and the ids in it. The
// overload with a key skips this and leaves it to its callers.
NodeId GraphTopology::get_or_create_node_id(std::string_view name) {
    settle();
    return get_or_create_node_id(name, name_key(name));
}

// `key` must be `name_key(name)`. The key only narrows the search and `same` compares the full
// text, so two names that share a key still get separate nodes.
NodeId GraphTopology::get_or_create_node_id(std::string_view name, uint64_t key) {
    auto same = [&](uint32_t id) { return packed_name(id) == name; };
    auto [id, inserted] = id_by_name_.find_or_insert(key, same, next_id_);
    if (!inserted) return id;
    // From here on the id table, `notes_`, the packed names and `graph_` must each grow by exactly
    // one, or the next id no longer matches its index in them.
    ++next_id_;
    ++revision_;
    NoteNode node;
    node.name = std::string(name);
    name_text_.append(name);
    // Stores where the name ends, so a name starts at the end of the one before: "ab" and then
    // "cde" give the text "abcde" with ends 2 and 5.
    name_ends_.push_back(name_text_.size());
    notes_.push_back(std::move(node));
    graph_.add_node();
    return id;
}

std::optional<NodeId> GraphTopology::id_of(std::string_view name) const {
    settle();
    return id_by_name_.find(name_key(name), [&](uint32_t id) { return packed_name(id) == name; });
}

// The pointer leads into `notes_`, so it holds only until a node is added or the graph is
// replaced.
const NoteNode* GraphTopology::find(std::string_view name) const {
    settle();
    auto id = id_of(name);
    return id ? &notes_[*id] : nullptr;
}

const NoteEdge* GraphTopology::edge(std::string_view source, std::string_view target) const {
    settle();
    auto s = id_of(source);
    auto t = id_of(target);
    if (!s || !t) return nullptr;
    return graph_.edge_weight(*s, *t);
}

// Adds a sixteenth and 256 more, so that nodes made soon after indexing need no regrowth: 1600
// becomes 1600 + 100 + 256 = 1956.
size_t GraphTopology::with_room(size_t count) {
    return count + count / 16 + 256;
}

void GraphTopology::reserve(size_t nodes) {
    nodes = with_room(nodes);
    notes_.reserve(nodes);
    name_ends_.reserve(nodes);
    id_by_name_.reserve(nodes);
    graph_.reserve(nodes, 0);
}

// A ghost of this name becomes the file's node and keeps its id, so links that already pointed at
// the ghost now point at the file. For a known file the path, tags and kind are overwritten, while
// its links stay as they are.
NodeId GraphTopology::register_disk_note(std::string_view name, const fs::path& path,
                                         std::vector<std::string> tags, std::string_view kind) {
    NodeId id = get_or_create_node_id(name);
    // Taken only after the node exists, since adding one may move the whole list.
    NoteNode& node = notes_[id];
    ++revision_;
    node.path = path;
    node.on_disk = true;
    node.tags = std::move(tags);
    node.kind = std::string(kind);
    if (resolver_) {
        // Keeps the way from file to node, without which links that the resolver leads to this
        // file would count as links outside the graph.
        if (auto file = resolver_->file_at(path)) node_of_file_[*file] = id;
    }
    return id;
}

void GraphTopology::register_disk_note_with_type(std::string_view name, const fs::path& path,
                                                 std::vector<std::string> tags,
                                                 std::string_view kind) {
    settle();
    register_disk_note(name, path, std::move(tags), kind);
}

// After an update a ghost may bear a name that now names a file (a file
// took it over by another spelling): the resolver decides for ghosts.
std::optional<NodeId> GraphTopology::link_target_node(std::string_view target) {
    const uint64_t key = name_key(target);
    auto named = id_by_name_.find(key, [&](uint32_t id) { return packed_name(id) == target; });
    // A file's node, or any match when there is no resolver, is final. A ghost falls through, as
    // the resolver may now know a file for that target.
    if (named && (!resolver_ || notes_[*named].on_disk)) return *named;
    if (resolver_) {
        if (auto file = resolver_->resolve(target)) {
            NodeId id = node_of_file_[*file];
            if (id == kNoNode) return std::nullopt;
            return id;
        }
    }
    // The resolver knows no file for the target, so the ghost found above is still right and is
    // used again.
    if (named) return *named;
    return get_or_create_node_id(target, key);
}

// A node's name is the shortest target that resolves to its file, and a
// ghost's is a target that resolves to none, so a target spelled exactly
// as a node's name names that node without asking the resolver.
std::optional<NodeId> GraphTopology::link_target_node(std::string_view target, uint64_t key) {
    if (auto id = id_by_name_.find(key, [&](uint32_t id) { return packed_name(id) == target; })) {
        return *id;
    }
    if (resolver_) {
        if (auto file = resolver_->resolve(target)) {
            // A file outside the graph (an attachment, a private folder)
            // gets no edge and no ghost.
            NodeId id = node_of_file_[*file];
            if (id == kNoNode) return std::nullopt;
            return id;
        }
    }
    return get_or_create_node_id(target, key);
}

// A link of a node to itself resolves to the node's own id and is dropped;
// looking the name up first creates nothing, since the node exists.
void GraphTopology::add_link(NodeId source, std::string_view target,
                             const std::optional<std::string_view>& alias, bool embed) {
    std::optional<NodeId> found = link_target_node(target);
    if (!found) {
        // No edge is made, but the source is kept under the target's group key, so the link is not
        // lost without trace.
        outside_links_.add(NameGroups::key_of(target), source);
        return;
    }
    if (*found == source) return;
    const NodeId target_id = *found;
    NoteEdge weight;
    if (alias) weight.alias.emplace(*alias);
    weight.embed = embed;
    ++revision_;
    graph_.add_edge(source, target_id, std::move(weight));
}

template <typename Links>
void GraphTopology::replace_links(NodeId source, const Links& links) {
    // Raised even when `links` is empty, because the old edges go away all the same.
    ++revision_;
    // Only the node's outgoing edges go. Links from other notes stay, and so do ghosts that
    // nothing points at any more.
    graph_.remove_outgoing(source);
    for (const auto& link : links) {
        std::optional<std::string_view> alias;
        // The alias may be an owned string or a view depending on the link type; either way it is
        // passed on as a view into `links`.
        if (link.alias) alias = *link.alias;
        add_link(source, link.target, alias, link.embed);
    }
}

// Does the same as `replace_links` but straight from the scanner, without collecting the links in
// a list first.
void GraphTopology::replace_links_from_text(NodeId source, std::string_view text) {
    ++revision_;
    graph_.remove_outgoing(source);
    WikiLinkScanner scanner(text);
    while (auto link = scanner.next()) add_link(source, link->target, link->alias, link->embed);
}

// `name` is read only before any node is added, so it may view a node's own
// name (which moves when the node list grows).
void GraphTopology::update_note_links(std::string_view name, const std::vector<WikiLink>& links) {
    settle();
    replace_links(get_or_create_node_id(name), links);
}

void GraphTopology::update_note_links(std::string_view name,
                                      const std::vector<WikiLinkRef>& links) {
    settle();
    replace_links(get_or_create_node_id(name), links);
}

void GraphTopology::update_markdown_note(std::string_view name, const fs::path& path,
                                         std::vector<std::string> tags, std::string_view text) {
    settle();
    // A note the index knows keeps its node, whatever name the caller has.
    std::string own_name(name_of(path, name));
    // The note is registered before its links are read, so a link to itself finds this node and is
    // dropped instead of making a ghost.
    NodeId source = register_disk_note(own_name, path, std::move(tags), "markdown");
    replace_links_from_text(source, text);
}

std::optional<NodeId> GraphTopology::node_at_path(const fs::path& path) const {
    if (!resolver_) return std::nullopt;
    auto file = resolver_->file_at(path);
    // The resolver may number more files than the map has slots for, so the id is checked before
    // it is used as an index.
    if (!file || *file >= node_of_file_.size()) return std::nullopt;
    const NodeId id = node_of_file_[*file];
    // A file moved since keeps its id but not its path.
    if (id == kNoNode || !notes_[id].path || notes_[id].path->native() != path.native()) {
        return std::nullopt;
    }
    return id;
}

// The vault keeps one resolver per state of its tree; one that follows
// moved files over an earlier one keeps that one's file ids, so the map
// holds but for the moved files, which an update forgets at their old paths
// and registers at their new ones.
void GraphTopology::adopt_resolver(std::shared_ptr<const vault::LinkResolver> current) {
    if (!current || current == resolver_) return;
    bool same_ids = false;
    // Walks from the new resolver back through its bases. Meeting the one in use means that the
    // file ids in `node_of_file_` keep their meaning.
    for (const vault::LinkResolver* r = current.get(); r && resolver_; r = r->base().get()) {
        if (r == resolver_.get()) {
            same_ids = true;
            break;
        }
    }
    resolver_ = std::move(current);
    // The sizes must agree as well, because the map is indexed by each file id of the new
    // resolver.
    if (same_ids && node_of_file_.size() == resolver_->size()) return;
    // Rebuilds the map from the paths of the nodes. Ghosts have no path and are passed over;
    // should two nodes share a path, the later id wins.
    node_of_file_.assign(resolver_->size(), kNoNode);
    for (NodeId id = 0; id < notes_.size(); ++id) {
        if (!notes_[id].path) continue;
        if (auto file = resolver_->file_at(*notes_[id].path)) node_of_file_[*file] = id;
    }
}

// `grouped_` marks how far earlier calls came, which works because ids are only appended. With 10
// grouped and 13 nodes, this adds ids 10, 11 and 12.
void GraphTopology::group_new_names() {
    for (; grouped_ < notes_.size(); ++grouped_) {
        const auto id = static_cast<NodeId>(grouped_);
        name_groups_.add(NameGroups::key_of(packed_name(id)), id);
    }
    name_groups_.tidy();
    outside_links_.tidy();
}

// The result views either a node's name or `fallback`. Copy it before adding nodes, since a
// growing node list moves the names.
std::string_view GraphTopology::name_of(const fs::path& path, std::string_view fallback) const {
    settle();
    if (!resolver_) return fallback;
    auto file = resolver_->file_at(path);
    if (!file || node_of_file_[*file] == kNoNode) return fallback;
    return notes_[node_of_file_[*file]].name;
}

namespace {

// Keeps the order of `ids`. The names are copied, so the result outlives later changes to the
// graph.
std::vector<std::string> names_of(const std::vector<NoteNode>& notes,
                                  const std::vector<NodeId>& ids) {
    std::vector<std::string> out;
    out.reserve(ids.size());
    for (NodeId id : ids) out.push_back(notes[id].name);
    return out;
}

// Stable sort by the full lower-case form of each name, compared bytewise.
template <typename Item>
void sort_by_lower_name(std::vector<Item>& items) {
    // Each name is lowered once here and not at every comparison. The index beside it finds the
    // item again: "b", "A", "a" sort to "A", "a", "b", with the equal keys in their old order.
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) keys.emplace_back(core::to_lower(items[i].first), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (const auto& key : keys) sorted.push_back(std::move(items[key.second]));
    items = std::move(sorted);
}

}  // namespace

// An unknown name gives an empty list, the same answer as a known note without backlinks.
std::vector<std::string> GraphTopology::get_backlinks(std::string_view name) const {
    settle();
    auto id = id_of(name);
    if (!id) return {};
    return names_of(notes_, graph_.incoming(*id));
}

std::vector<std::string> GraphTopology::get_forward_links(std::string_view name) const {
    settle();
    auto id = id_of(name);
    if (!id) return {};
    return names_of(notes_, graph_.outgoing(*id));
}

size_t GraphTopology::backlink_count(std::string_view name) const {
    settle();
    auto id = id_of(name);
    return id ? graph_.incoming(*id).size() : 0;
}

size_t GraphTopology::forward_link_count(std::string_view name) const {
    settle();
    auto id = id_of(name);
    return id ? graph_.outgoing(*id).size() : 0;
}

std::vector<std::pair<std::string, fs::path>> GraphTopology::orphan_notes() const {
    settle();
    std::vector<std::pair<std::string, fs::path>> out;
    for (NodeId id = 0; id < notes_.size(); ++id) {
        const NoteNode& node = notes_[id];
        // Having a path sets files apart from ghosts. Links of a note to itself are dropped on the
        // way in, so a note that links only to itself counts as an orphan.
        if (!node.path || !graph_.incoming(id).empty() || !graph_.outgoing(id).empty()) continue;
        out.emplace_back(node.name, *node.path);
    }
    sort_by_lower_name(out);
    return out;
}

std::vector<std::pair<std::string, std::vector<std::string>>> GraphTopology::unresolved_links()
    const {
    settle();
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (NodeId id = 0; id < notes_.size(); ++id) {
        const NoteNode& node = notes_[id];
        // A ghost stays a node after its last link is removed, so those without incoming edges are
        // skipped here.
        if (node.on_disk || graph_.incoming(id).empty()) continue;
        out.emplace_back(node.name, names_of(notes_, graph_.incoming(id)));
    }
    sort_by_lower_name(out);
    return out;
}

// Node ids are the indexes of `name_ends`, `on_disk` and `tags`, and the edges are pairs of such
// ids, so these parts only make sense together and at the one `revision`.
TopologySnapshot GraphTopology::snapshot() const {
    settle();
    TopologySnapshot out;
    out.names = name_text_;
    out.name_ends = name_ends_;
    out.on_disk.reserve(notes_.size());
    out.tags.reserve(notes_.size());
    for (const NoteNode& node : notes_) {
        out.on_disk.push_back(node.on_disk ? 1 : 0);
        out.tags.push_back(node.tags);
    }
    out.edges.reserve(graph_.edge_count());
    graph_.for_each_edge(
        [&](const auto& edge) { out.edges.emplace_back(edge.source, edge.target); });
    out.revision = revision_;
    return out;
}

std::vector<std::pair<std::string, std::string>> GraphTopology::all_edges() const {
    settle();
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(graph_.edge_count());
    graph_.for_each_edge([&](const auto& edge) {
        out.emplace_back(notes_[edge.source].name, notes_[edge.target].name);
    });
    return out;
}

}  // namespace ombrix::graph
