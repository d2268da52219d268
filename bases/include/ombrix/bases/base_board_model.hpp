#pragma once

#include <cstdint>
#include <memory>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ombrix/bases/base_document.hpp"
#include "ombrix/bases/base_kanban.hpp"
#include "ombrix/bases/base_row.hpp"
#include "ombrix/bases/opened_base.hpp"

namespace ombrix::bases {

// What the base board asks of the window that shows it. The board never
// touches files itself.
namespace base_board_event {
// The document changed (filter text, sort, layout): its whole file text.
struct Changed {
    std::string text;
    friend bool operator==(const Changed&, const Changed&) = default;
};
// A row or card was clicked: open that file as its kind.
struct OpenFile {
    fs::path path;
    vault::NodeType kind = vault::NodeType::Other;
    friend bool operator==(const OpenFile&, const OpenFile&) = default;
};
// The export button was clicked: the CSV of the shown rows.
struct ExportCsv {
    std::string csv;
    friend bool operator==(const ExportCsv&, const ExportCsv&) = default;
};
// A status badge or kanban step was clicked: write this status into the
// note's front matter.
struct SetNoteStatus {
    fs::path path;
    std::string status;
    friend bool operator==(const SetNoteStatus&, const SetNoteStatus&) = default;
};
}  // namespace base_board_event

using BaseBoardEvent = std::variant<base_board_event::Changed, base_board_event::OpenFile,
                                    base_board_event::ExportCsv, base_board_event::SetNoteStatus>;

// The state of a base board without its view: the open base, every row of
// the vault, the in-memory type filter, and the shown rows and kanban
// columns made from them. Input handlers change the state and queue the
// events the window acts on (`take_events`).
class BaseBoardModel {
public:
    // Opens a `.base` text (`open_base_text`): an unreadable one shows the
    // default document read-only. The rows and the type filter stay as they
    // were; the caller rebuilds the rows. Queues nothing.
    void load(std::string_view text);
    // Shows the default document read-only for a file that could not be
    // read at all (`unreadable_base`); otherwise as `load`.
    void load_unreadable(std::string_view reason);

    const OpenedBase& base() const { return base_; }
    const BaseDocument& document() const { return base_.document; }
    bool read_only() const { return base_.access == BaseAccess::ReadOnly; }

    // Replaces every row (the vault's files in tree order).
    void set_rows(std::vector<BaseRow> rows);
    const std::vector<BaseRow>& rows() const { return rows_; }
    // The row of `path` takes `status` (a status just written to its note),
    // until the rows are next replaced; nothing when no row has the path.
    void set_row_status(const fs::path& path, std::string_view status);

    // The kind shown; none shows every kind. Kept in memory only, across
    // loads; queues nothing.
    std::optional<vault::NodeType> type_filter() const { return type_filter_; }
    void set_type_filter(std::optional<vault::NodeType> kind);

    // --- Handlers; each queues what the window must do ---

    // The filter text became `text`: queues Changed.
    void set_filter_query(std::string_view text);
    // A sort header: the same column flips the direction, another sorts by
    // it ascending; queues Changed.
    void click_sort(BaseSortColumn column);
    // A layout button: nothing when it is the layout already; else switches
    // and queues Changed.
    void set_view_mode(BaseViewMode mode);
    // The export button: queues ExportCsv with the CSV of the shown rows.
    void request_export();
    // A row or card: queues OpenFile.
    void open_row(const BaseRow& row);
    // A status badge or step button: queues SetNoteStatus with the status
    // after the row's (`next_status_cycle`); nothing for a row that is not
    // a note.
    void cycle_status(const BaseRow& row);

    std::vector<BaseBoardEvent> take_events() { return std::exchange(events_, {}); }

    // --- What the view shows ---

    // `filter_and_sort_rows` of the rows, the document and the type filter;
    // made again only when one of them changed.
    const std::vector<BaseRow>& shown();
    // The same lists, shared: what a view keeps to build rows later in the
    // frame stays valid whatever the board does meanwhile.
    std::shared_ptr<const std::vector<BaseRow>> shown_shared();
    std::shared_ptr<const std::vector<KanbanColumn>> kanban_shared();
    // `kanban_columns` of the shown rows, made again with them.
    const std::vector<KanbanColumn>& kanban();
    // The CSV text of the shown rows.
    std::string to_csv();

private:
    void changed();

    OpenedBase base_;
    std::vector<BaseRow> rows_;
    std::optional<vault::NodeType> type_filter_;
    std::vector<BaseBoardEvent> events_;

    // What the shown rows were made from.
    struct ShownKey {
        uint64_t rows_version = 0;
        std::string query;
        BaseSortColumn sort_by = BaseSortColumn::Name;
        bool sort_desc = false;
        std::optional<vault::NodeType> type_filter;
        friend bool operator==(const ShownKey&, const ShownKey&) = default;
    };
    // Every row in the document's order, made again only when the rows or
    // the order changed.
    struct SortKey {
        uint64_t rows_version = 0;
        BaseSortColumn sort_by = BaseSortColumn::Name;
        bool sort_desc = false;
        friend bool operator==(const SortKey&, const SortKey&) = default;
    };
    std::optional<SortKey> sorted_key_;
    std::vector<BaseRow> sorted_;
    uint64_t rows_version_ = 1;
    std::optional<ShownKey> shown_key_;
    std::shared_ptr<const std::vector<BaseRow>> shown_ =
        std::make_shared<const std::vector<BaseRow>>();
    std::shared_ptr<const std::vector<KanbanColumn>> kanban_;
};

}  // namespace ombrix::bases
