#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <thread>

#include "folder_handles.hpp"
#include "note_arena.hpp"
#include "ombrix/vault/vault.hpp"
#include "vault_locked.hpp"

namespace ombrix::vault {

namespace {

using Cache = detail::NoteCache::Map;

void collect_uncached_notes(const Cache& cache, const FileTreeNode& node,
                            std::vector<const FileTreeNode*>& out) {
    if (node.is_folder()) {
        for (const auto& child : node.children) collect_uncached_notes(cache, child, out);
        return;
    }
    if (node.node_type == NodeType::Markdown && !cache.contains(node.path.native())) {
        out.push_back(&node);
    }
}

}  // namespace

size_t Vault::preload_notes(unsigned max_threads) {
    std::vector<const FileTreeNode*> notes;
    {
        // The cache as `cached` sees it, under one lock for the whole walk.
        std::shared_lock lock(locked_->cache_mutex);
        collect_uncached_notes(locked_->cache.map(), tree_, notes);
    }
    if (notes.empty()) return 0;
    // Encrypted notes are not cached; with none in the vault there is
    // nothing to ask per note.
    const bool any_encrypted = encrypted_count() > 0;

    // Reading is mostly waiting on system calls, so a few threads pay even
    // for a few hundred notes; below that one thread does it.
    unsigned threads =
        max_threads ? max_threads : std::max(1u, std::thread::hardware_concurrency());
    threads = std::min<unsigned>(threads, static_cast<unsigned>(notes.size() / 128 + 1));

    std::vector<std::vector<std::pair<const FileTreeNode*, CachedNoteEntry>>> results(threads);
    const detail::FolderHandles folders(notes);
    std::atomic<size_t> next{0};
    auto work = [&](unsigned slot) {
        constexpr size_t kBatch = 32;
        auto& out = results[slot];
        while (true) {
            size_t start = next.fetch_add(kBatch, std::memory_order_relaxed);
            if (start >= notes.size()) break;
            size_t end = std::min(notes.size(), start + kBatch);
            for (size_t i = start; i < end; ++i) {
                if (any_encrypted && is_in_encrypted_set(notes[i]->path)) continue;
                auto entry = detail::read_note_into(locked_->arena, notes[i]->path,
                                                    folders.open(i, detail::kNoteOpenFlags));
                if (!entry) continue;
                out.emplace_back(notes[i], std::move(*entry));
            }
        }
    };
    if (threads == 1) {
        work(0);
    } else {
        std::vector<std::jthread> pool;
        pool.reserve(threads - 1);
        for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work, t);
        work(0);
    }

    size_t added = 0;
    for (const auto& batch : results) added += batch.size();
    // Stored in one go, as `store_cached` stores each.
    std::unique_lock lock(locked_->cache_mutex);
    locked_->cache.reserve(locked_->cache.size() + added);
    for (auto& batch : results) {
        for (auto& [node, entry] : batch) {
            locked_->cache.insert_or_assign(node->path.native(), std::move(entry));
        }
    }
    ++locked_->cache_revision;
    return added;
}

}  // namespace ombrix::vault
