#include "case_fold.hpp"

#include <unicode/uchar.h>

#include "ombrix/core/unicode.hpp"

namespace ombrix::vault::detail {

bool is_caseless(char32_t cp) {
    if (cp < 0x80) return !((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'));
    if (cp == 0x307) return false;
    return !u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_CASED);
}

bool lowers_to_itself(char32_t cp) {
    if (cp < 0x80) return !(cp >= 'A' && cp <= 'Z');
    // No character outside the language-specific rules has a full mapping
    // that differs from itself while its simple mapping is itself; the
    // vault tests check this over every code point.
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp))) == cp;
}

std::string_view lower_for_match(std::string_view text, std::string& buf) {
    size_t i = 0;
    // Leading run that lower-casing leaves alone: no copy at all.
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z') break;
            ++i;
            continue;
        }
        size_t next = i;
        auto cp = core::decode_utf8(text, next);
        if (!cp || !lowers_to_itself(*cp)) break;
        i = next;
    }
    if (i == text.size()) return text;
    buf.assign(text.substr(0, i));
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            buf.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c));
            ++i;
            continue;
        }
        size_t next = i;
        auto cp = core::decode_utf8(text, next);
        if (!cp || !lowers_to_itself(*cp)) {
            // A cased non-ASCII character (or a broken sequence): the full
            // mapping, with its context rules, over the whole text.
            buf = core::to_lower(text);
            return buf;
        }
        buf.append(text.substr(i, next - i));
        i = next;
    }
    return buf;
}

void append_lower_char(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp | 0x20 : cp));
        return;
    }
    if (lowers_to_itself(cp)) {
        core::append_utf8(out, cp);
        return;
    }
    std::string one;
    core::append_utf8(one, cp);
    out += core::to_lower(one);
}

namespace {

// Longest run of characters accepted by `keep`; ties go to the first.
template <typename Keep>
ByteFinder longest_run(std::string_view text, Keep keep) {
    size_t best_start = 0, best_len = 0;
    size_t run_start = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t next = i;
        auto cp = core::decode_utf8(text, next);
        if (!cp) {
            next = i + 1;
        }
        if (!cp || !keep(*cp)) {
            if (i - run_start > best_len) {
                best_start = run_start;
                best_len = i - run_start;
            }
            run_start = next;
        }
        i = next;
    }
    if (text.size() - run_start > best_len) {
        best_start = run_start;
        best_len = text.size() - run_start;
    }
    std::string_view run = text.substr(best_start, best_len);
    ByteFinder finder = ByteFinder::ascii_fold(run);
    bool has_i_or_k = false;
    for (char c : run) {
        char l = static_cast<char>(c | 0x20);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            if (l == 'i' || l == 'k') has_i_or_k = true;
        }
    }
    finder.set_watch_special(has_i_or_k);
    return finder;
}

}  // namespace

ByteFinder anchor_for_lowered(std::string_view lowered) {
    return longest_run(lowered, [](char32_t cp) { return cp < 0x80 || is_caseless(cp); });
}

ByteFinder anchor_for_char_fold(std::string_view pattern) {
    return longest_run(pattern, [](char32_t cp) { return cp < 0x80 || is_caseless(cp); });
}

}  // namespace ombrix::vault::detail
