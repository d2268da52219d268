#pragma once

#include <optional>
#include <span>
#include <vector>

#include "ombrix/bases/base_document.hpp"
#include "ombrix/bases/base_row.hpp"

namespace ombrix::bases {

// The rows a base shows, as copies, in their shown order:
// - a row is kept when `type_filter` is absent or equals its kind, and the
//   query (the document's filter text trimmed and lower-cased) is empty or
//   occurs in the row's lower-cased name, folder, status or any one tag;
// - the kept rows are stable-sorted by the document's column: names and
//   folders as lower-cased bytes, status by rank and then lower-cased name,
//   words and links as numbers; `sort_desc` reverses the whole comparison.
//   Rows that compare equal keep their order in `rows` either way.
// Reads the rows' prepared keys (`BaseRow::keys`), never recomputes them.
std::vector<BaseRow> filter_and_sort_rows(std::span<const BaseRow> rows,
                                          const BaseDocument& document,
                                          std::optional<vault::NodeType> type_filter);

}  // namespace ombrix::bases
