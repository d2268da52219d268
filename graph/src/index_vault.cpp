#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/file_io.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/core/large_buffer.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/graph/graph_topology.hpp"
#include "ombrix/graph/index_sources.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::graph {

namespace {

using vault::FileTreeNode;
using vault::NodeType;

struct GraphFile {
    std::string name;
    const FileTreeNode* node;
};

bool ascii_iequals(std::string_view text, std::string_view lower_word) {
    if (text.size() != lower_word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower_word[i]) return false;
    }
    return true;
}

// Folder and file names whose whole subtree stays out of the graph; compared
// after lower-casing ASCII letters. Names that are not UTF-8 never match.
bool is_sensitive_component(std::string_view component) {
    if (ascii_iequals(component, ".ssh") || ascii_iequals(component, ".env") ||
        ascii_iequals(component, "private") || ascii_iequals(component, ".secrets") ||
        ascii_iequals(component, ".sensitive")) {
        return true;
    }
    constexpr std::string_view prefix = ".sensitive_";
    return component.size() > prefix.size() &&
           ascii_iequals(component.substr(0, prefix.size()), prefix) &&
           core::is_valid_utf8(component);
}

bool has_sensitive_component(const fs::path& path) {
    for (const fs::path& part : path) {
        const std::string& text = part.native();
        if (text.empty() || text == "/" || text == "." || text == "..") continue;
        if (is_sensitive_component(text)) return true;
    }
    return false;
}

// The text after the last '/', when that is a plain name (not empty, "." or
// ".."): then it is the path's file name as both fs::path and core see it.
std::optional<std::string_view> plain_last_name(const fs::path& path) {
    std::string_view text = path.native();
    size_t slash = text.rfind('/');
    std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return name;
}

// The file stem, or the tree's name for the file when the stem is missing or
// not UTF-8.
std::string node_name_of(const FileTreeNode& node) {
    if (auto name = plain_last_name(node.path)) {
        size_t dot = name->rfind('.');
        std::string_view stem =
            dot == std::string_view::npos || dot == 0 ? *name : name->substr(0, dot);
        if (core::is_valid_utf8(stem)) return std::string(stem);
    } else if (auto stem = core::file_stem(node.path); stem && core::is_valid_utf8(*stem)) {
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
        bool sensitive = false;
        if (node.rel_path.empty()) {
            sensitive = has_sensitive_component(rel);
        } else if (auto name = plain_last_name(rel)) {
            sensitive = is_sensitive_component(*name);
        } else {
            sensitive = has_sensitive_component(rel.filename());
        }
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
std::vector<WikiLink> canvas_links(std::string_view text, const vault::LinkResolver* resolver) {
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
        // A card's path names its file when the vault has it; otherwise
        // the missing note is named by the file's stem.
        if (resolver && resolver->resolve(file_text)) {
            links.push_back(WikiLink{.target = target, .raw = "[[" + target + "]]"});
            continue;
        }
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

// The note as `Vault::read_cached_note` gives it. Tree paths lie under the
// root, where that resolves a path to itself, so a cache hit needs no
// resolving.
core::Result<vault::CachedNoteEntry> read_note(vault::Vault& vault, const fs::path& path) {
    if (core::path_starts_with(path, vault.root())) {
        if (auto hit = vault.cached(path)) return std::move(*hit);
    }
    return vault.read_cached_note(path, vault::PathOrigin::Tree);
}

}  // namespace

namespace {

// A link of a note found by the first pass over the note bodies: its target
// resolved, its alias still a view into the body.
struct PendingLink {
    const char* alias_data;
    size_t alias_size;
    NodeId target;
    bool has_alias;
    bool embed;
};

}  // namespace

IndexSources IndexSources::of_tree(const vault::FileTreeNode& root,
                                   std::shared_ptr<const vault::LinkResolver> resolver) {
    if (!resolver) {
        resolver = std::make_shared<const vault::LinkResolver>(vault::LinkResolver::build(root));
    }
    std::vector<GraphFile> files;
    collect(root, true, files);
    std::vector<vault::LinkResolver::FileId> ids(files.size(), kNoFile);
    for (size_t i = 0; i < files.size(); ++i) {
        if (auto id = resolver->file_at(files[i].node->path)) {
            ids[i] = *id;
            files[i].name = resolver->shortest_target(*id);
        }
    }
    size_t text_size = 0;
    for (const GraphFile& file : files)
        text_size += file.node->path.native().size() + file.name.size();
    IndexSources sources;
    sources.text_.reserve(text_size);
    core::prepare_large_buffer(sources.text_.data(), text_size);
    sources.files_.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        const GraphFile& file = files[i];
        File entry;
        entry.file = ids[i];
        entry.path_begin = sources.text_.size();
        entry.path_size = file.node->path.native().size();
        sources.text_.append(file.node->path.native());
        entry.name_begin = sources.text_.size();
        entry.name_size = file.name.size();
        sources.text_.append(file.name);
        entry.type = file.node->node_type;
        sources.files_.push_back(entry);
    }
    sources.resolver_ = std::move(resolver);
    return sources;
}

void GraphTopology::index_vault(vault::Vault& vault) {
    index_sources(IndexSources::of_tree(vault.tree(), vault.link_resolver()),
                  [&](size_t, const fs::path& path) -> std::optional<vault::CachedNoteEntry> {
                      auto entry = read_note(vault, path);
                      if (!entry) return std::nullopt;
                      return std::move(*entry);
                  });
}

void GraphTopology::index_sources(const IndexSources& sources, const NoteReader& read) {
    clear();

    reserve(sources.size());
    resolver_ = sources.resolver();
    if (resolver_) node_of_file_.assign(resolver_->size(), kNoNode);
    auto remember = [&](size_t i, NodeId id) {
        if (auto file = sources.file(i); file && resolver_) node_of_file_[*file] = id;
    };

    struct ReadNote {
        NodeId id;
        vault::CachedNoteEntry entry;
        size_t first_link = 0;
        size_t end_link = 0;
    };
    std::vector<ReadNote> notes;
    notes.reserve(sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        const std::string_view name = sources.name(i);
        const fs::path path(sources.path_text(i));
        switch (sources.type(i)) {
            case NodeType::Markdown: {
                std::optional<vault::CachedNoteEntry> entry = read(i, path);
                std::vector<std::string> tags;
                if (entry) tags = entry->frontmatter().tags;
                NodeId id = register_disk_note(name, path, std::move(tags), "markdown");
                remember(i, id);
                if (entry) notes.push_back(ReadNote{id, std::move(*entry)});
                break;
            }
            case NodeType::Canvas:
                remember(i, register_disk_note(name, path, {}, "canvas"));
                break;
            default:
                remember(i, register_disk_note(name, path, {}, "drawing"));
                break;
        }
    }

    // First pass: resolve every link's target, creating ghost nodes in the
    // order the links are met, and count each node's incoming links so the
    // second pass can size the graph once.
    std::vector<PendingLink, LargeBlockAllocator<PendingLink>> links;
    std::vector<uint32_t> incoming(notes_.size());
    // One note's links, with their keys: the id table slots of a note's
    // targets are requested together, so their loads overlap.
    std::vector<std::pair<WikiLinkRef, uint64_t>> found;
    for (size_t n = 0; n < notes.size(); ++n) {
        ReadNote& note = notes[n];
        // The note texts may lie scattered over the heap: start loading the
        // first bytes of the next one.
        if (n + 1 < notes.size()) __builtin_prefetch(notes[n + 1].entry.body().data());
        found.clear();
        WikiLinkScanner scanner(note.entry.body());
        while (auto link = scanner.next()) {
            const uint64_t key = name_key(link->target);
            id_by_name_.prefetch(key);
            found.emplace_back(*link, key);
        }
        note.first_link = links.size();
        for (const auto& [link, key] : found) {
            NodeId target;
            if (resolver_) {
                auto node = link_target_node(link.target, key);
                if (!node) continue;
                target = *node;
            } else {
                target = get_or_create_node_id(link.target, key);
            }
            if (target == note.id) continue;
            if (target >= incoming.size()) incoming.resize(static_cast<size_t>(target) + 1);
            ++incoming[target];
            PendingLink pending{nullptr, 0, target, link.alias.has_value(), link.embed};
            if (link.alias) {
                pending.alias_data = link.alias->data();
                pending.alias_size = link.alias->size();
            }
            links.push_back(pending);
        }
        note.end_link = links.size();
    }

    // Second pass: the edges, in the same order as applying each note's
    // links in turn.
    graph_.reserve(with_room(notes_.size()), with_room(links.size()));
    for (NodeId id = 0; id < incoming.size(); ++id) graph_.reserve_adjacency(id, 0, incoming[id]);
    for (const ReadNote& note : notes) {
        graph_.remove_outgoing(note.id);
        graph_.reserve_adjacency(note.id, note.end_link - note.first_link, 0);
        for (size_t i = note.first_link; i < note.end_link; ++i) {
            graph_.prefetch_edge(note.id, links[i].target);
        }
        for (size_t i = note.first_link; i < note.end_link; ++i) {
            const PendingLink& link = links[i];
            NoteEdge weight;
            if (link.has_alias) weight.alias.emplace(link.alias_data, link.alias_size);
            weight.embed = link.embed;
            graph_.add_edge(note.id, link.target, std::move(weight));
        }
    }

    for (size_t i = 0; i < sources.size(); ++i) {
        if (sources.type(i) != NodeType::Canvas) continue;
        auto text = core::read_file_utf8(fs::path(sources.path_text(i)));
        if (!text) continue;
        update_note_links(sources.name(i), canvas_links(*text, resolver_.get()));
    }
}

void GraphTopology::update_tree_files(vault::Vault& vault, const FileTreeNode& node) {
    settle();
    // `collect` checks each name below `node`; the folders above it are
    // checked here.
    if (has_sensitive_component(node.rel_path.empty() ? node.path : node.rel_path)) return;
    std::vector<GraphFile> files;
    collect(node, false, files);
    // Links resolve against the tree as it is now: the nodes that have a
    // file are found again in its resolver, and each new file is named by
    // its shortest link target there.
    // The vault keeps one resolver per state of its tree, so the same one
    // means the same files: the map from files to nodes, kept up to date by
    // each registration and each forgotten file, still holds.
    if (resolver_) {
        if (std::shared_ptr<const vault::LinkResolver> current = vault.link_resolver();
            current != resolver_) {
            // A resolver that follows moved files over this one keeps its
            // file ids: the map holds but for the moved files, which are
            // forgotten at their old paths and registered at their new ones.
            const bool same_ids = current->base() == resolver_;
            resolver_ = std::move(current);
            if (!same_ids) {
                node_of_file_.assign(resolver_->size(), kNoNode);
                for (NodeId id = 0; id < notes_.size(); ++id) {
                    if (!notes_[id].path) continue;
                    if (auto file = resolver_->file_at(*notes_[id].path)) {
                        node_of_file_[*file] = id;
                    }
                }
            }
        }
        for (GraphFile& file : files) {
            if (auto id = resolver_->file_at(file.node->path)) {
                file.name = resolver_->shortest_target(*id);
            }
        }
    }
    auto remember = [&](const fs::path& path, NodeId id) {
        if (!resolver_) return;
        if (auto file = resolver_->file_at(path)) node_of_file_[*file] = id;
    };
    // Every file is registered before any link is resolved, so links among
    // the files find their nodes.
    std::vector<std::pair<NodeId, std::optional<vault::CachedNoteEntry>>> notes;
    std::vector<NodeId> canvases;
    for (const GraphFile& file : files) {
        const fs::path& path = file.node->path;
        switch (file.node->node_type) {
            case NodeType::Markdown: {
                auto entry = read_note(vault, path);
                std::vector<std::string> tags;
                if (entry) tags = entry->frontmatter().tags;
                NodeId id = register_disk_note(file.name, path, std::move(tags), "markdown");
                remember(path, id);
                notes.emplace_back(id, entry ? std::optional(std::move(*entry)) : std::nullopt);
                break;
            }
            case NodeType::Canvas: {
                NodeId id = register_disk_note(file.name, path, {}, "canvas");
                remember(path, id);
                canvases.push_back(id);
                break;
            }
            default:
                remember(path, register_disk_note(file.name, path, {}, "drawing"));
                break;
        }
    }
    for (const auto& [id, entry] : notes) {
        replace_links_from_text(id, entry ? entry->body() : std::string_view());
    }
    for (NodeId id : canvases) {
        auto text = core::read_file_utf8(*notes_[id].path);
        update_note_links(notes_[id].name,
                          text ? canvas_links(*text, resolver_.get()) : std::vector<WikiLink>{});
    }
}

}  // namespace ombrix::graph
