#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ombrix::markdown {

// One run of a block's text. Spans are flat: the inner text of bold,
// italic and the others is kept verbatim and never parsed further.
struct InlineSpan {
    struct Text {
        std::string text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Bold {
        std::string text;
        friend bool operator==(const Bold&, const Bold&) = default;
    };
    struct Italic {
        std::string text;
        friend bool operator==(const Italic&, const Italic&) = default;
    };
    struct Code {
        std::string text;
        friend bool operator==(const Code&, const Code&) = default;
    };
    struct Math {
        std::string text;
        friend bool operator==(const Math&, const Math&) = default;
    };
    // "[[target]]" or "[[target|alias]]".
    struct WikiLink {
        std::string target;
        std::optional<std::string> alias;
        friend bool operator==(const WikiLink&, const WikiLink&) = default;
    };
    // No Markdown form makes one; trees built by other code may hold it.
    struct Link {
        std::string text;
        std::string url;
        friend bool operator==(const Link&, const Link&) = default;
    };
    // The tag name without its '#'.
    struct Tag {
        std::string text;
        friend bool operator==(const Tag&, const Tag&) = default;
    };
    // "[^id]".
    struct FootnoteRef {
        std::string id;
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

// Splits one block's text into spans in one left-to-right scan with no nesting; an opener without
// its closer is plain text. A backslash before ASCII punctuation makes it plain and is dropped (see
// inline_parser.cpp for where escapes apply). Runs in time linear in the length of the text.
std::vector<InlineSpan> parse_inlines(std::string_view text);

}  // namespace ombrix::markdown
