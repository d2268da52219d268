#pragma once

// What the status bar says: the view's mode label, the text metrics of the
// open note (counted once per text revision) and the update segment.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ui/document/view_kind.hpp"
#include "ui/update/update_state.hpp"
#include "note_text/text_metrics.hpp"

namespace ombrix::app {

// The mode label: a locale key, or an inline pair for the agent and
// terminal views.
struct ModeLabel {
    std::string_view key;  // empty for an inline pair
    std::string_view zh;
    std::string_view en;
    friend bool operator==(const ModeLabel&, const ModeLabel&) = default;
};

struct ViewModeFlags {
    ViewKind kind = ViewKind::Markdown;
    bool graph_view = false;
    bool is_editing = false;
    bool split_preview = false;
};

ModeLabel status_mode_label(const ViewModeFlags& v);

// What identifies one text of the open note: the editor's content revision,
// the note and the text's size and buffer. Any edit moves the revision;
// opening another note changes the path.
struct TextRevision {
    uint64_t editor_revision = 0;
    std::filesystem::path path;
    size_t size = 0;
    const void* data = nullptr;
    friend bool operator==(const TextRevision&, const TextRevision&) = default;
};

// The metrics of the last text counted, by its revision.
struct StatusMetricsMemo {
    std::optional<TextRevision> revision;
    TextMetrics metrics;
    uint64_t counts = 0;  // how many times a text was counted
};

// The metrics of `text`, counted only when `revision` differs from the
// memo's.
const TextMetrics& memoised_text_metrics(StatusMetricsMemo& memo, const TextRevision& revision,
                                         std::string_view text);

// The update segment: a progress text (clickable, opens settings), the
// restart button, or nothing.
enum class UpdateSegmentKind : uint8_t { None, Progress, Restart };
struct UpdateSegment {
    UpdateSegmentKind kind = UpdateSegmentKind::None;
    std::string text;
    friend bool operator==(const UpdateSegment&, const UpdateSegment&) = default;
};
UpdateSegment update_segment(const AutoUpdateStatus& status, bool zh);

}  // namespace ombrix::app
