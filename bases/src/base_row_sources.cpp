/*
 * Turns the vault tree into base rows in two stages. The first walks the tree on the calling
 * thread and records for each file its path, link count and, for Markdown, either the cached note
 * or whether the file may be read from disk. The second builds rows from those sources on several
 * threads, without going back to the vault or the graph. Rows come out in the order of the
 * sources, whichever thread finishes first.
 */
#include "ombrix/bases/base_row_sources.hpp"

#include <algorithm>
#include <atomic>
#include <thread>

#include "base_row_fields.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/graph/graph_topology.hpp"

namespace ombrix::bases {

namespace {

// Rows are cheap to build once a note is in memory; a few threads are
// plenty, and more would only compete with the interface thread.
constexpr unsigned kDefaultMaxThreads = 4;
constexpr size_t kBatch = 64;

// The file's stem as the link graph names it; the file name when the stem is
// not UTF-8.
std::string link_name(const vault::FileTreeNode& node) {
    std::string stem = node.path.stem().string();
    if (core::is_valid_utf8(stem)) return stem;
    return node.name;
}

std::string file_name(const vault::FileTreeNode& node) {
    if (!node.name.empty()) return node.name;
    return core::to_valid_utf8(node.path.filename().string());
}

// Depth first, in the order of the children; folders are not reported themselves, so an empty one
// yields nothing.
template <typename Fn>
void for_each_file(const vault::FileTreeNode& node, Fn&& fn) {
    if (!node.is_folder()) {
        fn(node);
        return;
    }
    for (const auto& child : node.children) for_each_file(child, fn);
}

// A Markdown file that is neither cached nor readable, or whose read fails, still gets a row; only
// its status, tags and words stay at their defaults.
BaseRow build_row(const BaseRowSource& source) {
    BaseRowFields row;
    row.path = source.path;
    row.name = source.name;
    row.folder = base_row_folder(source.rel_path);
    row.kind = source.kind;
    row.links = source.links;
    if (source.kind == vault::NodeType::Markdown) {
        if (source.note) {
            fill_note_fields(row, *source.note);
        } else if (source.readable) {
            if (auto text = core::read_file_utf8(source.path)) {
                fill_note_fields(row, vault::CachedNoteEntry::from_text(std::move(*text)));
            }
        }
    }
    return BaseRow(std::move(row));
}

}  // namespace

std::vector<BaseRowSource> collect_base_row_sources(const vault::Vault& vault,
                                                    const graph::GraphTopology& graph) {
    // The cache entries of the tree's notes, in the same walk order as the
    // files below.
    auto notes = vault.cached_notes_in_tree_order();
    size_t next_note = 0;
    std::vector<BaseRowSource> sources;
    for_each_file(vault.tree(), [&](const vault::FileTreeNode& node) {
        BaseRowSource source{
            .path = node.path,
            .name = file_name(node),
            .rel_path = node.rel_path,
            .kind = node.node_type,
            .links = graph.forward_link_count(graph.name_of(node.path, link_name(node))),
        };
        if (node.node_type == vault::NodeType::Markdown) {
            // Both lists follow the same walk order, so the search resumes after the last match
            // and normally hits at once. A file without an entry scans to the end but leaves
            // next_note where it was, so later files still find theirs.
            for (size_t i = next_note; i < notes->size(); ++i) {
                if ((*notes)[i].node != &node) continue;
                next_note = i + 1;
                source.note = (*notes)[i].entry;
                break;
            }
            if (!source.note) {
                // The path is checked here, so the worker threads open only files that confine
                // accepted.
                source.readable = vault.confine(node.path, vault::PathOrigin::Tree).has_value();
            }
        }
        sources.push_back(std::move(source));
    });
    return sources;
}

std::vector<BaseRow> build_rows_from_sources(const std::vector<BaseRowSource>& sources,
                                             unsigned max_threads) {
    // Sized before any thread starts: each thread writes its own slots and the vector never
    // reallocates under them.
    std::vector<std::optional<BaseRow>> built(sources.size());
    // hardware_concurrency may return 0, which the clamp raises to 1; 6 gives 3 and 16 gives 4.
    unsigned threads =
        max_threads ? max_threads
                    : std::clamp(std::thread::hardware_concurrency() / 2, 1u, kDefaultMaxThreads);
    // Small inputs get fewer threads: 63 sources allow 1, 64 allow 2, 200 allow 4.
    threads = std::min<unsigned>(threads, static_cast<unsigned>(sources.size() / kBatch + 1));
    std::atomic<size_t> next{0};
    auto work = [&] {
        while (true) {
            // Each fetch_add hands one batch to one thread. With 150 sources the starts are 0, 64
            // and 128, and the last batch ends at 150.
            const size_t start = next.fetch_add(kBatch, std::memory_order_relaxed);
            if (start >= sources.size()) return;
            const size_t end = std::min(sources.size(), start + kBatch);
            for (size_t i = start; i < end; ++i) built[i].emplace(build_row(sources[i]));
        }
    };
    {
        // The jthread destructors join at the end of this scope, so all slots are filled and
        // visible before the rows are moved out below. The calling thread works too, hence one
        // helper fewer than `threads`.
        std::vector<std::jthread> helpers;
        for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
        work();
    }
    std::vector<BaseRow> rows;
    rows.reserve(built.size());
    for (auto& row : built) rows.push_back(std::move(*row));
    return rows;
}

}  // namespace ombrix::bases
