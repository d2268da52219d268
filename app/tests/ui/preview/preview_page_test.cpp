/*
 * Drives the preview page through a real window: notes are written to a vault, opened, clicked,
 * scrolled and folded, and the results are read from element records, window state, the clipboard
 * or the file on disk. Element ids carry block indices, so each test depends on how its note
 * divides into blocks. Task ticks wait on the harness clock, which a test must advance before it
 * looks at the file. Long notes and long code blocks are built only near the viewport, so there a
 * missing element can mean "far away" and not "absent".
 */
#include <fmt/format.h>

#include "markdown_editor/markdown_editor.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/preview/preview_fixture.hpp"
#include "ui/dialogs/slides/slides_state.hpp"
#include "ui/preview/preview_state.hpp"

namespace preview_page_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

class PreviewPageTest : public PreviewFixture {};

// An unset or unresolvable size reads as 0, which fails a comparison with any real heading size.
float font_px(const ui::ElementRecord& r) {
    return r.style.text.font_size ? r.style.text.font_size->resolve(16, 16).value_or(0) : 0;
}

}  // namespace

TEST_F(PreviewPageTest, EveryTextKindRendersInDarkAndLightThemes) {
    open_preview("Guide.md", kGuideNote, "en-US");
    EXPECT_EQ(w().doc->document.blocks.size(), 16u);
    std::string dump = tw->dump();
    for (const char* id :
         {"div#editor-preview-scroll", "div#preview-header", "div#preview-copy-all-btn",
          "div#preview-para-1", "div#preview-toc-2", "div#checklist-item-4", "div#checklist-item-5",
          "run#wikilink-Beta-9", "run#fn-ref-1-15", "div#heading-fold-btn-3",
          "div#quick-enter-edit-btn", "div#preview-footer"}) {
        EXPECT_NE(dump.find(id), std::string::npos) << id;
    }
    // Heading sizes over the default 15 px body.
    EXPECT_EQ(font_px(*tw->find("preview-heading-0")), 26);
    EXPECT_EQ(font_px(*tw->find("preview-heading-3")), 22);
    EXPECT_EQ(font_px(*tw->find("preview-heading-13")), 18);
    EXPECT_EQ(font_px(*tw->find("preview-heading-14")), 16);
    // Readable line width: header and blocks 760 px, centred; the footer spans.
    auto scroll = tw->find("editor-preview-scroll");
    ASSERT_TRUE(scroll);
    // The column must have more room than the 760 px limit plus 96 px of side space. In a narrower
    // window the widths below would be set by the window and would not show the limit at work.
    EXPECT_GT(scroll->bounds.size.width, 760 + 96);
    EXPECT_EQ(tw->find("preview-header")->bounds.size.width, 760);
    auto intro = tw->find(wrap(guide::kIntro));
    EXPECT_EQ(intro->bounds.size.width, 760);
    float left_gap = intro->bounds.origin.x - scroll->bounds.origin.x;
    float right_gap = scroll->bounds.origin.x + scroll->bounds.size.width -
                      (intro->bounds.origin.x + intro->bounds.size.width);
    EXPECT_NEAR(left_gap, right_gap, 1);
    // The footer ignores the readable width and loses only the 96 px at the sides.
    EXPECT_EQ(tw->find("preview-footer")->bounds.size.width, scroll->bounds.size.width - 96);
    // Texts of the kinds.
    EXPECT_EQ(tw->find("preview-toc-2")->text.substr(0, 45),
              std::string("📑 Table of Contents (Outline · 5 sections)").substr(0, 45));
    EXPECT_NE(tw->find("checklist-item-5")->text.find("☑"), std::string::npos);
    // Ordered items keep the numbers written in the source: 3 is followed by 7, not renumbered to
    // 4.
    EXPECT_NE(tw->find(wrap(guide::kThird))->text.find("3."), std::string::npos);
    EXPECT_NE(tw->find(wrap(guide::kSeventh))->text.find("7."), std::string::npos);
    EXPECT_NE(tw->find(wrap(guide::kCallout))->text.find("🔥 Try this"), std::string::npos);
    // A callout's body shows its Markdown marks as typed, whereas the quote checked next must have
    // had its marks turned into styling.
    EXPECT_NE(tw->find(wrap(guide::kCallout))->text.find("**raw**"), std::string::npos);
    EXPECT_EQ(tw->find(wrap(guide::kQuote))->text.find("**"), std::string::npos);
    EXPECT_NE(tw->find(wrap(guide::kFootnote))->text.find("[^1]"), std::string::npos);
    EXPECT_EQ(tw->find("wikilink-Beta-11")->text, "the beta note");
    ASSERT_TRUE(tw->save_png((fs::temp_directory_path() / "ombrix_preview_dark.png").string()));

    // The theme changes under the open page, so this also covers restyling blocks that were
    // already drawn.
    update([](AppWindow& win, auto&) { win.appearance->light_mode = true; });
    EXPECT_NE(tw->find("preview-heading-0")->style.text.color, ui::rgb(0xf38ba8));
    ASSERT_TRUE(tw->save_png((fs::temp_directory_path() / "ombrix_preview_light.png").string()));
}

TEST_F(PreviewPageTest, ReadableWidthOffSpansTheColumn) {
    open_preview("Guide.md", kGuideNote);
    update([](AppWindow& win, auto&) { win.appearance->readable_line_width = false; });
    // The same 96 px of side space as with the limit on; only the 760 px cap goes away.
    float inner = tw->find("editor-preview-scroll")->bounds.size.width - 96;
    EXPECT_EQ(tw->find("preview-header")->bounds.size.width, inner);
    EXPECT_EQ(tw->find(wrap(guide::kIntro))->bounds.size.width, inner);
}

TEST_F(PreviewPageTest, SelectionSequences) {
    open_preview("Guide.md", kGuideNote);
    const ui::Modifiers shift{.shift = true};
    struct Step {
        // Only Drag uses `to`. SetAnchor writes `from` straight into the state, which is how a
        // case gets an anchor that no click could give.
        enum Kind { Click, ShiftClick, Drag, SetAnchor } kind;
        size_t from = 0;
        size_t to = 0;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::optional<BlockRange> expected;
    };
    // A shift-click moves the focus and leaves the anchor. After a click on 2 and a shift-click on
    // 5, a shift-click on 0 gives 0 to 2, not 0 to 5. The anchor of 40 is cut to 15, the last of
    // the note's 16 blocks.
    const std::vector<Case> cases = {
        {"click selects one block", {{Step::Click, 3}}, BlockRange{3, 3}},
        {"anchor 2 then shift-click 5",
         {{Step::Click, 2}, {Step::ShiftClick, 5}},
         BlockRange{2, 5}},
        {"a further shift-click on 0",
         {{Step::Click, 2}, {Step::ShiftClick, 5}, {Step::ShiftClick, 0}},
         BlockRange{0, 2}},
        {"shift-click without an anchor is a click", {{Step::ShiftClick, 4}}, BlockRange{4, 4}},
        {"drag from 3 up to 1", {{Step::Drag, 3, 1}}, BlockRange{1, 3}},
        {"an anchor past the end clamps", {{Step::SetAnchor, 40}}, BlockRange{15, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run in one window, so a leftover anchor would turn the next case's shift-click
        // into an extension of the old range.
        update([](AppWindow& win, auto&) { clear_preview_selection(win); });
        for (const auto& s : c.steps) {
            switch (s.kind) {
                case Step::Click:
                    tw->click_at(center(wrap(s.from)));
                    break;
                case Step::ShiftClick:
                    tw->click_at(center(wrap(s.from)), ui::MouseButton::Left, shift);
                    break;
                case Step::Drag:
                    tw->drag(center(wrap(s.from)), center(wrap(s.to)));
                    break;
                case Step::SetAnchor:
                    update([&](AppWindow& win, auto&) {
                        win.preview->preview_selection_anchor = s.from;
                    });
                    break;
            }
        }
        EXPECT_EQ(selection(), c.expected);
    }
    // The drag ended with the button; moving afterwards changes nothing.
    EXPECT_FALSE(w().preview->preview_drag_selecting);
    // Pressed at the block's corner: its middle holds a link to another note.
    tw->click_at(tw->find(wrap(1))->bounds.origin + ui::Point{2, 2});
    // No button is down during this move, so passing over block 3 must not extend the selection.
    tw->mouse_move(center(wrap(3)));
    EXPECT_EQ(selection(), (BlockRange{1, 1}));
    // The selected wrapper is tinted and marked on its left.
    auto selected = tw->find(wrap(1));
    EXPECT_EQ(selected->style.background, w().roles().selection_tint);
    EXPECT_FALSE(tw->find(wrap(2))->style.background);
}

TEST_F(PreviewPageTest, RightClickKeepsASelectionAndCtrlCCopiesIt) {
    open_preview("Guide.md", kGuideNote);
    // Bring the task section to the top so the blocks clicked below are in view.
    auto page = tw->find("editor-preview-scroll");
    // Measured while the page is still unscrolled, so the distance from the page's top is also the
    // scroll offset needed. Taking off 20 leaves the heading 20 px below the edge.
    auto tasks = tw->find(wrap(guide::kTasks));
    ASSERT_TRUE(page && tasks);
    update([&](AppWindow& win, auto&) {
        win.preview->preview_scroll.set_offset(
            {0, tasks->bounds.origin.y - page->bounds.origin.y - 20});
    });
    tw->click_at(center(wrap(guide::kTasks)));
    tw->click_at(center(wrap(guide::kBullet)), ui::MouseButton::Left, {.shift = true});
    // Lists lies between the two selected ends, so the right click keeps the whole range; the menu
    // still records the block that was pressed.
    tw->click_at(center(wrap(guide::kLists)), ui::MouseButton::Right);
    EXPECT_EQ(selection(), (BlockRange{guide::kTasks, guide::kBullet}));
    ASSERT_TRUE(w().preview->preview_context_menu);
    EXPECT_EQ(w().preview->preview_context_menu->block_index, guide::kLists);
    update([](AppWindow& win, auto&) { win.preview->preview_context_menu.reset(); });

    tw->type_keys("ctrl-c");
    // Blocks are copied in their plain forms with a blank line between them: headings lose their
    // marks, tasks keep their boxes and "-" becomes "•".
    EXPECT_EQ(clipboard->text(),
              "Tasks\n\n- [ ] open task\n\n- [x] done task\n\nLists\n\n• bullet one");

    // A right click outside the selection selects that block alone.
    tw->click_at(center(wrap(guide::kQuote)), ui::MouseButton::Right);
    EXPECT_EQ(selection(), (BlockRange{guide::kQuote, guide::kQuote}));
}

TEST_F(PreviewPageTest, InlineCodeCopiesOnlyTheCodeAndKeepsTheBlocks) {
    open_preview("Guide.md", kGuideNote);
    // Two blocks are selected first, so that a click on the code has a selection it could wrongly
    // replace.
    tw->click_at(center(wrap(guide::kTasks)));
    tw->click_at(center(wrap(guide::kOpenTask)), ui::MouseButton::Left, {.shift = true});
    // The code run of the intro's text.
    auto intro = tw->find("preview-para-1");
    ASSERT_TRUE(intro);
    std::optional<ui::Point> code;
    // The code run is found by its kind and exact text. The press lands 2 px inside its corner,
    // clear of the neighbouring runs.
    for (const auto& r : tw->window().element_records()) {
        if (r.kind == "run" && r.text == "let x = 1") {
            code = ui::Point{r.bounds.origin.x + 2, r.bounds.origin.y + 2};
        }
    }
    ASSERT_TRUE(code);
    tw->click_at(*code);
    EXPECT_EQ(clipboard->text(), "let x = 1");
    EXPECT_EQ(selection(), (BlockRange{guide::kTasks, guide::kOpenTask}));
    // The two blocks are still selected, yet Ctrl+C must leave the copied code on the clipboard
    // and not put their text in its place.
    tw->type_keys("ctrl-c");
    EXPECT_EQ(clipboard->text(), "let x = 1");
}

TEST_F(PreviewPageTest, WikiLinkHoverShowsTheCardAndClickOpensTheNote) {
    open_preview("Guide.md", kGuideNote);
    tw->mouse_move(center("wikilink-Beta-9"));
    ASSERT_TRUE(w().nav->hover_preview);
    EXPECT_EQ(w().nav->hover_preview->title, "Beta");
    // This is the second link to Beta, shown under its alias, so the click must follow the target
    // and not the visible words.
    tw->click("wikilink-Beta-11");
    EXPECT_EQ(w().doc->title, "Beta");
    EXPECT_FALSE(w().nav->hover_preview);
    // A press on a link opens the note without selecting the block around it.
    EXPECT_FALSE(selection());
}

TEST_F(PreviewPageTest, ClickingATaskTicksOnlyThatLine) {
    // The front matter is no block of its own: the paragraph is block 0 and the tasks are 1, 2 and
    // 3. The odd spacing and the indented task would change if the note were written out again
    // from its blocks.
    std::string note =
        "---\ntitle: T\n---\nSome  *odd*   spacing\n\n\n- [ ] first\n  - [ ] second\n- [x] third\n";
    open_preview("Tasks.md", note);
    ASSERT_TRUE(tw->find("checklist-item-1"));
    tw->click("checklist-item-1");
    // The tick waits to see whether a second press makes a double click.
    EXPECT_EQ(read_text(vault_dir / "Tasks.md"), note);
    // The tick is held for kTaskTickWait. The file must be unchanged before the clock moves and
    // changed afterwards.
    tw->advance_clock(kTaskTickWait);
    tw->draw();
    std::string expected = note;
    // Both strings are 11 bytes long, so the replacement changes one character and shifts nothing
    // after it.
    expected.replace(expected.find("- [ ] first"), 11, "- [x] first");
    EXPECT_EQ(read_text(vault_dir / "Tasks.md"), expected);
    tw->click("checklist-item-3");
    tw->advance_clock(kTaskTickWait);
    tw->draw();
    expected.replace(expected.find("- [x] third"), 11, "- [ ] third");
    EXPECT_EQ(read_text(vault_dir / "Tasks.md"), expected);
    EXPECT_NE(tw->find("checklist-item-1")->text.find("☑"), std::string::npos);
}

// The preview's hint says "Double-click to edit": on a task a double click
// opens the source at its line and ticks nothing, however long after it the
// clock runs.
TEST_F(PreviewPageTest, DoubleClickOnATaskEditsWithoutTicking) {
    std::string note = "# Tasks\n\n- [ ] first\n- [ ] second\n";
    open_preview("Tasks.md", note);
    auto row = tw->find("checklist-item-1");
    ASSERT_TRUE(row);
    // The point is taken once and used for both presses, because the row may no longer be there to
    // look up after the first.
    const ui::Point at = row->bounds.center();
    tw->click_at(at, ui::MouseButton::Left, {}, 1);
    tw->click_at(at, ui::MouseButton::Left, {}, 2);
    tw->draw();
    // Well past the wait, so a tick left pending by the first press would have reached the file by
    // now.
    tw->advance_clock(kTaskTickWait * 3);
    tw->draw();
    EXPECT_EQ(read_text(vault_dir / "Tasks.md"), note);
    EXPECT_TRUE(w().doc->is_editing);
    EXPECT_EQ(w().editor_text(w().doc->editor, *app), note);
}

// A tick changes the box and nothing else: the blank lines after the front
// matter, CRLF line ends and the header's own text stay as written.
TEST_F(PreviewPageTest, TickingATaskKeepsEveryOtherByte) {
    struct Case {
        std::string note;
        std::string ticked;
    };
    // The second note starts with a line feed before its front matter and has no final one; the
    // third has CRLF in the header and LF further down. In all three the paragraph is block 0 and
    // the task block 1.
    const Case cases[] = {
        {"---\na: 1\n---\n\nBody\n\n- [ ] t\n", "---\na: 1\n---\n\nBody\n\n- [x] t\n"},
        {"\n---\ntitle:   Spaced\n---\n\n\nBody\n\n- [ ] t",
         "\n---\ntitle:   Spaced\n---\n\n\nBody\n\n- [x] t"},
        {"---\r\na: 1\r\n---\r\n\r\nBody\n\n- [ ] t\n",
         "---\r\na: 1\r\n---\r\n\r\nBody\n\n- [x] t\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A name for each case keeps an earlier case's file out of the comparison.
        const std::string name = "Tick" + std::to_string(n++) + ".md";
        open_preview(name, c.note);
        ASSERT_TRUE(tw->find("checklist-item-1")) << c.note;
        tw->click("checklist-item-1");
        tw->advance_clock(kTaskTickWait);
        tw->draw();
        EXPECT_EQ(read_text(vault_dir / name), c.ticked);
    }
}

TEST_F(PreviewPageTest, FoldingHidesTheSectionPerNote) {
    const std::string note =
        "# Top\n\n## Part\n\none\n\n### Sub\n\ntwo\n\n- three\n\n## Next\n\nend\n";
    open_preview("Fold.md", note, "en-US");
    EXPECT_FALSE(tw->find("heading-fold-badge-1"));
    tw->click("heading-fold-btn-1");
    EXPECT_FALSE(selection());  // the fold press does not select
    auto badge = tw->find("heading-fold-badge-1");
    ASSERT_TRUE(badge);
    // Part is block 1 and its section runs from 2 to 5, the nested Sub heading included, which
    // makes four.
    EXPECT_EQ(badge->text, "··· 4 folded");
    for (size_t hidden : {2, 3, 4, 5}) EXPECT_FALSE(tw->find(wrap(hidden))) << hidden;
    EXPECT_TRUE(tw->find(wrap(6)));
    ASSERT_TRUE(tw->save_png((fs::temp_directory_path() / "ombrix_preview_folded.png").string()));

    // Another note folds nothing of this one, and this one keeps its fold.
    write_text(vault_dir / "Other.md", note);
    // The other note has the same text and so the same indices. Folds kept by index alone would
    // hide its block 2 as well.
    update([&](AppWindow& win, auto& cx) { open_note(win, vault_dir / "Other.md", cx); });
    EXPECT_TRUE(tw->find(wrap(2)));
    update([&](AppWindow& win, auto& cx) { open_note(win, vault_dir / "Fold.md", cx); });
    // The fold is still there after going to another note and back.
    EXPECT_FALSE(tw->find(wrap(2)));

    // A heading jump unfolds its target and highlights it.
    update([](AppWindow& win, auto& cx) { jump_to_heading(win, "part", cx); });
    EXPECT_TRUE(tw->find(wrap(2)));
    EXPECT_EQ(tw->find("preview-heading-1")->style.background, w().roles().surface_hover);

    // The badge unfolds too.
    tw->click("heading-fold-btn-1");
    tw->click("heading-fold-badge-1");
    EXPECT_TRUE(tw->find(wrap(2)));
}

TEST_F(PreviewPageTest, FoldAllAndUnfoldAllTouchOnlyTheOpenNote) {
    // H1 Top, H2 Part, para, H3 Sub, para, bullet, H2 Next, para.
    const std::string note =
        "# Top\n\n## Part\n\none\n\n### Sub\n\ntwo\n\n- three\n\n## Next\n\nend\n";
    write_text(vault_dir / "Kept.md", note);
    open_preview("Fold.md", note, "zh-CN");
    // A fold of another note stays whatever this note does.
    update(
        [&](AppWindow& win, auto&) { win.preview->folded_headings[vault_dir / "Kept.md"] = {1}; });
    // Sub is folded by hand first, so folding all has to add to an existing set; a plain toggle of
    // each heading would open block 3 again.
    tw->click("heading-fold-btn-3");
    update(
        [](AppWindow& win, auto& cx) { execute_command(win, "fold_all_headings", nullptr, cx); });
    EXPECT_EQ(w().preview->folded_headings.at(w().doc->path), (std::set<size_t>{0, 1, 3, 6}));
    EXPECT_EQ(w().feedback->status_message, "已折叠当前文档所有章节标题");
    // Only the top heading is left to see; its badge counts its section.
    EXPECT_TRUE(tw->find(wrap(0)));
    // Top's section covers the whole note, so its fold alone hides blocks 1 to 7.
    for (size_t hidden = 1; hidden < 8; ++hidden) EXPECT_FALSE(tw->find(wrap(hidden))) << hidden;

    update([](AppWindow& win, auto& cx) { toggle_fold_all_headings(win, false, cx); });
    // Unfolding everything removes the note's entry altogether and does not leave an empty set
    // behind.
    EXPECT_FALSE(w().preview->folded_headings.contains(w().doc->path));
    EXPECT_EQ(w().feedback->status_message, "已展开当前文档所有章节标题");
    for (size_t shown = 0; shown < 8; ++shown) EXPECT_TRUE(tw->find(wrap(shown))) << shown;
    EXPECT_EQ(w().preview->folded_headings.at(vault_dir / "Kept.md"), (std::set<size_t>{1}));

    // A note without headings folds nothing; English status in English.
    update([&](AppWindow& win, auto& cx) {
        // Set before the command runs, since the status text checked below must come out in
        // English.
        win.appearance->locale = "en-US";
        write_text(vault_dir / "Flat.md", "just text\n");
        open_note(win, vault_dir / "Flat.md", cx);
        toggle_fold_all_headings(win, true, cx);
    });
    // With no headings no entry is made for the note, though the status message still appears.
    EXPECT_FALSE(w().preview->folded_headings.contains(vault_dir / "Flat.md"));
    EXPECT_EQ(w().feedback->status_message, "Folded all headings in current note");
}

TEST_F(PreviewPageTest, TocJumpAndFootnoteJumpUnfoldTheirTargets) {
    std::string note = "# Start\n\n[TOC]\n\n## Notes[^a]\n\n### Hidden\n\n";
    // Forty paragraphs push the definition far below the first screen, so reaching it takes a
    // scroll as well as an unfold.
    for (int k = 0; k < 40; ++k) note += "Filler paragraph " + std::to_string(k) + ".\n\n";
    note += "[^a]: the definition\n";
    open_preview("Long.md", note);
    // Start is 0, the table of contents 1, Notes 2 and Hidden 3. The definition is the last block
    // and lies inside both folded sections.
    const size_t notes = 2, hidden = 3, def = w().doc->document.blocks.size() - 1;
    update([&](AppWindow& win, auto& cx) {
        toggle_heading_fold(win, notes, cx);
        toggle_heading_fold(win, hidden, cx);
    });
    EXPECT_FALSE(tw->find(wrap(def)));
    // The footnote reference sits in the folded heading itself.
    tw->click("fn-ref-a-1");
    ASSERT_TRUE(tw->find(wrap(def)));
    auto scroll = tw->find("editor-preview-scroll");
    auto target = tw->find(wrap(def));
    // The target's top must lie within the viewport; 1 px is allowed above the edge for rounding.
    EXPECT_GE(target->bounds.origin.y, scroll->bounds.origin.y - 1);
    EXPECT_LT(target->bounds.origin.y, scroll->bounds.origin.y + scroll->bounds.size.height);

    // Back to the top, fold again, and jump from the table of contents.
    update([&](AppWindow& win, auto& cx) {
        win.preview->preview_scroll.set_offset({0, 0});
        toggle_heading_fold(win, notes, cx);
        // Notes and Hidden were opened by the footnote jump, so these toggles fold them again.
        toggle_heading_fold(win, hidden, cx);
    });
    // A jump to a heading inside a folded one opens both and lands on it.
    tw->click("toc-jump-1-2");
    auto heading = tw->find("preview-heading-" + std::to_string(hidden));
    ASSERT_TRUE(heading);
    // The block after Hidden shows only if Hidden's own fold was opened too, not just the one
    // around it.
    EXPECT_TRUE(tw->find(wrap(hidden + 1)));
    EXPECT_EQ(w().doc->jump_heading, "Hidden");
    EXPECT_GE(heading->bounds.origin.y, scroll->bounds.origin.y - 1);
    EXPECT_LT(heading->bounds.origin.y, scroll->bounds.origin.y + scroll->bounds.size.height);
}

TEST_F(PreviewPageTest, DoubleClickEntersTheEditorAtTheBlock) {
    open_preview("Guide.md", kGuideNote);
    auto p = center(wrap(guide::kTasks));
    // The last argument is the click count, so the second press and release arrive as a double
    // click.
    tw->mouse_down(p, ui::MouseButton::Left, {}, 1);
    tw->mouse_up(p, ui::MouseButton::Left, {}, 1);
    tw->mouse_down(p, ui::MouseButton::Left, {}, 2);
    tw->mouse_up(p, ui::MouseButton::Left, {}, 2);
    EXPECT_TRUE(w().doc->is_editing);
    EXPECT_FALSE(w().preview->preview_drag_selecting);
    const MarkdownEditor& e = w().doc->editor.entity.read(*app);
    // The editor selects the heading's words without the "## " in front of them.
    EXPECT_EQ(
        e.content().substr(e.selected_range.start, e.selected_range.end - e.selected_range.start),
        "Tasks");
    // The block stays selected.
    EXPECT_EQ(selection(), (BlockRange{guide::kTasks, guide::kTasks}));
}

TEST_F(PreviewPageTest, AnEmptyNoteShowsHeaderAndFooter) {
    open_preview("Empty.md", "");
    EXPECT_TRUE(tw->find("preview-header"));
    EXPECT_TRUE(tw->find("preview-footer"));
    tw->click("quick-enter-edit-btn");
    EXPECT_TRUE(w().doc->is_editing);
}

// A note of a few screens is already built near the viewport only: every
// frame of the window builds the page again.
TEST_F(PreviewPageTest, ALongNoteBuildsTheBlocksNearTheViewport) {
    for (const int paragraphs : {100, 1000}) {
        SCOPED_TRACE(paragraphs);
        std::string note = "# Top\n\n";
        for (int k = 0; k < paragraphs; ++k) note += "Paragraph " + std::to_string(k) + ".\n\n";
        note += "## End\n\nlast words\n";
        open_preview(fmt::format("Long {}.md", paragraphs), note);
        // Block 0 is the title and the paragraphs are 1 to N, which puts the End heading at N + 1
        // and the last words at N + 2.
        const size_t end = static_cast<size_t>(paragraphs) + 1;
        EXPECT_TRUE(tw->find(wrap(0)));
        EXPECT_FALSE(tw->find(wrap(end - 10)));
        EXPECT_TRUE(tw->find("preview-space-after"));
        EXPECT_TRUE(tw->find("preview-footer"));

        // Scrolling builds the blocks that come into view.
        tw->scroll("editor-preview-scroll", {0, 12.0f * static_cast<float>(paragraphs)});
        tw->draw();
        auto scroll = tw->find("editor-preview-scroll");
        std::optional<size_t> shown;
        // Unbuilt blocks have no record and are passed over; the first one whose top is inside the
        // viewport is the block the reader sees.
        for (size_t i = 0; i <= end + 1 && !shown; ++i) {
            auto r = tw->find(wrap(i));
            if (r && r->bounds.origin.y >= scroll->bounds.origin.y &&
                r->bounds.origin.y < scroll->bounds.origin.y + scroll->bounds.size.height)
                shown = i;
        }
        ASSERT_TRUE(shown);
        // The wheel moved 12 px for each paragraph, 1,200 or 12,000 px in all. The first block in
        // view must then be past 10 or 100, which shows that the spacer takes up real height.
        EXPECT_GT(*shown, static_cast<size_t>(paragraphs / 10));
        EXPECT_TRUE(tw->find("preview-space-before"));

        // A heading jump lands on a block that was never drawn.
        update([](AppWindow& win, auto& cx) { jump_to_heading(win, "End", cx); });
        tw->draw();
        auto heading = tw->find("preview-heading-" + std::to_string(end));
        ASSERT_TRUE(heading);
        EXPECT_GE(heading->bounds.origin.y, scroll->bounds.origin.y - 1);
        EXPECT_LT(heading->bounds.origin.y, scroll->bounds.origin.y + scroll->bounds.size.height);
    }
}

// A code block of thousands of lines builds the lines near the viewport,
// wherever the page is scrolled; its copy and fold buttons still act on the
// whole block.
TEST_F(PreviewPageTest, ALongCodeBlockBuildsTheLinesNearTheViewport) {
    std::string code;
    // Padding to four digits keeps a search for one line's name from matching part of another's.
    for (int i = 1; i <= 2000; ++i) code += fmt::format("let line_{:04} = {};\n", i, i);
    open_preview("Code.md", "# Code\n\nBefore.\n\n```rust\n" + code + "```\n\nAfter.\n", "en-US");
    // Looks the body up afresh on each call, because scrolling changes which lines it holds. A
    // body that is not built reads as empty text.
    auto code_text = [&] {
        const auto body = tw->find("preview-code-body-2");
        return body ? body->text : std::string();
    };
    EXPECT_NE(code_text().find("let line_0001 = 1;"), std::string::npos);
    EXPECT_EQ(code_text().find("line_0200"), std::string::npos) << "far below: a spacer";
    EXPECT_TRUE(tw->find("preview-footer"));

    // The wheel over the block scrolls the page to the block's middle: the
    // line at the viewport's top sits where a full block would put it.
    const auto body = tw->find("preview-code-body-2");
    ASSERT_TRUE(body);
    const float line_1000_top = body->bounds.origin.y + 999 * 22;
    const auto page = tw->find("editor-preview-scroll");
    ASSERT_TRUE(tw->scroll("preview-code-body-2", {0, line_1000_top - page->bounds.origin.y}));
    tw->draw();
    EXPECT_EQ(code_text().find("line_0001"), std::string::npos);
    EXPECT_EQ(code_text().find("line_2000"), std::string::npos);
    EXPECT_NE(code_text().find("let line_1000 = 1000;"), std::string::npos);
    const auto moved = tw->find("preview-code-body-2");
    // The body's top has moved up by the scrolled distance. The sum comes out at the page's top
    // only if the spacer above the built lines is exactly as high as the lines it replaces.
    EXPECT_FLOAT_EQ(moved->bounds.origin.y + 999 * 22, page->bounds.origin.y);
    ASSERT_TRUE(
        tw->save_png((fs::temp_directory_path() / "ombrix_preview_long_code.png").string()));

    // Copy takes every line; fold counts them all.
    update([](AppWindow& win, auto&) { win.preview->preview_scroll.set_offset({0, 0}); });
    ASSERT_TRUE(tw->click("code-copy-btn-2"));
    // Everything but the last line feed is copied, including the lines that are not built at this
    // scroll position.
    EXPECT_EQ(clipboard->text(), code.substr(0, code.size() - 1));
    ASSERT_TRUE(tw->click("code-fold-btn-2"));
    EXPECT_EQ(tw->find("code-fold-btn-2")->text, "▸ Expand (2000 lines)");
}
}  // namespace preview_page_test
