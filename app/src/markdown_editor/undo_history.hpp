#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "markdown_editor/editor_snapshot.hpp"
#include "markdown_editor/text_patch.hpp"

namespace ombrix::app {

// Whole-text undo and redo, stored compactly. Each step behaves like a full
// copy of the text plus the selection, but holds only the bytes that differ
// from its neighbour: the newest undo step is a patch that turns the current
// text into that step's text, the step below it a patch from that text to
// its own, and so on (the redo list likewise).
//
// While an input-method composition is open the lists stay anchored to the
// text as it was before the composition began; a pending step tracks the way
// back to that text. Committing the composition makes the pending step an
// ordinary undo step, so undo never lands on uncommitted preedit text.
class UndoHistory {
public:
    static constexpr size_t kMaxUndoSteps = 200;

    struct Step {
        TextPatch patch;
        SnapshotSelection selection;
    };

    size_t undo_count() const { return undo_.size(); }
    // The patch the next undo (or redo) applies to the current text; null
    // when that list is empty. Settle an open composition first.
    const TextPatch* next_undo_patch() const {
        return undo_.empty() ? nullptr : &undo_.back().patch;
    }
    const TextPatch* next_redo_patch() const {
        return redo_.empty() ? nullptr : &redo_.back().patch;
    }
    size_t redo_count() const { return redo_.size(); }

    // Records the current text with `selection` as a new undo step (or the
    // text before an open composition, with the selection it had then),
    // drops the oldest step beyond the limit and empties the redo list.
    void push_step(SnapshotSelection selection);

    // The text is about to change from `before` by replacing [start, end)
    // with `inserted`; keeps the newest steps pointing at their texts.
    void note_edit(std::string_view before, size_t start, size_t end, std::string_view inserted);

    // Records a snapshot of `snapshot_text`, a text other than `current`,
    // as the newest undo step (limit applied, redo emptied).
    void push_snapshot_of(std::string_view current, std::string_view snapshot_text,
                          SnapshotSelection selection);

    // Moves one step back (or forward) on `content`, recording the current
    // text and `current` selection on the other list. None when the list is
    // empty; then nothing changes.
    std::optional<SnapshotSelection> undo(std::string& content, SnapshotSelection current);
    std::optional<SnapshotSelection> redo(std::string& content, SnapshotSelection current);

    void clear();

    // Composition tracking.
    bool composing() const { return pending_.has_value(); }
    void begin_composition(SnapshotSelection selection_before);
    // Ends the composition: a net change becomes an undo step, none leaves
    // the lists as they were.
    void settle_composition();
    // Ends the composition without recording it (the text is being
    // replaced wholesale anyway).
    void drop_composition() { pending_.reset(); }

    // Full snapshots, oldest first, rebuilt from `current` (the editor's
    // text). For session inspection and tests; costs a copy per step.
    std::vector<EditorSnapshot> undo_snapshots(std::string_view current) const;
    std::vector<EditorSnapshot> redo_snapshots(std::string_view current) const;

    // Bytes held by the steps (patch texts included).
    size_t memory_bytes() const;

private:
    void trim_to_limit();

    std::deque<Step> undo_;  // oldest first
    std::deque<Step> redo_;  // oldest first, newest last
    std::optional<Step> pending_;
};

}  // namespace ombrix::app
