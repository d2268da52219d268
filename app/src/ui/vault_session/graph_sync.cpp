/*
 * Turns vault events and moves into file changes for the link graph, gathering a whole batch into
 * a single update_files call.
 */
#include "ui/vault_session/graph_sync.hpp"

#include "ombrix/graph/file_changes.hpp"

namespace ombrix::app {

void update_graph_for_events(graph::GraphTopology& graph, vault::Vault& vault,
                             std::span<const vault::VaultEvent> events) {
    // The whole batch is searched for a removed root before anything is gathered: indexing the
    // vault again makes the single events needless, wherever in the batch the notice stands.
    for (const vault::VaultEvent& e : events) {
        if (e.kind == vault::VaultEventKind::Removed && e.path == vault.root()) {
            graph.index_vault(vault);
            return;
        }
    }
    graph::FileChanges changes;
    for (const vault::VaultEvent& e : events) {
        // The window's own operations may hand paths as the user gave them.
        std::filesystem::path path = vault.resolve_path(e.path);
        switch (e.kind) {
            case vault::VaultEventKind::Removed:
                changes.removed.push_back(std::move(path));
                break;
            case vault::VaultEventKind::Created:
                changes.created.push_back(std::move(path));
                break;
            case vault::VaultEventKind::Modified:
                // Only Modified is filtered by the encrypted set; Created and Removed go through
                // for encrypted notes too.
                if (!vault.is_in_encrypted_set(path)) changes.modified.push_back(std::move(path));
                break;
        }
    }
    graph.update_files(vault, changes);
}

void update_graph_for_move(graph::GraphTopology& graph, vault::Vault& vault,
                           const std::filesystem::path& from, const std::filesystem::path& to) {
    // Passed as one move rather than a removal and a creation, with both ends resolved against the
    // vault root.
    graph.update_files(vault, {.moved = {{vault.resolve_path(from), vault.resolve_path(to)}}});
}

}  // namespace ombrix::app
