/*
 * Filters and orders rows through a vector of 32-bit positions and leaves the input span
 * untouched. The filter fills that vector, the sort rearranges it, and rows_at copies the chosen
 * rows out as the last step. filter_and_sort_rows passes one vector through both stages, so a row
 * dropped by the filter is neither compared nor copied. Text is matched and ordered by the
 * lower-case keys stored with each row, while words and links are compared from the row's own
 * fields.
 */
#include "ombrix/bases/base_filter.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "ombrix/core/unicode.hpp"

namespace ombrix::bases {

namespace {

// Expects a query that is already trimmed and lower-case, since the keys are lower-case and find
// compares bytes. An empty query keeps every row.
bool matches_query(const BaseRowKeys& keys, std::string_view query) {
    if (query.empty()) return true;
    if (keys.name.find(query) != std::string::npos) return true;
    if (keys.folder.find(query) != std::string::npos) return true;
    if (keys.status.find(query) != std::string::npos) return true;
    return std::any_of(keys.tags.begin(), keys.tags.end(), [&](const std::string& tag) {
        return tag.find(query) != std::string::npos;
    });
}

// Three-way comparison of two rows by the sort column, ascending.
int compare_rows(const BaseRow& a, const BaseRow& b, BaseSortColumn column) {
    // Comparing with < instead of subtracting keeps unsigned counts right: 3 - 7 would wrap to a
    // huge positive number.
    auto three_way = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (column) {
        case BaseSortColumn::Name:
            return a.keys().name.compare(b.keys().name);
        case BaseSortColumn::Status:
            // Rank decides first and the name breaks ties. All custom statuses share one rank, so
            // they are ordered among themselves by name and not by status text.
            if (a.keys().status_rank != b.keys().status_rank) {
                return three_way(a.keys().status_rank, b.keys().status_rank);
            }
            return a.keys().name.compare(b.keys().name);
        case BaseSortColumn::Folder:
            return a.keys().folder.compare(b.keys().folder);
        case BaseSortColumn::Words:
            return three_way(a->words, b->words);
        case BaseSortColumn::Links:
            return three_way(a->links, b->links);
    }
    return 0;
}

}  // namespace

namespace {

std::vector<uint32_t> kept_indices(std::span<const BaseRow> rows, const BaseDocument& document,
                                   std::optional<vault::NodeType> type_filter) {
    const std::string query = core::to_lower(core::trim(document.filter_query));
    std::vector<uint32_t> kept;
    kept.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const BaseRow& row = rows[i];
        if (type_filter && row->kind != *type_filter) continue;
        if (!matches_query(row.keys(), query)) continue;
        // Positions are added in rising order, so filtering alone keeps the input order.
        kept.push_back(static_cast<uint32_t>(i));
    }
    return kept;
}

// Sorting indices moves four bytes per swap instead of a whole row.
void sort_indices(std::span<const BaseRow> rows, std::vector<uint32_t>& indices,
                  BaseSortColumn column, bool desc) {
    // Descending swaps the arguments instead of reversing an ascending result, so rows that
    // compare equal, such as two in the same folder, keep their input order in both directions.
    if (desc) {
        std::stable_sort(indices.begin(), indices.end(), [&](uint32_t a, uint32_t b) {
            return compare_rows(rows[b], rows[a], column) < 0;
        });
    } else {
        std::stable_sort(indices.begin(), indices.end(), [&](uint32_t a, uint32_t b) {
            return compare_rows(rows[a], rows[b], column) < 0;
        });
    }
}

std::vector<BaseRow> rows_at(std::span<const BaseRow> rows, const std::vector<uint32_t>& indices) {
    std::vector<BaseRow> out;
    out.reserve(indices.size());
    for (uint32_t i : indices) out.push_back(rows[i]);
    return out;
}

}  // namespace

std::vector<BaseRow> filter_rows(std::span<const BaseRow> rows, const BaseDocument& document,
                                 std::optional<vault::NodeType> type_filter) {
    return rows_at(rows, kept_indices(rows, document, type_filter));
}

std::vector<BaseRow> sort_rows(std::span<const BaseRow> rows, BaseSortColumn column, bool desc) {
    std::vector<uint32_t> all(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) all[i] = static_cast<uint32_t>(i);
    sort_indices(rows, all, column, desc);
    return rows_at(rows, all);
}

std::vector<BaseRow> filter_and_sort_rows(std::span<const BaseRow> rows,
                                          const BaseDocument& document,
                                          std::optional<vault::NodeType> type_filter) {
    std::vector<uint32_t> shown = kept_indices(rows, document, type_filter);
    sort_indices(rows, shown, document.sort_by, document.sort_desc);
    return rows_at(rows, shown);
}

}  // namespace ombrix::bases
