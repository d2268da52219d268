#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ombrix/vault/file_tree.hpp"
#include "ombrix/vault/search.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;

// A search-box text asking for a jump inside the open note.
struct QuickJumpLine {
    uint64_t line = 1;  // at least 1
    friend bool operator==(const QuickJumpLine&, const QuickJumpLine&) = default;
};
struct QuickJumpHeading {
    std::string text;  // lower-cased
    friend bool operator==(const QuickJumpHeading&, const QuickJumpHeading&) = default;
};
using SearchQuickJump = std::variant<QuickJumpLine, QuickJumpHeading>;

// ":<number>" jumps to a line, "@<text>" to a heading; anything else is a
// vault search (none).
std::optional<SearchQuickJump> parse_search_quick_jump(std::string_view text);

// The hit that jumps to line `requested` (clamped to the body, numbered as
// the editor numbers it) of the open note.
vault::SearchHit build_line_jump_hit(const fs::path& note_path, std::string_view note_title,
                                     std::string_view body, uint64_t requested);

// A hit's preview or title as shown in a language other than Chinese: the
// texts the search writes itself ("文件匹配: …", "🕒 最近访问 · …",
// "当前笔记 · 共 N 行 · …", "H2 大纲标题 #3", "📍 跳至第 N 行") in English;
// any other text (a note's own line) unchanged.
std::string english_hit_text(std::string_view text);

// The hits of one file, each with its place in the flat list.
struct SearchResultGroup {
    fs::path path;
    std::string title;
    std::string rel_path;
    vault::NodeType node_type = vault::NodeType::Other;
    std::vector<std::pair<size_t, vault::SearchHit>> hits;

    friend bool operator==(const SearchResultGroup&, const SearchResultGroup&) = default;
};

// Groups in the order of their first hits; paths compared by component.
std::vector<SearchResultGroup> group_search_hits(const std::vector<vault::SearchHit>& hits);

struct RecentFile {
    fs::path path;
    vault::NodeType node_type = vault::NodeType::Other;
};

// Recent files that still exist first, in recency order, then the listing
// without repeats.
std::vector<vault::SearchHit> prioritize_recent_search_hits(std::vector<vault::SearchHit> hits,
                                                            const fs::path& root,
                                                            const std::vector<RecentFile>& recent);

// The highlighted row after the list changed: the last one when it is past
// the end (0 for an empty list).
size_t clamp_search_selection(size_t selected, size_t count);

// The highlighted row after a step, wrapping at both ends and counting from
// the last row when `selected` is past it; 0 for an empty list.
size_t step_search_selection_index(size_t selected, size_t count, int64_t step);

// The item of the result list to scroll to for the highlighted hit: the hit
// itself in a flat list, else the position of the group holding it (0 when
// none does).
size_t search_scroll_item(const std::vector<vault::SearchHit>& hits, size_t selected,
                          bool grouped_view);

// A heading of the open note offered to "@" jumps.
struct NoteHeading {
    std::string text;
    uint8_t level = 1;
};

// The headings whose lower-cased text contains `query` (every one for an
// empty query), as hits numbered from 1: title "## text", detail
// "H2 大纲标题 #n", no line.
std::vector<vault::SearchHit> build_heading_jump_hits(const fs::path& note_path,
                                                      const std::vector<NoteHeading>& headings,
                                                      std::string_view query);

}  // namespace ombrix::app
