#pragma once

#include <span>
#include <string>
#include <string_view>

#include "ombrix/bases/base_row.hpp"

namespace ombrix::bases {

// The type column's word: "Markdown", "Canvas", "Drawing", "Base", "Image";
// "Other" for every other kind (PDF files included).
std::string_view csv_type_word(vault::NodeType kind);

// The CSV text of rows in their given order: the header
// "名称,目录,类型,状态,标签,词数,出链", then per row name, folder, type word,
// status ("未设置" when empty), tags joined by ";", words and links. Every
// line ends with a line feed alone; no byte-order mark. Name, folder, status
// and tags are quoted (quotes doubled) when they hold a comma, a double
// quote, a carriage return or a line feed (RFC 4180). One of these cells
// that begins with "=", "+", "-", "@", a tab or a carriage return gets a
// leading "'" so spreadsheets show it as text instead of running it.
std::string rows_to_csv(std::span<const BaseRow> rows);

}  // namespace ombrix::bases
