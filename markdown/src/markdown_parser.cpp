#include "ombrix/markdown/markdown_parser.hpp"

#include <algorithm>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <tuple>

#include "ombrix/core/lines.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/markdown/code_fence.hpp"
#include "block_lines.hpp"
#include "inline_scan.hpp"
#include "text_scan.hpp"

namespace ombrix::markdown {

using detail::npos;
using detail::starts_with;

namespace {

bool is_toc_marker(std::string_view t) {
    return core::ascii_iequals(t, "[TOC]") || core::ascii_iequals(t, "[[_TOC_]]");
}

bool is_rule(std::string_view t) {
    return t == "---" || t == "***" || t == "___";
}

bool is_task_line(std::string_view t) {
    return t.size() >= 6 &&
           (starts_with(t, "- [ ] ") || starts_with(t, "- [x] ") || starts_with(t, "- [X] "));
}

bool is_quote_line(std::string_view t) {
    return t == ">" || starts_with(t, "> ");
}

// The line with its leading '>' run and the whitespace after it removed.
std::string_view strip_quote_markers(std::string_view t) {
    size_t k = t.find_first_not_of('>');
    return core::trim_start(k == npos ? std::string_view() : t.substr(k));
}

std::string join_cells(const std::vector<std::string>& cells) {
    std::string out;
    for (size_t k = 0; k < cells.size(); ++k) {
        if (k > 0) out += " | ";
        out += cells[k];
    }
    return out;
}

// The spans of all blocks of one reading, and the copies of the block texts
// they view: one list and a few buffers for the whole text instead of a
// list and its strings per block. Every block's `spans` keeps it.
struct ReadSpans {
    std::vector<std::unique_ptr<char[]>> buffers;
    std::vector<InlineSpan> spans;
    // The texts of spans that drop escaping backslashes.
    std::deque<std::string> unescaped;
};

class BlockReader {
public:
    BlockReader(std::string_view text, core::UuidGenerator& ids,
                std::vector<size_t>* first_lines = nullptr)
        : lines_(text),
          ids_(ids),
          first_lines_(first_lines),
          read_(std::make_shared<ReadSpans>()),
          next_buffer_(text.size() + 64) {
        // Notes hold about one block per two lines and fewer spans than
        // lines; reserving for that once spares the lists from growing (and
        // moving every entry) as they fill.
        const size_t lines = detail::count_line_feeds(text);
        blocks_.reserve(lines / 2 + 2);
        span_starts_.reserve(lines / 2 + 2);
        read_->spans.reserve(lines + 2);
    }

    std::vector<Block> run() {
        while (!lines_.done()) read_block();
        if (blocks_.empty()) add(BlockKind::Paragraph{}, std::string());
        // A text of few, long blocks (one big code fence) leaves most of the
        // list unused: give that back.
        if (blocks_.size() < blocks_.capacity() / 4) blocks_.shrink_to_fit();
        // The list of spans is complete and moves no more: each block gets
        // its part. Most of a text without markup (long code) leaves much
        // of the room set aside unused: give that back first.
        std::vector<InlineSpan>& spans = read_->spans;
        if (spans.size() < spans.capacity() / 2) spans.shrink_to_fit();
        span_starts_.push_back(spans.size());
        for (size_t k = 0; k < blocks_.size(); ++k) {
            const size_t first = span_starts_[k];
            blocks_[k].spans =
                InlineSpans(read_, spans.data() + first, span_starts_[k + 1] - first);
        }
        return std::move(blocks_);
    }

private:
    // The block's spans view a copy of its text kept with them (the block's
    // own text moves with the block).
    void add(BlockKind kind, std::string text) {
        span_starts_.push_back(read_->spans.size());
        detail::append_inlines(keep(text), read_->spans, read_->unescaped);
        blocks_.emplace_back(std::move(text), InlineSpans(), std::move(kind), ids_.next_bytes());
        if (first_lines_) first_lines_->push_back(block_line_);
    }

    // A copy of `text` that stays where it is for as long as the spans live.
    std::string_view keep(std::string_view text) {
        if (text.empty()) return {};
        if (static_cast<size_t>(buffer_end_ - buffer_at_) < text.size()) {
            // Block texts come from the text read and add up to about its
            // size: the first buffer mostly holds them all.
            const size_t size = std::max(text.size(), next_buffer_);
            read_->buffers.push_back(std::make_unique_for_overwrite<char[]>(size));
            buffer_at_ = read_->buffers.back().get();
            buffer_end_ = buffer_at_ + size;
            next_buffer_ = std::max<size_t>(next_buffer_ / 2, 4096);
        }
        std::copy(text.begin(), text.end(), buffer_at_);
        const std::string_view kept(buffer_at_, text.size());
        buffer_at_ += text.size();
        return kept;
    }

    void read_block() {
        const std::string_view t = detail::trim_line(lines_.line());
        if (t.empty()) {
            lines_.advance();
            return;
        }
        block_line_ = lines_.index();
        const char first = t.front();
        if (first == '[' && is_toc_marker(t)) {
            lines_.advance();
            add(BlockKind::Toc{}, std::string());
            return;
        }
        if (is_rule(t)) {
            lines_.advance();
            add(BlockKind::HorizontalRule{}, std::string());
            return;
        }
        if (first == '[') {
            if (auto def = MarkdownParser::parse_footnote_def_line(t)) {
                read_footnote(std::move(def->first), std::move(def->second));
                return;
            }
        }
        if (starts_with(t, "```")) {
            read_fence(t);
            return;
        }
        if (starts_with(t, "$$")) {
            read_math(t);
            return;
        }
        if (first == '#' && read_heading(t)) return;
        if (is_task_line(t)) {
            lines_.advance();
            add(BlockKind::Todo{t[3] != ' '}, std::string(t.substr(6)));
            return;
        }
        if ((starts_with(t, "- ") && !starts_with(t, "- [")) || starts_with(t, "* ")) {
            lines_.advance();
            add(BlockKind::BulletItem{}, std::string(t.substr(2)));
            return;
        }
        if (detail::is_ascii_digit(first)) {
            if (auto item = MarkdownParser::parse_numbered_list_line(t)) {
                lines_.advance();
                add(BlockKind::NumberedItem{item->first}, std::move(item->second));
                return;
            }
        }
        if (first == '!') {
            if (auto image = MarkdownParser::parse_image_embed_line(t)) {
                lines_.advance();
                std::string text = image->first;
                add(BlockKind::Image{std::move(image->first), std::move(image->second)},
                    std::move(text));
                return;
            }
        }
        if (first == '|' && next_is_table_separator()) {
            read_table(t);
            return;
        }
        if (t.size() > 3 && starts_with(t, "> [!") && t.find(']') != npos) {
            read_callout(t);
            return;
        }
        if (is_quote_line(t)) {
            read_quote();
            return;
        }
        read_paragraph();
    }

    void read_footnote(std::string label, std::string first_text) {
        lines_.advance();
        std::string text = std::move(first_text);
        for (; !lines_.done(); lines_.advance()) {
            std::string_view raw = lines_.line();
            if (!starts_with(raw, "    ") && !starts_with(raw, "\t")) break;
            text.push_back('\n');
            text.append(core::trim(raw));
        }
        std::string trimmed_text(core::trim(text));
        add(BlockKind::FootnoteDef{std::move(label)}, std::move(trimmed_text));
    }

    void read_fence(std::string_view t) {
        const CodeFence fence = *CodeFence::opened_by(t);
        std::string language = core::to_lower(core::trim(fence.info));
        lines_.advance();
        auto& body = fresh_body();
        while (!lines_.done()) {
            std::string_view raw = lines_.line();
            lines_.advance();
            if (fence.closed_by(detail::trim_line(raw))) break;
            body.push_back(raw);
        }
        if (language == "mermaid") {
            add(BlockKind::Mermaid{}, core::join_with_line_feeds(body));
        } else {
            add(BlockKind::CodeBlock{std::move(language)}, core::join_with_line_feeds(body));
        }
    }

    void read_math(std::string_view t) {
        lines_.advance();
        if (t.size() >= 4 && t.ends_with("$$")) {
            add(BlockKind::MathBlock{}, std::string(core::trim(t.substr(2, t.size() - 4))));
            return;
        }
        auto& body = fresh_body();
        while (!lines_.done()) {
            std::string_view raw = lines_.line();
            lines_.advance();
            if (starts_with(detail::trim_line(raw), "$$")) break;
            body.push_back(raw);
        }
        add(BlockKind::MathBlock{}, core::join_with_line_feeds(body));
    }

    bool read_heading(std::string_view t) {
        size_t count = t.find_first_not_of('#');
        if (count == npos || count > 6 || t[count] != ' ') return false;
        lines_.advance();
        add(BlockKind::Heading{static_cast<uint8_t>(count)},
            std::string(detail::trim_line(t.substr(count + 1))));
        return true;
    }

    void read_table(std::string_view t) {
        BlockKind::Table table;
        table.header = MarkdownParser::split_table_row(t);
        lines_.advance();  // the header
        lines_.advance();  // the separator
        for (; !lines_.done(); lines_.advance()) {
            std::string_view row = detail::trim_line(lines_.line());
            if (row.empty() || row.front() != '|') break;
            table.rows.push_back(MarkdownParser::split_table_row(row));
        }
        std::string text = join_cells(table.header);
        add(std::move(table), std::move(text));
    }

    void read_callout(std::string_view t) {
        size_t close = t.find(']');
        BlockKind::Callout callout;
        callout.kind = core::to_upper(t.substr(4, close - 4));
        std::string_view title = core::trim(t.substr(close + 1));
        if (!title.empty()) callout.title = std::string(title);
        lines_.advance();
        auto& body = fresh_body();
        for (; !lines_.done(); lines_.advance()) {
            std::string_view line = detail::trim_line(lines_.line());
            if (line.empty() || line.front() != '>') break;
            body.push_back(strip_quote_markers(line));
        }
        add(std::move(callout), core::join_with_line_feeds(body));
    }

    void read_quote() {
        auto& body = fresh_body();
        for (; !lines_.done(); lines_.advance()) {
            std::string_view line = detail::trim_line(lines_.line());
            if (!is_quote_line(line)) break;
            body.push_back(strip_quote_markers(line));
        }
        add(BlockKind::Blockquote{}, core::join_with_line_feeds(body));
    }

    // The lines joined by "\n". While each line follows the one before
    // after exactly one "\n" (no carriage return was dropped), that is the
    // stretch of the text from the first line's start to the last one's end.
    void read_paragraph() {
        auto& body = fresh_body();
        const std::string_view first = lines_.line();
        const char* end = first.data() + first.size();
        bool one_stretch = true;
        body.push_back(first);
        lines_.advance();
        for (; !lines_.done() && !detail::ends_paragraph(detail::trim_line(lines_.line()));
             lines_.advance()) {
            const std::string_view line = lines_.line();
            one_stretch = one_stretch && line.data() == end + 1;
            end = line.data() + line.size();
            body.push_back(line);
        }
        add(BlockKind::Paragraph{},
            one_stretch ? std::string(first.data(), end) : core::join_with_line_feeds(body));
    }

    // The list of a block's lines, emptied; one list serves every block.
    std::vector<std::string_view>& fresh_body() {
        body_.clear();
        return body_;
    }

    bool next_is_table_separator() const {
        auto next = lines_.peek();
        return next && MarkdownParser::is_table_separator(core::trim(*next));
    }

    // Every carriage return at a line's end goes with it, also on the last
    // line: the document model reads "a\r\r\nb\r" as the lines "a" and "b".
    core::LineCursor<core::LineEnds::LfAfterAnyCrs> lines_;
    core::UuidGenerator& ids_;
    std::vector<size_t>* first_lines_;
    size_t block_line_ = 0;
    std::vector<Block> blocks_;
    std::vector<std::string_view> body_;
    std::shared_ptr<ReadSpans> read_;
    // Where each block's spans start in `read_->spans`.
    std::vector<size_t> span_starts_;
    char* buffer_at_ = nullptr;
    char* buffer_end_ = nullptr;
    size_t next_buffer_;
};

}  // namespace

std::vector<Block> MarkdownParser::parse(std::string_view text) {
    return BlockReader(text, ids_).run();
}

bool detail::ends_paragraph(std::string_view t) {
    if (t.empty()) return true;
    switch (t.front()) {
        case '#':
        case '|':
            return true;
        case '`':
            return starts_with(t, "```");
        case '$':
            return starts_with(t, "$$");
        case '-':
        case '*':
        case '>':
            return t.size() >= 2 && t[1] == ' ';
        case '!':
            return MarkdownParser::parse_image_embed_line(t).has_value();
        case '[':
            return is_toc_marker(t) || MarkdownParser::parse_footnote_def_line(t).has_value();
        default:
            return detail::is_ascii_digit(t.front()) &&
                   MarkdownParser::parse_numbered_list_line(t).has_value();
    }
}

std::vector<Block> detail::parse_with_first_lines(std::string_view text, core::UuidGenerator& ids,
                                                  std::vector<size_t>& first_lines) {
    first_lines.clear();
    return BlockReader(text, ids, &first_lines).run();
}

std::vector<size_t> MarkdownParser::block_first_lines(std::string_view text) {
    std::vector<size_t> lines;
    BlockReader(text, ids_, &lines).run();
    return lines;
}

}  // namespace ombrix::markdown
