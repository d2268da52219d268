/*
 * Turns view, text and update state into what the status bar shows, without building any elements.
 * The text figures go through a memo that the caller owns and passes in on each frame:
 * text_metrics_for_frame decides whether to count now, reuse a long note's kept figures or go on
 * showing older ones. Each real count runs in memoised_text_metrics, which stamps the memo with
 * the revision counted. The metrics handed back point into that memo, so they must be used before
 * the next count.
 */
#include "ui/chrome/status_bar/status_model.hpp"

#include <fmt/core.h>

#include "ui/update/update_state.hpp"

namespace ombrix::app {

// The graph view hides whatever document is open, so its flag is tested before the kind. For
// Markdown, split wins over editing: with both flags set the label is the split one.
ModeLabel status_mode_label(const ViewModeFlags& v) {
    if (v.graph_view) return {"status.mode.graph", {}, {}};
    switch (v.kind) {
        case ViewKind::Markdown:
            if (v.split_preview) return {"status.mode.split", {}, {}};
            if (v.is_editing) return {"status.mode.source", {}, {}};
            return {"status.mode.preview", {}, {}};
        case ViewKind::Canvas:
            return {"status.mode.canvas", {}, {}};
        case ViewKind::Drawing:
            return {"status.mode.drawing", {}, {}};
        case ViewKind::Base:
            return {"status.mode.base", {}, {}};
        case ViewKind::Image:
            return {"status.mode.image", {}, {}};
        case ViewKind::Pdf:
            return {"status.mode.pdf", {}, {}};
        case ViewKind::Other:
            return {"status.mode.other", {}, {}};
        case ViewKind::AgentChat:
            return {{}, "AI 助手", "AI Chat"};
        case ViewKind::Terminal:
            break;
    }
    return {{}, "终端", "Terminal"};
}

const TextMetrics& memoised_text_metrics(StatusMetricsMemo& memo, const TextRevision& revision,
                                         std::string_view text) {
    // An empty memo differs from any revision, so the first call counts.
    if (memo.revision != revision) {
        memo.metrics = compute_text_metrics(text);
        memo.revision = revision;
        ++memo.counts;
    }
    return memo.metrics;
}

namespace {

// The kept figures of `path` when its text is `text`; none else.
const TextMetrics* kept_figures(const StatusMetricsMemo& memo, const std::filesystem::path& path,
                                std::string_view text) {
    // Compares the whole text, not the revision, because the buffer address may differ when a note
    // is shown again.
    for (const CountedNote& note : memo.counted_notes) {
        if (note.path == path && note.text == text) return &note.metrics;
    }
    return nullptr;
}

// Counts a long note shown anew and keeps its figures.
const TextMetrics& count_and_keep(StatusMetricsMemo& memo, const TextRevision& revision,
                                  std::string_view text) {
    const TextMetrics& metrics = memoised_text_metrics(memo, revision, text);
    // Dropping the note's older entry first keeps one entry per path and avoids evicting another
    // note needlessly. With four other notes kept, the front one, counted longest ago, goes.
    std::erase_if(memo.counted_notes,
                  [&](const CountedNote& note) { return note.path == revision.path; });
    if (memo.counted_notes.size() >= kCountedNotesKept) {
        memo.counted_notes.erase(memo.counted_notes.begin());
    }
    memo.counted_notes.push_back({revision.path, std::string(text), metrics});
    return metrics;
}

}  // namespace

FrameMetrics text_metrics_for_frame(StatusMetricsMemo& memo, const TextRevision& revision,
                                    std::string_view text, std::chrono::nanoseconds now) {
    if (memo.revision == revision) return {&memo.metrics, std::nullopt};
    bool same_note = memo.revision && memo.revision->path == revision.path;
    if (text.size() <= kCountAtOnceBytes) {
        return {&memoised_text_metrics(memo, revision, text), std::nullopt};
    }
    if (!same_note) {
        if (const TextMetrics* kept = kept_figures(memo, revision.path, text)) {
            // Copied into the memo and stamped, so the next frame returns at the first test.
            memo.metrics = *kept;
            memo.revision = revision;
            return {&memo.metrics, std::nullopt};
        }
        return {&count_and_keep(memo, revision, text), std::nullopt};
    }
    if (memo.seen != revision) {
        // Each new revision restarts the pause. One first seen at 0 ms and drawn again at 120 ms
        // gives recount_in 180 ms; from 300 ms on it is counted.
        memo.seen = revision;
        memo.seen_at = now;
    }
    std::chrono::nanoseconds quiet = now - memo.seen_at;
    if (quiet >= kRecountPause) return {&memoised_text_metrics(memo, revision, text), std::nullopt};
    return {&memo.metrics, kRecountPause - quiet};
}

UpdateSegment update_segment(const AutoUpdateStatus& status, bool zh) {
    if (std::holds_alternative<AutoUpdateStatus::Checking>(status.value)) {
        return {UpdateSegmentKind::Progress, zh ? "🔄 检查更新中..." : "🔄 Checking updates..."};
    }
    if (auto* s = std::get_if<AutoUpdateStatus::Downloading>(&status.value)) {
        return {UpdateSegmentKind::Progress,
                fmt::format("⬇ {} v{}...", zh ? "下载更新" : "Downloading", s->version)};
    }
    if (auto* s = std::get_if<AutoUpdateStatus::Installing>(&status.value)) {
        return {UpdateSegmentKind::Progress,
                fmt::format("⚙️ {} v{}...", zh ? "安装更新" : "Installing", s->version)};
    }
    if (auto* s = std::get_if<AutoUpdateStatus::Installed>(&status.value)) {
        return {
            UpdateSegmentKind::Restart,
            fmt::format("✨ {} v{}", zh ? "点击重启以完成更新" : "Restart to Update", s->version)};
    }
    return {};
}

}  // namespace ombrix::app
