/*
 * Turns parsed markdown into short strings, so a test can compare a whole result with one equality
 * check. Variant values go through std::visit to a local visitor with one overload per
 * alternative, and the list forms join or collect what the single-item forms return. Block text
 * and block kind are described apart from inline spans, so a test that cares about spans describes
 * them as well. The labels and brackets are spelled out in the tests' expected strings, so
 * changing the format here means changing those too.
 */
#pragma once

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <span>
#include <string>
#include <vector>

#include "ombrix/markdown/block.hpp"
#include "ombrix/markdown/highlight.hpp"
#include "ombrix/markdown/inline_span.hpp"

namespace ombrix::markdown::testing {

// One-line descriptions so case tables can state whole results.
inline std::string describe(const InlineSpan& span) {
    // std::visit needs a call that fits each alternative, so a new span type without an overload
    // here stops the build instead of being skipped in tests.
    struct V {
        std::string operator()(const InlineSpan::Text& s) {
            return fmt::format("Text«{}»", s.text);
        }
        std::string operator()(const InlineSpan::Bold& s) {
            return fmt::format("Bold«{}»", s.text);
        }
        std::string operator()(const InlineSpan::Italic& s) {
            return fmt::format("Italic«{}»", s.text);
        }
        std::string operator()(const InlineSpan::Code& s) {
            return fmt::format("Code«{}»", s.text);
        }
        std::string operator()(const InlineSpan::Math& s) {
            return fmt::format("Math«{}»", s.text);
        }
        // The alias part appears only when an alias is set: target a with alias b gives
        // WikiLink«a»|«b», while no alias gives WikiLink«a».
        std::string operator()(const InlineSpan::WikiLink& s) {
            return s.alias ? fmt::format("WikiLink«{}»|«{}»", s.target, *s.alias)
                           : fmt::format("WikiLink«{}»", s.target);
        }
        std::string operator()(const InlineSpan::Link& s) {
            return fmt::format("Link«{}»({})", s.text, s.url);
        }
        std::string operator()(const InlineSpan::Tag& s) { return fmt::format("Tag«{}»", s.text); }
        std::string operator()(const InlineSpan::FootnoteRef& s) {
            return fmt::format("FootnoteRef«{}»", s.id);
        }
    };
    return std::visit(V{}, span.value);
}

inline std::string describe(std::span<const InlineSpan> spans) {
    std::string out;
    for (const auto& s : spans) {
        // An item's description is never empty because it starts with its label, so an empty `out`
        // can only mean the first item. An empty list gives an empty string.
        if (!out.empty()) out += " ";
        out += describe(s);
    }
    return out;
}

inline std::string describe_kind(const BlockKind& kind) {
    struct V {
        std::string operator()(const BlockKind::Heading& h) {
            return fmt::format("Heading{}", h.level);
        }
        // The return type must stay std::string even for fixed words, since std::visit requires
        // the same type from each overload.
        std::string operator()(const BlockKind::Paragraph&) { return "Paragraph"; }
        std::string operator()(const BlockKind::CodeBlock& c) {
            return fmt::format("Code[{}]", c.language);
        }
        std::string operator()(const BlockKind::MathBlock&) { return "Math"; }
        std::string operator()(const BlockKind::Mermaid&) { return "Mermaid"; }
        std::string operator()(const BlockKind::Todo& t) {
            return t.checked ? "Todo[x]" : "Todo[ ]";
        }
        std::string operator()(const BlockKind::BulletItem&) { return "Bullet"; }
        std::string operator()(const BlockKind::NumberedItem& n) {
            return fmt::format("Numbered{}", n.start);
        }
        std::string operator()(const BlockKind::Blockquote&) { return "Quote"; }
        std::string operator()(const BlockKind::Callout& c) {
            return c.title ? fmt::format("Callout[{}]({})", c.kind, *c.title)
                           : fmt::format("Callout[{}]", c.kind);
        }
        // Header cells come first, then one bracket group per row: header a, b with a single row
        // 1, 2 gives Table[a,b][1,2]. Cells are joined by bare commas.
        std::string operator()(const BlockKind::Table& t) {
            std::string out = fmt::format("Table[{}]", fmt::join(t.header, ","));
            for (const auto& row : t.rows) out += fmt::format("[{}]", fmt::join(row, ","));
            return out;
        }
        std::string operator()(const BlockKind::Image& i) {
            return i.alt ? fmt::format("Image[{}]({})", i.src, *i.alt)
                         : fmt::format("Image[{}]", i.src);
        }
        std::string operator()(const BlockKind::Toc&) { return "Toc"; }
        std::string operator()(const BlockKind::FootnoteDef& f) {
            return fmt::format("Footnote[{}]", f.id);
        }
        std::string operator()(const BlockKind::HorizontalRule&) { return "Rule"; }
    };
    return std::visit(V{}, kind.value);
}

// Leaves the block's spans out, so two blocks that differ only in their inline spans describe
// alike.
inline std::string describe(const Block& block) {
    return fmt::format("{}«{}»", describe_kind(block.kind), block.text);
}

// Keeps one string per block rather than joining them, so a failed comparison shows which block
// differs.
inline std::vector<std::string> describe(const std::vector<Block>& blocks) {
    std::vector<std::string> out;
    for (const auto& b : blocks) out.push_back(describe(b));
    return out;
}

// "(start,end,kind)" triples.
inline std::string describe(const LineSpans& spans) {
    std::string out;
    for (const auto& s : spans) {
        if (!out.empty()) out += " ";
        out += fmt::format("({},{},{})", s.start, s.end, s.kind);
    }
    return out;
}

}  // namespace ombrix::markdown::testing
