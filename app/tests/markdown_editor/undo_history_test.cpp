/*
 * Tests text patches first on their own and then the editor's undo history as a whole. The patch
 * tests apply, invert and rebase a single replacement. The history tests drive a MarkdownEditor
 * and, beside it, a plain model that keeps a full copy of every state; after a round the two must
 * agree on step counts, and after an undo or redo also on text and selection. A last test uses a
 * text of about a megabyte to bound the memory the history takes.
 */
#include <gtest/gtest.h>

#include <random>

#include "editor_test_support.hpp"
#include "markdown_editor/text_boundaries.hpp"
#include "markdown_editor/text_patch.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app::undo_history_test {
namespace {

using testing::RecordingContext;

TEST(TextPatch, DiffApplyAndInverseRoundTrip) {
    std::string from = "The quick brown fox";
    std::string to = "The slow brown cat";
    auto patch = TextPatch::diff(from, to);
    std::string text = from;
    patch.apply_to(text);
    EXPECT_EQ(text, to);
    // The patch holds only the new text, so the bytes it removed have to come from the text it was
    // made against; passing the already changed text would restore the wrong bytes.
    auto back = patch.inverse(from);
    back.apply_to(text);
    EXPECT_EQ(text, from);
    // Only the differing middle is stored.
    EXPECT_LT(patch.text.size(), to.size());
}

TEST(TextPatch, RebasedFollowsEditsAnywhere) {
    // A patch P turns T into S; after T changes, the rebased patch must
    // still reach S.
    std::string t = "0123456789abcdef";
    // Replaces bytes 4 to 7, so "456" becomes "XY" and the target is "0123XY789abcdef".
    TextPatch p{4, 3, "XY"};
    std::string s = t;
    p.apply_to(s);
    struct Edit {
        size_t start, end;
        std::string ins;
    };
    // The edits fall before, after, across and at the edge of the patched range. The target stays
    // fixed, so the rebased patch must also take back the edit itself: after "zz" replaces the
    // leading "0", it has to restore that "0". The last edit already yields the target.
    for (auto e : {Edit{0, 1, "zz"}, Edit{5, 12, ""}, Edit{14, 16, "!"}, Edit{2, 5, "q"},
                   Edit{7, 7, "mid"}, Edit{4, 7, "XY"}}) {
        auto rebased = p.rebased(t, e.start, e.end, e.ins);
        std::string after = t;
        after.replace(e.start, e.end - e.start, e.ins);
        after = [&] {
            std::string x = after;
            rebased.apply_to(x);
            return x;
        }();
        EXPECT_EQ(after, s) << e.start << ".." << e.end << " " << e.ins;
    }
}

// The reference: every step a full copy, as the history must behave.
struct NaiveHistory {
    // The newest state is at the back of both lists; the front is what gets dropped at the limit.
    std::vector<EditorSnapshot> undo, redo;
};

EditorSnapshot snapshot_of(const MarkdownEditor& e) {
    return {e.content(), e.selected_range.start, e.selected_range.end, e.selection_reversed};
}

TEST(UndoHistory, BehavesLikeWholeTextSnapshotsUnderRandomEdits) {
    std::mt19937 rng(12345);
    const std::vector<std::string> pieces = {"a", "é", "中文", "😀", "\n", "", "xyz", "👍🏽"};
    RecordingContext cx;
    MarkdownEditor editor("start 中 text\nline two");
    NaiveHistory ref;
    // The upper bound is included, so pick(9) has ten outcomes: six edit, two undo, one redo and
    // one replaces the whole text.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n)(rng); };

    for (int round = 0; round < 3000; ++round) {
        size_t op = pick(9);
        if (op <= 5) {
            size_t len = editor.content().size();
            size_t a = snap_offset(editor.content(), pick(len));
            size_t b = snap_offset(editor.content(), std::min(len, a + pick(6)));
            editor.selected_range = {a, b};
            editor.selection_reversed = pick(1) == 1;
            // Taken after the selection is set and before the edit, because an undo must bring
            // back that selection too. The push is unconditional: an empty piece put into an empty
            // range still counts as a step.
            ref.undo.push_back(snapshot_of(editor));
            if (ref.undo.size() > UndoHistory::kMaxUndoSteps) ref.undo.erase(ref.undo.begin());
            ref.redo.clear();
            editor.apply_text_edit(a, b, pieces[pick(pieces.size() - 1)], cx);
        } else if (op <= 7) {
            auto before = snapshot_of(editor);
            editor.undo(cx);
            if (!ref.undo.empty()) {
                ref.redo.push_back(before);
                ASSERT_EQ(snapshot_of(editor), ref.undo.back()) << "round " << round;
                ref.undo.pop_back();
            }
        } else if (op == 8) {
            auto before = snapshot_of(editor);
            editor.redo(cx);
            if (!ref.redo.empty()) {
                // No limit check is needed here: undo and redo only move a step between the lists,
                // and a new edit clears redo, so their sum stays within the limit.
                ref.undo.push_back(before);
                ASSERT_EQ(snapshot_of(editor), ref.redo.back()) << "round " << round;
                ref.redo.pop_back();
            }
        } else {
            std::string text = editor.content();
            std::reverse(text.begin(), text.begin() + std::min<size_t>(3, text.size()));
            // Reversing bytes can tear a multi-byte character apart; such a round is skipped
            // before either side has changed.
            if (!core::is_valid_utf8(text)) continue;
            auto before = snapshot_of(editor);
            editor.set_content_with_undo(text, cx);
            // Unlike an edit, setting identical text must leave both lists alone, as when the
            // first three bytes read the same backwards.
            if (text != before.content) {
                ref.undo.push_back(before);
                if (ref.undo.size() > UndoHistory::kMaxUndoSteps) ref.undo.erase(ref.undo.begin());
                ref.redo.clear();
            }
        }
        ASSERT_EQ(editor.history().undo_count(), ref.undo.size());
        ASSERT_EQ(editor.history().redo_count(), ref.redo.size());
    }
    EXPECT_EQ(editor.history().undo_snapshots(editor.content()), ref.undo);
    EXPECT_EQ(editor.history().redo_snapshots(editor.content()), ref.redo);
}

TEST(UndoHistory, SingleCharacterEditsOnALargeNoteStayCompact) {
    RecordingContext cx;
    std::string big;
    while (big.size() < (1u << 20)) big += "Some 中文 text with a [[link]] and #tag.\n";
    MarkdownEditor editor(big);
    for (int i = 0; i < 250; ++i) {
        size_t at = (static_cast<size_t>(i) * 7919) % editor.content().size();
        at = snap_offset(editor.content(), at);
        editor.apply_text_edit(at, at, "x", cx);
    }
    EXPECT_EQ(editor.history().undo_count(), 200u);
    // Two hundred full copies would take about 200 MiB; this bound leaves some 500 bytes a step.
    EXPECT_LT(editor.history().memory_bytes(), 100'000u);
    // A whole-text rewrite stores only the part that differs.
    std::string changed = editor.content();
    changed[changed.size() / 2] = '#';
    editor.set_content_with_undo(changed, cx);
    EXPECT_LT(editor.history().memory_bytes(), 100'000u);
}

}  // namespace
}  // namespace ombrix::app::undo_history_test
