/*
 * Searches text without regard to case and reports ranges in the original bytes. Query and text go
 * through the same lower-casing, the search runs on the lowered copies, and each hit is mapped
 * back through a list of the characters whose byte length changed. The fence check is separate and
 * scans from the start of the text on each call.
 */
#include "markdown_editor/text_search.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "ombrix/core/lines.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

// A character whose lower-case form has another byte length.
struct ResizedChar {
    // Offsets in the lowered text and in the original drift apart at each such character, so both
    // positions are kept.
    size_t lowered_start;
    size_t lowered_length;
    size_t original_start;
    size_t original_length;
};

struct LoweredText {
    std::string text;
    std::vector<ResizedChar> resized;  // in text order
};

// Lower-cases character by character so that every byte of the result can
// be traced back to the character it came from.
LoweredText lower_tracked(std::string_view text) {
    LoweredText out;
    out.text.reserve(text.size());
    std::unordered_map<char32_t, std::string> cache;
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out.text.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32)
                                                          : static_cast<char>(byte));
            ++i;
            continue;
        }
        size_t start = i;
        auto cp = core::decode_utf8(text, i);
        if (!cp) {
            // An undecodable byte is copied unchanged as one byte, which keeps the offsets aligned
            // and the loop advancing.
            out.text.push_back(static_cast<char>(byte));
            ++i;
            continue;
        }
        // Each distinct non-ASCII character is lower-cased once per call and then reused.
        auto it = cache.find(*cp);
        if (it == cache.end()) {
            it = cache.emplace(*cp, core::to_lower(text.substr(start, i - start))).first;
        }
        const std::string& lowered = it->second;
        if (lowered.size() != i - start) {
            out.resized.push_back({out.text.size(), lowered.size(), start, i - start});
        }
        out.text.append(lowered);
    }
    return out;
}

// Maps a byte offset of the lowered text back to the original text. Inside
// a resized character the start maps to the character's start, an end to
// its end.
size_t to_original(const LoweredText& lowered, size_t offset, bool is_end) {
    // Finds the last resized character starting at or before the offset; before the first one,
    // both texts have equal offsets.
    auto it = std::upper_bound(
        lowered.resized.begin(), lowered.resized.end(), offset,
        [](size_t value, const ResizedChar& c) { return value < c.lowered_start; });
    if (it == lowered.resized.begin()) return offset;
    const ResizedChar& c = *(it - 1);
    // This comes before the widening below so that a match ending right where a resized character
    // begins does not take that character in.
    if (offset == c.lowered_start) return c.original_start;
    if (offset < c.lowered_start + c.lowered_length) {
        return is_end ? c.original_start + c.original_length : c.original_start;
    }
    // Past the resized character the distance to its end is the same in both texts. If a 2-byte
    // character at 0 lowers to 3 bytes, lowered offset 4 maps to 0 + 2 + (4 - 0 - 3) = 3.
    return c.original_start + c.original_length + (offset - c.lowered_start - c.lowered_length);
}

}  // namespace

std::vector<std::pair<size_t, size_t>> find_occurrences(std::string_view text,
                                                        std::string_view query) {
    std::vector<std::pair<size_t, size_t>> ranges;
    std::string_view trimmed = core::trim(query);
    // An empty needle would match at the same position forever, so a blank query returns here.
    if (trimmed.empty()) return ranges;
    std::string needle = lower_tracked(trimmed).text;
    LoweredText haystack = lower_tracked(text);
    size_t from = 0;
    while (true) {
        size_t pos = haystack.text.find(needle, from);
        if (pos == std::string::npos) break;
        size_t end = pos + needle.size();
        ranges.emplace_back(to_original(haystack, pos, false), to_original(haystack, end, true));
        // Resuming at the end of the match prevents overlaps: "aa" in "aaaa" gives {0, 2} and {2,
        // 4}.
        from = end;
    }
    return ranges;
}

bool is_inside_code_fence(std::string_view text, size_t offset) {
    // Cutting at the offset means a marker that is not wholly before it cannot toggle the state.
    std::string_view before = text.substr(0, std::min(offset, text.size()));
    bool inside = false;
    for (auto line : core::split_at_line_feeds(before)) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        auto rest = core::trim_start(line);
        if (rest.starts_with("```") || rest.starts_with("~~~")) inside = !inside;
    }
    return inside;
}

}  // namespace ombrix::app
