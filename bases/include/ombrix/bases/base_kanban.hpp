#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "ombrix/bases/base_row.hpp"

namespace ombrix::bases {

// One column of a base's kanban layout.
struct KanbanColumn {
    // The status the column gathers, trimmed and lower-cased; empty for the
    // column of rows without a status.
    std::string key;
    std::string title;
    // Positions in the shown rows, in shown order.
    std::vector<size_t> rows;

    friend bool operator==(const KanbanColumn&, const KanbanColumn&) = default;
};

// The kanban columns of the shown rows: first always "📝 待办 (todo)",
// "🚧 进行中 (doing)", "✅ 已完成 (done)" and "📥 未设置状态" (empty key), even
// when empty; then one column per other status in order of first
// appearance, keyed by its lower-cased form and titled "🏷️ {}" with the
// status as the first row wrote it. Each row joins the column of its own
// trimmed, lower-cased status ("in-progress" gets a column of its own).
std::vector<KanbanColumn> kanban_columns(std::span<const BaseRow> shown);

}  // namespace ombrix::bases
