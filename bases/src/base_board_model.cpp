/*
 * Keeps a base board's state and turns user input into queued events and lazily rebuilt lists.
 * Handlers edit the document or queue a request, and the owner drains the queue with take_events.
 * Nothing is recomputed on input: shown() compares a key of its inputs at the next read, then
 * sorts, filters and drops the kanban columns only if that key differs. Row changes are noticed
 * solely through rows_version_, so code that edits rows_ must bump it.
 */
#include "ombrix/bases/base_board_model.hpp"

#include <algorithm>

#include "ombrix/bases/base_csv.hpp"
#include "ombrix/bases/base_filter.hpp"
#include "ombrix/bases/base_status.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::bases {

void BaseBoardModel::load(std::string_view text) {
    base_ = open_base_text(text);
}

void BaseBoardModel::load_unreadable(std::string_view reason) {
    base_ = unreadable_base(reason);
}

void BaseBoardModel::set_rows(std::vector<BaseRow> rows) {
    rows_ = std::move(rows);
    ++rows_version_;
}

// Rows are immutable, so the first match is replaced by one built from copied fields, which also
// remakes its lower-cased keys and status rank.
void BaseBoardModel::set_row_status(const fs::path& path, std::string_view status) {
    auto it = std::find_if(rows_.begin(), rows_.end(),
                           [&](const BaseRow& row) { return row->path == path; });
    if (it == rows_.end()) return;
    BaseRowFields fields = it->fields();
    fields.status = std::string(core::trim(status));
    *it = BaseRow(std::move(fields));
    ++rows_version_;
}

void BaseBoardModel::set_type_filter(std::optional<vault::NodeType> kind) {
    type_filter_ = kind;
}

void BaseBoardModel::changed() {
    // Queued whatever base_.access is; the taker of the event must keep a read-only file
    // unwritten.
    events_.push_back(base_board_event::Changed{base_.document.to_json_pretty()});
}

void BaseBoardModel::set_filter_query(std::string_view text) {
    base_.document.filter_query = std::string(text);
    changed();
}

void BaseBoardModel::click_sort(BaseSortColumn column) {
    BaseDocument& doc = base_.document;
    if (doc.sort_by == column) {
        doc.sort_desc = !doc.sort_desc;
    } else {
        // From Name ascending, clicking Name gives Name descending; clicking Words then gives
        // Words ascending.
        doc.sort_by = column;
        doc.sort_desc = false;
    }
    changed();
}

void BaseBoardModel::set_view_mode(BaseViewMode mode) {
    if (base_.document.view_mode == mode) return;
    base_.document.view_mode = mode;
    changed();
}

void BaseBoardModel::request_export() {
    events_.push_back(base_board_event::ExportCsv{to_csv()});
}

void BaseBoardModel::open_row(const BaseRow& row) {
    events_.push_back(base_board_event::OpenFile{row->path, row->kind});
}

void BaseBoardModel::cycle_status(const BaseRow& row) {
    if (row->kind != vault::NodeType::Markdown) return;
    events_.push_back(
        base_board_event::SetNoteStatus{row->path, std::string(next_status_cycle(row->status))});
}

const std::vector<BaseRow>& BaseBoardModel::shown() {
    ShownKey key{.rows_version = rows_version_,
                 .query = base_.document.filter_query,
                 .sort_by = base_.document.sort_by,
                 .sort_desc = base_.document.sort_desc,
                 .type_filter = type_filter_};
    if (shown_key_ != key) {
        // Sorted once per order; a keystroke in the filter only filters.
        SortKey sort{rows_version_, key.sort_by, key.sort_desc};
        if (sorted_key_ != sort) {
            sorted_ = sort_rows(rows_, sort.sort_by, sort.sort_desc);
            sorted_key_ = sort;
        }
        // A new vector instead of an edit in place, because holders of shown_shared() may still
        // read the old one.
        shown_ = std::make_shared<const std::vector<BaseRow>>(
            filter_rows(sorted_, base_.document, type_filter_));
        shown_key_ = std::move(key);
        // Columns store positions in the shown rows, which would now point at wrong rows.
        kanban_.reset();
    }
    return *shown_;
}

std::shared_ptr<const std::vector<BaseRow>> BaseBoardModel::shown_shared() {
    (void)shown();
    return shown_;
}

std::shared_ptr<const std::vector<KanbanColumn>> BaseBoardModel::kanban_shared() {
    (void)kanban();
    return kanban_;
}

const std::vector<KanbanColumn>& BaseBoardModel::kanban() {
    // Must come before the test of kanban_, since shown() may reset it.
    const auto& rows = shown();
    if (!kanban_) kanban_ = std::make_shared<const std::vector<KanbanColumn>>(kanban_columns(rows));
    return *kanban_;
}

std::string BaseBoardModel::to_csv() {
    return rows_to_csv(shown());
}

}  // namespace ombrix::bases
