#include <algorithm>
#include <array>
#include <deque>
#include <iterator>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "inline_scan.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/markdown/inline_span.hpp"
#include "text_scan.hpp"

// Escapes: a backslash before an ASCII punctuation character makes that
// character plain text and is not kept ("\*" gives "*", "\\" gives "\");
// before any other character it is plain text itself. Bold and italic close
// only at a closer no backslash escapes, and their text drops its escaping
// backslashes. Code and math keep their text as written, and so do
// wiki-links, except that a backslash right before the bar of an alias
// ("[[target\|alias]]", the form a table cell needs) belongs to the bar.

namespace ombrix::markdown {

namespace {

using detail::ForwardFinder;
using detail::npos;

// Bytes that may open a span; every other byte (including all bytes of
// non-ASCII characters) is plain text.
constexpr std::array<bool, 256> opener_bytes = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : std::string_view("[`$*#\\")) table[c] = true;
    return table;
}();

// A backslash before one of these makes it a plain character and is not
// shown itself; before any other character it is plain text.
constexpr std::array<bool, 256> escapable_bytes = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : std::string_view("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~")) table[c] = true;
    return table;
}();

bool is_escapable(char c) {
    return escapable_bytes[static_cast<unsigned char>(c)];
}

// Whether the byte at `k` follows an odd run of backslashes (so that one
// escapes it).
bool escaped_at(std::string_view s, size_t k) {
    size_t run = 0;
    while (k > run && s[k - run - 1] == '\\') ++run;
    return run % 2 == 1;
}

// `text` with every escaping backslash taken out.
std::string unescaped(std::string_view text) {
    std::string out;
    size_t from = 0;  // the start of the run not copied yet
    for (size_t k = text.find('\\'); k != npos;) {
        if (k + 1 < text.size() && is_escapable(text[k + 1])) {
            out.append(text.substr(from, k - from));
            from = k + 1;  // the escaped character opens the next run
            k = text.find('\\', k + 2);
        } else {
            k = text.find('\\', k + 1);
        }
    }
    out.append(text.substr(from));
    return out;
}

// The position of the first opener byte at or after `i`, or the text's size.
size_t next_opener(std::string_view s, size_t i) {
    const size_t n = s.size();
    const char* p = s.data();
#if defined(__SSE2__)
    // Sixteen bytes at a time: most of a block's text holds no opener.
    const __m128i bracket = _mm_set1_epi8('[');
    const __m128i tick = _mm_set1_epi8('`');
    const __m128i dollar = _mm_set1_epi8('$');
    const __m128i star = _mm_set1_epi8('*');
    const __m128i hash = _mm_set1_epi8('#');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, bracket), _mm_cmpeq_epi8(v, tick)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, dollar), _mm_cmpeq_epi8(v, star)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, hash), _mm_cmpeq_epi8(v, backslash))));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
    }
#endif
    for (; i < n; ++i) {
        if (opener_bytes[static_cast<unsigned char>(p[i])]) return i;
    }
    return n;
}

bool preceded_by_white_space(std::string_view s, size_t i) {
    if (i == 0) return true;
    size_t end = i;
    auto cp = core::decode_utf8_before(s, end);
    return cp && core::is_white_space(*cp);
}

// Where a decision of the scanner was taken, to take it again.
using detail::InlineMark;
using detail::InlineTentative;

class InlineScanner {
public:
    // Scans `s` from `from` (with plain text waiting since `from.pending`)
    // and appends to `out`; texts that differ from what `s` holds (escapes
    // taken out) go to `unescaped`. With `tentative`, records every
    // decision more text at the end could change, and where the last plain
    // run began.
    InlineScanner(std::string_view s, std::vector<InlineSpan>& out,
                  std::deque<std::string>& unescaped,
                  std::vector<InlineTentative>* tentative = nullptr, InlineMark from = {})
        : s_(s),
          i_(from.at),
          pending_(from.pending),
          out_(out),
          unescaped_(unescaped),
          tentative_(tentative) {}

    // The mark of the final flush: where a longer text picks up when no
    // decision changed.
    InlineMark run() {
        const size_t n = s_.size();
        while (true) {
            i_ = next_opener(s_, i_);
            if (i_ >= n) break;
            if (!try_span(s_[i_])) ++i_;  // an opener without closer is plain
        }
        i_ = n;
        const InlineMark end{n, pending_, out_.size()};
        flush();
        return end;
    }

private:
    // Pending plain text is always the contiguous range [pending_, i_).
    void flush() {
        if (pending_ < i_) out_.emplace_back(InlineSpan::Text{s_.substr(pending_, i_ - pending_)});
        pending_ = i_;
    }

    void finish_at(size_t next) {
        i_ = next;
        pending_ = next;
    }

    std::string_view between(size_t from, size_t to) const { return s_.substr(from, to - from); }

    bool has(size_t k) const { return k < s_.size(); }
    char at(size_t k) const { return s_[k]; }

    void note(const InlineMark& mark, uint8_t closer) {
        if (tentative_) tentative_->push_back({mark, closer});
    }
    // A label that stops this close to the end may go on (a character cut
    // in two at the end is no label character yet).
    bool near_end(size_t k) const { return k + 4 > s_.size(); }

    // `text` as shown: itself, or a copy without its escaping backslashes.
    std::string_view unescaped_text(std::string_view text) {
        if (text.find('\\') == npos) return text;
        return unescaped_.emplace_back(unescaped(text));
    }

    // The first `finder` match at or after `from` that no backslash escapes.
    size_t find_unescaped(ForwardFinder& finder, size_t from) {
        size_t j = finder.find(s_, from);
        while (j != npos && escaped_at(s_, j)) j = finder.find(s_, j + 1);
        return j;
    }

    bool try_span(char c) {
        const size_t i = i_;
        const InlineMark mark{i, pending_, out_.size()};
        if (c == '\\') {
            if (!has(i + 1)) {
                note(mark, detail::kAtEnd);
                return false;
            }
            if (!is_escapable(at(i + 1))) return false;
            // The backslash is dropped; the character after it starts the
            // next plain run whatever it is.
            flush();
            i_ = i + 2;
            pending_ = i + 1;
            return true;
        }
        if (c == '[' && has(i + 1) && at(i + 1) == '[') {
            flush();
            size_t j = close_wiki_.find(s_, i + 2);
            if (j != npos) {
                emit_wiki_link(between(i + 2, j));
                finish_at(j + 2);
                return true;
            }
            note(mark, detail::kCloseWiki);
            return false;
        }
        if (c == '[' && has(i + 2) && at(i + 1) == '^') {
            size_t end = detail::scan_label(s_, i + 2);
            if (end > i + 2 && has(end) && at(end) == ']') {
                flush();
                out_.emplace_back(InlineSpan::FootnoteRef{between(i + 2, end)});
                finish_at(end + 1);
                return true;
            }
            if (near_end(end)) note(mark, detail::kAtEnd);
            return false;
        }
        if (c == '[') {
            if (!has(i + 2)) note(mark, detail::kAtEnd);
            return false;
        }
        if (c == '`') {
            flush();
            if (!has(i + 1)) {
                note(mark, detail::kAtEnd);
                return false;
            }
            size_t j = tick_.find(s_, i + 1);
            if (j == npos) {
                note(mark, detail::kCloseTick);
                return false;
            }
            out_.emplace_back(InlineSpan::Code{between(i + 1, j)});
            finish_at(j + 1);
            return true;
        }
        if (c == '$') {
            if (!has(i + 1)) {
                note(mark, detail::kAtEnd);
                return false;
            }
            if (at(i + 1) == '$') return false;
            flush();
            size_t j = dollar_.find(s_, i + 1);
            if (j == npos) {
                note(mark, detail::kCloseDollar);
                return false;
            }
            out_.emplace_back(InlineSpan::Math{between(i + 1, j)});
            finish_at(j + 1);
            return true;
        }
        if (c == '*' && has(i + 1) && at(i + 1) == '*') {
            flush();
            size_t j = find_unescaped(close_bold_, i + 2);
            if (j == npos) {
                // the first '*' is plain; italic does not apply
                note(mark, detail::kCloseBold);
                return false;
            }
            out_.emplace_back(InlineSpan::Bold{unescaped_text(between(i + 2, j))});
            finish_at(j + 2);
            return true;
        }
        if (c == '*') {
            flush();
            if (!has(i + 1)) {
                note(mark, detail::kAtEnd);
                return false;
            }
            size_t j = find_unescaped(star_, i + 1);
            if (j == npos) {
                note(mark, detail::kCloseStar);
                return false;
            }
            out_.emplace_back(InlineSpan::Italic{unescaped_text(between(i + 1, j))});
            finish_at(j + 1);
            return true;
        }
        if (c == '#' && preceded_by_white_space(s_, i)) {
            if (!has(i + 1)) {
                note(mark, detail::kAtEnd);
                return false;
            }
            size_t end = detail::scan_label(s_, i + 1);
            if (near_end(end)) note(mark, detail::kAtEnd);
            if (end == i + 1) return false;
            flush();
            out_.emplace_back(InlineSpan::Tag{between(i + 1, end)});
            finish_at(end);
            return true;
        }
        return false;
    }

    void emit_wiki_link(std::string_view inner) {
        InlineSpan::WikiLink link;
        size_t bar = inner.find('|');
        if (bar != npos) {
            // "[[target\\|alias]]" is how a link with an alias is written in
            // a table cell: the backslash only keeps the cell whole.
            const size_t target_end = bar > 0 && inner[bar - 1] == '\\' ? bar - 1 : bar;
            link.target = core::trim(inner.substr(0, target_end));
            link.alias = core::trim(inner.substr(bar + 1));
        } else {
            link.target = core::trim(inner);
        }
        out_.emplace_back(std::move(link));
    }

    std::string_view s_;
    size_t i_ = 0;
    size_t pending_ = 0;
    std::vector<InlineSpan>& out_;
    std::deque<std::string>& unescaped_;
    std::vector<InlineTentative>* tentative_;
    ForwardFinder close_wiki_{"]]"};
    ForwardFinder close_bold_{"**"};
    ForwardFinder tick_{"`"};
    ForwardFinder dollar_{"$"};
    ForwardFinder star_{"*"};
};

// The closer each tentative failure looked for, and how far past its
// opener the search began.
struct CloserLook {
    std::string_view needle;
    size_t skip;
};
constexpr std::array<CloserLook, 5> kCloserLooks = {{
    {"]]", 2},
    {"**", 2},
    {"`", 1},
    {"$", 1},
    {"*", 1},
}};

}  // namespace

InlineSpans parse_inlines(std::string_view text) {
    std::vector<InlineSpan> spans;
    std::deque<std::string> unescaped;
    InlineScanner(text, spans, unescaped).run();
    return InlineSpans(spans);
}

void detail::append_inlines(std::string_view text, std::vector<InlineSpan>& out,
                            std::deque<std::string>& unescaped) {
    InlineScanner(text, out, unescaped).run();
}

void detail::GrowingInlines::start(std::string_view text, std::vector<InlineSpan>& out,
                                   std::deque<std::string>& unescaped) {
    undo_.reset();
    out.clear();
    tentative_.clear();
    end_ = InlineScanner(text, out, unescaped, &tentative_).run();
}

std::pair<detail::InlineMark, size_t> detail::GrowingInlines::resume_point(
    std::string_view text) const {
    const size_t old_size = end_.at;
    // The first decision the new text changes: one taken at the old end, or
    // a failed search whose closer now turns up in the new text (the bytes
    // searched before hold none).
    std::array<std::optional<ForwardFinder>, kCloserLooks.size()> finders;
    for (size_t k = 0; k < tentative_.size(); ++k) {
        const InlineTentative& t = tentative_[k];
        bool changed = t.closer == kAtEnd;
        if (!changed) {
            const CloserLook& look = kCloserLooks[t.closer];
            auto& finder = finders[t.closer];
            if (!finder) finder.emplace(look.needle);
            const size_t overlap = look.needle.size() - 1;
            const size_t first_new = old_size > overlap ? old_size - overlap : 0;
            changed = finder->find(text, std::max(t.mark.at + look.skip, first_new)) != npos;
        }
        if (changed) return {t.mark, k};
    }
    return {end_, tentative_.size()};
}

void detail::GrowingInlines::extend(std::string_view text, std::vector<InlineSpan>& out,
                                    std::deque<std::string>& unescaped) {
    undo_.reset();
    const auto [from, kept] = resume_point(text);
    tentative_.resize(kept);
    out.resize(from.spans);
    end_ = InlineScanner(text, out, unescaped, &tentative_, from).run();
}

void detail::GrowingInlines::extend_for_now(std::string_view text, std::vector<InlineSpan>& out,
                                            std::deque<std::string>& unescaped) {
    const auto [from, kept] = resume_point(text);
    Undo undo{tentative_, end_, from.spans, {}};
    undo.dropped.assign(
        std::make_move_iterator(out.begin() + static_cast<std::ptrdiff_t>(from.spans)),
        std::make_move_iterator(out.end()));
    tentative_.resize(kept);
    out.resize(from.spans);
    end_ = InlineScanner(text, out, unescaped, &tentative_, from).run();
    undo_ = std::move(undo);
}

void detail::GrowingInlines::text_moved(const char* from, size_t size, const char* to,
                                        std::vector<InlineSpan>& out) {
    rebase_spans(out, from, size, to);
    if (undo_) rebase_spans(undo_->dropped, from, size, to);
}

void detail::GrowingInlines::take_back(std::vector<InlineSpan>& out) {
    if (!undo_) return;
    out.resize(undo_->kept_spans);
    out.insert(out.end(), std::make_move_iterator(undo_->dropped.begin()),
               std::make_move_iterator(undo_->dropped.end()));
    tentative_ = std::move(undo_->tentative);
    end_ = undo_->end;
    undo_.reset();
}

}  // namespace ombrix::markdown
