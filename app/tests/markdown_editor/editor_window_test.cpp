// The editor as a view in an offscreen window: real shaping and wrapping,
// mouse selection, input-method text, every key binding and painting.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor_test_support.hpp"
#include "markdown_editor/editor_action_types.hpp"
#include "markdown_editor/key_map.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/test_window.hpp"
#include "ombrix/ui/ui.hpp"

namespace ombrix::app::editor_window_test {
namespace {

// Embeds the editor the way the window does: in a scrolling pane with the
// editor's background.
struct EditorHost {
    ui::Entity<MarkdownEditor> editor;
    ui::AnyElement render(ui::Window&, ui::Context<EditorHost>&) {
        // The id is the name by which the long-note test scrolls this pane, so the two have to
        // stay the same.
        return ui::div()
            .id("editor-scroll")
            .size_full()
            .flex_col()
            .bg(ui::rgb(0x1e1e2e))
            .overflow_y_scroll()
            .child(editor);
    }
};

// Runs one editor inside a real application and an offscreen window. The constructor binds the
// keys, builds the editor, starts recording its events, then opens and draws the window and gives
// the editor focus, so a test can send clicks and keys straight away.
class EditorWindow {
    // Declared first so it outlives the window and entities below.
    ui::App app_;

public:
    explicit EditorWindow(std::string text, ui::Size size = {600, 700}, bool single_line = false)
        : app_({.manual_clock = true}) {
        // A non-fatal check, because fatal assertions return from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(bind_editor_keys(app_));
        // The mode and clipboard are set before the first draw, and the test keeps a share of the
        // clipboard to look into it.
        editor = app_.make<MarkdownEditor>([&](ui::Context<MarkdownEditor>&) {
            MarkdownEditor e(std::move(text));
            e.single_line = single_line;
            e.clipboard = clipboard;
            return e;
        });
        // The callback captures this, so an EditorWindow must stay where it was built. The
        // subscription is stored in a member to live as long as the window.
        subscription = app_.subscribe<MarkdownEditorEvent>(
            editor, [this](const ui::Entity<MarkdownEditor>&, const MarkdownEditorEvent& e,
                           ui::App&) { events.push_back(e); });
        host = app_.make_value(EditorHost{editor});
        window = std::make_unique<ui::TestWindow>(app_, host, size);
        window->draw();
        focus();
    }

    // Keys reach the editor's bindings through focus, and the caret is painted just while it has
    // focus, hence the draw at the end.
    void focus() {
        ui::FocusHandle handle;
        editor.update(app_, [&](MarkdownEditor& e, ui::Context<MarkdownEditor>&) {
            handle = e.focus_handle(app_);
        });
        handle.focus(window->window());
        window->draw();
    }

    // Gives tests direct write access to the model. Writing a field this way does not ask for a
    // redraw; a test that needs one has to notify through update.
    MarkdownEditor& model() { return const_cast<MarkdownEditor&>(editor.read(app_)); }
    ui::App& app() { return app_; }

    // A point just right of the caret position of `offset`.
    ui::Point point_of(size_t offset) {
        // Positions come from the last layout and bounds, so a pending redraw has to happen before
        // they are read.
        window->draw_if_needed();
        MarkdownEditor& e = model();
        auto r = e.bounds_for_byte_range(offset, offset, *e.last_bounds);
        EXPECT_TRUE(r);
        // Half a pixel to the right and half a row down keeps the point clear of the edges, where
        // rounding could pick a neighbour.
        return {r->x + 0.5f, r->y + r->height / 2};
    }

    template <typename T>
    size_t count() const {
        size_t n = 0;
        // Counts over the whole life of the window, because the recorded events are not cleared
        // between steps.
        for (const auto& e : events) n += e.is<T>() ? 1 : 0;
        return n;
    }

    std::shared_ptr<testing::FakeClipboard> clipboard = std::make_shared<testing::FakeClipboard>();
    ui::Entity<MarkdownEditor> editor;
    ui::Entity<EditorHost> host;
    std::vector<MarkdownEditorEvent> events;
    ui::Subscription subscription;
    std::unique_ptr<ui::TestWindow> window;
};

// One copy of the phrase is 56 bytes, and four of them form a single logical line long enough to
// wrap in the default window.
std::string mixed_paragraph() {
    std::string line;
    for (int i = 0; i < 4; ++i) line += "Markdown 编辑器 wraps mixed 中文 and English text; ";
    return line + "\nsecond line";
}

TEST(EditorWindow, ClicksLandOnTheOffsetsOfWrappedMixedRows) {
    EditorWindow w(mixed_paragraph());
    EditorLayout& lay = w.model().layout();
    ASSERT_GT(lay.row_count(0), 2u);  // the first line really wraps
    LineLayoutInfo info = lay.line_layout(w.model().content(), 0);
    // Bytes 9, 12 and 15 are the starts of the three ideographs that follow "Markdown ".
    std::vector<size_t> offsets = {0, 3, 9, 12, 15};
    for (const auto& row : info.rows) {
        offsets.push_back(row.start);  // the start of every visual row
        offsets.push_back(row.start + 4);
    }
    // Three bytes before the end lies in "second line", which adds a target below the wrapped
    // line.
    offsets.push_back(w.model().content().size() - 3);
    for (size_t offset : offsets) {
        ASSERT_TRUE(w.window->click_at(w.point_of(offset)));
        EXPECT_EQ(w.model().selected_range, (ByteRange{offset, offset})) << offset;
    }
}

TEST(EditorWindow, DoubleTripleAndShiftClicksAndDrags) {
    EditorWindow w(mixed_paragraph());
    const std::string& text = w.model().content();
    const size_t han = text.find("编辑器");
    // The click lands inside the run of three ideographs, and a double click takes the whole run
    // of nine bytes.
    ASSERT_TRUE(w.window->click_at(w.point_of(han + 3), ui::MouseButton::Left, {}, 2));
    EXPECT_EQ(w.model().selected_range, (ByteRange{han, han + 9}));

    const size_t second = text.find("second");
    ASSERT_TRUE(w.window->click_at(w.point_of(second + 2), ui::MouseButton::Left, {}, 3));
    // The last line has no line feed to include, so a triple click ends at the size of the text.
    EXPECT_EQ(w.model().selected_range, (ByteRange{second, text.size()}));

    // Searching from byte 60 skips the "English" at 42 and finds the one at 98, in the second copy
    // of the phrase.
    const size_t english = text.find("English", 60);
    w.window->click_at(w.point_of(english));
    ui::Modifiers shift;
    shift.shift = true;
    w.window->click_at(w.point_of(second + 3), ui::MouseButton::Left, shift);
    EXPECT_EQ(w.model().selected_range, (ByteRange{english, second + 3}));
    // A shift-click before the anchor turns the selection round: it now runs from the click to the
    // old start, with the caret at its front.
    w.window->click_at(w.point_of(han), ui::MouseButton::Left, shift);
    EXPECT_EQ(w.model().selected_range, (ByteRange{han, english}));
    EXPECT_TRUE(w.model().selection_reversed);

    w.window->drag(w.point_of(han), w.point_of(second + 4));
    EXPECT_EQ(w.model().selected_range, (ByteRange{han, second + 4}));
    // The drag includes releasing the button, which must end the selecting state or later mouse
    // moves would go on changing the range.
    EXPECT_FALSE(w.model().is_selecting);
}

TEST(EditorWindow, VerticalKeysKeepTheGoalColumn) {
    EditorWindow w("0123456789\nab\n0123456789");
    w.window->click_at(w.point_of(8));
    ASSERT_TRUE(w.window->type_keys("down down"));
    // The short line "ab" stops the caret at 13, but the goal column 8 is kept, and the third line
    // starts at 14, so 14 + 8 = 22.
    EXPECT_EQ(w.model().cursor(), 22u);
    ASSERT_TRUE(w.window->type_keys("up up"));
    EXPECT_EQ(w.model().cursor(), 8u);
    ASSERT_TRUE(w.window->type_keys("shift-down"));
    // From column 8 the row below is too short, so the selection ends at the end of "ab", byte 13.
    EXPECT_EQ(w.model().selected_range, (ByteRange{8, 13}));
}

TEST(EditorWindow, InputMethodShowsMarkedTextThenCommits) {
    EditorWindow w("hello");
    w.window->click_at(w.point_of(5));
    ASSERT_TRUE(w.window->ime_preedit("zhong", 5));
    EXPECT_EQ(w.model().content(), "hellozhong");
    // The caret argument counts characters here: after one ideograph of three bytes it stands at 5
    // + 3 = 8.
    ASSERT_TRUE(w.window->ime_preedit("中文", 1));
    EXPECT_EQ(w.model().content(), "hello中文");
    EXPECT_EQ(w.model().marked_range(), (ByteRange{5, 11}));
    EXPECT_EQ(w.model().selected_range, (ByteRange{8, 8}));
    auto caret = w.window->window().ime_cursor_bounds();
    ASSERT_TRUE(caret);
    // The input method places its own window by these bounds, so they must follow the caret inside
    // the composition, not its start.
    EXPECT_GT(caret->origin.x, w.point_of(5).x);
    auto dir = std::filesystem::temp_directory_path() / "ombrix_editor_view";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(w.window->save_png((dir / "composition.png").string()));

    ASSERT_TRUE(w.window->ime_commit("中文"));
    EXPECT_EQ(w.model().content(), "hello中文");
    EXPECT_FALSE(w.model().marked_range());
    EXPECT_EQ(w.model().cursor(), 11u);
    // One undo removes the whole composition, both preedits and the commit.
    ASSERT_TRUE(w.window->type_keys("ctrl-z"));
    EXPECT_EQ(w.model().content(), "hello");

    // Typed characters go through the same handler.
    w.window->type_text("ab(");
    EXPECT_EQ(w.model().content(), "helloab()");
}

TEST(EditorWindow, EveryBindingReachesItsAction) {
    EditorWindow w("- [ ] one\ntwo [[Link]]\nthree");
    const ui::Keymap& keymap = w.app().keymap();
    const std::vector<std::string_view> context = {"MarkdownEditor"};
    // Guards the size of the table: adding or removing a binding means changing this number too.
    ASSERT_EQ(editor_key_map().size(), 42u);
    for (const EditorKeyBinding& b : editor_key_map()) {
        auto stroke = ui::Keystroke::parse(b.keystroke);
        ASSERT_TRUE(stroke) << b.keystroke;
        auto matches = keymap.match(*stroke, context);
        ASSERT_FALSE(matches.empty()) << b.keystroke;
        EXPECT_EQ(matches.front()->action().name(), b.action) << b.keystroke;
        // Without the editor's context the same keystroke must match nothing, so the bindings
        // cannot take keys from other views.
        EXPECT_TRUE(keymap.match(*stroke, {}).empty()) << b.keystroke << " outside the editor";
        // The bindings all run in the same window and change its text and selection, so each one
        // starts from a fresh click at byte 12.
        w.window->click_at(w.point_of(12));
        EXPECT_TRUE(w.window->type_keys(b.keystroke)) << b.keystroke << " was not taken";
    }
    // Keys the editor leaves alone.
    for (std::string_view key : {"shift-home", "alt-left", "ctrl-up", "pageup", "escape"}) {
        // False means that nothing handled the key, which leaves it free for the surrounding
        // views.
        EXPECT_FALSE(w.window->type_keys(key)) << key;
    }
    // The unbound actions run when dispatched by name.
    for (std::string_view name : {"markdown_editor::Save", "markdown_editor::TogglePreview"}) {
        auto action = w.app().actions().build(name);
        ASSERT_TRUE(action);
        EXPECT_TRUE(w.window->dispatch_action(*action));
    }
    // The events were recorded through the whole test, so a count of one also shows that none of
    // the keys above emitted them.
    EXPECT_EQ(w.count<MarkdownEditorEvent::SaveRequested>(), 1u);
    EXPECT_EQ(w.count<MarkdownEditorEvent::TogglePreview>(), 1u);
}

// One keyboard scenario: click at the byte offset in cursor, send the keys separated by spaces,
// and compare the whole text with expected.
struct KeyEffect {
    std::string keys;
    size_t cursor;
    std::string expected;
};

TEST(EditorWindow, KeysDoWhatTheirActionsSay) {
    const std::string text = "- [ ] one\ntwo\nthree";
    const std::vector<KeyEffect> cases = {
        {"ctrl-a backspace", 0, ""},
        {"ctrl-l", 3, "- [x] one\ntwo\nthree"},
        {"cmd-l", 3, "- [x] one\ntwo\nthree"},
        {"ctrl-shift-k", 11, "- [ ] one\nthree"},
        {"alt-up", 11, "two\n- [ ] one\nthree"},
        {"alt-shift-down", 11, "- [ ] one\ntwo\ntwo\nthree"},
        {"ctrl-/", 11, "- [ ] one\n<!-- two -->\nthree"},
        {"end enter", 0, "- [ ] one\n- [ ] \ntwo\nthree"},
        {"tab", 0, "  - [ ] one\ntwo\nthree"},
        {"delete", 10, "- [ ] one\nwo\nthree"},
        {"x ctrl-z", 10, text},
        {"x ctrl-z ctrl-y", 10, "- [ ] one\nxtwo\nthree"},
        {"x ctrl-z ctrl-shift-z", 10, "- [ ] one\nxtwo\nthree"},
        {"shift-right shift-right ctrl-x", 10, "- [ ] one\no\nthree"},
        {"shift-right ctrl-c end ctrl-v", 10, "- [ ] one\ntwot\nthree"},
        {"home x", 12, "- [ ] one\nxtwo\nthree"},
        {"cmd-right x", 10, "- [ ] one\ntwox\nthree"},
        {"left left right x", 12, "- [ ] one\ntxwo\nthree"},
    };
    for (const auto& c : cases) {
        // Each case gets a new window, so text, history and clipboard do not carry over from the
        // case before.
        EditorWindow w(text);
        w.window->click_at(w.point_of(c.cursor));
        // Checked before any key is sent, so that a misplaced click is not reported as a wrong key
        // action.
        ASSERT_EQ(w.model().cursor(), c.cursor) << c.keys;
        for (std::string_view key : {std::string_view(c.keys)}) {
            size_t at = 0;
            while (at < key.size()) {
                // Splits at single spaces: "home x" gives "home" up to the space at 4, then "x"
                // from 5, where no further space ends the loop.
                size_t space = key.find(' ', at);
                std::string_view one =
                    key.substr(at, space == std::string_view::npos ? key.size() - at : space - at);
                // A single character is typed as text, while a longer word is a key name or a
                // chord and must be handled by a binding.
                if (one.size() == 1) {
                    w.window->type_text(one);
                } else {
                    EXPECT_TRUE(w.window->type_keys(one)) << one;
                }
                if (space == std::string_view::npos) break;
                at = space + 1;
            }
        }
        EXPECT_EQ(w.model().content(), c.expected) << c.keys;
    }
}

TEST(EditorWindow, EnterContinuesListsFromTheKeyboard) {
    EditorWindow w("");
    w.window->type_text("- first");
    ASSERT_TRUE(w.window->type_keys("enter"));
    w.window->type_text("second");
    // The first Enter continues the list with an empty "- " item; the second, on that empty item,
    // removes the marker and ends the list.
    ASSERT_TRUE(w.window->type_keys("enter enter"));
    EXPECT_EQ(w.model().content(), "- first\n- second\n");
    w.window->type_text("9. nine");
    ASSERT_TRUE(w.window->type_keys("enter"));
    // The number is counted up rather than copied, so the marker grows from "9. " to "10. ".
    EXPECT_EQ(w.model().content(), "- first\n- second\n9. nine\n10. ");
}

TEST(EditorWindow, SingleLineInputSubmitsAndRoutesCompletionKeys) {
    EditorWindow w("query", {400, 200}, true);
    // In a single-line input these keys become events for the owner, and none of them may change
    // the text.
    ASSERT_TRUE(w.window->type_keys("enter up down tab"));
    EXPECT_EQ(w.model().content(), "query");
    EXPECT_EQ(w.count<MarkdownEditorEvent::Submitted>(), 1u);
    EXPECT_EQ(w.count<MarkdownEditorEvent::CompletionPrev>(), 1u);
    EXPECT_EQ(w.count<MarkdownEditorEvent::CompletionNext>(), 1u);
    EXPECT_EQ(w.count<MarkdownEditorEvent::CompletionAccept>(), 1u);
    EXPECT_FALSE(w.window->type_keys("escape"));  // the owner's key
    ASSERT_TRUE(w.model().last_bounds);
    // The input is as tall as one 24 px row with 16 px above and below, 56 px in all, and does not
    // fill the 200 px window.
    EXPECT_EQ(w.model().last_bounds->height, 2 * 16 + 24.0f);
}

TEST(EditorWindow, CaretOnlyWhileFocused) {
    EditorWindow w("abc\ndef");
    w.window->click_at(w.point_of(1));
    // The point is taken while the editor has focus, so both checks read the same pixel with and
    // without the caret.
    ui::Point p = w.point_of(1);
    EXPECT_EQ(w.window->pixel_at({p.x, p.y}), 0xf5e0dcffu);
    w.window->window().blur();
    w.window->draw();
    EXPECT_NE(w.window->pixel_at({p.x, p.y}), 0xf5e0dcffu);
    // Gutter in the mantle colour.
    EXPECT_EQ(w.window->pixel_at({4, 300}), 0x181825ffu);
}

TEST(EditorWindow, LongNotesShapeOnlyWhatIsOnScreen) {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "Line " + std::to_string(i) + " with 中文 and some words\n";
    EditorWindow w(text, {700, 600});
    // A 600 px window shows about 25 rows of 24 px, so 60 leaves some room yet stays far below
    // 5000 lines.
    EXPECT_LT(w.model().layout().shaped_line_count(), 60u);
    // Scrolls 3000 rows of 24 px, or 72000 px, which relies on each line taking one row at this
    // width.
    ASSERT_TRUE(w.window->scroll("editor-scroll", {0, 24 * 3000}));
    w.window->draw();
    EditorLayout& lay = w.model().layout();
    // The counter includes the lines shaped for the first screen, hence twice the limit after a
    // jump past thousands of lines.
    EXPECT_LT(lay.shaped_line_count(), 120u);
    const size_t target = lay.line_start(3010) + 5;
    ASSERT_TRUE(w.window->click_at(w.point_of(target)));
    EXPECT_EQ(w.model().cursor(), target);
}

TEST(EditorWindow, HighlightedNoteScreenshot) {
    const std::string note =
        "# Ombrix 笔记\n"
        "\n"
        "## Links and tags\n"
        "See [[Project Plan]] and [the site](https://example.org) for more. #idea #项目\n"
        "\n"
        "A **bold** claim with `inline code` and a long paragraph that wraps around the edge of "
        "the editor so the soft wrap shows: 中文和 English "
        "混排的句子也会在合适的位置换行，不会把标点放在行首。\n"
        "\n"
        "```cpp\n"
        "int main() {\n"
        "    return 42; // the answer\n"
        "}\n"
        "```\n"
        "\n"
        "- [ ] write the editor\n"
        "- [x] draw the kit\n"
        "> a quote\n";
    EditorWindow w(note, {900, 640});
    const size_t at = note.find("Links");
    w.window->click_at(w.point_of(at));
    // The shift-click nine bytes further on selects "Links and", so the picture shows a selection
    // as well.
    w.window->click_at(w.point_of(at + 9), ui::MouseButton::Left, ui::Modifiers{.shift = true});
    // Search matches are set by hand, nine bytes for "soft wrap", and one of them is also made the
    // active match.
    w.model().match_ranges = {{note.find("soft wrap"), note.find("soft wrap") + 9}};
    w.model().active_match = w.model().match_ranges.front();
    // The fields were written directly on the model, so the view has to be told that it needs
    // painting again.
    w.editor.update(w.app(), [](MarkdownEditor&, ui::Context<MarkdownEditor>& cx) { cx.notify(); });
    w.window->draw();
    auto dir = std::filesystem::temp_directory_path() / "ombrix_editor_view";
    std::filesystem::create_directories(dir);
    auto path = dir / "highlighted_note.png";
    ASSERT_TRUE(w.window->save_png(path.string()));
    // The image is not compared with a stored one; the size just shows that more than an almost
    // empty picture was written.
    EXPECT_GT(std::filesystem::file_size(path), 10000u);
}

}  // namespace
}  // namespace ombrix::app::editor_window_test
