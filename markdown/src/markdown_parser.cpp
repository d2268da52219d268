#include "ombrix/markdown/markdown_parser.hpp"

#include "ombrix/core/unicode.hpp"
#include "ombrix/markdown/lines.hpp"
#include "text_scan.hpp"

namespace ombrix::markdown {

using detail::npos;
using detail::starts_with;

namespace {

bool is_toc_marker(std::string_view t) {
    return core::ascii_iequals(t, "[TOC]") || core::ascii_iequals(t, "[[_TOC_]]");
}

bool is_rule(std::string_view t) { return t == "---" || t == "***" || t == "___"; }

bool is_task_line(std::string_view t) {
    return t.size() >= 6 &&
           (starts_with(t, "- [ ] ") || starts_with(t, "- [x] ") || starts_with(t, "- [X] "));
}

bool is_quote_line(std::string_view t) { return t == ">" || starts_with(t, "> "); }

// The line with its leading '>' run and the whitespace after it removed.
std::string_view strip_quote_markers(std::string_view t) {
    size_t k = t.find_first_not_of('>');
    return core::trim_start(k == npos ? std::string_view() : t.substr(k));
}

std::string join_lines(const std::vector<std::string_view>& parts) {
    size_t total = parts.empty() ? 0 : parts.size() - 1;
    for (auto part : parts) total += part.size();
    std::string out;
    out.reserve(total);
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) out.push_back('\n');
        out.append(parts[k]);
    }
    return out;
}

std::string join_cells(const std::vector<std::string>& cells) {
    std::string out;
    for (size_t k = 0; k < cells.size(); ++k) {
        if (k > 0) out += " | ";
        out += cells[k];
    }
    return out;
}

class BlockReader {
public:
    BlockReader(std::string_view text, core::UuidGenerator& ids)
        : lines_(split_lines(text)), ids_(ids) {}

    std::vector<Block> run() {
        blocks_.reserve(lines_.size() / 2 + 1);
        while (cursor_ < lines_.size()) read_block();
        if (blocks_.empty()) add(BlockKind::Paragraph{}, std::string());
        return std::move(blocks_);
    }

private:
    void add(BlockKind kind, std::string text) {
        blocks_.push_back(Block::create(std::move(kind), std::move(text), ids_));
    }

    std::string_view trimmed(size_t k) const { return core::trim(lines_[k]); }

    void read_block() {
        const std::string_view raw = lines_[cursor_];
        const std::string_view t = core::trim(raw);
        if (t.empty()) {
            ++cursor_;
            return;
        }
        const char first = t.front();
        if (is_toc_marker(t)) {
            ++cursor_;
            add(BlockKind::Toc{}, std::string());
            return;
        }
        if (is_rule(t)) {
            ++cursor_;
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
            ++cursor_;
            add(BlockKind::Todo{t[3] != ' '}, std::string(t.substr(6)));
            return;
        }
        if ((starts_with(t, "- ") && !starts_with(t, "- [")) || starts_with(t, "* ")) {
            ++cursor_;
            add(BlockKind::BulletItem{}, std::string(t.substr(2)));
            return;
        }
        if (detail::is_ascii_digit(first)) {
            if (auto item = MarkdownParser::parse_numbered_list_line(t)) {
                ++cursor_;
                add(BlockKind::NumberedItem{item->first}, std::move(item->second));
                return;
            }
        }
        if (first == '!') {
            if (auto image = MarkdownParser::parse_image_embed_line(t)) {
                ++cursor_;
                std::string text = image->first;
                add(BlockKind::Image{std::move(image->first), std::move(image->second)},
                    std::move(text));
                return;
            }
        }
        if (first == '|' && cursor_ + 1 < lines_.size() &&
            MarkdownParser::is_table_separator(trimmed(cursor_ + 1))) {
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
        ++cursor_;
        std::string text = std::move(first_text);
        while (cursor_ < lines_.size()) {
            std::string_view raw = lines_[cursor_];
            if (!starts_with(raw, "    ") && !starts_with(raw, "\t")) break;
            text.push_back('\n');
            text.append(core::trim(raw));
            ++cursor_;
        }
        std::string trimmed_text(core::trim(text));
        add(BlockKind::FootnoteDef{std::move(label)}, std::move(trimmed_text));
    }

    void read_fence(std::string_view t) {
        size_t info = t.find_first_not_of('`');
        std::string language =
            core::to_lower(core::trim(info == npos ? std::string_view() : t.substr(info)));
        ++cursor_;
        std::vector<std::string_view> body;
        while (cursor_ < lines_.size()) {
            std::string_view raw = lines_[cursor_++];
            if (starts_with(core::trim(raw), "```")) break;
            body.push_back(raw);
        }
        if (language == "mermaid") {
            add(BlockKind::Mermaid{}, join_lines(body));
        } else {
            add(BlockKind::CodeBlock{std::move(language)}, join_lines(body));
        }
    }

    void read_math(std::string_view t) {
        ++cursor_;
        if (t.size() >= 4 && t.ends_with("$$")) {
            add(BlockKind::MathBlock{}, std::string(core::trim(t.substr(2, t.size() - 4))));
            return;
        }
        std::vector<std::string_view> body;
        while (cursor_ < lines_.size()) {
            std::string_view raw = lines_[cursor_++];
            if (starts_with(core::trim(raw), "$$")) break;
            body.push_back(raw);
        }
        add(BlockKind::MathBlock{}, join_lines(body));
    }

    bool read_heading(std::string_view t) {
        size_t count = t.find_first_not_of('#');
        if (count == npos || count > 6 || t[count] != ' ') return false;
        ++cursor_;
        add(BlockKind::Heading{static_cast<uint8_t>(count)},
            std::string(core::trim(t.substr(count + 1))));
        return true;
    }

    void read_table(std::string_view t) {
        BlockKind::Table table;
        table.header = MarkdownParser::split_table_row(t);
        cursor_ += 2;  // the header and the separator
        while (cursor_ < lines_.size()) {
            std::string_view row = trimmed(cursor_);
            if (row.empty() || row.front() != '|') break;
            table.rows.push_back(MarkdownParser::split_table_row(row));
            ++cursor_;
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
        ++cursor_;
        std::vector<std::string_view> body;
        while (cursor_ < lines_.size()) {
            std::string_view line = trimmed(cursor_);
            if (line.empty() || line.front() != '>') break;
            body.push_back(strip_quote_markers(line));
            ++cursor_;
        }
        add(std::move(callout), join_lines(body));
    }

    void read_quote() {
        std::vector<std::string_view> body;
        while (cursor_ < lines_.size()) {
            std::string_view line = trimmed(cursor_);
            if (!is_quote_line(line)) break;
            body.push_back(strip_quote_markers(line));
            ++cursor_;
        }
        add(BlockKind::Blockquote{}, join_lines(body));
    }

    static bool ends_paragraph(std::string_view t) {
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

    void read_paragraph() {
        std::vector<std::string_view> body{lines_[cursor_++]};
        while (cursor_ < lines_.size() && !ends_paragraph(trimmed(cursor_))) {
            body.push_back(lines_[cursor_++]);
        }
        add(BlockKind::Paragraph{}, join_lines(body));
    }

    std::vector<std::string_view> lines_;
    core::UuidGenerator& ids_;
    std::vector<Block> blocks_;
    size_t cursor_ = 0;
};

}  // namespace

std::vector<Block> MarkdownParser::parse(std::string_view text) {
    return BlockReader(text, ids_).run();
}

}  // namespace ombrix::markdown
