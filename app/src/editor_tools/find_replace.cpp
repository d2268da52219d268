/*
 * Works on a note's text and a list of byte ranges found in it earlier. Because the text may have
 * changed since, indexes and ranges are checked again before use: a stale index falls back into
 * the list, and a stale range is skipped, refused or clamped. The replacing functions build a new
 * string and leave the input alone.
 */
#include "editor_tools/find_replace.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

// The order test comes first, so later code may subtract `first` from `second` without wrapping
// below zero.
bool fits(std::string_view text, FindMatch m) {
    return m.first <= m.second && m.second <= text.size() &&
           core::is_char_boundary(text, m.first) && core::is_char_boundary(text, m.second);
}

size_t back_to_char_start(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    while (offset > 0 && !core::is_char_boundary(text, offset)) --offset;
    return offset;
}

}  // namespace

std::optional<std::string> find_query_from_selection(std::string_view selected) {
    std::string_view trimmed = core::trim(selected);
    // Tested after trimming, so only a line feed that is still in the trimmed text rules the
    // selection out.
    if (trimmed.empty() || trimmed.find('\n') != std::string_view::npos) return std::nullopt;
    return std::string(trimmed);
}

size_t synced_match_index(size_t index, size_t match_count, bool reset) {
    if (match_count == 0 || reset || index >= match_count) return 0;
    return index;
}

size_t stepped_match_index(size_t index, size_t match_count, FindDirection direction) {
    if (match_count == 0) return 0;
    if (direction == FindDirection::Forward) return (index + 1) % match_count;
    // An index past the list steps back to the last match: with 3 matches, 0, 3 and 7 all give 2.
    return index == 0 || index > match_count ? match_count - 1 : index - 1;
}

FindMatch clamp_match_to_text(std::string_view text, FindMatch match) {
    size_t start = back_to_char_start(text, match.first);
    size_t end = back_to_char_start(text, match.second);
    // A reversed range collapses to an empty one at its start: {5, 2} in a long ASCII text gives
    // {5, 5}.
    return {start, std::max(start, end)};
}

std::optional<std::string> replace_one_match(std::string_view text,
                                             const std::vector<FindMatch>& matches, size_t index,
                                             std::string_view replacement) {
    if (matches.empty()) return std::nullopt;
    FindMatch m = matches[index < matches.size() ? index : 0];
    if (!fits(text, m)) return std::nullopt;
    std::string out;
    out.reserve(text.size() - (m.second - m.first) + replacement.size());
    out.append(text.substr(0, m.first)).append(replacement).append(text.substr(m.second));
    return out;
}

std::string replace_all_matches_in(std::string_view text, const std::vector<FindMatch>& matches,
                                   std::string_view replacement) {
    // Built front to back in one pass; a match that does not fit, or
    // overlaps the one before it, is left as it is.
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    for (const FindMatch& m : matches) {
        // Offsets refer to the original text, so earlier replacements do not shift them. With
        // "aaaa", ranges {0, 2}, {1, 3}, {2, 4} and replacement "b", the middle one is skipped and
        // the result is "bb". A skipped range leaves `copied` unchanged, so its text goes out with
        // the next copy.
        if (!fits(text, m) || m.first < copied) continue;
        out.append(text.substr(copied, m.first - copied)).append(replacement);
        copied = m.second;
    }
    out.append(text.substr(copied));
    return out;
}

std::string find_counter_text(size_t index, size_t match_count, bool chinese) {
    if (match_count == 0) return chinese ? "0 匹配" : "0 matches";
    return fmt::format("{} / {}", index + 1, match_count);
}

std::string replaced_all_status(size_t count) {
    return fmt::format("已替换 {} 处 *", count);
}

}  // namespace ombrix::app
