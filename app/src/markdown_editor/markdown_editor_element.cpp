// The editor element: layout size, the lines on screen with their
// decorations, painting and the frame's record in the editor.
#include "markdown_editor/markdown_editor_element.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "markdown_editor/editor_input_handler.hpp"
#include "markdown_editor/kit_line_shaper.hpp"
#include "markdown_editor/text_boundaries.hpp"
#include "markdown_editor/view_editor_context.hpp"
#include "ombrix/ui/window.hpp"
#include "theme/theme_palette.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

namespace {

using EditorCx = ui::Context<MarkdownEditor>;

constexpr float kMinWrapWidth = 120;
constexpr float kDefaultWrapWidth = 720;
constexpr float kMultiLineMinHeight = 520;
constexpr float kLabelSize = 12;
// Rows prepared above and below the visible ones; paint() still skips those outside the mask.
constexpr size_t kRowMargin = 6;
constexpr size_t kKeepShapedLines = 400;  // beyond the screen, when trimming

ui::Rgba opaque(uint32_t rgb) {
    return ui::rgb(rgb);
}
ui::Rgba tint(uint32_t rgba) {
    return ui::rgba(rgba);
}

ThemePalette editor_palette(bool light) {
    return ThemePalette::for_theme(light ? "catppuccin-latte" : "catppuccin-mocha", light);
}

// Points the layout at a shaper for this frame's font and the wrap width
// of an element `width` wide (unknown before the first paint).
void configure_layout(MarkdownEditor& e, ui::TextSystem& ts, const ui::Font& font, float font_size,
                      std::optional<float> width) {
    float wrap = 0;
    if (!e.single_line) {
        // Room left for text: an element 800 wide with the default gutter of 48 and padding of 16
        // wraps at 720.
        wrap = width ? *width - e.gutter_width - 2 * e.padding_x : kDefaultWrapWidth;
        wrap = std::max(wrap, kMinWrapWidth);
    }
    KitShaperKey key{font.family, font.weight.value, font.italic,
                     font_size,   e.light_theme,     e.masked};
    EditorLayout& lay = e.layout();
    std::shared_ptr<LineShaper> shaper = lay.shaper();
    auto kit = std::dynamic_pointer_cast<KitLineShaper>(shaper);
    // The layout's shaper is kept while its key and text system are still the same; a change of
    // font, size, theme or masking makes a new one.
    if (!kit || !(kit->key() == key) || &kit->text_system() != &ts) {
        shaper = std::make_shared<KitLineShaper>(ts, key);
    }
    // The flag works once: set_font_size() raises it, and it is cleared here as soon as the shapes
    // are dropped.
    if (e.line_shapes_stale) {
        lay.drop_shapes();
        e.line_shapes_stale = false;
    }
    lay.configure(e.content(), std::move(shaper), LayoutMetrics{wrap, font_size, e.light_theme});
}

float x_at(const VisualLineInfo& row, size_t column) {
    if (!row.shaped) return 0;
    return row.shaped->x_for_index(std::min(column, row.end - row.start));
}

// Turns a text offset into a column of the row without going below zero: with a row at 10 of
// length 5, offset 7 gives 0, 12 gives 2 and 40 gives 5.
size_t clamp_to_row(size_t offset, size_t row_begin, size_t row_len) {
    return std::min(offset - std::min(offset, row_begin), row_len);
}

}  // namespace

// Asks for a height before the new width is known, using the width of the last painted frame. The
// row count is kept in estimated_rows_ so that paint() can tell whether prepaint(), with the real
// bounds, came to another one.
ui::LayoutId MarkdownEditorElement::request_layout(ui::Window& window) {
    const ui::TextStyle& ts = window.text_style();
    font_ = ui::Font{ts.font_family, ts.font_weight, ts.italic};
    font_size_ = ts.font_size;
    float height = 0;
    editor_.update(window.app(), [&](MarkdownEditor& e, EditorCx&) {
        std::optional<float> width;
        if (e.last_bounds) width = e.last_bounds->width;
        configure_layout(e, window.text_system(), font_, font_size_, width);
        const size_t rows = e.single_line ? 1 : std::max<size_t>(1, e.layout().total_rows());
        estimated_rows_ = rows;
        height = 2 * e.padding_y + e.line_height * static_cast<float>(rows);
        // Ten rows at the default sizes need 2 * 16 + 24 * 10 = 272, which is raised to 520 here;
        // an editor with submit_on_enter stays as tall as its text.
        if (!e.single_line && !e.submit_on_enter) height = std::max(height, kMultiLineMinHeight);
    });
    ui::Style style;
    style.width = ui::relative(1);
    style.height = ui::px(height);
    style.flex_shrink = 0;
    return window.request_layout(style, {});
}

// Lays out the lines near the visible area and turns their decorations into rectangles for
// paint(). Nothing is drawn here, and state_ starts empty each time, so no rectangle of the last
// frame is carried over.
void MarkdownEditorElement::prepaint(ui::Bounds bounds, ui::Window& window) {
    state_ = {};
    state_.estimated_rows = estimated_rows_;
    const ui::Bounds mask = window.content_mask();
    ui::TextSystem& text_system = window.text_system();
    editor_.update(window.app(), [&](MarkdownEditor& e, EditorCx&) {
        configure_layout(e, text_system, font_, font_size_, bounds.size.width);
        EditorLayout& lay = e.layout();
        const std::string& text = e.content();
        const ThemePalette pal = editor_palette(e.light_theme);
        const ThemeRoles roles = theme_roles(pal);
        // Used as a divisor below, so a line height of zero must not get through.
        const float lh = std::max(e.line_height, 1.0f);
        const float x0 = bounds.origin.x + e.gutter_width + e.padding_x;
        const float y0 = bounds.origin.y + e.padding_y;
        const size_t cursor = e.cursor();
        const size_t sel_start = snap_offset(text, e.selected_range.start);
        const size_t sel_end = std::max(sel_start, snap_offset(text, e.selected_range.end));

        const float top_rows = std::max(mask.top() - y0, 0.0f) / lh;
        const float bottom_rows = std::max(mask.bottom() - y0, 0.0f) / lh;
        // With the text starting at 100, the mask at 1000 and rows of 24, 37.5 rows lie above, so
        // row 37 is the first visible one and 31 the first prepared.
        const auto first_visible = static_cast<size_t>(std::floor(top_rows));
        const auto last_visible = static_cast<size_t>(std::ceil(bottom_rows));
        const size_t first = first_visible > kRowMargin ? first_visible - kRowMargin : 0;
        const size_t last = last_visible + kRowMargin;

        // Find matches are sorted and do not overlap.
        const auto& matches = e.match_ranges;

        auto row_top = [&](size_t row) { return y0 + lh * static_cast<float>(row); };
        auto first_line = lay.line_at_row(first);
        // No line at that row means there is nothing to prepare; starting at line_count() then
        // skips the loop.
        size_t line = first_line ? *first_line : lay.line_count();
        const size_t first_painted = line;
        // Goes by whole lines: a wrapped line that holds row `first` is prepared from its own
        // first row, even if that lies higher.
        for (; line < lay.line_count() && lay.first_row(line) <= last; ++line) {
            LineLayoutInfo info = lay.line_layout(text, line);
            const size_t s = info.start;
            const size_t end = info.end;
            const size_t nrows = info.rows.size();
            // The end counts as part of the line, so a cursor behind the last character or on an
            // empty line is found.
            const bool cursor_here = s <= cursor && cursor <= end;

            // A one-line field is all cursor line: tinting it would draw a
            // band across the field, apart from its padding.
            if (cursor_here && !e.single_line) {
                state_.backgrounds.push_back({{{bounds.origin.x, row_top(info.first_row)},
                                               {bounds.size.width, lh * static_cast<float>(nrows)}},
                                              tint(pal.surface_tint)});
            }

            std::optional<ui::ShapedLine> label;
            if (e.gutter_width > 0) {
                std::string number = fmt::format("{}", line + 1);
                ui::Rgba color = opaque(cursor_here ? pal.mauve : pal.overlay);
                std::vector<ui::TextRun> runs{{number.size(), font_, color, {}, {}, false}};
                label = text_system.shape_line(number, font_, kLabelSize, runs);
            }

            // Find matches.
            auto it = std::partition_point(matches.begin(), matches.end(),
                                           [&](const ByteRange& r) { return r.end < s; });
            // The search skipped matches ending before this line; one that spans several lines is
            // met again on each of them and clipped to its rows.
            for (; it != matches.end() && it->start <= end; ++it) {
                if (it->start >= it->end) continue;
                const ui::Rgba color = e.active_match && *e.active_match == *it
                                           ? roles.find_match_active
                                           : roles.find_match;
                for (const VisualLineInfo& row : info.rows) {
                    const size_t rb = s + row.start;
                    const size_t re = s + row.end;
                    if (!(rb < it->end && it->start < re)) continue;
                    const float xa = x_at(row, clamp_to_row(it->start, rb, row.end - row.start));
                    const float xb = x_at(row, clamp_to_row(it->end, rb, row.end - row.start));
                    if (xa < xb) {
                        state_.backgrounds.push_back(
                            {{{x0 + xa, row_top(row.row_index)}, {xb - xa, lh}}, color});
                    }
                }
            }

            // Selection.
            if (sel_start < sel_end && sel_end >= s && sel_start <= end) {
                for (size_t k = 0; k < nrows; ++k) {
                    const VisualLineInfo& row = info.rows[k];
                    const size_t rb = s + row.start;
                    const size_t re = s + row.end;
                    // Looser than the test for matches: a row that is only touched passes, since
                    // the last one may still gain width below, and a rectangle without width is
                    // dropped.
                    if (!(sel_end >= rb && re >= sel_start)) continue;
                    const float xa = x_at(row, clamp_to_row(sel_start, rb, row.end - row.start));
                    float xb = x_at(row, clamp_to_row(sel_end, rb, row.end - row.start));
                    // The selection goes on past the line's end, shown by 8 extra units; an empty
                    // line inside it, with xa and xb both 0, gets its only selection mark this
                    // way.
                    if (sel_end > end && k + 1 == nrows) xb += 8;
                    if (xa < xb) {
                        state_.backgrounds.push_back(
                            {{{x0 + xa, row_top(row.row_index)}, {xb - xa, lh}},
                             tint(pal.accent_tint)});
                    }
                }
            }

            // Caret.
            if (sel_start == sel_end && cursor_here) {
                const size_t c = std::min(cursor - s, end - s);
                // Falls back to the last row, as no row ends beyond the line's end. With rows 0 to
                // 10 and 10 to 18, column 10 goes to the start of the second row and 18 to the end
                // of it.
                size_t k = nrows - 1;
                for (size_t i = 0; i < nrows; ++i) {
                    if (info.rows[i].end > c) {
                        k = i;
                        break;
                    }
                }
                const VisualLineInfo& row = info.rows[k];
                const float x = x_at(row, c - std::min(c, row.start));
                state_.caret = EditorQuad{{{x0 + x, row_top(row.row_index) + 2}, {2, lh - 4}},
                                          opaque(pal.strong_text)};
            }
            state_.lines.push_back({std::move(info), std::move(label)});
        }
        const size_t keep_from =
            first_painted > kKeepShapedLines ? first_painted - kKeepShapedLines : 0;
        lay.trim_shapes(keep_from, line + kKeepShapedLines);
        state_.visual_rows = e.single_line ? 1 : std::max<size_t>(1, lay.total_rows());
    });
}

void MarkdownEditorElement::paint(ui::Bounds bounds, ui::Window& window) {
    ui::App& app = window.app();
    const MarkdownEditor& e = editor_.read(app);
    ui::FocusHandle focus;
    editor_.update(app, [&](MarkdownEditor& ed, EditorCx&) { focus = ed.focus_handle(app); });
    // The handler gets a weak handle, so it does not keep the editor alive, and a new one is made
    // with the bounds of each paint.
    window.handle_input(focus,
                        std::make_shared<EditorInputHandler>(editor_.downgrade(), bounds, focus));

    const ThemePalette pal = editor_palette(e.light_theme);
    const float lh = std::max(e.line_height, 1.0f);
    const float x0 = bounds.origin.x + e.gutter_width + e.padding_x;
    const float y0 = bounds.origin.y + e.padding_y;
    const ui::Bounds mask = window.content_mask();

    if (e.gutter_width > 0) {
        window.paint_quad({{bounds.origin, {e.gutter_width, bounds.size.height}},
                           {},
                           opaque(pal.mantle),
                           {},
                           {}});
    }
    // Painting order decides what covers what: the gutter, these rectangles in the order
    // prepaint() pushed them, then the text, then the caret.
    for (const EditorQuad& q : state_.backgrounds)
        window.paint_quad({q.bounds, {}, q.color, {}, {}});

    auto visible = [&](float top) { return top + lh >= mask.top() && top <= mask.bottom(); };
    for (const PaintedLine& line : state_.lines) {
        const float label_top = y0 + lh * static_cast<float>(line.layout.first_row);
        if (e.gutter_width > 0 && line.label && visible(label_top)) {
            // Right-aligned 12 short of the gutter's edge: a label 14 wide in a gutter of 48
            // starts at 22. A number too wide for that begins 4 from the left edge.
            const float x = std::max(bounds.origin.x + e.gutter_width - 12 - line.label->width(),
                                     bounds.origin.x + 4);
            window.paint_text(*line.label, {x, label_top + 2}, lh - 4);
        }
        for (const VisualLineInfo& row : line.layout.rows) {
            const float top = y0 + lh * static_cast<float>(row.row_index);
            if (!visible(top) || row.end <= row.start) continue;
            // Rows without a shape, or shaped by another kind of shaper, give null here and are
            // not drawn.
            if (const auto* kit = dynamic_cast<const KitShapedRow*>(row.shaped.get())) {
                window.paint_text(kit->line(), {x0, top}, lh);
            }
        }
    }
    // prepaint() works out the caret without looking at the focus, so the test is made here.
    if (state_.caret && focus.is_focused(window)) {
        window.paint_quad({state_.caret->bounds, {}, state_.caret->color, {}, {}});
    }

    bool selecting = false;
    editor_.update(app, [&](MarkdownEditor& ed, EditorCx&) {
        // Gives the next request_layout() the width to wrap at.
        ed.last_bounds =
            EditorBounds{bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height};
        ed.visual_row_count = state_.visual_rows;
        ed.layout_dirty = false;
        selecting = ed.is_selecting;
    });
    if (selecting) {
        // A drag keeps selecting outside the element too.
        auto weak = editor_.downgrade();
        // Registered only in frames painted while is_selecting is set; a move that is not a drag
        // is ignored.
        window.on_window_mouse_move(
            [weak, focus](const ui::MouseMoveEvent& ev, ui::Window& w, ui::App& a) {
                if (!ev.dragging()) return;
                weak.update(a, [&](MarkdownEditor& ed, EditorCx& cx) {
                    ViewEditorContext vc(cx, &w, focus);
                    ed.on_mouse_move(ev.position.x, ev.position.y, vc);
                });
            });
    }
    // The height asked for came from the estimate; when the real count differs, another frame is
    // requested, which then starts from the width just recorded.
    if (state_.estimated_rows != state_.visual_rows) window.refresh();
}

}  // namespace ombrix::app
