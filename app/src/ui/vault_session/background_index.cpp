// The first link graph of a window, built on the background pool.

#include "ui/vault_session/background_index.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "ombrix/core/file_io.hpp"
#include "ombrix/core/release_memory.hpp"
#include "ombrix/graph/deferred_index.hpp"
#include "ombrix/graph/index_sources.hpp"
#include "ombrix/vault/file_tree.hpp"
#include "ombrix/vault/packed_tree.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/base/base_board.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/graph_board/graph_board_ops.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/operations.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/search/search_ops.hpp"
#include "ui/search/search_state.hpp"
#include "ui/vault_session/vault_session_state.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;
using Entries = std::vector<std::optional<vault::CachedNoteEntry>>;

// Reading is mostly waiting on system calls, so a few threads pay; not all
// cores, since the interface thread is drawing the first frames meanwhile.
constexpr unsigned kMaxReaders = 4;

// Every Markdown source read as `Vault::read_cached_note` reads a note of
// its tree (the whole file, UTF-8 checked, split into front matter and
// body); none where that fails.
Entries read_notes(const graph::IndexSources& sources) {
    Entries entries(sources.size());
    unsigned readers = std::clamp(std::thread::hardware_concurrency() / 2, 1u, kMaxReaders);
    readers = std::min<unsigned>(readers, static_cast<unsigned>(sources.size() / 128 + 1));
    std::atomic<size_t> next{0};
    auto work = [&] {
        constexpr size_t kBatch = 32;
        while (true) {
            const size_t start = next.fetch_add(kBatch, std::memory_order_relaxed);
            if (start >= sources.size()) return;
            const size_t end = std::min(sources.size(), start + kBatch);
            for (size_t i = start; i < end; ++i) {
                if (sources.type(i) != vault::NodeType::Markdown) continue;
                auto text = core::read_file_utf8(fs::path(sources.path_text(i)));
                if (text) entries[i] = vault::CachedNoteEntry::from_text(std::move(*text));
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (unsigned t = 1; t < readers; ++t) helpers.emplace_back(work);
        work();
    }
    return entries;
}

// Runs `f` on a thread of its own at a lower priority and waits for it: on a
// busy machine the interface thread, drawing the first frames meanwhile,
// comes first. Threads `f` starts inherit the priority. Where the priority
// cannot be changed, `f` runs as it is.
template <typename F>
void run_below_interface_priority(F&& f) {
    constexpr int kNicer = 10;
    std::jthread worker([&] {
        // On Linux this changes the calling thread only.
        (void)::nice(kNicer);
        f();
    });
}

// What the job leaves for the interface thread besides the graph.
struct ReadNotes {
    Entries entries;
};

// Notes entering the cache per turn of the event loop: at most this many,
// and no more once the slice has taken its time budget (looked at every 64
// notes), so a frame due meanwhile is drawn in time also on a busy machine.
constexpr size_t kCacheSlice = 2048;
constexpr auto kCacheSliceBudget = std::chrono::milliseconds(2);

// The notes of a landed index still to enter the note cache.
struct CacheFill {
    std::shared_ptr<const graph::IndexSources> sources;
    std::shared_ptr<ReadNotes> notes;
    size_t next = 0;
    uint64_t generation = 0;
    fs::path root;
};

void finish_fill(AppWindow& w, Cx& cx) {
    w.session->note_cache_filling = false;
    // The index's own copies, and a vault left for this one, are gone; what
    // the next frames drop of the views of a vault left goes a moment later.
    release_memory_in_background(cx);
    w.session->late_release = cx.timer(
        std::chrono::seconds(1), [](AppWindow&, Cx& tcx) { release_memory_in_background(tcx); });
    // The vault-wide lists of the right sidebar are made again from the
    // landed data, and an open search, which answered from the file names
    // meanwhile, searches the notes' text now.
    w.right_sidebar->sidebar_data_tab.reset();
    if (w.search->search_modal_open) refresh_search_results(w, cx);
}

// One slice of the fill. The notes join the cache as indexing through the
// vault would have left them there, only while the tree was not scanned
// again: then no vault event was handled in between (the sync task waits
// for the fill), and a note the window wrote meanwhile is cached already
// and keeps its entry.
void fill_cache_slice(AppWindow& w, const std::shared_ptr<CacheFill>& fill, Cx& cx) {
    if (w.vault.root() != fill->root || w.vault.tree_generation() != fill->generation) {
        finish_fill(w, cx);
        cx.notify();
        return;
    }
    Entries& entries = fill->notes->entries;
    const auto deadline = std::chrono::steady_clock::now() + kCacheSliceBudget;
    size_t end = std::min(entries.size(), fill->next + kCacheSlice);
    for (size_t i = fill->next; i < end; ++i) {
        if ((i - fill->next) % 64 == 63 && std::chrono::steady_clock::now() > deadline) end = i;
        if (i == end) break;
        if (!entries[i]) continue;
        fs::path path(fill->sources->path_text(i));
        if (!w.vault.cached(path)) w.vault.store_cached(path, std::move(*entries[i]));
        entries[i].reset();
    }
    fill->next = end;
    if (end < entries.size()) {
        cx.spawn([fill](AppWindow& self, Cx& scx) { fill_cache_slice(self, fill, scx); });
        return;
    }
    entries.clear();
    finish_fill(w, cx);
    cx.notify();
}

// The graph is taken at once; the notes the index read then join the note
// cache slice by slice (when the index is taken here).
void land(AppWindow& w, const graph::DeferredIndex& index,
          std::shared_ptr<const graph::IndexSources> sources, std::shared_ptr<ReadNotes> notes,
          uint64_t generation, const fs::path& root, Cx& cx) {
    if (!w.graph.take_index_if_built(index)) {
        notes->entries.clear();
        finish_fill(w, cx);
        return;
    }
    w.session->note_cache_filling = true;
    // A graph board shown meanwhile follows the graph now.
    if (w.graph_view->show_graph_view) {
        sync_graph_board(w);
        settle_graph_board_in_background(w, cx);
    }
    // A base shown before the graph landed counts its links now.
    if (w.doc->view_kind == ViewKind::Base) refresh_base_rows(w, cx);
    fill_cache_slice(w,
                     std::make_shared<CacheFill>(CacheFill{.sources = std::move(sources),
                                                           .notes = std::move(notes),
                                                           .generation = generation,
                                                           .root = root}),
                     cx);
}

}  // namespace

void index_vault_in_background(AppWindow& w, Cx& cx, std::shared_ptr<void> leaving) {
    // The job works on its own copy of the tree, taken here in packed form
    // (a copy node by node costs the interface thread more than the scan
    // itself) and unpacked on the pool: naming the files and building the
    // link resolver over tens of thousands of them is left to the
    // background too, so the first frame waits for neither.
    auto packed =
        std::make_shared<const vault::PackedTree>(vault::PackedTree::pack(w.vault.tree()));
    auto sources = std::make_shared<graph::IndexSources>();
    auto notes = std::make_shared<ReadNotes>();
    auto index = std::make_shared<graph::DeferredIndex>([packed, sources, notes]() mutable {
        {
            const vault::FileTreeNode tree = packed->unpack();
            packed.reset();
            *sources = graph::IndexSources::of_tree(tree);
        }
        notes->entries = read_notes(*sources);
        graph::GraphTopology graph;
        graph.index_sources(*sources, [&](size_t i, const fs::path&) { return notes->entries[i]; });
        return graph;
    });
    w.graph.defer_index(index);
    cx.background(
          [index, leaving = std::move(leaving)]() mutable {
              if (leaving) {
                  leaving.reset();
                  core::release_free_memory();
              }
              run_below_interface_priority([&] { index->run(); });
          },
          [index, sources, notes, generation = w.vault.tree_generation(), root = w.vault.root()](
              AppWindow& self, Cx& tcx) {
              if (self.vault.root() == root)
                  self.vault.adopt_link_resolver(generation, sources->resolver());
              land(self, *index, sources, notes, generation, root, tcx);
              tcx.notify();
          })
        .detach();
}

void release_memory_in_background(Cx& cx) {
    cx.background([] { core::release_free_memory(); }, [](AppWindow&, Cx&) {}).detach();
}

bool vault_index_pending(const AppWindow& w) {
    return w.graph.index_pending() || w.session->note_cache_filling;
}

void scan_encrypted_in_background(AppWindow& w, Cx& cx) {
    if (w.session->encrypted_scan_running || !w.vault.encrypted_scan_pending()) return;
    w.session->encrypted_scan_running = true;
    cx.background(
          [root = w.vault.root()] {
              std::vector<fs::path> found;
              run_below_interface_priority(
                  [&] { (void)vault::file_tree::scan_with_encrypted(root, &found); });
              return vault::PathSet(found.begin(), found.end());
          },
          [generation = w.vault.tree_generation(), root = w.vault.root()](
              AppWindow& self, vault::PathSet found, Cx& tcx) {
              self.session->encrypted_scan_running = false;
              if (self.vault.root() != root) return;
              if (self.vault.finish_encrypted_scan(generation, std::move(found))) {
                  self.tree->tree_rows_cache.invalidate();
              }
              // The tree was scanned again meanwhile: a scan of the new tree
              // starts with the next frame.
              tcx.notify();
          })
        .detach();
}

}  // namespace ombrix::app
