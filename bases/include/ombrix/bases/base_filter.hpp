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

// The rows the filter of `filter_and_sort_rows` keeps, in their given
// order.
std::vector<BaseRow> filter_rows(std::span<const BaseRow> rows, const BaseDocument& document,
                                 std::optional<vault::NodeType> type_filter);

// Every row in the order of `filter_and_sort_rows` for `column` and
// `desc`. Since that sort is stable and filtering keeps the order,
// `filter_rows` of these rows equals `filter_and_sort_rows`, so a board can
// sort once and filter on every keystroke.
std::vector<BaseRow> sort_rows(std::span<const BaseRow> rows, BaseSortColumn column, bool desc);

}  // namespace ombrix::bases
