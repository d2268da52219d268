#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace ombrix::markdown {

class SyntaxRegistry;

// The token kinds of the source-view highlighter; the numbers index the
// theme's colour table.
enum class TokenKind : uint8_t {
    Text = 0,
    Keyword = 1,
    String = 2,
    Comment = 3,
    Number = 4,
    Type = 5,
    Function = 6,
    Meta = 7,
    Operator = 8,
    Heading = 9,
    WikiLink = 10,
    InlineCode = 11,
    Tag = 12,
    ListMarker = 13,
    Quote = 14,
    Bold = 15,
    Math = 16,
};

inline constexpr size_t token_kind_count = 17;

// A byte range of one line. For a non-empty line the spans are ordered,
// cover the line without gaps and never repeat a kind in neighbours.
struct HighlightSpan {
    uint32_t start = 0;
    uint32_t end = 0;
    uint8_t kind = 0;
    friend bool operator==(const HighlightSpan&, const HighlightSpan&) = default;
};

using LineSpans = std::vector<HighlightSpan>;

// Extends the last span when it has the same kind and ends at `start`,
// else appends; an empty range adds nothing.
void push_span(LineSpans& spans, size_t start, size_t end, uint8_t kind);
inline void push_span(LineSpans& spans, size_t start, size_t end, TokenKind kind) {
    push_span(spans, start, end, static_cast<uint8_t>(kind));
}

// One span list per line. Fence lines open and close code blocks; lines
// inside go to the code rules with the fence's language. `registry`, when
// given and filled, supplies the language definitions in place of the
// built-in ones.
std::vector<LineSpans> highlight_markdown_lines(const std::vector<std::string_view>& lines,
                                                const SyntaxRegistry* registry = nullptr);

// One Markdown line outside code fences.
LineSpans highlight_markdown_line(std::string_view line);

// One line of code in the given fence language.
LineSpans highlight_code_line(std::string_view line, std::string_view language,
                              const SyntaxRegistry* registry = nullptr);

}  // namespace ombrix::markdown
