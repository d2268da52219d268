/*
 * Builds a demo window with a header, sidebar, striped list, drawn curves and status line around a
 * small text input. The input keeps UTF-8 text with byte offsets, while the input method talks in
 * UTF-16 offsets, so the methods that take or report ranges convert between the two. Painting the
 * input stores caret positions, which later tell the input method where a piece of text sits on
 * screen. Click handlers change the view's fields and call notify, and the next render reads those
 * fields again.
 */
#include "ombrix/ui/sample_view.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ombrix/ui/ui.hpp"

namespace ombrix::ui {

namespace {

constexpr std::uint32_t kBase = 0x1e1e2e, kMantle = 0x181825, kCrust = 0x11111b,
                        kSurface0 = 0x313244, kSurface1 = 0x45475a, kText = 0xcdd6f4,
                        kSubtext = 0xa6adc8, kBlue = 0x89b4fa, kMauve = 0xcba6f7, kGreen = 0xa6e3a1,
                        kPeach = 0xfab387;

// Returns the Div by value so that the caller can go on chaining, as the header does with
// on_click.
Div button(std::string id, std::string label) {
    return div()
        .id(std::move(id))
        .px(12)
        .py(4)
        .rounded(6)
        .bg(rgb(kSurface0))
        .text_color(rgb(kText))
        .text_sm()
        .cursor_pointer()
        .hover([](StyleBuilder& s) { s.bg(rgb(kSurface1)); })
        .child(std::move(label));
}

}  // namespace

// ---- SampleInput ----

void SampleInput::set_text(std::string text) {
    text_ = std::move(text);
    // The cursor is a byte offset into text_, so it has to move with the new text. The old marked
    // range is dropped for the same reason: it could point past the end of a shorter string.
    cursor_ = text_.size();
    marked_.reset();
}

// Turns a UTF-16 range into a byte range of text_. Without a range it falls back to the marked
// text, then to an empty range at the cursor, which is how an edit replaces the current
// composition or else inserts. In "文a" the range 1 to 2 gives bytes 3 to 4, as 文 is one UTF-16
// unit but three UTF-8 bytes.
std::pair<std::size_t, std::size_t> SampleInput::bytes(std::optional<Utf16Range> r) const {
    if (!r) {
        if (marked_) return *marked_;
        return {cursor_, cursor_};
    }
    std::size_t a = byte_offset_for_utf16(text_, r->start),
                b = byte_offset_for_utf16(text_, r->end);
    // Callers compute b - a in an unsigned type, so an end before the start would wrap to a huge
    // length. A reversed range becomes an empty one at a.
    return {a, std::max(a, b)};
}

std::optional<std::string> SampleInput::text_for_range(Utf16Range r, Utf16Range& adjusted, Window&,
                                                       Context<SampleInput>&) {
    auto [a, b] = bytes(r);
    // Reports the range that was really used, which differs from the request when bytes()
    // collapsed a reversed one.
    adjusted = {utf16_offset_for_byte(text_, a), utf16_offset_for_byte(text_, b)};
    return text_.substr(a, b - a);
}

// The input stores a cursor and no selection, so the reported range is empty, with both ends at
// the cursor.
std::optional<Utf16Selection> SampleInput::selected_text_range(Window&, Context<SampleInput>&) {
    std::size_t c = utf16_offset_for_byte(text_, cursor_);
    return Utf16Selection{{c, c}, false};
}

std::optional<Utf16Range> SampleInput::marked_text_range(Window&, Context<SampleInput>&) {
    if (!marked_) return std::nullopt;
    return Utf16Range{utf16_offset_for_byte(text_, marked_->first),
                      utf16_offset_for_byte(text_, marked_->second)};
}

void SampleInput::unmark_text(Window&, Context<SampleInput>& cx) {
    // Just the mark goes; the composed characters stay in text_ as ordinary text.
    marked_.reset();
    cx.notify();
}

// Inserts final text. With no range it replaces the marked text: if "abni" has bytes 2 to 4
// marked, committing "你" gives "ab你" with the cursor at byte 5 and no mark.
void SampleInput::replace_text_in_range(std::optional<Utf16Range> r, std::string_view text, Window&,
                                        Context<SampleInput>& cx) {
    auto [a, b] = bytes(r);
    text_.replace(a, b - a, text);
    cursor_ = a + text.size();
    marked_.reset();
    cx.notify();
}

// Handles one step of a composition: the new text replaces the previous marked text and becomes
// marked itself, so the next step without a range replaces it again.
void SampleInput::replace_and_mark_text_in_range(std::optional<Utf16Range> r, std::string_view text,
                                                 std::optional<Utf16Range> selected, Window&,
                                                 Context<SampleInput>& cx) {
    auto [a, b] = bytes(r);
    text_.replace(a, b - a, text);
    // Empty text ends the composition. An empty mark left here would still be reported by
    // marked_text_range, and bytes() would prefer it to the cursor.
    if (text.empty())
        marked_.reset();
    else
        marked_ = std::make_pair(a, a + text.size());
    // The selected range counts from the start of the inserted text, not of text_, so it is
    // converted within text and then moved by a. With a at 2, text "你好" and a selected end of 1,
    // the cursor lands at 2 + 3 = 5.
    cursor_ = a + (selected ? byte_offset_for_utf16(text, selected->end) : text.size());
    cx.notify();
}

// Answers from the geometry saved by the last paint, so there is no answer before the first one
// has been stored.
std::optional<Bounds> SampleInput::bounds_for_range(Utf16Range r, Bounds element, Window&,
                                                    Context<SampleInput>&) {
    if (caret_xs_.empty()) return std::nullopt;
    auto [a, b] = bytes(r);
    // The text may have grown since that paint, so byte offsets are limited to the last saved
    // caret position.
    a = std::min(a, caret_xs_.size() - 1);
    b = std::min(b, caret_xs_.size() - 1);
    // The saved x positions count from the start of the line, hence the added text_x_. The height
    // of 20 matches the line height used in render, and an empty range gives a box of zero width
    // at the caret.
    return Bounds{{element.left() + text_x_ + caret_xs_[a], element.top() + text_y_},
                  {caret_xs_[b] - caret_xs_[a], 20}};
}

AnyElement SampleInput::render(Window& window, Context<SampleInput>& cx) {
    bool focused = focus_.is_focused(window);
    auto entity = cx.entity();
    // The canvas callback runs later, at paint time, so it gets copies of the text, cursor and
    // mark that belong together from this render.
    std::string text = text_;
    std::size_t cursor = cursor_;
    auto marked = marked_;
    auto painted = canvas([entity, text, cursor, marked, focused](Bounds bounds, Window& w) {
        TextSystem& ts = w.text_system();
        Font font{kDefaultFontFamily, {}, false};
        std::vector<TextRun> runs;
        Rgba color = rgb(kText);
        // The check keeps the last run's length, text.size() minus the end of the mark, from
        // wrapping below zero. The run lengths are in bytes and add up to the whole text: 8 bytes
        // with 2 to 5 marked give runs of 2, 3 and 3, the middle one underlined.
        if (marked && marked->second <= text.size()) {
            runs.push_back({marked->first, font, color, {}, {}, false});
            runs.push_back({marked->second - marked->first,
                            font,
                            color,
                            {},
                            UnderlineStyle{color, 1.5f, false},
                            false});
            runs.push_back({text.size() - marked->second, font, color, {}, {}, false});
        } else {
            runs.push_back({text.size(), font, color, {}, {}, false});
        }
        ShapedLine line = ts.shape_line(text, font, 14, runs);
        float lh = 20;
        // Centres the line in the canvas: a height of 30 leaves 5 above and 5 below the 20 of the
        // line.
        float y = bounds.top() + (bounds.size.height - lh) / 2;
        // The hint is shaped as a line of its own. The caret below still takes its position from
        // the empty text line, so it stands at the start and not after the hint.
        if (text.empty()) {
            std::string_view hint_text = "Type here… 输入文字";
            ShapedLine hint = ts.shape_line(
                hint_text, font, 14,
                std::vector<TextRun>{{hint_text.size(), font, rgb(kSubtext), {}, {}, false}});
            w.paint_text(hint, {bounds.left(), y}, lh);
        }
        w.paint_text(line, {bounds.left(), y}, lh);
        if (focused) {
            float x = bounds.left() + line.x_for_index(cursor);
            w.paint_quad({{{x, y + 2}, {2, lh - 4}}, {}, rgb(kBlue), {}, {}});
        }
        // Remember the geometry for the input method's candidate window.
        std::vector<float> xs(text.size() + 1);
        // One entry for each byte offset, the end included, which is why the vector has one more
        // element than the text has bytes. bounds_for_range can then index it directly with byte
        // offsets.
        for (std::size_t i = 0; i <= text.size(); ++i) xs[i] = line.x_for_index(i);
        float tx = bounds.left(), ty = y;
        // The write to the entity waits until this paint is done. It doesn't call notify, because
        // that would ask for another render, whose paint would store the geometry and notify
        // again.
        w.app().defer([entity, xs = std::move(xs), tx, ty](App& app) {
            entity.update(app, [&](SampleInput& s, Context<SampleInput>&) {
                s.caret_xs_ = xs;
                s.text_x_ = tx;
                s.text_y_ = ty;
            });
        });
        // The handler gets zero bounds because text_x_ and text_y_ already hold the painted
        // position; bounds_for_range adds the element's origin to them, so a real origin would
        // count twice.
        w.handle_input(
            entity.read(w.app()).focus_handle(),
            std::make_shared<ElementInputHandler<SampleInput>>(entity, Bounds{{0, 0}, {0, 0}}));
    });
    (void)window;
    return div()
        .id("sample-input")
        .key_context("SampleInput")
        .track_focus(focus_)
        .h(32)
        .px(10)
        .flex()
        .items_center()
        .rounded(6)
        .border_1()
        .border_color(rgb(focused ? kBlue : kSurface1))
        .bg(rgb(kCrust))
        .cursor(CursorStyle::IBeam)
        .on_action<sample::Backspace>(cx.listener(
            [](SampleInput& s, const sample::Backspace&, Window&, Context<SampleInput>& c) {
                // At the start there is nothing to delete, and cursor_ - 1 would wrap.
                if (s.cursor_ == 0) return;
                std::size_t start = s.cursor_ - 1;
                // Steps back over UTF-8 continuation bytes, which have the form 10xxxxxx, so that
                // a character is never cut in half. In "a文" with the cursor at 4, start goes from
                // 3 to 1 and three bytes are erased. It removes one code point, so an emoji made
                // of several takes several presses.
                while (start > 0 && (static_cast<unsigned char>(s.text_[start]) & 0xc0) == 0x80)
                    --start;
                s.text_.erase(start, s.cursor_ - start);
                s.cursor_ = start;
                c.notify();
            }))
        .on_action<sample::SelectAll>(cx.listener(
            [](SampleInput& s, const sample::SelectAll&, Window&, Context<SampleInput>& c) {
                s.cursor_ = s.text_.size();
                c.notify();
            }))
        .child(std::move(painted).flex_1().h_full());
}

// ---- SampleView ----

SampleView::SampleView(Context<SampleView>& cx)
    : input(cx.app().make<SampleInput>(
          [](Context<SampleInput>& c) { return SampleInput(c.focus_handle()); })) {}

// Rebuilds the whole element tree from the current fields; only the input is an entity of its own,
// with its own state and render.
AnyElement SampleView::render(Window&, Context<SampleView>& cx) {
    auto header =
        div()
            .id("header")
            .flex_row()
            .items_center()
            .h(44)
            .px(16)
            .gap(8)
            .bg(rgb(kMantle))
            .border_b_1()
            .border_color(rgb(kSurface0))
            .child(div().size(14).rounded_full().bg(rgb(kMauve)))
            .child(div()
                       .id("title")
                       .text_color(rgb(kText))
                       .font_weight(FontWeight::BOLD)
                       .child("Ombrix UI kit"))
            .child(div().text_color(rgb(kSubtext)).text_sm().child("示例视图 · sample view"))
            .child(div()
                       .ml_auto()
                       .flex_row()
                       .gap(8)
                       .child(button("new-btn", "New")
                                  .on_click(cx.listener([](SampleView& v, const ClickEvent&,
                                                           Window&, Context<SampleView>& c) {
                                      // The count is shown in the status line, which changes only
                                      // through the render that notify asks for.
                                      ++v.clicks;
                                      c.notify();
                                  })))
                       .child(button("open-btn", "Open")));

    std::vector<AnyElement> items;
    const char* names[] = {"Inbox",      "Daily notes", "Projects",  "Reading list",
                           "图片与附件", "Archive",     "Templates", "Trash"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        // The highlighted entry is fixed at index 2, "Projects"; no field stands behind it.
        bool active = i == 2;
        items.push_back(div()
                            .id(fmt::format("sidebar-item-{}", i))
                            .flex_row()
                            .items_center()
                            .gap(8)
                            .px(12)
                            .py(6)
                            .rounded(6)
                            .when(active, [](Div d) { return std::move(d).bg(rgb(kSurface0)); })
                            .hover([](StyleBuilder& s) { s.bg(rgb(kSurface1)); })
                            .child(div().size(8).rounded(2).bg(rgb(i % 2 ? kGreen : kPeach)))
                            .child(div().text_sm().truncate().child(names[i])));
    }
    auto sidebar = div()
                       .id("sidebar")
                       .flex_col()
                       .w(220)
                       .h_full()
                       .p(8)
                       .gap(2)
                       .bg(rgb(kMantle))
                       .border_r_1()
                       .border_color(rgb(kSurface0))
                       .text_color(rgb(kText))
                       .children(std::move(items));

    std::size_t selected = selected_row;
    // The row click handlers hold a weak handle, so the closures in the element tree don't keep
    // the view alive. The selected index is copied, and a click reaches the rows through a new
    // render.
    auto weak = cx.weak_entity();
    auto list =
        uniform_list(
            "rows", kRows,
            [selected, weak](std::size_t first, std::size_t last, Window&, App&) {
                std::vector<AnyElement> rows;
                // Builds just the rows from first up to but not including last, as the list asks
                // for them. Ids, stripes and labels use the absolute index, so a row keeps its
                // identity and colour while the list scrolls. The rows share one height of 28, as
                // a uniform list needs.
                for (std::size_t i = first; i < last; ++i) {
                    rows.push_back(
                        div()
                            .id(fmt::format("row-{}", i))
                            .flex_row()
                            .items_center()
                            .gap(12)
                            .h(28)
                            .px(12)
                            .bg(rgb(i == selected ? kSurface1 : (i % 2 ? kBase : kMantle)))
                            .child(div()
                                       .w(56)
                                       .text_color(rgb(kSubtext))
                                       .text_xs()
                                       .child(fmt::format("#{}", i)))
                            .child(div().flex_1().truncate().text_sm().child(
                                fmt::format("Note {} — 笔记 {} with some text to lay out", i, i)))
                            .on_click([weak, i](const ClickEvent&, Window&, App& app) {
                                weak.update(app, [&](SampleView& v, Context<SampleView>& c) {
                                    v.selected_row = i;
                                    c.notify();
                                });
                            }));
                }
                return rows;
            })
            .track_scroll(list_scroll)
            .flex_1()
            .w_full()
            .text_color(rgb(kText));

    float phase = curve_phase;
    auto curves =
        canvas([phase](Bounds b, Window& w) {
            for (int k = 0; k < 5; ++k) {
                // The curves start 22 apart, at 20, 42, 64, 86 and 108 below the top. phase moves
                // only the first control point, so the curves bend while their ends stay put.
                float y0 = b.top() + 20 + static_cast<float>(k) * 22;
                Path p = Path::stroke(2);
                p.move_to({b.left() + 16, y0});
                p.cubic_bezier_to({b.left() + b.size.width * 0.3f, y0 - 60 + phase},
                                  {b.left() + b.size.width * 0.6f, y0 + 80},
                                  {b.right() - 16, y0 + 10});
                // Holds one colour for each pass; a higher loop limit needs more entries here, or
                // colors[k] reads past the end.
                std::uint32_t colors[] = {kBlue, kMauve, kGreen, kPeach, kText};
                w.paint_path(p, rgb(colors[k]));
            }
            Path dot = Path::fill();
            // Two cubic curves make a near circle of radius 12. The control points sit 16 to the
            // side because a cubic reaches three quarters of that distance at its middle, and 16 *
            // 0.75 = 12.
            float cx0 = b.right() - 40, cy0 = b.top() + 30;
            dot.move_to({cx0, cy0 - 12})
                .cubic_bezier_to({cx0 + 16, cy0 - 12}, {cx0 + 16, cy0 + 12}, {cx0, cy0 + 12})
                .cubic_bezier_to({cx0 - 16, cy0 + 12}, {cx0 - 16, cy0 - 12}, {cx0, cy0 - 12})
                .close();
            w.paint_path(dot, rgb(kMauve));
        })
            .h(140)
            .w_full();

    // The zero minimum sizes let these flex items shrink below the size of their content. Without
    // them long rows or a tall list could push the column past the window instead of being cut or
    // scrolled.
    auto main =
        div()
            .id("main")
            .flex_col()
            .flex_1()
            .h_full()
            .min_w(0)
            .p(12)
            .gap(10)
            .bg(rgb(kBase))
            .child(input)
            .child(div()
                       .id("list-frame")
                       .flex_1()
                       .min_h(0)
                       .flex_col()
                       .rounded(8)
                       .overflow_hidden()
                       .border_1()
                       .border_color(rgb(kSurface0))
                       .child(std::move(list)))
            .child(
                div().id("curves").shadow_md().rounded(8).bg(rgb(kCrust)).child(std::move(curves)));

    return div()
        .id("sample-root")
        .size_full()
        .flex_col()
        .bg(rgb(kMantle))
        .text_color(rgb(kText))
        .child(std::move(header))
        .child(div()
                   .id("body")
                   .flex_row()
                   .flex_1()
                   .w_full()
                   .min_h(0)
                   .child(std::move(sidebar))
                   .child(std::move(main)))
        .child(div()
                   .id("status")
                   .h(24)
                   .px(12)
                   .flex_row()
                   .items_center()
                   .text_xs()
                   .text_color(rgb(kSubtext))
                   .bg(rgb(kCrust))
                   .child(fmt::format("{} rows · selected {} · clicks {}", kRows, selected_row,
                                      clicks)));
}

// The view is built inside make's callback because its constructor needs the context to create the
// child input.
Entity<SampleView> make_sample_view(App& app) {
    return app.make<SampleView>([](Context<SampleView>& cx) { return SampleView(cx); });
}

// Both bindings are limited to the "SampleInput" key context, the name render sets on the input.
// The two strings must stay equal or the keys stop reaching it.
void bind_sample_keys(App& app) {
    app.register_action<sample::Backspace>();
    app.register_action<sample::SelectAll>();
    (void)app.bind_keys({KeyBinding("backspace", sample::Backspace{}, "SampleInput"),
                         KeyBinding("cmd-a", sample::SelectAll{}, "SampleInput")});
}

}  // namespace ombrix::ui
