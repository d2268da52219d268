#pragma once

// In-note find and replace over the note's text: the match list with its
// current match, stepping with wrap-around, and the replacements. The
// matches come from the editor's search (trimmed query, letter case
// ignored, no overlaps); these functions never search themselves.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrix::app {

using FindMatch = std::pair<size_t, size_t>;  // byte range [start, end)

// The query a selection seeds the find input with: the selection trimmed,
// when that is not empty and holds no line feed; none keeps the old query.
std::optional<std::string> find_query_from_selection(std::string_view selected);

// The current match index after new matches were found: kept when `reset`
// is false and it still points into the list, else 0.
size_t synced_match_index(size_t index, size_t match_count, bool reset);

// The next (forward) or previous match index, wrapping at both ends; 0 for
// an empty list.
enum class FindDirection : uint8_t { Forward, Backward };
size_t stepped_match_index(size_t index, size_t match_count, FindDirection direction);

// A match made safe for selecting in `text`: both ends limited to the text
// and moved back to the start of their character, the end at least the start.
FindMatch clamp_match_to_text(std::string_view text, FindMatch match);

// `text` with the match at `index` (0 when out of range) replaced, or none
// when there is no match or it no longer fits the text (past its end or
// not on character boundaries).
std::optional<std::string> replace_one_match(std::string_view text,
                                             const std::vector<FindMatch>& matches, size_t index,
                                             std::string_view replacement);

// `text` with every match that fits replaced (matches in text order, as
// the search gives them; one that overlaps the match before it or no longer
// fits the text is left alone). One pass over the text.
std::string replace_all_matches_in(std::string_view text, const std::vector<FindMatch>& matches,
                                   std::string_view replacement);

// The bar's counter: "2 / 5" for the second of five matches, "0 匹配" or
// "0 matches" without any.
std::string find_counter_text(size_t index, size_t match_count, bool chinese);

// The status after a replace-all: "已替换 3 处 *" (every locale; the "*"
// marks the note unsaved).
std::string replaced_all_status(size_t count);

}  // namespace ombrix::app
