/*
 * Makes spans independent of the text they were parsed from, or lets them follow that text when it
 * moves. Spans are views into memory held elsewhere, so both jobs go through one visitor that
 * hands out each view of a span by reference. The constructor copies the viewed bytes and aims the
 * views at the copy, while rebase_spans copies no text and only shifts pointers.
 */
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "inline_scan.hpp"
#include "ombrix/markdown/inline_span.hpp"

namespace ombrix::markdown {

namespace {

// Calls `fn` on every text field of `span`.
template <typename Span, typename Fn>
void each_span_text(Span& span, Fn&& fn) {
    // A text field left out here would keep viewing the old memory after a copy or a move.
    std::visit(
        [&](auto& v) {
            using V = std::remove_cvref_t<decltype(v)>;
            if constexpr (std::is_same_v<V, InlineSpan::WikiLink>) {
                fn(v.target);
                if (v.alias) fn(*v.alias);
            } else if constexpr (std::is_same_v<V, InlineSpan::Link>) {
                fn(v.text);
                fn(v.url);
            } else if constexpr (std::is_same_v<V, InlineSpan::FootnoteRef>) {
                fn(v.id);
            } else {
                fn(v.text);
            }
        },
        span.value);
}

// The spans of a list made from spans viewing other text, and the copy of
// that text they view.
struct CopiedSpans {
    std::string bytes;
    std::vector<InlineSpan> spans;
};

}  // namespace

InlineSpans::InlineSpans(std::span<const InlineSpan> spans) {
    if (spans.empty()) return;
    auto copy = std::make_shared<CopiedSpans>();
    size_t total = 0;
    for (const InlineSpan& span : spans) {
        each_span_text(span, [&](std::string_view t) { total += t.size(); });
    }
    // Sized once, so the views taken below stay where they point.
    copy->bytes.reserve(total);
    copy->spans.assign(spans.begin(), spans.end());
    for (InlineSpan& span : copy->spans) {
        each_span_text(span, [&](std::string_view& t) {
            const size_t at = copy->bytes.size();
            copy->bytes.append(t);
            t = std::string_view(copy->bytes.data() + at, t.size());
        });
    }
    first_ = copy->spans.data();
    size_ = copy->spans.size();
    // Moving the shared pointer leaves the CopiedSpans object where it is, so first_ and the views
    // into its bytes stay valid.
    owner_ = std::move(copy);
}

void detail::rebase_spans(std::span<InlineSpan> spans, const char* from, size_t size,
                          const char* to) {
    if (from == to) return;
    // Compared as integers, since the order of pointers into unrelated buffers is unspecified in
    // C++.
    const auto begin = reinterpret_cast<uintptr_t>(from);
    for (InlineSpan& span : spans) {
        each_span_text(span, [&](std::string_view& t) {
            const auto at = reinterpret_cast<uintptr_t>(t.data());
            // Views into other buffers stay as they are. With size 10, a view at offset 4 may be 6
            // bytes long but not 7.
            if (t.empty() || at < begin || at + t.size() > begin + size) return;
            t = std::string_view(to + (at - begin), t.size());
        });
    }
}

}  // namespace ombrix::markdown
