#pragma once

// What the right sidebar's Links tab shows: backlinks (the mention lines
// first, then the linking notes whose lines the scan did not return),
// outgoing links with the targets that do not exist yet, and the count in
// the backlinks header. Plain data in, plain data out.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/vault/vault_task_item.hpp"

namespace ombrix::app {

// One outgoing link: the target's name and whether a file exists for it.
struct OutgoingRow {
    std::string name;
    bool missing = false;
    friend bool operator==(const OutgoingRow&, const OutgoingRow&) = default;
};

// A note the link graph says links to the open note.
struct LinkingNote {
    std::string name;                           // its node name
    std::optional<std::filesystem::path> path;  // absent for a graph without paths
};

struct LinksModel {
    // How many notes link to the open note: the notes of the mention lines
    // and the other linking notes, each once (the mention scan stops at a
    // number of lines, the graph knows every linking note).
    size_t backlink_count = 0;
    // Linking notes none of whose lines are among the mention lines (same
    // path, or titles compared with full Unicode lower-casing), in the
    // graph's order.
    std::vector<std::string> other_backlinks;
    std::vector<OutgoingRow> outgoing;
};

// Answers "is there a file for this link target".
using NoteExists = std::function<bool(std::string_view name)>;

// The Links tab's rows from the cached mention lines and the link graph's
// backlinks and forward links of the open note.
LinksModel build_links_model(const std::vector<vault::VaultTaskItem>& backlink_mentions,
                             const std::vector<LinkingNote>& graph_backlinks,
                             const std::vector<std::string>& forward_links,
                             const NoteExists& exists);

}  // namespace ombrix::app
