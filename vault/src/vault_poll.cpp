#include <optional>
#include <string>

#include "ombrix/core/exclusive_write.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/vault/file_tree.hpp"
#include "ombrix/vault/vault.hpp"
#include "ombrix/vault/vault_watcher.hpp"

namespace ombrix::vault {

std::vector<VaultEvent> Vault::poll_events() {
    if (!watcher_) return {};
    std::vector<VaultWatchEvent> queued = watcher_->drain();
    if (queued.empty()) return {};

    std::vector<VaultEvent> out;
    out.reserve(queued.size());
    bool rescan = false;

    // A cached note whose file holds exactly the cached text has not
    // changed: it is the echo of our own write.
    auto is_echo = [this](const fs::path& resolved) {
        auto entry = cached(resolved);
        if (!entry) return false;
        auto text = core::read_file_utf8(resolved);
        return text && *text == entry->raw();
    };
    auto modified = [&](const fs::path& resolved) {
        if (node_type_from_path(resolved) == NodeType::Markdown) {
            if (is_echo(resolved)) return;
            drop_cached(resolved);
        }
        out.push_back({VaultEventKind::Modified, resolved});
    };

    for (auto& event : queued) {
        fs::path resolved = resolve_path(event.path);
        switch (event.kind) {
            case VaultWatchEvent::Kind::Modified:
                modified(resolved);
                break;
            case VaultWatchEvent::Kind::Created: {
                // A file the tree already shows, replaced by a rename: a
                // save through a temporary file (ours among them) is a
                // modification, not a new file.
                const FileTreeNode* known = file_tree::find_node(tree_, root_, resolved);
                const bool folder = node_type_from_path(resolved) == NodeType::Folder;
                if (event.by_rename && known && !known->is_folder() && !folder) {
                    modified(resolved);
                    break;
                }
                drop_cached(resolved);
                out.push_back({VaultEventKind::Created, resolved});
                // An entry this program renamed or moved is in the tree
                // already, with everything under it.
                if (!known || known->is_folder() != folder) rescan = true;
                break;
            }
            case VaultWatchEvent::Kind::Removed: {
                // A removed folder takes the notes under it along. An entry
                // the tree no longer shows (this program renamed, moved or
                // deleted it) needs no new scan, and the news of this
                // vault's own rename or move is its echo.
                const bool shown = file_tree::find_node(tree_, root_, resolved) != nullptr;
                const bool exists = core::entry_exists(resolved);
                if (!shown && !exists && moved_away_.erase(resolved.native()) > 0) break;
                drop_cached_under(resolved);
                out.push_back({VaultEventKind::Removed, resolved});
                if (shown || exists) rescan = true;
                break;
            }
            case VaultWatchEvent::Kind::Rescan:
                // Changes were lost: no cached text can be trusted.
                clear_cache();
                out.push_back({VaultEventKind::Removed, root_});
                rescan = true;
                break;
        }
    }
    if (rescan) {
        rescan_tree_and_encrypted();
        recount_trash();
    }
    return out;
}

}  // namespace ombrix::vault
