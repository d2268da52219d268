/*
 * Flattens a file tree into one array of fixed-size records and one string, and rebuilds it from
 * them. Records and text are both laid out parent first, then each child's whole subtree, so no
 * offsets or child links are stored: unpacking walks both in the same order and finds each piece
 * by adding up sizes.
 */
#include "ombrix/vault/packed_tree.hpp"

#include <string_view>

namespace ombrix::vault {

namespace {

// The text a field keeps at the end of the path, when it is there.
bool is_path_end(std::string_view path, std::string_view part) {
    // An empty part matches too, and then takes no bytes.
    return path.ends_with(part);
}

void pack_node(const FileTreeNode& node, std::string& text, auto& nodes) {
    const std::string_view path = node.path.native();
    const std::string_view rel = node.rel_path.native();
    const std::string_view name = node.name;
    auto& packed = nodes.emplace_back();
    packed.path_size = static_cast<uint32_t>(path.size());
    packed.rel_size = static_cast<uint32_t>(rel.size());
    packed.name_size = static_cast<uint32_t>(name.size());
    packed.child_count = static_cast<uint32_t>(node.children.size());
    packed.node_type = node.node_type;
    packed.expanded = node.expanded;
    // For "/v/a/b.md" with "a/b.md" and "b.md", both are endings of the path, so the 9 path bytes
    // are all the text stored.
    packed.rel_in_path = is_path_end(path, rel);
    packed.name_in_path = is_path_end(path, name);
    // The order path, rel, name is what unpack_at reads back; changing it here alone would shift
    // every later slice.
    text += path;
    if (!packed.rel_in_path) text += rel;
    if (!packed.name_in_path) text += name;
    for (const FileTreeNode& child : node.children) pack_node(child, text, nodes);
}

// The number of nodes and path bytes below and including `node`.
void measure(const FileTreeNode& node, size_t& nodes, size_t& bytes) {
    ++nodes;
    // Counts paths only. Fields stored separately come on top, so the reserved size is a starting
    // point, not a limit.
    bytes += node.path.native().size();
    for (const FileTreeNode& child : node.children) measure(child, nodes, bytes);
}

}  // namespace

PackedTree PackedTree::pack(const FileTreeNode& root) {
    PackedTree out;
    size_t nodes = 0;
    size_t bytes = 0;
    measure(root, nodes, bytes);
    out.nodes_.reserve(nodes);
    out.text_.reserve(bytes);
    pack_node(root, out.text_, out.nodes_);
    return out;
}

FileTreeNode PackedTree::unpack() const {
    if (nodes_.empty()) return {};
    size_t node = 0;
    size_t text_at = 0;
    return unpack_at(node, text_at);
}

// Both cursors are shared by the whole recursion: on return they stand just past this node's
// subtree, where its next sibling begins.
FileTreeNode PackedTree::unpack_at(size_t& node, size_t& text_at) const {
    const Node& packed = nodes_[node++];
    const std::string_view text = text_;
    const std::string_view path = text.substr(text_at, packed.path_size);
    text_at += packed.path_size;
    // A 9-byte path with a rel_size of 6 gives the slice from byte 3. When the field is stored
    // separately this slice is empty and is replaced below.
    std::string_view rel = path.substr(path.size() - (packed.rel_in_path ? packed.rel_size : 0));
    if (!packed.rel_in_path) {
        rel = text.substr(text_at, packed.rel_size);
        text_at += packed.rel_size;
    }
    std::string_view name = path.substr(path.size() - (packed.name_in_path ? packed.name_size : 0));
    if (!packed.name_in_path) {
        name = text.substr(text_at, packed.name_size);
        text_at += packed.name_size;
    }
    FileTreeNode out;
    out.path = fs::path(path);
    out.rel_path = fs::path(rel);
    out.name = std::string(name);
    out.node_type = packed.node_type;
    out.expanded = packed.expanded;
    out.children.reserve(packed.child_count);
    for (uint32_t i = 0; i < packed.child_count; ++i)
        out.children.push_back(unpack_at(node, text_at));
    return out;
}

}  // namespace ombrix::vault
