#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/vault/file_tree.hpp"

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

}  // namespace ombrix::vault
