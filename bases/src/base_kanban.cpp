/*
 * Groups the shown rows into status columns: four fixed ones that are present even when empty,
 * then one for each other status in order of first appearance. Columns hold positions into
 * `shown`, so they are valid only beside that same list.
 */
#include "ombrix/bases/base_kanban.hpp"

#include <algorithm>

#include "ombrix/core/unicode.hpp"

namespace ombrix::bases {

std::vector<KanbanColumn> kanban_columns(std::span<const BaseRow> shown) {
    std::vector<KanbanColumn> columns{
        {.key = "todo", .title = "📝 待办 (todo)"},
        {.key = "doing", .title = "🚧 进行中 (doing)"},
        {.key = "done", .title = "✅ 已完成 (done)"},
        {.key = "", .title = "📥 未设置状态"},
    };
    for (size_t i = 0; i < shown.size(); ++i) {
        const std::string_view key = core::trim(shown[i].keys().status);
        auto column = std::find_if(columns.begin(), columns.end(),
                                   [&](const KanbanColumn& c) { return c.key == key; });
        if (column == columns.end()) {
            // The first row met names the column: "Blocked" then "blocked" share the key "blocked"
            // under the title "Blocked".
            columns.push_back({.key = std::string(key),
                               .title = "🏷️ " + std::string(core::trim(shown[i]->status))});
            // push_back may reallocate, so the iterator is taken again.
            column = columns.end() - 1;
        }
        column->rows.push_back(i);
    }
    return columns;
}

}  // namespace ombrix::bases
