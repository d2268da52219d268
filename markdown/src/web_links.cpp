/*
 * Finds web addresses in text and cuts the text into plain and link spans. split_web_links walks
 * the bytes once, trying the bracketed form at a '[' and a bare address at an 'h', and emits the
 * plain text before each link it finds. Brackets are paired beforehand so that each '[' can look
 * up its partner. with_web_links applies this to a list of inline spans, joining neighbouring text
 * runs first, because an address may be spread over several of them.
 */
#include "ombrix/markdown/web_links.hpp"

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "ombrix/core/unicode.hpp"

namespace ombrix::markdown {

namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";
// The longest address of a "[text](url)" looked for; a longer one is text.
constexpr size_t kMaxAddress = 4096;

// The result doubles as a yes or no: 0 means no scheme at `at`, otherwise 7 or 8 bytes. The match
// is case-sensitive, and `at` must not lie past the end of the text.
size_t scheme_length(std::string_view text, size_t at) {
    std::string_view rest = text.substr(at);
    if (rest.starts_with(kHttps)) return kHttps.size();
    if (rest.starts_with(kHttp)) return kHttp.size();
    return 0;
}

bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Bytes that may stand in a bare address.
bool in_bare_address(char c) {
    const auto b = static_cast<unsigned char>(c);
    // Blanks, control bytes and bytes outside ASCII end a bare address, so it stops at the first
    // accented letter.
    if (b <= 0x20 || b >= 0x7F) return false;
    return c != '<' && c != '>' && c != '"' && c != '\'' && c != '`';
}

// `url` shortened by trailing punctuation and closing brackets that open
// nowhere inside it.
std::string_view trim_address_end(std::string_view url) {
    // Looks at the last byte again after each cut, since removing one may expose another. A tail
    // of "x_(y))." first loses the full stop, then one bracket because there are two closing and
    // one opening, and stops at the balanced "x_(y)".
    while (!url.empty()) {
        const char last = url.back();
        if (std::string_view(".,:;!?*_~").find(last) != std::string_view::npos) {
            url.remove_suffix(1);
            continue;
        }
        auto unbalanced = [&](char open, char close) {
            return last == close && std::count(url.begin(), url.end(), open) <
                                        std::count(url.begin(), url.end(), close);
        };
        if (unbalanced('(', ')') || unbalanced('[', ']') || unbalanced('{', '}')) {
            url.remove_suffix(1);
            continue;
        }
        break;
    }
    return url;
}

// The end of a bare address starting at `at` (on its scheme), or `at` when
// there is none.
size_t bare_address_end(std::string_view text, size_t at, size_t scheme) {
    // Starts behind the scheme, which has already been matched.
    size_t end = at + scheme;
    while (end < text.size() && in_bare_address(text[end])) ++end;
    const std::string_view url = trim_address_end(text.substr(at, end - at));
    // An address needs something after its scheme. With "..." behind a 7-byte scheme, trimming
    // cuts 10 bytes back to 7, and the result is `at`, meaning none.
    return url.size() > scheme ? at + url.size() : at;
}

// Each '[' with its ']' on the same line, nesting counted, ordered by the
// opening bracket.
std::vector<std::pair<size_t, size_t>> bracket_pairs(std::string_view text) {
    std::vector<std::pair<size_t, size_t>> pairs;
    std::vector<size_t> open;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            // Openers still waiting at a line end are dropped, so no pair spans two lines.
            open.clear();
        } else if (c == '[') {
            open.push_back(i);
        } else if (c == ']' && !open.empty()) {
            // The latest opener takes the bracket, which gives the nesting. Pairs therefore arrive
            // in closing order: "[a[b]]" records (2,4) before (0,5).
            pairs.emplace_back(open.back(), i);
            open.pop_back();
        }
    }
    // split_web_links searches the pairs by opening position and needs this order.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// `end` is the position just past the closing ')', where scanning goes on.
struct FoundLink {
    size_t end;
    InlineSpan::Link link;
};

// "[text](url)" with its '[' at `open` and ']' at `close`.
std::optional<FoundLink> markdown_link(std::string_view text, size_t open, size_t close) {
    if (close + 1 >= text.size() || text[close + 1] != '(') return std::nullopt;
    int depth = 0;
    // Bounds the work per bracket, so that many openers without a ')' do not each scan the rest of
    // a long text.
    const size_t limit = std::min(text.size(), close + 2 + kMaxAddress);
    for (size_t k = close + 2; k < limit; ++k) {
        const char c = text[k];
        if (c == '\n') return std::nullopt;
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // Brackets inside the address are counted: in "(a(b)c)" the first ')' brings the depth
            // from 1 to 0 and goes on, and the second finds 0 and ends the address.
            if (depth-- > 0) continue;
            const std::string_view url = core::trim(text.substr(close + 2, k - close - 2));
            // A relative target, or an address followed by a title, fails this check and the whole
            // form stays text.
            if (!is_web_address(url)) return std::nullopt;
            std::string_view label = text.substr(open + 1, close - open - 1);
            // A blank label would leave nothing to see or click, so the address is shown instead.
            if (core::trim(label).empty()) label = url;
            return FoundLink{k + 1, {label, url}};
        }
    }
    return std::nullopt;
}

}  // namespace

// Judges the whole string, which must hold something after the scheme. Unlike a bare address it
// may contain bytes outside ASCII, but no blanks or control bytes.
bool is_web_address(std::string_view url) {
    const size_t scheme = scheme_length(url, 0);
    if (scheme == 0 || url.size() <= scheme) return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and
        // would count as blanks.
        const auto b = static_cast<unsigned char>(c);
        return b <= 0x20 || b == 0x7F;
    });
}

std::vector<InlineSpan> split_web_links(std::string_view text) {
    std::vector<InlineSpan> out;
    // Start of the text not yet emitted; what lies between it and `i` has been passed over as
    // plain.
    size_t plain = 0;
    auto flush = [&](size_t to) {
        if (to > plain) out.emplace_back(InlineSpan::Text{text.substr(plain, to - plain)});
    };
    // Text without "](" cannot hold the bracketed form, so pairing is skipped for it.
    const bool has_link_form = text.find("](") != std::string_view::npos;
    const std::vector<std::pair<size_t, size_t>> pairs =
        has_link_form ? bracket_pairs(text) : std::vector<std::pair<size_t, size_t>>{};
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '[' && has_link_form) {
            // A closing position is never 0, so (i, 0) sorts before the pair that opens at `i` and
            // the search lands on it. When no link comes of it, the scan steps on by one byte and
            // can still find a bare address inside the brackets.
            auto pair = std::lower_bound(pairs.begin(), pairs.end(), std::make_pair(i, size_t{0}));
            if (pair != pairs.end() && pair->first == i) {
                if (auto found = markdown_link(text, i, pair->second)) {
                    flush(i);
                    out.emplace_back(std::move(found->link));
                    i = plain = found->end;
                    continue;
                }
            }
        } else if (c == 'h' && (i == 0 || !is_ascii_alnum(text[i - 1]))) {
            // The byte before must not be a letter or digit, so a scheme glued to the end of a
            // word is not taken as a link.
            if (const size_t scheme = scheme_length(text, i); scheme > 0) {
                const size_t end = bare_address_end(text, i, scheme);
                if (end > i) {
                    flush(i);
                    const std::string_view url = text.substr(i, end - i);
                    out.emplace_back(InlineSpan::Link{url, url});
                    i = plain = end;
                    continue;
                }
            }
        }
        ++i;
    }
    flush(text.size());
    return out;
}

InlineSpans with_web_links(std::span<const InlineSpan> spans) {
    std::vector<InlineSpan> out;
    out.reserve(spans.size());
    // Stretches joined from runs that do not follow each other in memory
    // (the reader's runs of one block's text always do): the spans cut from
    // them view these until the list copies them.
    std::deque<std::string> joined;
    for (size_t k = 0; k < spans.size();) {
        if (!spans[k].get_if<InlineSpan::Text>()) {
            out.push_back(spans[k++]);
            continue;
        }
        // The inline reader may cut one stretch of text into several runs
        // (at openers it found no closer for): join them first.
        const size_t first = k;
        const std::string_view first_run = spans[k].get_if<InlineSpan::Text>()->text;
        const char* end = first_run.data() + first_run.size();
        bool in_place = true;
        for (++k; k < spans.size(); ++k) {
            const auto* run = spans[k].get_if<InlineSpan::Text>();
            if (!run) break;
            // Checks that this run begins where the previous one ended in memory; one gap makes
            // the stretch need a copy.
            in_place = in_place && run->text.data() == end;
            end = run->text.data() + run->text.size();
        }
        // The length is 0 when the runs are apart, because `end` may then point into another
        // buffer and the difference would mean nothing.
        std::string_view stretch(first_run.data(),
                                 in_place ? static_cast<size_t>(end - first_run.data()) : 0);
        if (!in_place) {
            // A deque leaves its strings where they are as it grows. In a vector, short strings
            // would move and the spans viewing them would dangle.
            std::string& copy = joined.emplace_back();
            for (size_t r = first; r < k; ++r) copy += spans[r].get_if<InlineSpan::Text>()->text;
            stretch = copy;
        }
        // Without "http" there can be no link, and the runs are passed on as they came, not
        // joined.
        if (stretch.find("http") == std::string_view::npos) {
            out.insert(out.end(), spans.begin() + static_cast<std::ptrdiff_t>(first),
                       spans.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        for (InlineSpan& span : split_web_links(stretch)) out.push_back(std::move(span));
    }
    return InlineSpans(out);
}

}  // namespace ombrix::markdown
