#pragma once

// Keeping the link graph in step with changes to the vault's files, file by
// file instead of indexing the whole vault again.

#include <filesystem>
#include <span>

#include "ombrix/graph/graph_topology.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::app {

// Brings `graph` in line with `events`, polled from `vault` (whose tree is
// already rescanned): removed files and folders turn into ghosts (another
// file of the same name takes the node over), created and modified ones are
// read again (GraphTopology::update_files says what else is read). A
// lost-events notice (a removal of the root) indexes the whole vault.
// Modified notes in the encrypted set keep their links. Paths may be
// relative to the vault root.
void update_graph_for_events(graph::GraphTopology& graph, vault::Vault& vault,
                             std::span<const vault::VaultEvent> events);

// Brings `graph` in line with the entry (file or folder) at `from` having
// moved or been renamed to `to` in `vault`, whose tree already shows it:
// the entry's files are found at their new places, so the graph looks at
// them alone. Paths may be relative to the vault root.
void update_graph_for_move(graph::GraphTopology& graph, vault::Vault& vault,
                           const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace ombrix::app
