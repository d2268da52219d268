#pragma once

// What the status bar says: the view's mode label, the text metrics of the
// open note (counted once per text revision) and the update segment.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "note_text/text_metrics.hpp"
#include "ui/document/view_kind.hpp"

namespace ombrix::app {

struct AutoUpdateStatus;  // ui/update/update_state.hpp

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

// Texts up to this size are counted in the frame that shows them; a longer
// text being edited keeps its last figures until its edits pause.
inline constexpr size_t kCountAtOnceBytes = 32 * 1024;
inline constexpr std::chrono::milliseconds kRecountPause{300};

// A long note's text as last counted and its figures, so that showing the
// note again (a tab switch back) needs no second count.
struct CountedNote {
    std::filesystem::path path;
    std::string text;
    TextMetrics metrics;
};

// Long notes whose figures are kept, most recently counted last.
inline constexpr size_t kCountedNotesKept = 4;

// The metrics of the last text counted, by its revision, and the newest
// revision seen (with when it was first seen) while a long text is edited.
struct StatusMetricsMemo {
    std::optional<TextRevision> revision;
    TextMetrics metrics;
    uint64_t counts = 0;  // how many times a text was counted
    std::optional<TextRevision> seen;
    std::chrono::nanoseconds seen_at{0};
    bool wake_pending = false;  // a redraw is already asked for the recount
    std::vector<CountedNote> counted_notes;
};

// The metrics of `text`, counted only when `revision` differs from the
// memo's.
const TextMetrics& memoised_text_metrics(StatusMetricsMemo& memo, const TextRevision& revision,
                                         std::string_view text);

struct FrameMetrics {
    const TextMetrics* metrics = nullptr;
    // Set while the figures are those of an earlier revision of the same
    // note: the caller draws again once this much time has passed.
    std::optional<std::chrono::nanoseconds> recount_in;
};

// The figures to show at `now`: counted for a new note or a short text, or
// once the edits of a long text have paused for kRecountPause; until then
// the note's last figures (one pass over a megabyte per keystroke would
// stall typing). A long note shown again with the very text it was last
// counted with takes its kept figures.
FrameMetrics text_metrics_for_frame(StatusMetricsMemo& memo, const TextRevision& revision,
                                    std::string_view text, std::chrono::nanoseconds now);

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
