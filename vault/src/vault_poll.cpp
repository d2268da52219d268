#include <optional>
#include <string>
#include <unordered_set>

#include "ombrix/core/file_io.hpp"
#include "ombrix/vault/vault.hpp"
#include "ombrix/vault/vault_watcher.hpp"

namespace ombrix::vault {

namespace {

void collect_file_paths(const FileTreeNode& node, std::unordered_set<std::string>& out) {
    if (!node.is_folder()) {
        out.insert(node.path.native());
        return;
    }
    for (const auto& child : node.children) collect_file_paths(child, out);
}

}  // namespace

std::vector<VaultEvent> Vault::poll_events() {
    if (!watcher_) return {};
    std::vector<VaultWatchEvent> queued = watcher_->drain();
    if (queued.empty()) return {};

    std::vector<VaultEvent> out;
    out.reserve(queued.size());
    bool rescan = false;
    // Files of the current tree, gathered at the first creation.
    std::optional<std::unordered_set<std::string>> tree_files;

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
                if (event.by_rename && !tree_files) {
                    tree_files.emplace();
                    collect_file_paths(tree_, *tree_files);
                }
                if (event.by_rename && tree_files->contains(resolved.native()) &&
                    node_type_from_path(resolved) != NodeType::Folder) {
                    modified(resolved);
                    break;
                }
                drop_cached(resolved);
                out.push_back({VaultEventKind::Created, resolved});
                rescan = true;
                break;
            }
            case VaultWatchEvent::Kind::Removed:
                // A removed folder takes the notes under it along.
                drop_cached_under(resolved);
                out.push_back({VaultEventKind::Removed, resolved});
                rescan = true;
                break;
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
