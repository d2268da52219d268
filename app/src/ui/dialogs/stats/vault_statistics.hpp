#pragma once

// The figures and lists of the vault statistics dialog, computed from the
// vault and its link graph.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrix/graph/graph_topology.hpp"
#include "ombrix/vault/vault.hpp"
#include "ombrix/vault/vault_task_item.hpp"

namespace ombrix::app {

// The dialog shows at most this many open tasks.
inline constexpr size_t kMaxListedTasks = 80;

struct VaultStatistics {
    size_t notes = 0;
    size_t canvases = 0;
    size_t drawings = 0;
    size_t bases = 0;
    size_t images = 0;
    size_t links = 0;
    size_t words = 0;
    // (name, path), sorted by lower-cased name.
    std::vector<std::pair<std::string, std::filesystem::path>> orphan_notes;
    // (target, names of the notes linking to it), sorted by lower-cased target.
    std::vector<std::pair<std::string, std::vector<std::string>>> unresolved;
    // At most `kMaxListedTasks`.
    std::vector<vault::VaultTaskItem> open_tasks;
    std::vector<std::filesystem::path> orphan_attachments;
};

// Words of a note body: maximal runs of characters that are not Unicode
// white space.
size_t count_words(std::string_view body);

// Walks the vault's files and asks the graph (indexed by the caller).
VaultStatistics compute_vault_statistics(vault::Vault& vault, const graph::GraphTopology& graph);

}  // namespace ombrix::app
