#include "ombrix/bases/base_csv.hpp"

#include <fmt/format.h>

namespace ombrix::bases {

namespace {

// A spreadsheet runs a cell that begins with one of these as a formula.
bool is_formula_lead(char c) {
    return std::string_view("=+-@\t\r").find(c) != std::string_view::npos;
}

// A reader set to split on ';' or a tab sees each piece between them as a
// cell of its own.
bool splits_cells(char c) {
    return c == ';' || c == '\t';
}

// Writes one text cell: every piece that would begin a cell (the start, and
// the text after each ';' or tab) gets a leading apostrophe when it looks
// like a formula, so it is shown as text however the reader splits; the
// cell is quoted (quotes doubled) when it holds a comma, a quote, a carriage
// return or a line feed, so that any RFC 4180 reader sees exactly one cell,
// and also when it holds a semicolon or a tab.
void append_field(std::string& out, std::string_view text) {
    const bool quoted = text.find_first_of(",\"\r\n;\t") != std::string_view::npos;
    if (quoted) out.push_back('"');
    bool piece_start = true;
    for (char c : text) {
        if (piece_start && is_formula_lead(c)) out.push_back('\'');
        if (c == '"') out.push_back('"');
        out.push_back(c);
        piece_start = splits_cells(c);
    }
    if (quoted) out.push_back('"');
}

// The tags joined with ';' as one cell; each tag, and each piece of a tag
// holding ';' itself, is neutralised by `append_field`.
void append_joined_tags(std::string& out, const std::vector<std::string>& tags) {
    size_t size = 0;
    for (const auto& tag : tags) size += tag.size() + 1;
    std::string joined;
    joined.reserve(size);
    for (size_t i = 0; i < tags.size(); ++i) {
        if (i > 0) joined.push_back(';');
        joined.append(tags[i]);
    }
    append_field(out, joined);
}

}  // namespace

std::string_view csv_type_word(vault::NodeType kind) {
    switch (kind) {
        case vault::NodeType::Markdown:
            return "Markdown";
        case vault::NodeType::Canvas:
            return "Canvas";
        case vault::NodeType::Drawing:
            return "Drawing";
        case vault::NodeType::Base:
            return "Base";
        case vault::NodeType::Image:
            return "Image";
        default:
            return "Other";
    }
}

std::string rows_to_csv(std::span<const BaseRow> rows) {
    std::string out = "名称,目录,类型,状态,标签,词数,出链\n";
    out.reserve(out.size() + rows.size() * 96);
    for (const BaseRow& shown : rows) {
        const BaseRowFields& row = shown.fields();
        append_field(out, row.name);
        out.push_back(',');
        append_field(out, row.folder);
        out.push_back(',');
        out.append(csv_type_word(row.kind));
        out.push_back(',');
        append_field(out, row.status.empty() ? std::string_view("未设置") : row.status);
        out.push_back(',');
        append_joined_tags(out, row.tags);
        fmt::format_to(std::back_inserter(out), ",{},{}\n", row.words, row.links);
    }
    return out;
}

}  // namespace ombrix::bases
