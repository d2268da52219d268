// Text shaping, wrapping, text elements and the input-method bridge.

#include <gtest/gtest.h>

#include <QtGui/QFontDatabase>

#include <memory>
#include <string>
#include <vector>

#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/test_window.hpp"
#include "ombrix/ui/ui.hpp"

namespace text_test {

using namespace ombrix::ui;

namespace {

std::vector<std::size_t> char_boundaries(const std::string& s) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || (static_cast<unsigned char>(s[i]) & 0xc0) != 0x80) out.push_back(i);
    return out;
}

// The next free slot of the process's font database.
int next_font_slot() {
    int id = QFontDatabase::addApplicationFont(OMBRIX_SOURCE_DIR "/assets/fonts/DejaVuSans.ttf");
    QFontDatabase::removeApplicationFont(id);
    return id;
}

}  // namespace

// Each App loads the bundled fonts; the font database is the process's and
// never lets go of them, so a second App must not add them again.
TEST(TextSystem, BundledFontsAreAddedOncePerProcess) {
    App first({.manual_clock = true});
    int before = next_font_slot();
    ASSERT_GE(before, 0);
    for (int i = 0; i < 3; ++i) {
        App again({.manual_clock = true});
        auto loaded = again.text_system().load_fonts_from(OMBRIX_SOURCE_DIR "/assets/fonts");
        ASSERT_TRUE(loaded);
        EXPECT_EQ(*loaded, 6);
    }
    EXPECT_EQ(next_font_slot(), before);
}

TEST(TextSystem, RoundTripsBetweenXAndByteIndexOnMixedText) {
    App app({.manual_clock = true});
    TextSystem& ts = app.text_system();
    ASSERT_TRUE(ts.has_family("DejaVu Sans"));
    ASSERT_TRUE(ts.has_family("WenQuanYi Micro Hei"));
    std::string text = "Hello 世界, Ombrix 笔记 test 😀!";
    ShapedLine line = ts.shape_line(text, Font{}, 16);
    EXPECT_EQ(line.len(), text.size());
    EXPECT_GT(line.width(), 200);

    float prev = -1;
    for (std::size_t b : char_boundaries(text)) {
        float x = line.x_for_index(b);
        EXPECT_GT(x, prev) << "byte " << b;
        prev = x;
        EXPECT_EQ(line.index_for_x(x), b) << "byte " << b;
        EXPECT_EQ(line.index_for_x(x + 0.4f), b) << "byte " << b;  // closest boundary
    }
    EXPECT_EQ(line.x_for_index(text.size()), line.width());
    // A byte inside a character snaps back to its start.
    std::size_t shi = text.find("世");
    EXPECT_EQ(line.x_for_index(shi + 1), line.x_for_index(shi));
    // Points outside the line clamp to its ends.
    EXPECT_EQ(line.index_for_x(-10), 0u);
    EXPECT_EQ(line.index_for_x(1e6f), text.size());
    // Ideographs are about one em wide in the CJK font.
    float w = line.x_for_index(shi + 3) - line.x_for_index(shi);
    EXPECT_NEAR(w, 16, 1.5);
    EXPECT_EQ(line.index_at_x(line.x_for_index(shi) + w / 2), shi);
}

TEST(TextSystem, SameTextGivesTheSameShapeAndRunsChangeIt) {
    App app({.manual_clock = true});
    TextSystem& ts = app.text_system();
    ShapedLine a = ts.shape_line("cached line", Font{}, 14);
    ShapedLine b = ts.shape_line("cached line", Font{}, 14);
    EXPECT_EQ(a, b);
    std::vector<TextRun> bold{
        {6, Font{kDefaultFontFamily, {FontWeight::BOLD}, false}, black(), {}, {}, false},
        {5, Font{}, black(), {}, {}, false}};
    ShapedLine c = ts.shape_line("cached line", Font{}, 14, bold);
    EXPECT_FALSE(a == c);
    EXPECT_GT(c.width(), a.width());
}

TEST(TextSystem, WrapsIntoRowsThatCoverTheLine) {
    App app({.manual_clock = true});
    TextSystem& ts = app.text_system();
    std::string text =
        "The quick brown fox jumps over the lazy dog 然后中文也可以在任意两个字之间换行。";
    auto rows = ts.wrap_line(text, Font{}, 16, {}, 150);
    ASSERT_GT(rows.size(), 3u);
    EXPECT_EQ(rows.front().start, 0u);
    EXPECT_EQ(rows.back().end, text.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(rows[i].start, rows[i - 1].end);
        }
        ShapedLine row = ts.shape_line(
            std::string_view(text).substr(rows[i].start, rows[i].end - rows[i].start), Font{}, 16);
        // Trailing spaces may hang past the edge; the ink fits.
        std::string_view r(row.text());
        while (!r.empty() && r.back() == ' ') r.remove_suffix(1);
        EXPECT_LE(row.x_for_index(r.size()), 150.5f) << row.text();
    }
    // Spaces stay at the end of the row they follow: rows start with a word.
    EXPECT_NE(text[rows[1].start], ' ');
    EXPECT_LT(ts.min_content_width("supercalifragilistic word", Font{}, 16),
              ts.shape_line("supercalifragilistic word", Font{}, 16).width());
}

// A long text keeps its whole layout across frames: laid out again with
// the same fonts, colours and width it is the same layout; anything that
// changes how it looks gives another. Its rows are those of its lines.
TEST(TextSystem, ALongTextKeepsItsLayoutUntilSomethingChanges) {
    App app({.manual_clock = true});
    TextSystem& ts = app.text_system();
    std::string text;
    for (int i = 0; i < 200; ++i) text += "Line " + std::to_string(i) + " of a long paragraph\n";
    text += "last";
    const std::vector<TextRun> runs{{text.size(), Font{}, black(), {}, {}, false}};
    auto a = ts.layout_text(text, Font{}, 14, runs, 120.0f);
    ts.finish_frame();
    EXPECT_EQ(ts.layout_text(text, Font{}, 14, runs, 120.0f), a);

    // Rows: each line wrapped to the width, in order, offsets into the text.
    std::size_t line_start = 0, row = 0;
    for (int line = 0; line <= 200; ++line) {
        std::size_t end = text.find('\n', line_start);
        if (end == std::string::npos) end = text.size();
        std::string_view piece(text.data() + line_start, end - line_start);
        for (const WrapRow& w : ts.wrap_line(piece, Font{}, 14, runs, 120.0f)) {
            ASSERT_LT(row, a->rows.size());
            EXPECT_EQ(a->rows[row].start, line_start + w.start);
            EXPECT_EQ(a->rows[row].shaped.text(), piece.substr(w.start, w.end - w.start));
            ++row;
        }
        line_start = end + 1;
    }
    EXPECT_EQ(row, a->rows.size());
    EXPECT_GT(a->widest, 0.0f);

    std::vector<TextRun> red = runs;
    red[0].color = rgb(0xff0000);
    std::string other = text;
    other.back() = 'T';
    EXPECT_NE(ts.layout_text(text, Font{}, 14, runs, 121.0f), a);
    EXPECT_NE(ts.layout_text(text, Font{}, 14, runs, std::nullopt), a);
    EXPECT_NE(ts.layout_text(text, Font{}, 15, runs, 120.0f), a);
    EXPECT_NE(ts.layout_text(text, Font{}, 14, red, 120.0f), a);
    EXPECT_NE(ts.layout_text(other, Font{}, 14, runs, 120.0f), a);
    EXPECT_EQ(ts.layout_text(text, Font{}, 14, runs, std::nullopt)->rows.size(), 201u);

    // Unused for long enough, it goes.
    for (int i = 0; i < 200; ++i) ts.finish_frame();
    EXPECT_NE(ts.layout_text(text, Font{}, 14, runs, 120.0f), a);
}

// Shapes past the limit go least recently used first, never those the last
// frame used; shapes unused for long go a few hundred a frame, so a view
// that left thousands behind does not free them all in one frame.
TEST(TextSystem, OldShapesGoLeastRecentlyUsedFirstAndAFewAtATime) {
    App app({.manual_clock = true});
    TextSystem& ts = app.text_system();
    auto shape = [&](int i) { return ts.shape_line("line " + std::to_string(i), Font{}, 14); };
    constexpr int kLimit = 8192;
    std::vector<ShapedLine> kept;
    for (int i = 0; i < kLimit + 100; ++i) kept.push_back(shape(i));
    ts.finish_frame();
    // All were used by the frame that just ended.
    EXPECT_EQ(ts.cached_lines(), static_cast<std::size_t>(kLimit + 100));

    // Lines 0..99 are used again and 100 new ones come: the least recently
    // used (from line 100 on) go, down to the limit.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(shape(i), kept[i]);
    for (int i = 0; i < 100; ++i) shape(kLimit + 100 + i);
    ts.finish_frame();
    ts.finish_frame();
    EXPECT_EQ(ts.cached_lines(), static_cast<std::size_t>(kLimit));
    EXPECT_EQ(shape(0), kept[0]);
    EXPECT_EQ(shape(kLimit + 99), kept[kLimit + 99]);
    EXPECT_NE(shape(100), kept[100]);

    // Unused since: after 120 frames they go, a bounded number a frame,
    // until none is left.
    for (int f = 0; f < 120; ++f) ts.finish_frame();
    const std::size_t before = ts.cached_lines();
    ts.finish_frame();
    const std::size_t after = ts.cached_lines();
    EXPECT_LT(after, before);
    EXPECT_GT(after, before / 2);
    for (int f = 0; f < 100 && ts.cached_lines() > 0; ++f) ts.finish_frame();
    EXPECT_EQ(ts.cached_lines(), 0u);
}

namespace {

struct Paragraph {
    std::string text;
    float width;
    bool nowrap = false;
    AnyElement render(Window&, Context<Paragraph>&) {
        return div().size_full().items_start().child(
            div()
                .id("p")
                .w(width)
                .text_size(16)
                .line_height(20)
                .when(nowrap, [](Div d) { return std::move(d).truncate(); })
                .child(styled_text(text, {{0,
                                           5,
                                           {.color = rgb(0xff0000),
                                            .font_weight = FontWeight{FontWeight::BOLD}}}})));
    }
};

}  // namespace

TEST(TextElement, WrapsToItsWidthOrTruncates) {
    App app({.manual_clock = true});
    auto p = app.make_value(
        Paragraph{"Hello wrapped world of text that needs several lines 中文换行测试", 120});
    TestWindow w(app, p, {400, 300});
    auto rec = w.find("p");
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->bounds.size.width, 120);
    EXPECT_GE(rec->bounds.size.height, 80);  // four or more rows of 20 px
    EXPECT_EQ(static_cast<int>(rec->bounds.size.height) % 20, 0);

    p.update(app, [](Paragraph& para, Context<Paragraph>& cx) {
        para.nowrap = true;
        cx.notify();
    });
    rec = w.find("p");
    EXPECT_EQ(rec->bounds.size.height, 20);
    // The painted line ends in an ellipsis and fits.
    bool found = false;
    for (const auto& op : w.window().scene().ops()) {
        if (auto* t = std::get_if<PaintText>(&op.primitive)) {
            found = true;
            EXPECT_TRUE(t->line.text().ends_with("…")) << t->line.text();
            EXPECT_LE(t->line.width(), 120.5f);
        }
    }
    EXPECT_TRUE(found);
}

TEST(TextElement, TruncatedTextKeepsWholeCharactersAndFits) {
    struct Case {
        const char* name;
        std::string text;
        float width;
    } cases[] = {
        {"chinese", "二零二六年第一季度产品路线图与里程碑评审会议纪要", 130},
        {"latin after chinese", "资料/Quarterly planning notes for the whole team", 150},
        {"emoji with its variation selector",
         "🖼️🖼️🖼️🖼️🖼️🖼️🖼️🖼️🖼️🖼️🖼️🖼️🖼"
         "️🖼️🖼️🖼️",
         70},
        {"accents", "cafe\xcc\x81 cafe\xcc\x81 cafe\xcc\x81 cafe\xcc\x81 cafe\xcc\x81", 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app({.manual_clock = true});
        auto p = app.make_value(Paragraph{c.text, c.width, true});
        TestWindow w(app, p, {400, 300});
        int painted = 0;
        for (const auto& op : w.window().scene().ops()) {
            auto* t = std::get_if<PaintText>(&op.primitive);
            if (!t) continue;
            ++painted;
            const std::string& shown = t->line.text();
            ASSERT_TRUE(shown.ends_with("…")) << shown;
            std::string kept = shown.substr(0, shown.size() - std::string_view("…").size());
            EXPECT_FALSE(kept.empty());
            EXPECT_TRUE(c.text.starts_with(kept)) << shown;
            // The cut falls between two characters as the eye sees them.
            EXPECT_EQ(ombrix::core::prev_grapheme_boundary(
                          c.text, ombrix::core::next_grapheme_boundary(c.text, kept.size())),
                      kept.size())
                << shown;
            EXPECT_LE(t->line.width(), c.width + 0.5f);
        }
        EXPECT_EQ(painted, 1);
    }
}

namespace {

// A bare input handler recording the protocol calls.
struct Recorder : InputHandler {
    std::string text;
    std::optional<std::pair<std::size_t, std::size_t>> marked;
    std::size_t cursor = 0;
    std::vector<std::string> calls;

    std::pair<std::size_t, std::size_t> bytes(std::optional<Utf16Range> r) const {
        if (!r) return marked ? *marked : std::make_pair(cursor, cursor);
        return {byte_offset_for_utf16(text, r->start), byte_offset_for_utf16(text, r->end)};
    }
    std::optional<std::string> text_for_range(Utf16Range r, Utf16Range& adj, Window&,
                                              App&) override {
        auto [a, b] = bytes(r);
        adj = {utf16_offset_for_byte(text, a), utf16_offset_for_byte(text, b)};
        return text.substr(a, b - a);
    }
    std::optional<Utf16Selection> selected_text_range(Window&, App&) override {
        auto c = utf16_offset_for_byte(text, cursor);
        return Utf16Selection{{c, c}, false};
    }
    std::optional<Utf16Range> marked_text_range(Window&, App&) override {
        if (!marked) return std::nullopt;
        return Utf16Range{utf16_offset_for_byte(text, marked->first),
                          utf16_offset_for_byte(text, marked->second)};
    }
    void unmark_text(Window&, App&) override { marked.reset(); }
    void replace_text_in_range(std::optional<Utf16Range> r, std::string_view t, Window&,
                               App&) override {
        calls.push_back("replace " + std::string(t));
        auto [a, b] = bytes(r);
        text.replace(a, b - a, t);
        cursor = a + t.size();
        marked.reset();
    }
    void replace_and_mark_text_in_range(std::optional<Utf16Range> r, std::string_view t,
                                        std::optional<Utf16Range> sel, Window&, App&) override {
        calls.push_back("mark " + std::string(t));
        auto [a, b] = bytes(r);
        text.replace(a, b - a, t);
        marked = t.empty() ? std::nullopt : std::optional(std::make_pair(a, a + t.size()));
        cursor = a + (sel ? byte_offset_for_utf16(t, sel->end) : t.size());
    }
    std::optional<Bounds> bounds_for_range(Utf16Range, Window&, App&) override {
        return Bounds{{10 + static_cast<float>(cursor), 5}, {1, 20}};
    }
};

struct Field {
    FocusHandle focus;
    std::shared_ptr<Recorder> handler;
    AnyElement render(Window&, Context<Field>&) {
        return div().size_full().child(div().id("field").size(100).track_focus(focus).child(
            canvas([f = focus, h = handler](Bounds, Window& w) {
                w.handle_input(f, h);
            }).size_full()));
    }
};

}  // namespace

TEST(InputMethod, CompositionIsMarkedThenCommitted) {
    App app({.manual_clock = true});
    auto recorder = std::make_shared<Recorder>();
    auto field = app.make<Field>([&](Context<Field>& cx) {
        return Field{cx.focus_handle(), recorder};
    });
    TestWindow w(app, field, {200, 200});
    // Nothing focused: input has nowhere to go.
    EXPECT_FALSE(w.ime_preedit("x"));
    w.click("field");
    w.type_text("ab");
    EXPECT_EQ(recorder->text, "ab");

    // Three kana with the caret after the second.
    ASSERT_TRUE(w.ime_preedit("あいう", 2));
    EXPECT_EQ(recorder->text, "abあいう");
    ASSERT_TRUE(recorder->marked);
    EXPECT_EQ(*recorder->marked, (std::pair<std::size_t, std::size_t>{2, 11}));
    EXPECT_EQ(recorder->cursor, 8u);
    EXPECT_EQ(w.window().ime_cursor_bounds()->origin.x, 18);

    // The composition moves on, then the input method commits Chinese.
    w.ime_preedit("ni'hao");
    EXPECT_EQ(recorder->text, "abni'hao");
    w.ime_commit("你好");
    EXPECT_EQ(recorder->text, "ab你好");
    EXPECT_FALSE(recorder->marked);
    EXPECT_EQ(recorder->cursor, recorder->text.size());

    // A cancelled composition leaves no text behind.
    w.ime_preedit("zh");
    w.ime(ImeEvent{});
    EXPECT_EQ(recorder->text, "ab你好");
    EXPECT_FALSE(recorder->marked);

    // Keys with Ctrl never type.
    w.type_keys("ctrl-x");
    EXPECT_EQ(recorder->text, "ab你好");
}

TEST(InputMethod, Utf16Conversions) {
    std::string s = "a中😀b";
    EXPECT_EQ(utf16_offset_for_byte(s, 0), 0u);
    EXPECT_EQ(utf16_offset_for_byte(s, 2), 1u);  // inside 中: only the chars before
    EXPECT_EQ(utf16_offset_for_byte(s, 4), 2u);
    EXPECT_EQ(utf16_offset_for_byte(s, 8), 4u);
    EXPECT_EQ(byte_offset_for_utf16(s, 3), 8u);  // inside the surrogate pair: after the emoji
    EXPECT_EQ(byte_offset_for_utf16(s, 99), s.size());
    EXPECT_EQ(byte_offset_for_utf16("", 3), 0u);
}
}  // namespace text_test
