#include "ombrix/bases/base_csv.hpp"

#include <fmt/format.h>

namespace ombrix::bases {

namespace {

// A spreadsheet runs a cell that begins with one of these as a formula; such
// a cell gets a leading apostrophe so it is shown as text.
bool starts_like_formula(std::string_view text) {
    return !text.empty() &&
           std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// Writes one text cell: neutralised when it looks like a formula, and quoted
// (quotes doubled) when it holds a comma, a quote, a carriage return or a
// line feed, so that any RFC 4180 reader sees exactly one cell; also when it
// holds a semicolon or a tab, which readers set to other separators split on.
void append_field(std::string& out, std::string_view text) {
    std::string_view prefix = starts_like_formula(text) ? "'" : "";
    if (text.find_first_of(",\"\r\n;\t") == std::string_view::npos) {
        out.append(prefix);
        out.append(text);
        return;
    }
    out.push_back('"');
    out.append(prefix);
    for (char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

void append_joined_tags(std::string& out, const std::vector<std::string>& tags) {
    size_t size = 0;
    for (const auto& tag : tags) size += tag.size() + 2;
    std::string joined;
    joined.reserve(size);
    // Each tag is neutralised like a cell: a reader that splits the cell on
    // ';' must not find a formula in it.
    for (size_t i = 0; i < tags.size(); ++i) {
        if (i > 0) joined.push_back(';');
        if (starts_like_formula(tags[i])) joined.push_back('\'');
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
