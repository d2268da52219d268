#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/vault/file_tree.hpp"
#include "ombrix/vault/tree_file_names.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::vault {

namespace fs = std::filesystem;

class Vault;

// The three search flags, passed together by value.
struct SearchOptions {
    bool case_sensitive = false;
    bool whole_word = false;
    bool names_only = false;

    friend bool operator==(const SearchOptions&, const SearchOptions&) = default;
};

// One result of a vault search: a file-name hit, a listing hit (empty
// query) or a matching line.
struct SearchHit {
    // 1-based; absent for file hits. A note's lines count from its body's
    // first line, as its editor numbers them: a hit in its front matter has
    // no line.
    std::optional<size_t> line;
    fs::path path;         // absolute
    std::string rel_path;  // relative to the vault root, as UTF-8
    std::string title;     // file name with extension
    std::string preview;
    bool is_file_match = false;
    NodeType node_type = NodeType::Other;

    friend bool operator==(const SearchHit&, const SearchHit&) = default;
};

// Result caps.
inline constexpr size_t kMaxSearchHits = 80;
inline constexpr size_t kMaxLineHitsPerFile = 3;
inline constexpr size_t kSearchPreviewChars = 110;

// Whether `text` matches `query`: an empty query matches everything; unless
// case-sensitive, both are lower-cased (full Unicode) first; with
// `whole_word` an occurrence must not touch a letter, digit or '_' on
// either side. `names_only` plays no part here.
bool text_matches_query(std::string_view text, std::string_view query, SearchOptions options);

// The hits a search shows, and whether it found more than it shows (the
// list stops at 80 hits).
struct SearchResults {
    std::vector<SearchHit> hits;
    bool more = false;
};

// Searches file names, relative paths and the lines of notes, canvases,
// drawings and bases, in tree order; at most 80 hits, file hits first. An
// empty (or blank) query lists the first 80 files. `folder` limits the
// search to one folder of the vault. Never fails.
SearchResults search_vault_results(Vault& vault, std::string_view query,
                                   std::optional<std::string_view> folder, SearchOptions options);

// `search_vault_results` without telling whether there were more.
std::vector<SearchHit> search_vault_with_options(Vault& vault, std::string_view query,
                                                 std::optional<std::string_view> folder,
                                                 SearchOptions options);

// The default search (all flags off).
std::vector<SearchHit> search_vault(Vault& vault, std::string_view query,
                                    std::optional<std::string_view> folder = std::nullopt);

// What a search reads of a vault, taken at once on the thread that owns the
// vault, so that the search itself may run on another thread while the
// vault goes on changing: the files of one tree generation (names, paths,
// kinds) and the notes cached for it, both shared with the vault, never
// copied. Reads nothing from disk; what is not cached is read from disk by
// the search, as the vault reads it, and stored nowhere.
struct SearchSnapshot {
    std::shared_ptr<const TreeFileNames> names;
    std::shared_ptr<const std::vector<TreeNoteEntry>> notes;

    static SearchSnapshot of(const Vault& vault);
};

// The folder `folder` (relative to the vault root, or absolute) that a
// search is limited to: its real path where it exists.
fs::path search_scope_of(const Vault& vault, std::string_view folder);

// One search over a snapshot, carried out a few files at a time (on any
// one thread at a time): once it has ended it holds the hits
// `search_vault_results` gives for the same query, scope and options over
// the same vault, in the same order. An empty (or blank) query lists the
// first files within the scope.
class SnapshotSearch {
public:
    SnapshotSearch(SearchSnapshot snapshot, std::string_view query, std::optional<fs::path> scope,
                   SearchOptions options);
    ~SnapshotSearch();
    SnapshotSearch(const SnapshotSearch&) = delete;
    SnapshotSearch& operator=(const SnapshotSearch&) = delete;

    // Searches on through at most `files` more files of the walk, or until
    // `stop` is requested (looked at every 64 files). True once the search
    // has ended (and from then on).
    bool step(size_t files, const std::stop_token& stop = {});
    bool done() const;
    // The hits found so far, ordered and cut as the ended search orders
    // them: file hits first, at most 80 (`more` when there were more).
    SearchResults results() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace ombrix::vault
