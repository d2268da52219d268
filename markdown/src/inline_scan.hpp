#pragma once

// The inline scanner behind parse_inlines, for readers that parse many
// blocks and keep one list of spans to fill again for each.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrix/markdown/inline_span.hpp"

namespace ombrix::markdown::detail {

// Appends the spans of `text` to `out`: the same spans, in the same order,
// as parse_inlines(text). They view `text`, or texts added to `unescaped`
// (whose entries stay where they are as it grows at its end).
void append_inlines(std::string_view text, std::vector<InlineSpan>& out,
                    std::deque<std::string>& unescaped);

// Points the spans that view the `size` bytes at `from` at the same bytes
// moved to `to` (a text that grew into a new buffer); other spans stay.
void rebase_spans(std::span<InlineSpan> spans, const char* from, size_t size, const char* to);

// A point of the scan: the byte reached, where the plain text waiting then
// began, and how many spans were written before it.
struct InlineMark {
    size_t at = 0;
    size_t pending = 0;
    size_t spans = 0;
};

// What a decision that more text may change waited for: a closer it did
// not find (kCloseWiki … kCloseStar), or the end of the text itself (an
// opener too close to the end to tell, a tag or label running up to it).
inline constexpr uint8_t kCloseWiki = 0;
inline constexpr uint8_t kCloseBold = 1;
inline constexpr uint8_t kCloseTick = 2;
inline constexpr uint8_t kCloseDollar = 3;
inline constexpr uint8_t kCloseStar = 4;
inline constexpr uint8_t kAtEnd = 5;

struct InlineTentative {
    InlineMark mark;
    uint8_t closer;
};

// The spans of a text that grows at its end, each `extend` costing about
// what the new text costs: the scan goes on from the first decision the
// new text changes. The spans are always those of parse_inlines(text).
class GrowingInlines {
public:
    // The spans of `text` into `out` (replacing what it held).
    // The spans view `text` or texts added to `unescaped` (as with
    // append_inlines).
    void start(std::string_view text, std::vector<InlineSpan>& out,
               std::deque<std::string>& unescaped);
    // `text` continues the text of the last call and `out` holds that
    // call's spans: brings them up to `text`.
    void extend(std::string_view text, std::vector<InlineSpan>& out,
                std::deque<std::string>& unescaped);
    // `extend` for a text that may yet lose its end (an unfinished last
    // line): `take_back` returns `out` and the state to what they were.
    void extend_for_now(std::string_view text, std::vector<InlineSpan>& out,
                        std::deque<std::string>& unescaped);
    void take_back(std::vector<InlineSpan>& out);
    // The spans view `text`; after the text moved to another buffer, point
    // them (and those kept to take back) at the moved text.
    void text_moved(const char* from, size_t size, const char* to, std::vector<InlineSpan>& out);

private:
    // Where the scan of `text` picks up, and how many tentative decisions
    // stay.
    std::pair<InlineMark, size_t> resume_point(std::string_view text) const;

    std::vector<InlineTentative> tentative_;
    InlineMark end_;
    // What `take_back` restores.
    struct Undo {
        std::vector<InlineTentative> tentative;
        InlineMark end;
        size_t kept_spans = 0;
        std::vector<InlineSpan> dropped;
    };
    std::optional<Undo> undo_;
};

}  // namespace ombrix::markdown::detail
