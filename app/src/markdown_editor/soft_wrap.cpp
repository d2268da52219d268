// Soft wrap: row estimates, break positions and the cutting of shaped lines.
#include "markdown_editor/soft_wrap.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "markdown_editor/text_boundaries.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

// Estimated character widths at font size 14; estimate_line_visual_rows scales them to the actual
// size.
constexpr float kNarrowWidth = 8.45f;
constexpr float kWideWidth = 14.2f;
constexpr float kTabWidth = 16.8f;
// At this width or below, wrapping is off and a line counts as a single row, both in the estimate
// and in soft_wrap_rows.
constexpr float kNoWrapWidth = 40.0f;

// Closing marks that must not begin a row.
constexpr std::array<char32_t, 15> kNoRowStart = {
    U'\u3001', U'\u3002', U'\u3009', U'\u300B', U'\u300D', U'\u300F', U'\u3011', U'\uFF01',
    U'\uFF09', U'\uFF0C', U'\uFF1A', U'\uFF1B', U'\uFF1F', U'\u2019', U'\u201D'};

char32_t decode_at(std::string_view text, size_t i) {
    size_t j = i;
    return core::decode_utf8(text, j).value_or(U'\uFFFD');
}

// The character ending at `end` and its start.
std::pair<char32_t, size_t> decode_before(std::string_view text, size_t end) {
    size_t j = end;
    auto cp = core::decode_utf8_before(text, j);
    // Malformed bytes are stepped over one at a time, so a backward walk still makes progress. The
    // caller must pass an end above 0.
    if (!cp) return {U'\uFFFD', end - 1};
    return {*cp, j};
}

bool is_blank(std::string_view text) {
    return core::trim(text).empty();
}

bool is_ascii_white(char32_t c) {
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

bool is_break_after(char32_t c) {
    switch (c) {
        case '\t':
        case ' ':
        case ')':
        case ',':
        case '-':
        case '.':
        case '/':
        case ':':
        case ';':
        case ']':
        case '}':
            return true;
        default:
            return is_cjk_or_fullwidth(c);
    }
}

}  // namespace

bool is_cjk_or_fullwidth(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FA1F);
}

// Estimates the rows without shaping, by adding up rough widths. At size 14, 100 ASCII letters
// come to 845, which at a wrap width of 400 makes 3 rows.
size_t estimate_line_visual_rows(std::string_view line, float wrap_width, float font_size) {
    if (line.empty() || wrap_width <= kNoWrapWidth) return 1;
    const float scale = std::max(font_size / 14.0f, 0.5f);
    // No character is wider than a tab, and a wide character takes three
    // bytes: a line that fits at tab width per byte needs no decoding.
    if (static_cast<float>(line.size()) * kTabWidth * scale <= wrap_width) return 1;
    float sum = 0;
    size_t i = 0;
    while (i < line.size()) {
        size_t before = i;
        auto cp = core::decode_utf8(line, i);
        if (!cp) {
            i = before + 1;
            sum += kNarrowWidth * scale;
            continue;
        }
        if (*cp == '\t') {
            sum += kTabWidth * scale;
        } else if (is_cjk_or_fullwidth(*cp)) {
            sum += kWideWidth * scale;
        } else {
            sum += kNarrowWidth * scale;
        }
    }
    return std::max<size_t>(1, static_cast<size_t>(std::ceil(sum / wrap_width)));
}

// The candidate is where the row would be cut by width alone; the result is that position or a
// better one nearby. A space at the candidate stays on the row it ends, so "ab cd" with candidate
// 2 breaks at 3.
size_t find_soft_wrap_break(std::string_view text, size_t start, size_t candidate) {
    if (candidate >= text.size() || candidate <= start) return std::min(text.size(), candidate);
    if (text[candidate] == ' ') return candidate + 1;

    auto [prev, prev_start] = decode_before(text, candidate);
    const char32_t next = decode_at(text, candidate);

    if (std::find(kNoRowStart.begin(), kNoRowStart.end(), next) != kNoRowStart.end()) {
        // Moves the character before a closing mark down with it, unless that would leave the row
        // empty or blank.
        size_t p = prev_start;
        if (p > start && !is_blank(text.substr(start, p - start))) return p;
    }
    if (is_cjk_or_fullwidth(prev) || is_cjk_or_fullwidth(next) || is_ascii_white(prev) ||
        core::is_white_space(prev)) {
        return candidate;
    }
    // Walks back to the nearest place where a row may end: "foo barbaz" with candidate 7 breaks at
    // 4, after the space. The blank test refuses a break that would leave just the indentation on
    // the row. A word with no such place is cut at the candidate.
    size_t p = candidate;
    while (p > start) {
        auto [ch, ch_start] = decode_before(text, p);
        if (p < candidate && is_break_after(ch) && !is_blank(text.substr(start, p - start))) {
            return p;
        }
        p = ch_start;
    }
    return candidate;
}

// Cuts the line into rows that follow each other without gap or overlap and together cover it. The
// line is shaped once, and each row is measured as a difference of x positions within it.
std::vector<RowRange> soft_wrap_rows(std::string_view line, const ShapedRow& shaped,
                                     float wrap_width) {
    const size_t len = line.size();
    if (wrap_width <= kNoWrapWidth || len == 0 || shaped.width() <= wrap_width) {
        return {RowRange{0, len}};
    }
    std::vector<RowRange> rows;
    size_t start = 0;
    while (start < len) {
        const float xs = shaped.x_for_index(start);
        if (shaped.width() - xs <= wrap_width) {
            rows.push_back({start, len});
            break;
        }
        // index_for_x returns the closest boundary, which can lie just beyond the limit, so the
        // loop below steps back until the row fits.
        size_t c = snap_offset(line, std::min(len, shaped.index_for_x(xs + wrap_width)));
        if (c < start) c = start;
        while (c > start && shaped.x_for_index(c) - xs > wrap_width) {
            c = std::max(start, previous_boundary(line, c));
        }
        // A row takes at least one character, even one wider than the wrap width; otherwise start
        // would not advance and the loop would not end.
        if (c == start) c = next_boundary(line, start);
        size_t end = len;
        if (c < len) {
            size_t b = find_soft_wrap_break(line, start, c);
            // Keeps the break within the line and past start, then moves it forward to a character
            // boundary so that no row splits a character.
            end = std::min(len, std::max(b, start + 1));
            while (end < len && !core::is_char_boundary(line, end)) ++end;
            if (end <= start) end = next_boundary(line, start);
        }
        rows.push_back({start, end});
        start = end;
    }
    if (rows.empty()) rows.push_back({0, len});
    return rows;
}

}  // namespace ombrix::app
