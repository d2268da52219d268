/*
 * Keeps undo and redo as chains of patches, each leading from its newer neighbour's text to its
 * own, with the newest anchored to the current text. A step is pushed before an edit, and the edit
 * is then noted so that the anchors follow the text. During a composition only the pending step
 * follows, and the lists stay put until it is settled.
 */
#include "markdown_editor/undo_history.hpp"

namespace ombrix::app {

namespace {

std::vector<EditorSnapshot> rebuild(const std::deque<UndoHistory::Step>& steps,
                                    std::string_view current) {
    std::vector<EditorSnapshot> out(steps.size());
    std::string text(current);
    // Runs from newest to oldest because each patch fits only the text the step above it produced.
    for (size_t i = steps.size(); i-- > 0;) {
        steps[i].patch.apply_to(text);
        const auto& sel = steps[i].selection;
        out[i] = EditorSnapshot{text, sel.start, sel.end, sel.reversed};
    }
    return out;
}

std::optional<SnapshotSelection> step(std::deque<UndoHistory::Step>& from,
                                      std::deque<UndoHistory::Step>& to, std::string& content,
                                      SnapshotSelection current) {
    if (from.empty()) return std::nullopt;
    UndoHistory::Step taken = std::move(from.back());
    from.pop_back();
    // The inverse copies the bytes about to be replaced, so it must be taken before the patch is
    // applied.
    TextPatch back = taken.patch.inverse(content);
    taken.patch.apply_to(content);
    to.push_back(UndoHistory::Step{std::move(back), current});
    return taken.selection;
}

}  // namespace

void UndoHistory::push_step(SnapshotSelection selection) {
    if (pending_) {
        // The pending patch already leads back to the text the older steps are anchored to, so it
        // joins the list as it is, with its own selection instead of the argument.
        undo_.push_back(std::move(*pending_));
        pending_.reset();
    } else {
        // The recorded text is still the current one, so the patch starts empty. If "x" is then
        // inserted at 3, noting that edit turns it into start 3, length 1, no text.
        undo_.push_back(Step{TextPatch{}, selection});
    }
    trim_to_limit();
    redo_.clear();
}

void UndoHistory::note_edit(std::string_view before, size_t start, size_t end,
                            std::string_view inserted) {
    if (pending_) {
        // The lists hang off the pre-composition text, which this edit
        // does not touch; only the way back to it changes.
        pending_->patch = pending_->patch.rebased(before, start, end, inserted);
        return;
    }
    // Only the newest step of each list refers to the current text; deeper ones refer to their
    // neighbour and stay valid.
    if (!undo_.empty())
        undo_.back().patch = undo_.back().patch.rebased(before, start, end, inserted);
    if (!redo_.empty())
        redo_.back().patch = redo_.back().patch.rebased(before, start, end, inserted);
}

void UndoHistory::push_snapshot_of(std::string_view current, std::string_view snapshot_text,
                                   SnapshotSelection selection) {
    pending_.reset();
    // The step below will now be applied to the snapshot text, so the undo list must already be
    // anchored to that text.
    undo_.push_back(Step{TextPatch::diff(current, snapshot_text), selection});
    trim_to_limit();
    redo_.clear();
}

std::optional<SnapshotSelection> UndoHistory::undo(std::string& content,
                                                   SnapshotSelection current) {
    settle_composition();
    return step(undo_, redo_, content, current);
}

std::optional<SnapshotSelection> UndoHistory::redo(std::string& content,
                                                   SnapshotSelection current) {
    // If settling records a change it empties the redo list, and this call then returns none.
    settle_composition();
    return step(redo_, undo_, content, current);
}

void UndoHistory::clear() {
    undo_.clear();
    redo_.clear();
    pending_.reset();
}

void UndoHistory::begin_composition(SnapshotSelection selection_before) {
    // A repeated begin keeps the first anchor and selection.
    if (!pending_) pending_ = Step{TextPatch{}, selection_before};
}

void UndoHistory::settle_composition() {
    if (!pending_) return;
    // The text is back to what it was before the composition, so the lists fit it again without a
    // new step.
    if (pending_->patch.is_identity()) {
        pending_.reset();
        return;
    }
    push_step(pending_->selection);
}

std::vector<EditorSnapshot> UndoHistory::undo_snapshots(std::string_view current) const {
    if (!pending_) return rebuild(undo_, current);
    std::string base(current);
    // The lists start from the text before the composition, so the copy is taken back there first.
    pending_->patch.apply_to(base);
    return rebuild(undo_, base);
}

std::vector<EditorSnapshot> UndoHistory::redo_snapshots(std::string_view current) const {
    if (!pending_) return rebuild(redo_, current);
    std::string base(current);
    pending_->patch.apply_to(base);
    return rebuild(redo_, base);
}

size_t UndoHistory::memory_bytes() const {
    size_t total = sizeof(UndoHistory);
    for (const auto& s : undo_) total += sizeof(Step) - sizeof(TextPatch) + s.patch.memory_bytes();
    for (const auto& s : redo_) total += sizeof(Step) - sizeof(TextPatch) + s.patch.memory_bytes();
    // The pending step itself lies inside the object counted above, so only its text buffer is
    // added.
    if (pending_) total += pending_->patch.text.capacity();
    return total;
}

// Dropping from the front is harmless to the chain, since no other patch builds on the oldest
// step.
void UndoHistory::trim_to_limit() {
    while (undo_.size() > kMaxUndoSteps) undo_.pop_front();
}

}  // namespace ombrix::app
