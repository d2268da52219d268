/*
 * Turns Markdown source lines into token spans for highlighting. A heading or quote line becomes
 * one span; any other line gets an optional list marker span, and the rest is scanned for inline
 * tokens. Inside a code fence the lines go to the code highlighter instead. Only the function
 * taking a list of lines carries that fence state, so a line highlighted alone is read as if
 * outside a fence.
 */
#include <array>
#include <optional>

#include "code_highlight.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/markdown/code_fence.hpp"
#include "ombrix/markdown/highlight.hpp"
#include "text_scan.hpp"

namespace ombrix::markdown {

namespace {

using detail::ForwardFinder;
using detail::npos;
using detail::starts_with;

// Lets the scan pass over plain bytes with one lookup. A new kind of token in scan_inline needs
// its first byte here too, or its branch is never reached.
constexpr std::array<bool, 256> highlight_opener_bytes = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : std::string_view("*`[$#")) table[c] = true;
    return table;
}();

// ASCII only, since scan_inline tests single bytes around a '#': after a no-break space, for
// example, a '#' opens no tag.
bool is_blank_byte(char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// Punctuation not listed here, such as '-' or '/', stays part of a tag.
bool ends_tag(char32_t cp) {
    switch (cp) {
        case '!':
        case ')':
        case ',':
        case '.':
        case ';':
        case '?':
        case ']':
            return true;
        default:
            return core::is_white_space(cp);
    }
}

// "## a" and a bare "##" are headings; "#a" is not, which leaves it to be read as a tag, and
// neither is a run of seven.
bool is_heading_line(std::string_view u) {
    if (u.empty() || u.front() != '#') return false;
    size_t run = u.find_first_not_of('#');
    if (run == npos) return u.size() <= 6;
    return run <= 6 && u[run] == ' ';
}

// End of the list marker of `u` (relative to u), or 0 when there is none.
size_t marker_length(std::string_view u) {
    // Tested before the plain "- " below, which would also match these and leave the box outside
    // the marker.
    if (u.size() >= 6 &&
        (starts_with(u, "- [ ] ") || starts_with(u, "- [x] ") || starts_with(u, "- [X] "))) {
        return 6;
    }
    if (u.size() >= 2 && (starts_with(u, "- ") || starts_with(u, "* "))) return 2;
    size_t digits = 0;
    while (digits < u.size() && detail::is_ascii_digit(u[digits])) ++digits;
    // For "12. x" digits is 2 and the result is 4, the offset of the "x".
    if (digits > 0 && u.substr(digits, 2) == ". ") return digits + 2;
    return 0;
}

// Scans from i, with all offsets relative to the whole line. In "a **b** c" the opener at 2 finds
// its closer at 5, so Text 0-2 and Bold 2-7 are pushed, and the final push adds Text 7-9. The
// position i only moves forward, so each finder is asked about increasing positions.
void scan_inline(LineSpans& spans, std::string_view line, size_t i) {
    const size_t n = line.size();
    ForwardFinder bold{"**"}, tick{"`"}, wiki{"]]"}, dollar{"$"};
    size_t plain_from = i;  // start of the plain run not yet pushed
    // Pushing the waiting plain text first keeps the spans in line order; that range is empty when
    // two tokens touch.
    auto emit = [&](size_t start, size_t end, TokenKind kind) {
        push_span(spans, plain_from, start, TokenKind::Text);
        push_span(spans, start, end, kind);
        plain_from = end;
    };
    while (i < n) {
        const char c = line[i];
        if (!highlight_opener_bytes[static_cast<unsigned char>(c)]) {
            ++i;
            continue;
        }
        const bool has_next = i + 1 < n;
        size_t j = npos;
        if (c == '*' && has_next && line[i + 1] == '*') {
            j = bold.find(line, i + 2);
            if (j != npos) {
                emit(i, j + 2, TokenKind::Bold);
                i = j + 2;
                continue;
            }
        } else if (c == '`' && has_next) {
            j = tick.find(line, i + 1);
            if (j != npos) {
                emit(i, j + 1, TokenKind::InlineCode);
                i = j + 1;
                continue;
            }
        } else if (c == '[' && has_next && line[i + 1] == '[') {
            j = wiki.find(line, i + 2);
            if (j != npos) {
                emit(i, j + 2, TokenKind::WikiLink);
                i = j + 2;
                continue;
            }
        } else if (c == '$' && has_next) {
            j = dollar.find(line, i + 1);
            if (j != npos) {
                emit(i, j + 1, TokenKind::Math);
                i = j + 1;
                continue;
            }
        } else if (c == '#' && (i == 0 || is_blank_byte(line[i - 1])) && has_next &&
                   !is_blank_byte(line[i + 1]) && line[i + 1] != '#') {
            size_t end = i + 1;
            while (end < n) {
                // The character is decoded into a copy of the position, so the one that ends the
                // tag stays outside it: in "#a, b" the tag is 0-2.
                size_t next = end;
                auto cp = detail::next_char(line, next);
                if (cp && ends_tag(*cp)) break;
                end = next;
            }
            emit(i, end, TokenKind::Tag);
            i = end;
            continue;
        }
        ++i;  // an opener without its closer is plain text
    }
    push_span(spans, plain_from, n, TokenKind::Text);
}

}  // namespace

LineSpans highlight_markdown_line(std::string_view line) {
    LineSpans spans;
    if (line.empty()) return spans;
    const std::string_view u = core::trim_start(line);
    const size_t k = line.size() - u.size();
    if (is_heading_line(u)) {
        push_span(spans, 0, line.size(), TokenKind::Heading);
        return spans;
    }
    if (!u.empty() && u.front() == '>') {
        push_span(spans, 0, line.size(), TokenKind::Quote);
        return spans;
    }
    size_t start = 0;
    if (size_t marker = marker_length(u)) {
        // The marker span takes in the indent: for "  - a", k is 2 and the marker 2, so the inline
        // scan starts at 4.
        start = k + marker;
        push_span(spans, 0, start, TokenKind::ListMarker);
    }
    scan_inline(spans, line, start);
    return spans;
}

// Gives one entry per line, in the same order. A fence that is never closed keeps the remaining
// lines as code.
std::vector<LineSpans> highlight_markdown_lines(const std::vector<std::string_view>& lines,
                                                const SyntaxRegistry* registry) {
    std::vector<LineSpans> out;
    out.reserve(lines.size());
    std::optional<CodeFence> fence;
    detail::CodeLanguage fence_language;
    for (std::string_view line : lines) {
        LineSpans spans;
        const std::string_view u = core::trim_start(line);
        if (fence) {
            // While a fence is open only its closer is looked for, so headings, lists or other
            // fence openers inside it are code.
            if (fence->closed_by(u)) {
                fence.reset();
                push_span(spans, 0, line.size(), TokenKind::Meta);
            } else {
                detail::highlight_code_line_into(spans, line, fence_language);
            }
        } else if ((fence = CodeFence::opened_by(u))) {
            // Resolved once when the fence opens and used for every code line until it closes.
            fence_language = detail::resolve_code_language(core::trim(fence->info), registry);
            push_span(spans, 0, line.size(), TokenKind::Meta);
        } else {
            spans = highlight_markdown_line(line);
        }
        out.push_back(std::move(spans));
    }
    return out;
}

}  // namespace ombrix::markdown
