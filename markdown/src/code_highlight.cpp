/*
 * Colours one line of code in a single left-to-right scan that carries nothing over from the line
 * before. Each round tries the token forms in a fixed order, pushes a span from the current byte
 * and moves on to that span's end, so the spans cover the line without gaps. Comments take the
 * rest of the line; names go to a classifier that consults the word lists before it judges by
 * spelling or a following parenthesis.
 */
#include "code_highlight.hpp"

#include <array>

#include "ombrix/core/unicode.hpp"
#include "text_scan.hpp"

namespace ombrix::markdown {

namespace detail {

namespace {

constexpr std::array<bool, 256> operator_bytes = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : std::string_view("!&*+-/:;<=>|")) table[c] = true;
    return table;
}();

bool is_ident_char(char c) {
    return is_ascii_alpha(c) || is_ascii_digit(c) || c == '_';
}

// End of a quoted literal that starts at `open`, or npos when `limited` and
// the closing quote does not come within seven bytes.
size_t scan_quoted(std::string_view line, size_t open, bool limited) {
    const char quote = line[open];
    size_t j = open + 1;
    while (j < line.size()) {
        char c = line[j];
        // An escaped character is stepped over unread, so an escaped quote does not close the
        // literal.
        if (c == '\\' && j + 1 < line.size()) {
            j += 2;
            continue;
        }
        if (c == quote) return j + 1;
        j += char_len_at(line, j);
        // From the opening quote, 'a' meets its closing quote at offset 2, while 'static reaches
        // offset 7 without one and gives npos.
        if (limited && j - open >= 7) return npos;
    }
    return limited ? npos : line.size();
}

bool next_non_space_is_paren(std::string_view line, size_t i) {
    while (i < line.size()) {
        size_t j = i;
        auto cp = next_char(line, j);
        if (!cp || !core::is_white_space(*cp)) return line[i] == '(';
        i = j;
    }
    return false;
}

// The first match wins, and `word` must not be empty. The language's own words are looked up in
// lower case, the common and group words as written. Outside the lists, HashMap is a Type for its
// capital and a lower-case letter; MAX_LEN has no lower-case letter, so it is a Function before
// "(" and Text elsewhere.
TokenKind classify_identifier(std::string_view word, std::string_view line, size_t end,
                              const CodeLanguage& lang) {
    std::string lower;
    if (lang.syntax) lower = core::ascii_lower(word);
    if ((lang.syntax && contains_word(lang.syntax->keywords, lower)) || is_common_keyword(word) ||
        is_group_keyword(lang.group, word)) {
        return TokenKind::Keyword;
    }
    if ((lang.syntax && contains_word(lang.syntax->types, lower)) || is_common_type(word)) {
        return TokenKind::Type;
    }
    if (word[0] >= 'A' && word[0] <= 'Z') {
        for (char c : word) {
            if (c >= 'a' && c <= 'z') return TokenKind::Type;
        }
    }
    if (next_non_space_is_paren(line, end)) return TokenKind::Function;
    return TokenKind::Text;
}

}  // namespace

void highlight_code_line_into(LineSpans& spans, std::string_view line, const CodeLanguage& lang) {
    if (line.empty()) return;
    if (!lang.hash_comments) {
        std::string_view u = core::trim_start(line);
        if (starts_with(u, "#[") || starts_with(u, "#![")) {
            push_span(spans, 0, line.size(), TokenKind::Meta);
            return;
        }
    }
    const std::string_view prefix =
        lang.syntax ? std::string_view(lang.syntax->line_comment_prefix) : std::string_view();
    const size_t n = line.size();
    size_t i = 0;
    while (i < n) {
        const char c = line[i];
        const std::string_view rest = line.substr(i);
        // An empty prefix begins every string, so without the check any line would become a
        // comment. Quoted literals are consumed whole further down, so a "//" inside one never
        // gets here.
        if ((!prefix.empty() && starts_with(rest, prefix)) || starts_with(rest, "//") ||
            (lang.hash_comments && c == '#')) {
            push_span(spans, i, n, TokenKind::Comment);
            return;
        }
        if (c == '-' && i + 1 < n) {
            if (lang.sql_dashes && line[i + 1] == '-') {
                push_span(spans, i, n, TokenKind::Comment);
                return;
            }
            push_span(spans, i, i + 1, TokenKind::Operator);
            ++i;
            continue;
        }
        if (c == '\'' && lang.group == LanguageGroup::Systems) {
            size_t end = scan_quoted(line, i, true);
            // Only the quote becomes Text; the name after it is classified by the next round.
            if (end == npos) {
                push_span(spans, i, i + 1, TokenKind::Text);
                ++i;
            } else {
                push_span(spans, i, end, TokenKind::String);
                i = end;
            }
            continue;
        }
        if (c == '"' || c == '\'') {
            size_t end = scan_quoted(line, i, false);
            push_span(spans, i, end, TokenKind::String);
            i = end;
            continue;
        }
        // Letters, underscores and dots stay in the number, so 0xFF and 1.5 are one span each, but
        // 1e-3 splits at the dash.
        if (is_ascii_digit(c)) {
            size_t j = i + 1;
            while (j < n && (is_ident_char(line[j]) || line[j] == '.')) ++j;
            push_span(spans, i, j, TokenKind::Number);
            i = j;
            continue;
        }
        if (is_ascii_alpha(c) || c == '_') {
            size_t j = i + 1;
            while (j < n && is_ident_char(line[j])) ++j;
            // Tested before the word lists, so a name with "!" right after it is Meta even when it
            // is a keyword.
            if (j < n && line[j] == '!') {
                push_span(spans, i, j + 1, TokenKind::Meta);
                i = j + 1;
                continue;
            }
            push_span(spans, i, j, classify_identifier(line.substr(i, j - i), line, j, lang));
            i = j;
            continue;
        }
        // The cast matters where char is signed: a non-ASCII byte would otherwise be a negative
        // index.
        if (operator_bytes[static_cast<unsigned char>(c)]) {
            push_span(spans, i, i + 1, TokenKind::Operator);
            ++i;
            continue;
        }
        // Steps by a whole character, so a span does not end inside a multi-byte one.
        size_t len = char_len_at(line, i);
        push_span(spans, i, i + len, TokenKind::Text);
        i += len;
    }
}

}  // namespace detail

LineSpans highlight_code_line(std::string_view line, std::string_view language,
                              const SyntaxRegistry* registry) {
    LineSpans spans;
    detail::highlight_code_line_into(spans, line,
                                     detail::resolve_code_language(language, registry));
    return spans;
}

}  // namespace ombrix::markdown
