#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/file_io.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/graph/graph_topology.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::graph {

namespace {

using vault::FileTreeNode;
using vault::NodeType;

struct GraphFile {
    std::string name;
    const FileTreeNode* node;
};

// Folder and file names whose whole subtree stays out of the graph; compared
// after lower-casing ASCII letters.
bool is_sensitive_component(std::string_view component) {
    std::string lower = core::ascii_lower(component);
    return lower == ".ssh" || lower == ".env" || lower == "private" || lower == ".secrets" ||
           lower == ".sensitive" || lower.starts_with(".sensitive_");
}

bool has_sensitive_component(const fs::path& path) {
    for (const fs::path& part : path) {
        const std::string& text = part.native();
        if (text.empty() || text == "/" || text == "." || text == "..") continue;
        if (!core::is_valid_utf8(text)) continue;
        if (is_sensitive_component(text)) return true;
    }
    return false;
}

// The file stem, or the tree's name for the file when the stem is missing or
// not UTF-8.
std::string node_name_of(const FileTreeNode& node) {
    if (auto stem = core::file_stem(node.path); stem && core::is_valid_utf8(*stem)) {
        return std::move(*stem);
    }
    if (!node.name.empty()) return node.name;
    return core::to_valid_utf8(node.path.filename().native());
}

// Depth-first, children in the tree's order. The root's own path has no
// components inside the vault; every other node is checked by its own name
// because its ancestors were checked on the way down.
void collect(const FileTreeNode& node, bool is_root, std::vector<GraphFile>& out) {
    if (!is_root) {
        const fs::path& rel = node.rel_path.empty() ? node.path : node.rel_path;
        bool sensitive = node.rel_path.empty() ? has_sensitive_component(rel)
                                               : has_sensitive_component(rel.filename());
        if (sensitive) return;
    }
    switch (node.node_type) {
        case NodeType::Markdown:
        case NodeType::Canvas:
        case NodeType::Drawing:
            out.push_back(GraphFile{node_name_of(node), &node});
            break;
        default:
            break;
    }
    for (const FileTreeNode& child : node.children) collect(child, false, out);
}

// Wiki-links anywhere in the canvas text, then one link per file card.
std::vector<WikiLink> canvas_links(std::string_view text) {
    std::vector<WikiLink> links = WikiLink::extract_all(text);
    auto json = core::parse_json_strict(text);
    if (!json || !json->is_object()) return links;
    auto nodes = json->find("nodes");
    if (nodes == json->end() || !nodes->is_array()) return links;
    for (const core::Json& card : *nodes) {
        if (!card.is_object()) continue;
        auto file = card.find("file");
        if (file == card.end() || !file->is_string()) continue;
        const std::string& file_text = file->get_ref<const std::string&>();
        std::string target = file_text;
        if (auto stem = core::file_stem(fs::path(file_text)); stem && core::is_valid_utf8(*stem)) {
            target = std::move(*stem);
        }
        WikiLink link;
        link.raw = "[[" + target + "]]";
        link.target = std::move(target);
        links.push_back(std::move(link));
    }
    return links;
}

}  // namespace

void GraphTopology::index_vault(vault::Vault& vault) {
    clear();

    std::vector<GraphFile> files;
    collect(vault.tree(), true, files);

    struct ReadNote {
        size_t file;
        vault::CachedNoteEntry entry;
    };
    std::vector<ReadNote> notes;
    notes.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        const GraphFile& file = files[i];
        switch (file.node->node_type) {
            case NodeType::Markdown: {
                auto entry = vault.read_cached_note(file.node->path);
                std::vector<std::string> tags;
                if (entry) tags = entry->frontmatter().tags;
                register_disk_note_with_type(file.name, file.node->path, std::move(tags),
                                             "markdown");
                if (entry) notes.push_back(ReadNote{i, std::move(*entry)});
                break;
            }
            case NodeType::Canvas:
                register_disk_note_with_type(file.name, file.node->path, {}, "canvas");
                break;
            default:
                register_disk_note_with_type(file.name, file.node->path, {}, "drawing");
                break;
        }
    }

    for (const ReadNote& note : notes) {
        update_note_links(files[note.file].name, WikiLink::extract_all(note.entry.body()));
    }

    for (const GraphFile& file : files) {
        if (file.node->node_type != NodeType::Canvas) continue;
        auto text = core::read_file_utf8(file.node->path);
        if (!text) continue;
        update_note_links(file.name, canvas_links(*text));
    }
}

}  // namespace ombrix::graph
