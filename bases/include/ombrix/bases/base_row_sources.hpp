#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/bases/base_row.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::graph {
class GraphTopology;
}

namespace ombrix::bases {

// What building one row needs, taken from the vault and the link graph on
// the thread that owns them, so the rows themselves can be built on
// another thread.
struct BaseRowSource {
    fs::path path;  // absolute; the row's identity
    std::string name;
    fs::path rel_path;  // the row's folder is made from it with the row
    vault::NodeType kind = vault::NodeType::Other;
    uint64_t links = 0;
    // A note's cache entry when the vault held one; a note without one is
    // read from `path` when the row is built.
    std::optional<vault::CachedNoteEntry> note;
    // False for a note whose path the vault refused (a link that leaves the
    // vault): it is never read and gets the row of an unreadable note.
    bool readable = true;
};

// One source per file of the vault (every non-folder node, depth first in
// tree order). Reads no file: notes take their cache entries; an uncached
// note is only checked to lie inside the vault. Cheap enough for the
// interface thread (hash look-ups per file). Never fails.
std::vector<BaseRowSource> collect_base_row_sources(const vault::Vault& vault,
                                                    const graph::GraphTopology& graph);

// The rows of the sources, in their order, as `build_base_rows` describes.
// Notes without a cache entry are read from disk (a read failure or text
// that is not UTF-8 gives an unreadable note's row). Uses up to
// `max_threads` threads (0: a few, by the number of cores); touches neither
// the vault nor the graph, so it may run on any thread.
std::vector<BaseRow> build_rows_from_sources(const std::vector<BaseRowSource>& sources,
                                             unsigned max_threads = 0);

}  // namespace ombrix::bases
