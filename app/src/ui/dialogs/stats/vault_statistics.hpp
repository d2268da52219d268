#pragma once

// The figures and lists of the vault statistics dialog, computed from the
// vault and its link graph.

#include <cstddef>
#include <cstdint>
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

// One row of the dialog's diagnostics list (a list of equal rows, of which
// only those in view are built): a section's title, its empty text, or its
// items.
struct DiagnosticRow {
    enum class Section : uint8_t { Unresolved, Orphans, Tasks };
    enum class Kind : uint8_t { Title, Empty, Items };
    Section section = Section::Unresolved;
    Kind kind = Kind::Title;
    // Items: the first item of the row and how many it holds (one, but up
    // to `kOrphansPerRow` orphan notes).
    size_t first = 0;
    size_t count = 0;
    friend bool operator==(const DiagnosticRow&, const DiagnosticRow&) = default;
};

inline constexpr size_t kOrphansPerRow = 4;

// The rows of the three sections in order: unresolved targets, orphan
// notes, open tasks; each a title, then its items or its empty text.
std::vector<DiagnosticRow> diagnostic_rows(const VaultStatistics& s);

// Words of a note body: maximal runs of characters that are not Unicode
// white space.
size_t count_words(std::string_view body);

// Walks the vault's files and asks the graph (indexed by the caller).
VaultStatistics compute_vault_statistics(vault::Vault& vault, const graph::GraphTopology& graph);

}  // namespace ombrix::app
