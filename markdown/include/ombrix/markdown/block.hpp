#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ombrix/core/uuid.hpp"
#include "ombrix/markdown/inline_span.hpp"

namespace ombrix::markdown {

// What a block is, with its payload. The alternative index is the block's
// tag number (Heading = 0 … HorizontalRule = 14).
struct BlockKind {
    struct Heading {
        uint8_t level = 1;
        friend bool operator==(const Heading&, const Heading&) = default;
    };
    struct Paragraph {
        friend bool operator==(const Paragraph&, const Paragraph&) = default;
    };
    struct CodeBlock {
        std::string language;  // lower-cased fence info text, may be empty
        friend bool operator==(const CodeBlock&, const CodeBlock&) = default;
    };
    struct MathBlock {
        friend bool operator==(const MathBlock&, const MathBlock&) = default;
    };
    struct Mermaid {
        friend bool operator==(const Mermaid&, const Mermaid&) = default;
    };
    struct Todo {
        bool checked = false;
        friend bool operator==(const Todo&, const Todo&) = default;
    };
    struct BulletItem {
        friend bool operator==(const BulletItem&, const BulletItem&) = default;
    };
    struct NumberedItem {
        uint64_t start = 1;
        friend bool operator==(const NumberedItem&, const NumberedItem&) = default;
    };
    struct Blockquote {
        friend bool operator==(const Blockquote&, const Blockquote&) = default;
    };
    struct Callout {
        std::string kind;  // upper-cased callout type
        std::optional<std::string> title;
        friend bool operator==(const Callout&, const Callout&) = default;
    };
    struct Table {
        std::vector<std::string> header;
        std::vector<std::vector<std::string>> rows;  // rows keep their own cell counts
        friend bool operator==(const Table&, const Table&) = default;
    };
    struct Image {
        std::string src;
        std::optional<std::string> alt;
        friend bool operator==(const Image&, const Image&) = default;
    };
    struct Toc {
        friend bool operator==(const Toc&, const Toc&) = default;
    };
    struct FootnoteDef {
        std::string id;
        friend bool operator==(const FootnoteDef&, const FootnoteDef&) = default;
    };
    struct HorizontalRule {
        friend bool operator==(const HorizontalRule&, const HorizontalRule&) = default;
    };

    using Value = std::variant<Heading, Paragraph, CodeBlock, MathBlock, Mermaid, Todo, BulletItem,
                               NumberedItem, Blockquote, Callout, Table, Image, Toc, FootnoteDef,
                               HorizontalRule>;
    Value value;

    // A paragraph.
    BlockKind();
    template <typename T>
    requires std::is_constructible_v<Value, T&&> &&
        (!std::is_same_v<std::remove_cvref_t<T>, BlockKind>)BlockKind(T&& v)
        : value(std::forward<T>(v)) {}

    size_t tag() const { return value.index(); }
    template <typename T>
    const T* get_if() const {
        return std::get_if<T>(&value);
    }
    template <typename T>
    T* get_if() {
        return std::get_if<T>(&value);
    }
    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(value);
    }

    friend bool operator==(const BlockKind&, const BlockKind&) = default;
};

// A random version-4 UUID; new for every block made, so ids never match
// across two parses of the same text.
using BlockId = std::array<uint8_t, 16>;

struct Block {
    std::string text;   // the content without its Markdown markers
    InlineSpans spans;  // parse_inlines(text), for every kind
    BlockKind kind;
    BlockId id{};

    // Copies the text, parses its inline spans and draws a fresh id.
    static Block create(BlockKind kind, std::string text, core::UuidGenerator& ids);
};

}  // namespace ombrix::markdown
