#pragma once

#include <string>
#include <string_view>

namespace ombrix::markdown {

// A table cell as the reader sees it: every "\|" shown as "|". The cells of
// a table block keep their text as written (`MarkdownParser::split_table_row`
// leaves a '|' escaped with a backslash, or inside a "[[...]]" link, in its
// cell), so that writing the table back changes nothing; the preview and the
// exports show them through this.
std::string shown_table_cell(std::string_view cell);

}  // namespace ombrix::markdown
