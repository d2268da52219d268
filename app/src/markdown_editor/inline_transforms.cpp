// Marker wrapping around the selection and bracket auto-pairing.
#include <algorithm>
#include <array>

#include "markdown_editor/text_transforms.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

// `offset` is a copy, so the decoder's movement of it does not reach the caller; char_at relies on
// the same.
std::optional<char32_t> char_before(std::string_view text, size_t offset) {
    if (offset == 0) return std::nullopt;
    return core::decode_utf8_before(text, offset);
}

std::optional<char32_t> char_at(std::string_view text, size_t offset) {
    if (offset >= text.size()) return std::nullopt;
    return core::decode_utf8(text, offset);
}

// Closing partner of a character that wraps a selection.
std::optional<char> wrap_closing(char32_t c) {
    // Wider than pair_closing: $, ', * and ~ surround a selection but are inserted singly at a
    // bare cursor. Each of these is ASCII, so the cast to char loses nothing.
    switch (c) {
        case U'"':
        case U'$':
        case U'\'':
        case U'*':
        case U'`':
        case U'~':
            return static_cast<char>(c);
        case U'(':
            return ')';
        case U'[':
            return ']';
        case U'{':
            return '}';
        default:
            return std::nullopt;
    }
}

// Closing partner of a character that opens an empty pair at the cursor.
std::optional<char> pair_closing(char32_t c) {
    switch (c) {
        case U'"':
            return '"';
        case U'`':
            return '`';
        case U'(':
            return ')';
        case U'[':
            return ']';
        case U'{':
            return '}';
        default:
            return std::nullopt;
    }
}

// Pairing is held back in front of other text, so typing "(" before a word does not put a stray
// ")" between them. The end of the text is allowed by the caller.
bool allows_pair_before(char32_t next) {
    constexpr std::u32string_view closers = U"\"').,:;]`}";
    return core::is_white_space(next) || closers.find(next) != std::u32string_view::npos;
}

}  // namespace

// Tries three cases in order: markers inside the selection are removed, then markers just outside
// it, and otherwise new markers are added. Both removals leave the bare text selected, so a second
// call with the same markers puts them back.
TextEdit toggle_inline_wrap_edit(std::string_view text, size_t a, size_t b, std::string_view prefix,
                                 std::string_view suffix, std::string_view placeholder) {
    size_t s = std::min({a, b, text.size()});
    size_t e = std::min(std::max(a, b), text.size());
    std::string_view selected = text.substr(s, e - s);
    // The size test stops one marker from counting as both prefix and suffix: a lone "*" is 1
    // byte, short of the 2 needed.
    if (s < e && selected.size() >= prefix.size() + suffix.size() && selected.starts_with(prefix) &&
        selected.ends_with(suffix)) {
        std::string inner(
            selected.substr(prefix.size(), selected.size() - prefix.size() - suffix.size()));
        size_t end = s + inner.size();
        return TextEdit{std::move(inner), s, e, s, end};
    }
    // In "**a**" with 2-3 selected, bytes 0-5 are replaced by "a" and 0-1 is selected. An empty
    // selection between the markers matches too and removes them. The first test guards the
    // subtraction against wrapping.
    if (s >= prefix.size() && text.substr(s - prefix.size(), prefix.size()) == prefix &&
        e + suffix.size() <= text.size() && text.substr(e, suffix.size()) == suffix) {
        size_t start = s - prefix.size();
        return TextEdit{std::string(selected), start, e + suffix.size(), start,
                        start + selected.size()};
    }
    std::string_view inner = s < e ? selected : placeholder;
    std::string wrapped;
    wrapped.reserve(prefix.size() + inner.size() + suffix.size());
    wrapped.append(prefix).append(inner).append(suffix);
    // The inner text, or the placeholder, ends up selected, so typing replaces the placeholder. At
    // offset 5 with "**" and a 4-byte placeholder the selection is 7-11.
    size_t inner_start = s + prefix.size();
    return TextEdit{std::move(wrapped), s, e, inner_start, inner_start + inner.size()};
}

std::optional<TextEdit> compute_auto_pair_edit(std::string_view text, size_t start, size_t end,
                                               std::string_view typed) {
    size_t i = 0;
    auto c = core::decode_utf8(typed, i);
    // Exactly one character must have been typed; longer or empty input is left to the plain edit.
    if (!c || i != typed.size()) return std::nullopt;
    if (start > end || end > text.size()) return std::nullopt;

    if (start < end) {
        auto closing = wrap_closing(*c);
        if (!closing) return std::nullopt;
        std::string wrapped;
        wrapped.reserve(end - start + 2);
        wrapped.append(typed).append(text.substr(start, end - start)).push_back(*closing);
        // The wrapping characters are one byte each, so the selection shifts by 1 and keeps its
        // text: "abc" at 0-3 with "(" becomes "(abc)" with 1-4 selected.
        return TextEdit{std::move(wrapped), start, end, start + 1, end + 1};
    }

    size_t p = start;
    auto prev = char_before(text, p);
    auto next = char_at(text, p);
    constexpr std::u32string_view step_over = U"\")]`}";
    // Must come before pairing, because quotes and backticks both open and close. The edit inserts
    // nothing and just moves the cursor past the existing character.
    if (next && *next == *c && step_over.find(*c) != std::u32string_view::npos) {
        return TextEdit{"", p, p, p + 1, p + 1};
    }
    auto closing = pair_closing(*c);
    if (!closing) return std::nullopt;
    if (next && !allows_pair_before(*next)) return std::nullopt;
    if (*c == U'"' && prev && (core::is_alphanumeric(*prev) || *prev == U'_')) return std::nullopt;
    // This lets a fence of three backticks be typed: the first inserts a pair, the second steps
    // over its partner, and the third finds a backtick before it and goes in alone.
    if (*c == U'`' && prev && (core::is_alphanumeric(*prev) || *prev == U'`')) return std::nullopt;
    std::string pair(typed);
    pair.push_back(*closing);
    return TextEdit{std::move(pair), p, p, p + 1, p + 1};
}

std::optional<std::pair<size_t, size_t>> pair_backspace_range(std::string_view text,
                                                              size_t cursor) {
    // A pair needs one byte on each side of the cursor. With the cursor at 1 in "()" the range is
    // 0-2.
    if (cursor == 0 || cursor >= text.size()) return std::nullopt;
    constexpr std::array<std::string_view, 5> pairs = {"\"\"", "``", "()", "[]", "{}"};
    std::string_view around = text.substr(cursor - 1, 2);
    if (std::ranges::find(pairs, around) == pairs.end()) return std::nullopt;
    return std::pair{cursor - 1, cursor + 1};
}

}  // namespace ombrix::app
