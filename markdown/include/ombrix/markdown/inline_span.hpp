#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ombrix::markdown {

// One run of a block's text. Spans are flat: the inner text of bold,
// italic and the others is kept verbatim and never parsed further.
//
// A span's texts view bytes it does not own: those an `InlineSpans` list
// keeps with it (a copy of the block's text, and texts without their
// escaping backslashes) as long as the list or a copy of it lives. A span
// copied out of its list lives no longer than the list.
struct InlineSpan {
    struct Text {
        std::string_view text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Bold {
        std::string_view text;
        friend bool operator==(const Bold&, const Bold&) = default;
    };
    struct Italic {
        std::string_view text;
        friend bool operator==(const Italic&, const Italic&) = default;
    };
    struct Code {
        std::string_view text;
        friend bool operator==(const Code&, const Code&) = default;
    };
    struct Math {
        std::string_view text;
        friend bool operator==(const Math&, const Math&) = default;
    };
    // "[[target]]" or "[[target|alias]]".
    struct WikiLink {
        std::string_view target;
        std::optional<std::string_view> alias;
        friend bool operator==(const WikiLink&, const WikiLink&) = default;
    };
    // No Markdown form makes one; trees built by other code may hold it.
    struct Link {
        std::string_view text;
        std::string_view url;
        friend bool operator==(const Link&, const Link&) = default;
    };
    // The tag name without its '#'.
    struct Tag {
        std::string_view text;
        friend bool operator==(const Tag&, const Tag&) = default;
    };
    // "[^id]".
    struct FootnoteRef {
        std::string_view id;
        friend bool operator==(const FootnoteRef&, const FootnoteRef&) = default;
    };

    // The alternative index is the span's tag number (Text = 0 … FootnoteRef = 8).
    using Value = std::variant<Text, Bold, Italic, Code, Math, WikiLink, Link, Tag, FootnoteRef>;
    Value value;

    InlineSpan() = default;
    template <typename T>
    requires std::is_constructible_v<Value, T&&> &&
        (!std::is_same_v<std::remove_cvref_t<T>, InlineSpan>)InlineSpan(T&& v)
        : value(std::forward<T>(v)) {}

    size_t tag() const { return value.index(); }
    template <typename T>
    const T* get_if() const {
        return std::get_if<T>(&value);
    }

    friend bool operator==(const InlineSpan&, const InlineSpan&) = default;
};

// A block's spans with the bytes they view: a list that never changes once
// made. Copies share the spans and their bytes (the last one gone frees
// them), so copying a block costs no copy of its spans.
class InlineSpans {
public:
    InlineSpans() = default;
    // Copies of `spans` that view a buffer of the list's own: the texts the
    // given spans view need to live only through this call.
    InlineSpans(std::span<const InlineSpan> spans);    // NOLINT: a list converts
    InlineSpans(const std::vector<InlineSpan>& spans)  // NOLINT: a list converts
        : InlineSpans(std::span<const InlineSpan>(spans)) {}
    // `size` spans at `first`, whose texts and themselves `owner` keeps.
    InlineSpans(std::shared_ptr<const void> owner, const InlineSpan* first, size_t size)
        : owner_(std::move(owner)), first_(first), size_(size) {}

    const InlineSpan* begin() const { return first_; }
    const InlineSpan* end() const { return first_ + size_; }
    const InlineSpan* data() const { return first_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const InlineSpan& operator[](size_t k) const { return first_[k]; }
    const InlineSpan& front() const { return first_[0]; }
    const InlineSpan& back() const { return first_[size_ - 1]; }
    operator std::span<const InlineSpan>() const { return {first_, size_}; }  // NOLINT

    friend bool operator==(const InlineSpans& a, const InlineSpans& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::shared_ptr<const void> owner_;
    const InlineSpan* first_ = nullptr;
    size_t size_ = 0;
};

// Splits one block's text into spans in one left-to-right scan with no nesting; an opener without
// its closer is plain text. A backslash before ASCII punctuation makes it plain and is dropped (see
// inline_parser.cpp for where escapes apply). Runs in time linear in the length of the text. The
// list keeps its own copy of the text its spans show.
InlineSpans parse_inlines(std::string_view text);

}  // namespace ombrix::markdown
