#pragma once

#include <cstddef>
#include <string>

namespace ombrix::app {

// One undo or redo step as the user sees it: the whole text and the
// selection at that moment. The history stores steps compactly and rebuilds
// these on request.
struct EditorSnapshot {
    std::string content;
    size_t selection_start = 0;
    size_t selection_end = 0;
    bool selection_reversed = false;

    friend bool operator==(const EditorSnapshot&, const EditorSnapshot&) = default;
};

// The selection part of a snapshot.
struct SnapshotSelection {
    size_t start = 0;
    size_t end = 0;
    bool reversed = false;

    friend bool operator==(const SnapshotSelection&, const SnapshotSelection&) = default;
};

}  // namespace ombrix::app
