#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/vault/file_tree.hpp"

namespace ombrix::vault {
class Vault;
}
namespace ombrix::graph {
class GraphTopology;
}

namespace ombrix::bases {

namespace fs = std::filesystem;

// One file of the vault as a base shows it.
struct BaseRowFields {
    fs::path path;       // absolute; identifies the row
    std::string name;    // file name with its extension
    std::string folder;  // vault-relative parent folder joined by "/", or "根目录" at the root
    vault::NodeType kind = vault::NodeType::Other;
    std::string status;             // a note's trimmed front-matter status; else empty
    std::vector<std::string> tags;  // a note's front-matter tags, then its new inline tags
    uint64_t words = 0;             // a note's body split at Unicode white space
    uint64_t links = 0;             // outgoing links of the file's stem in the link graph

    friend bool operator==(const BaseRowFields&, const BaseRowFields&) = default;
};

// Lower-cased copies of a row's text fields (full Unicode case mapping) and
// its status rank: what filtering and sorting compare.
struct BaseRowKeys {
    std::string name;
    std::string folder;
    std::string status;
    std::vector<std::string> tags;
    uint8_t status_rank = 3;  // `status_sort_rank` of the status

    friend bool operator==(const BaseRowKeys&, const BaseRowKeys&) = default;
};

// A row: its fields and the keys made from them once, when the row is made.
// Rows are immutable values; a copy shares the text of the original instead
// of duplicating it, so the shown rows of a large vault are copied cheaply on
// every filter. A changed row is a new row made from changed fields.
class BaseRow {
public:
    explicit BaseRow(BaseRowFields fields);

    const BaseRowFields& fields() const { return shared_->fields; }
    const BaseRowFields* operator->() const { return &shared_->fields; }
    const BaseRowKeys& keys() const { return shared_->keys; }

    friend bool operator==(const BaseRow& a, const BaseRow& b) {
        return a.shared_ == b.shared_ || a.fields() == b.fields();
    }

private:
    struct Shared {
        BaseRowFields fields;
        BaseRowKeys keys;
    };
    std::shared_ptr<const Shared> shared_;  // never null
};

// The folder text of a vault-relative path: its parent as UTF-8 (invalid
// bytes replaced) with "/" between folders, or "根目录" when the path has
// no parent.
std::string base_row_folder(const fs::path& rel_path);

// Inline tags of a note body, in order: every piece of the body split at
// Unicode white space whose first character is "#" gives the rest of the
// piece with the characters other than letters, digits, "_" and "-" cut
// from both ends; empty results are dropped. Code blocks count like any
// other text; duplicates are kept (the caller decides).
std::vector<std::string> inline_tags(std::string_view body);

// Number of non-empty pieces of `body` split at Unicode white space (a
// Chinese sentence without spaces is one word).
uint64_t count_words(std::string_view body);

// One row per file of the vault (every non-folder node of its tree, depth
// first in tree order, notes and every other kind alike):
// - Markdown notes are taken from the vault's note cache, or read from disk
//   when not cached (without entering the cache): status from the
//   front-matter property "status" when it is a YAML string (a tag looked
//   through), trimmed; tags are the front matter's tags unchanged, then the
//   body's inline tags not already in the list; words as `count_words` of
//   the body. A note that cannot be read gets an empty status, no tags and
//   0 words.
// - Every other kind has an empty status, no tags and 0 words.
// - `links` is the number of forward links the graph holds for the file's
//   stem (its name without the last extension), for every kind.
// Never fails. The same as `build_rows_from_sources` of
// `collect_base_row_sources` (base_row_sources.hpp), which split the work
// between the vault's thread and any other.
std::vector<BaseRow> build_base_rows(vault::Vault& vault, const graph::GraphTopology& graph);

}  // namespace ombrix::bases
