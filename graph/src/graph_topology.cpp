#include "ombrix/graph/graph_topology.hpp"

#include <algorithm>

#include "ombrix/core/unicode.hpp"

namespace ombrix::graph {

void GraphTopology::clear() {
    graph_.clear();
    notes_.clear();
    id_by_name_.clear();
    next_id_ = 0;
}

namespace {

uint64_t name_key(std::string_view name) { return std::hash<std::string_view>{}(name); }

}  // namespace

NodeId GraphTopology::get_or_create_node_id(std::string_view name) {
    auto same = [&](uint32_t id) { return notes_[id].name == name; };
    auto [id, inserted] = id_by_name_.find_or_insert(name_key(name), same, next_id_);
    if (!inserted) return id;
    ++next_id_;
    NoteNode node;
    node.name = std::string(name);
    notes_.push_back(std::move(node));
    graph_.add_node();
    return id;
}

std::optional<NodeId> GraphTopology::id_of(std::string_view name) const {
    return id_by_name_.find(name_key(name), [&](uint32_t id) { return notes_[id].name == name; });
}

const NoteNode* GraphTopology::find(std::string_view name) const {
    auto id = id_of(name);
    return id ? &notes_[*id] : nullptr;
}

const NoteEdge* GraphTopology::edge(std::string_view source, std::string_view target) const {
    auto s = id_of(source);
    auto t = id_of(target);
    if (!s || !t) return nullptr;
    return graph_.edge_weight(*s, *t);
}

void GraphTopology::register_disk_note_with_type(std::string_view name, const fs::path& path,
                                                 std::vector<std::string> tags,
                                                 std::string_view kind) {
    NodeId id = get_or_create_node_id(name);
    NoteNode& node = notes_[id];
    node.path = path;
    node.on_disk = true;
    node.tags = std::move(tags);
    node.kind = std::string(kind);
}

void GraphTopology::update_note_links(std::string_view name, const std::vector<WikiLink>& links) {
    // `name` may view a node's own name, which moves when a new node is added.
    const std::string own(name);
    NodeId source = get_or_create_node_id(own);
    graph_.remove_outgoing(source);
    for (const WikiLink& link : links) {
        if (link.target == own) continue;
        NodeId target = get_or_create_node_id(link.target);
        graph_.add_edge(source, target, NoteEdge{link.alias, link.embed});
    }
}

void GraphTopology::update_markdown_note(std::string_view name, const fs::path& path,
                                         std::vector<std::string> tags, std::string_view text) {
    register_disk_note_with_type(name, path, std::move(tags), "markdown");
    update_note_links(name, WikiLink::extract_all(text));
}

namespace {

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

std::vector<std::string> GraphTopology::get_backlinks(std::string_view name) const {
    auto id = id_of(name);
    if (!id) return {};
    return names_of(notes_, graph_.incoming(*id));
}

std::vector<std::string> GraphTopology::get_forward_links(std::string_view name) const {
    auto id = id_of(name);
    if (!id) return {};
    return names_of(notes_, graph_.outgoing(*id));
}

std::vector<std::pair<std::string, fs::path>> GraphTopology::orphan_notes() const {
    std::vector<std::pair<std::string, fs::path>> out;
    for (NodeId id = 0; id < notes_.size(); ++id) {
        const NoteNode& node = notes_[id];
        if (!node.path || !graph_.incoming(id).empty() || !graph_.outgoing(id).empty()) continue;
        out.emplace_back(node.name, *node.path);
    }
    sort_by_lower_name(out);
    return out;
}

std::vector<std::pair<std::string, std::vector<std::string>>> GraphTopology::unresolved_links()
    const {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (NodeId id = 0; id < notes_.size(); ++id) {
        const NoteNode& node = notes_[id];
        if (node.on_disk || graph_.incoming(id).empty()) continue;
        out.emplace_back(node.name, names_of(notes_, graph_.incoming(id)));
    }
    sort_by_lower_name(out);
    return out;
}

std::vector<std::pair<std::string, std::string>> GraphTopology::all_edges() const {
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(graph_.edge_count());
    graph_.for_each_edge([&](const auto& edge) {
        out.emplace_back(notes_[edge.source].name, notes_[edge.target].name);
    });
    return out;
}

}  // namespace ombrix::graph
