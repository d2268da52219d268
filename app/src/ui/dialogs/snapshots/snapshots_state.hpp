#pragma once

// The snapshot dialog: the open note's snapshots and the comparison of the
// selected one with the note's file.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/ui/scroll.hpp"
#include "ombrix/vault/snapshots.hpp"

namespace ombrix::app {

struct Overlay;

// One row of the comparison as the dialog shows it.
struct SnapshotDiffRow {
    enum class Kind : uint8_t { Same, Snapshot, Note };
    Kind kind = Kind::Same;
    std::string text;  // mark included
    friend bool operator==(const SnapshotDiffRow&, const SnapshotDiffRow&) = default;
};

struct SnapshotDialogState {
    bool snapshot_modal_open = false;
    std::optional<std::string> selected_snapshot;
    // Read when the dialog opens and after each of its actions, not per frame.
    // The note they were read for; none: read them at the next frame.
    std::optional<std::filesystem::path> listed_note;
    std::vector<vault::SnapshotItem> snapshot_items;
    std::optional<std::vector<SnapshotDiffRow>> diff_rows;
    ui::ScrollHandle diff_scroll;
};

// Its entry in the overlay table.
Overlay snapshots_overlay();

}  // namespace ombrix::app
