/*
 * Builds the whole link graph in one go from a vault's tree. `of_tree` picks the files, names them
 * through the resolver and packs paths and names into one buffer, so its result no longer needs
 * the tree. `index_sources` then registers a node for each file, resolves the notes' links, adds
 * their edges in a second pass and ends with the canvases. Nodes come before links, so a link to a
 * file listed later finds that file's node instead of making a ghost.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/file_io.hpp"
#include "ombrix/core/large_buffer.hpp"
#include "ombrix/graph/graph_topology.hpp"
#include "ombrix/graph/index_sources.hpp"
#include "ombrix/vault/vault.hpp"

#include "graph_files.hpp"

namespace ombrix::graph {

namespace {

// A link of a note found by the first pass over the note bodies: its target
// resolved, its alias still a view into the body.
struct PendingLink {
    // Points into the note's body, so the note's entry has to stay loaded until the edge is made.
    const char* alias_data;
    size_t alias_size;
    NodeId target;
    // Kept apart from the size, so that an empty alias is not taken for a missing one.
    bool has_alias;
    bool embed;
};

}  // namespace

IndexSources IndexSources::of_tree(const vault::FileTreeNode& root,
                                   std::shared_ptr<const vault::LinkResolver> resolver) {
    // Without a resolver from the caller one is built from the same tree, so sources made here
    // have one in any case.
    if (!resolver) {
        resolver = std::make_shared<const vault::LinkResolver>(vault::LinkResolver::build(root));
    }
    std::vector<graph_files::GraphFile> files;
    graph_files::collect(root, true, files);
    // A file the resolver does not know keeps `kNoFile` here and the name that `collect` gave it.
    std::vector<vault::LinkResolver::FileId> ids(files.size(), kNoFile);
    for (size_t i = 0; i < files.size(); ++i) {
        if (auto id = resolver->file_at(files[i].node->path)) {
            ids[i] = *id;
            files[i].name = resolver->shortest_target(*id);
        }
    }
    // The exact total is summed first, so the appends below fit the reserved space and the buffer
    // prepared at line start does not move.
    size_t text_size = 0;
    for (const graph_files::GraphFile& file : files)
        text_size += file.node->path.native().size() + file.name.size();
    IndexSources sources;
    sources.text_.reserve(text_size);
    core::prepare_large_buffer(sources.text_.data(), text_size);
    sources.files_.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        const graph_files::GraphFile& file = files[i];
        File entry;
        entry.file = ids[i];
        // Offsets are stored, not pointers. Path "/v/n.md" with name "n" gives path 0 to 7 and
        // name 7 to 8, and the next path begins at 8.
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
                      auto entry = graph_files::read_note(vault, path);
                      // A note that cannot be read still gets its node in `index_sources`, only
                      // without tags and links.
                      if (!entry) return std::nullopt;
                      return std::move(*entry);
                  });
}

void GraphTopology::index_sources(const IndexSources& sources, const NoteReader& read) {
    // Has to come first, as it also resets the resolver and the file map that are set just below,
    // and drops a pending index.
    clear();

    reserve(sources.size());
    resolver_ = sources.resolver();
    if (resolver_) node_of_file_.assign(resolver_->size(), kNoNode);
    // Uses the file id the source already carries; a source without one, or a graph without a
    // resolver, leaves the map alone.
    auto remember = [&](size_t i, NodeId id) {
        if (auto file = sources.file(i); file && resolver_) node_of_file_[*file] = id;
    };

    // The links of one note are the half-open range from `first_link` to `end_link` in `links`.
    // Holding the entry here keeps the body alive for the aliases.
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
            case vault::NodeType::Markdown: {
                std::optional<vault::CachedNoteEntry> entry = read(i, path);
                std::vector<std::string> tags;
                // Copied before the entry is moved into `notes` further down.
                if (entry) tags = entry->frontmatter().tags;
                NodeId id = register_disk_note(name, path, std::move(tags), "markdown");
                remember(i, id);
                if (entry) notes.push_back(ReadNote{id, std::move(*entry)});
                break;
            }
            case vault::NodeType::Canvas:
                remember(i, register_disk_note(name, path, {}, "canvas"));
                break;
            // `of_tree` lets in only notes, canvases and drawings, so what reaches this case from
            // it is a drawing.
            default:
                remember(i, register_disk_note(name, path, {}, "drawing"));
                break;
        }
    }

    // First pass: resolve every link's target, creating ghost nodes in the
    // order the links are met, and count each node's incoming links so the
    // second pass can size the graph once.
    std::vector<PendingLink, LargeBlockAllocator<PendingLink>> links;
    // Starts with one count per file node and grows below as links create ghosts.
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
                if (!node) {
                    // The same record that `add_link` makes: no edge and no ghost, only the source
                    // under the target's key.
                    outside_links_.add(NameGroups::key_of(link.target), note.id);
                    continue;
                }
                target = *node;
            } else {
                target = get_or_create_node_id(link.target, key);
            }
            // Dropped before counting, so that the counts match the edges the second pass adds.
            if (target == note.id) continue;
            // A new ghost lies past the end: with 3 file nodes the first ghost has id 3, and the
            // list grows to 4.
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
    // Sets aside room for incoming edges only; room for outgoing ones follows with each note.
    for (NodeId id = 0; id < incoming.size(); ++id) graph_.reserve_adjacency(id, 0, incoming[id]);
    for (const ReadNote& note : notes) {
        // Two sources of the same name share one node. Clearing it here lets the later note's
        // links replace the earlier ones, as separate updates would.
        graph_.remove_outgoing(note.id);
        graph_.reserve_adjacency(note.id, note.end_link - note.first_link, 0);
        // Goes over the note's edges once just to request their memory, so the loop that adds them
        // waits less.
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

    // Canvases are read from disk here, after the notes' edges are in. One that cannot be read
    // keeps its node without links.
    for (size_t i = 0; i < sources.size(); ++i) {
        if (sources.type(i) != vault::NodeType::Canvas) continue;
        auto text = core::read_file_utf8(fs::path(sources.path_text(i)));
        if (!text) continue;
        update_note_links(sources.name(i), graph_files::canvas_links(*text, resolver_.get()));
    }
    // Runs last so that ghosts made by notes and canvases are grouped too, and the outside links
    // gathered on the way are tidied.
    group_new_names();
}

}  // namespace ombrix::graph
