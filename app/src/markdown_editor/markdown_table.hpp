#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::app {

// The trimmed cells of a pipe-table row; none when the line holds no
// unescaped "|". One leading and one trailing pipe are dropped; a pipe
// escaped with a backslash stays inside its cell.
std::optional<std::vector<std::string>> split_md_table_row(std::string_view line);

// Re-aligns every pipe table outside fenced code blocks: cells padded to
// their column's width in characters (at least 3), the separator row
// rebuilt with its alignment colons. Everything else is left as it was.
std::string format_markdown_tables(std::string_view text);

// Tab- or comma-separated lines as a pipe table (ending with a line feed);
// none when the text is not delimited data of at least two lines and two
// columns.
std::optional<std::string> convert_tsv_or_csv_to_markdown_table(std::string_view text);

}  // namespace ombrix::app
