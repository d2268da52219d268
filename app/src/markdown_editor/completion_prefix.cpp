/*
 * Finds what is being typed, or linked to, around an offset in the text. The three prefix
 * detectors cut the line from its start to the cursor, search backwards for the nearest trigger
 * and then check what was typed after it. The link extractor instead walks the whole line from the
 * left, pair by pair. Positions found in a line slice are relative to it, so the line start is
 * added back before they are returned or compared.
 */
#include "markdown_editor/completion_prefix.hpp"

#include "markdown_editor/text_boundaries.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

// Searches from the byte before `offset`, so a newline at `offset` itself does not count. In
// "ab\ncd", offset 4 finds the newline at 2 and gives 3. Offset 0 returns early because `offset -
// 1` would wrap around.
size_t line_start(std::string_view text, size_t offset) {
    if (offset == 0) return 0;
    size_t nl = text.rfind('\n', offset - 1);
    return nl == std::string_view::npos ? 0 : nl + 1;
}

// Whether the character ending at `pos` of `text` is whitespace.
bool whitespace_before(std::string_view text, size_t pos) {
    auto cp = core::decode_utf8_before(text, pos);
    return cp && core::is_white_space(*cp);
}

// Decoding moves `i` past each character. Empty text passes, and bytes that do not decode fail.
bool all_chars(std::string_view text, auto pred) {
    size_t i = 0;
    while (i < text.size()) {
        auto cp = core::decode_utf8(text, i);
        if (!cp || !pred(*cp)) return false;
    }
    return true;
}

}  // namespace

std::optional<CompletionPrefix> wikilink_prefix_at(std::string_view text, size_t cursor) {
    cursor = snap_offset(text, cursor);
    size_t ls = line_start(text, cursor);
    std::string_view typed_line = text.substr(ls, cursor - ls);
    size_t open = typed_line.rfind("[[");
    if (open == std::string_view::npos) return std::nullopt;
    std::string_view typed = typed_line.substr(open + 2);
    // A closed link or one already in its label part no longer wants a target completed.
    if (typed.find("]]") != std::string_view::npos || typed.find('|') != std::string_view::npos) {
        return std::nullopt;
    }
    // For "see [[No" with the cursor at 8, `open` is 4 and the result is offset 6 with "No".
    return CompletionPrefix{ls + open + 2, std::string(typed)};
}

std::optional<CompletionPrefix> tag_prefix_at(std::string_view text, size_t cursor) {
    cursor = snap_offset(text, cursor);
    size_t ls = line_start(text, cursor);
    std::string_view typed_line = text.substr(ls, cursor - ls);
    size_t hash = typed_line.rfind('#');
    if (hash == std::string_view::npos) return std::nullopt;
    if (hash > 0 && !whitespace_before(typed_line, hash)) return std::nullopt;
    std::string_view typed = typed_line.substr(hash + 1);
    // Only a "#" at the line start is refused when bare; after a space, as in "a #", it gives an
    // empty prefix at offset 3.
    if (hash == 0 && typed.empty()) return std::nullopt;
    bool ok = all_chars(
        typed, [](char32_t c) { return core::is_alphanumeric(c) || c == U'-' || c == U'_'; });
    if (!ok) return std::nullopt;
    return CompletionPrefix{ls + hash + 1, std::string(typed)};
}

std::optional<CompletionPrefix> slash_prefix_at(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    // An offset inside a character is refused here, not snapped as in the other detectors.
    if (!core::is_char_boundary(text, offset)) return std::nullopt;
    size_t ls = line_start(text, offset);
    std::string_view typed_line = text.substr(ls, offset - ls);
    size_t slash = typed_line.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    if (slash > 0 && !whitespace_before(typed_line, slash)) return std::nullopt;
    std::string_view typed = typed_line.substr(slash + 1);
    if (typed.size() > 24) return std::nullopt;
    for (char c : typed) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_';
        if (!ok) return std::nullopt;
    }
    // The offset includes the slash: "a /da" gives 2 with "da", so replacing from there to the
    // cursor removes the slash too.
    return CompletionPrefix{ls + slash, std::string(typed)};
}

std::optional<std::string> extract_wikilink_at_offset(std::string_view text, size_t offset) {
    if (text.empty()) return std::nullopt;
    offset = snap_offset(text, offset);
    auto [ls, le] = line_range_at(text, offset);
    std::string_view line = text.substr(ls, le - ls);
    size_t pos = 0;
    while (true) {
        size_t open = line.find("[[", pos);
        if (open == std::string_view::npos) return std::nullopt;
        size_t close = line.find("]]", open + 2);
        if (close == std::string_view::npos) return std::nullopt;
        // Both ends count as inside: for "[[a]]" at the line start, `close` is 3 and offsets 0 to
        // 5 match. Where two links touch, the left one wins at the shared offset.
        if (offset >= ls + open && offset <= ls + close + 2) {
            std::string_view inner = line.substr(open + 2, close - open - 2);
            // Without a "|", `find` gives npos and `substr` keeps the whole inner text.
            std::string_view target = core::trim(inner.substr(0, inner.find('|')));
            if (!target.empty()) return std::string(target);
        }
        pos = close + 2;
    }
}

}  // namespace ombrix::app
