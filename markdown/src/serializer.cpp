#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/core/lines.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/markdown/code_fence.hpp"
#include "ombrix/markdown/markdown_parser.hpp"
#include "text_scan.hpp"

namespace ombrix::markdown {

using detail::npos;
using detail::starts_with;

namespace {

void append_cells(std::string& out, const std::vector<std::string>& cells) {
    out += "| ";
    for (size_t k = 0; k < cells.size(); ++k) {
        if (k > 0) out += " | ";
        out += cells[k];
    }
    out += " |\n";
}

void append_number(std::string& out, uint64_t value) {
    char buf[24];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, ptr);
}

class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}

    void operator()(const BlockKind::Heading& h) {
        out_.append(h.level, '#');
        out_ += ' ';
        line(text_);
    }
    void operator()(const BlockKind::Paragraph&) { line(text_); }
    void operator()(const BlockKind::CodeBlock& c) { fenced(c.language); }
    void operator()(const BlockKind::Mermaid&) { fenced("mermaid"); }
    void operator()(const BlockKind::MathBlock&) {
        // A one-line formula that itself starts with "$$" would close a
        // three-line block at once; it stays on one line.
        if (starts_with(text_, "$$") && text_.find('\n') == npos) {
            out_ += "$$";
            out_ += text_;
            out_ += "$$\n";
            return;
        }
        out_ += "$$\n";
        line(text_);
        out_ += "$$\n";
    }
    void operator()(const BlockKind::Todo& t) {
        out_ += t.checked ? "- [x] " : "- [ ] ";
        line(text_);
    }
    void operator()(const BlockKind::BulletItem&) {
        // "- [" reads back as a task or a paragraph, "* [" as this bullet.
        out_ += starts_with(text_, "[") ? "* " : "- ";
        line(text_);
    }
    void operator()(const BlockKind::NumberedItem& n) {
        append_number(out_, n.start);
        out_ += ". ";
        line(text_);
    }
    void operator()(const BlockKind::Blockquote&) {
        bool first = true;
        // A quote whose last line is an empty ">" keeps it: every piece counts.
        core::for_each_piece_at_line_feeds(text_, [&](std::string_view l) {
            // A first line that looks like a callout header is written with a
            // second blank so it reads back as quote text.
            bool callout_like = first && starts_with(l, "[!") && l.find(']') != npos;
            out_ += callout_like ? ">  " : "> ";
            line(l);
            first = false;
        });
    }
    void operator()(const BlockKind::Callout& c) {
        out_ += "> [!";
        out_ += c.kind;
        out_ += ']';
        if (c.title) {
            out_ += ' ';
            out_ += *c.title;
        }
        out_ += '\n';
        if (text_.empty()) return;
        // A quote whose last line is an empty ">" keeps it: every piece counts.
        core::for_each_piece_at_line_feeds(text_, [&](std::string_view l) {
            out_ += "> ";
            line(l);
        });
    }
    void operator()(const BlockKind::Table& t) {
        append_cells(out_, t.header);
        out_ += "| ";
        for (size_t k = 0; k < t.header.size(); ++k) out_ += k > 0 ? " | ---" : "---";
        out_ += " |\n";
        for (const auto& row : t.rows) append_cells(out_, row);
    }
    void operator()(const BlockKind::Image& img) {
        // An empty alt is written as none: "![](src)" would read back without
        // alt and then be written "![[src]]", so the written text would change
        // on every save until it settles.
        std::optional<std::string_view> alt;
        if (img.alt && !img.alt->empty()) alt = *img.alt;
        // The embed form cannot hold a '|' in its source and the bracket form
        // cannot hold "](" in its alt text; each falls back to the other.
        bool bracket = alt ? alt->find("](") == npos : img.src.find('|') != npos;
        if (bracket) {
            out_ += "![";
            if (alt) out_ += *alt;
            out_ += "](";
            out_ += img.src;
            out_ += ")\n";
        } else {
            out_ += "![[";
            out_ += img.src;
            if (alt) {
                out_ += '|';
                out_ += *alt;
            }
            out_ += "]]\n";
        }
    }
    void operator()(const BlockKind::Toc&) { out_ += "[TOC]\n"; }
    void operator()(const BlockKind::FootnoteDef& f) {
        out_ += "[^";
        out_ += f.id;
        out_ += "]: ";
        // Continuation lines are indented so they read back as part of the
        // footnote rather than as a paragraph of their own.
        bool first = true;
        // A quote whose last line is an empty ">" keeps it: every piece counts.
        core::for_each_piece_at_line_feeds(text_, [&](std::string_view l) {
            if (!first) out_ += "    ";
            line(l);
            first = false;
        });
    }
    void operator()(const BlockKind::HorizontalRule&) { out_ += "---\n"; }

    void write(const Block& block) {
        text_ = block.text;
        std::visit(*this, block.kind.value);
    }

private:
    void line(std::string_view l) {
        out_ += l;
        out_ += '\n';
    }
    void fenced(std::string_view language) {
        // A fence longer than any backtick run that starts a line of the
        // code, so the code reads back whole.
        const std::string fence(fence_length_for(text_), '`');
        out_ += fence;
        // The reader takes every backtick of the opening run as fence, so a
        // language that begins with one is set off by a blank.
        if (language.starts_with('`')) out_ += ' ';
        out_ += language;
        out_ += '\n';
        line(text_);
        out_ += fence;
        out_ += '\n';
    }

    std::string& out_;
    std::string_view text_;
};

}  // namespace

std::string MarkdownParser::serialize(const std::vector<Block>& blocks) {
    size_t estimate = 0;
    for (const auto& block : blocks) estimate += block.text.size() + 16;
    std::string out;
    out.reserve(estimate);
    Writer writer(out);
    for (size_t k = 0; k < blocks.size(); ++k) {
        if (k > 0) out += '\n';
        writer.write(blocks[k]);
    }
    return out;
}

}  // namespace ombrix::markdown
