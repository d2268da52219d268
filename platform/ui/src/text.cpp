/*
 * Lays out and paints text elements. `request_layout` moves the string and its ranges into a
 * shared state, turns the ranges into gapless runs and hands the window a measuring callback;
 * `paint` later works on the same state. The state keeps its last layout, so measuring and
 * painting mostly share one result, and the text system does the shaping. Layout has to come
 * before paint, and it takes the string out of the element.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <span>

#include "block_cache.hpp"
#include "ombrix/core/ellipsis_cut.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"

namespace ombrix::ui {

// What measuring and painting share. The element owns it; the measuring callback holds it weakly.
struct Text::State {
    TextSystem* ts = nullptr;
    std::string text;
    std::vector<StyledRange> ranges;
    TextStyle style;
    std::vector<TextRun> runs;
    Font font;
    float font_size = 16;
    float line_height = 20;
    bool wrap = true;

    bool have_layout = false;
    // The width the kept rows were made for. It stays unchanged when rows are reused for another
    // width.
    float layout_width = -1;  // -1: unwrapped
    std::shared_ptr<const TextLayout> laid_out;
    float min_width = -1;
    std::size_t lines = 0;  // counted when first needed

    // Turns the style and ranges into runs that cover each byte of the text once, as the text
    // system matches runs to text by length alone.
    void build_runs() {
        font = Font{style.font_family, style.font_weight, style.italic};
        font_size = style.font_size;
        runs.clear();
        std::optional<UnderlineStyle> base_underline;
        if (style.underline) base_underline = UnderlineStyle{style.color, 1, false};
        auto base_run = [&](std::size_t len) {
            return TextRun{len,          font,           style.color,
                           std::nullopt, base_underline, style.strikethrough};
        };
        // Ranges sorted and clipped; gaps take the base style. Ranges come
        // sorted nearly always: then they are not copied.
        auto by_start = [](const StyledRange& a, const StyledRange& b) {
            return a.start < b.start;
        };
        std::vector<StyledRange> sorted_copy;
        std::span<const StyledRange> sorted = ranges;
        if (!std::is_sorted(ranges.begin(), ranges.end(), by_start)) {
            sorted_copy = ranges;
            std::sort(sorted_copy.begin(), sorted_copy.end(), by_start);
            sorted = sorted_copy;
        }
        // A range adds at most the gap before it and itself, and one run may follow the last.
        runs.reserve(2 * sorted.size() + 1);
        std::size_t pos = 0;
        for (const auto& r : sorted) {
            // Starting no earlier than `pos` keeps runs from overlapping: with ranges 0 to 5 and 3
            // to 8, the second shrinks to 5 to 8, so the earlier one wins. Offsets past the text
            // are cut to its end.
            std::size_t s = std::clamp(r.start, pos, text.size()),
                        e = std::clamp(r.end, s, text.size());
            if (s > pos) runs.push_back(base_run(s - pos));
            if (e > s) {
                TextRun run = base_run(e - s);
                const HighlightStyle& h = r.style;
                if (h.color) run.color = *h.color;
                if (h.font_weight) run.font.weight = *h.font_weight;
                if (h.italic) run.font.italic = *h.italic;
                if (h.underline) run.underline = *h.underline;
                if (h.background) run.background = *h.background;
                if (h.strikethrough) run.strikethrough = *h.strikethrough;
                runs.push_back(run);
            }
            pos = std::max(pos, e);
        }
        if (pos < text.size()) runs.push_back(base_run(text.size() - pos));
        // The kept rows were shaped with the old runs, colours included. The minimum width stays,
        // since a rebuild from `paint` changes just the colour.
        have_layout = false;
    }

    // Rows for a wrap width (none: no wrapping).
    const TextLayout& layout(std::optional<float> width) {
        // With wrapping off, widths share the key -1, so one layout serves them.
        float key = (wrap && width) ? *width : -1;
        if (have_layout && key == layout_width) return *laid_out;
        // Lines that did not wrap and fit the new width do not wrap there
        // either: the rows are the same (painting at the measured width plus
        // a little asks this of nearly every text).
        if (have_layout && key >= 0 && laid_out->rows.size() == line_count() &&
            laid_out->widest <= key)
            return *laid_out;
        laid_out = ts->layout_text(text, font, font_size, runs,
                                   key >= 0 ? std::optional<float>(key) : std::nullopt);
        have_layout = true;
        layout_width = key;
        return *laid_out;
    }

    // A text has at least one line, so 0 can stand for not counted yet. "a\nb" has 2.
    std::size_t line_count() {
        if (lines == 0)
            lines = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        return lines;
    }

    // The widest piece that cannot be broken, taken over the lines; -1 means not measured yet.
    float min_content_width() {
        if (min_width >= 0) return min_width;
        min_width = 0;
        std::size_t start = 0;
        for (;;) {
            std::size_t nl = text.find('\n', start);
            std::size_t end = nl == std::string::npos ? text.size() : nl;
            std::string_view line(text.data() + start, end - start);
            // Runs count from the start of the text they go with, so they are cut to the line.
            auto line_runs = slice_runs(runs, start, end);
            min_width =
                std::max(min_width, ts->min_content_width(line, font, font_size, line_runs));
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        return min_width;
    }
};

Text::Text(std::string text, std::vector<StyledRange> ranges)
    : text_(std::move(text)), ranges_(std::move(ranges)) {}
Text::Text(Text&&) noexcept = default;
Text& Text::operator=(Text&&) noexcept = default;
Text::~Text() = default;

Text text(std::string s) {
    return Text(std::move(s));
}
Text styled_text(std::string s, std::vector<StyledRange> ranges) {
    return Text(std::move(s), std::move(ranges));
}

LayoutId Text::request_layout(Window& window) {
    state_ = std::allocate_shared<State>(detail::BlockAllocator<State>{});
    State& st = *state_;
    st.ts = &window.text_system();
    st.text = std::move(text_);
    st.ranges = std::move(ranges_);
    st.style = window.text_style();
    st.line_height = st.style.line_height_px(window.rem_size());
    st.wrap = st.style.white_space == WhiteSpace::Normal;
    st.build_runs();

    // The cache key names everything the size depends on.
    std::size_t h = std::hash<std::string>{}(st.text);
    // Stirs each value into the hash so that the order of the values matters too.
    auto mix = [&](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<std::string>{}(st.style.font_family));
    mix(st.style.font_weight.value);
    mix(st.style.italic);
    // Sizes are kept to 1/64 pixel: 16.5 becomes 1056. A plain cast would make 16 and 16.5 equal.
    mix(static_cast<std::size_t>(st.font_size * 64));
    mix(static_cast<std::size_t>(st.line_height * 64));
    mix(st.wrap);
    for (const auto& r : st.ranges) {
        mix(r.start);
        mix(r.end);
        mix(r.style.font_weight ? r.style.font_weight->value : 0);
        // Three cases: 0 for not set, 1 for set to upright, 2 for italic. Colours are left out, as
        // they do not change the size.
        mix(r.style.italic ? 1 + *r.style.italic : 0);
    }
    // The callback may outlive the element. It then measures as empty, and does not keep the text
    // alive.
    std::weak_ptr<State> weak = state_;
    return window.request_measured_layout(
        Style{}, h | 1,
        [weak](std::optional<float> kw, std::optional<float>, AvailableSpace aw,
               AvailableSpace) -> Size {
            auto st = weak.lock();
            if (!st) return {};
            // The width is the known one, else the definite space, else for minimum content the
            // widest unbreakable piece. With none of these the lines stay unwrapped.
            std::optional<float> width = kw;
            if (!width && aw.is_definite()) width = aw.value;
            if (!width && aw.kind == AvailableSpace::Kind::MinContent && st->wrap)
                width = st->min_content_width();
            const TextLayout& laid_out = st->layout(width);
            float w = laid_out.widest;
            if (width && st->wrap) w = std::min(w, *width + 0.001f);
            // Truncated text gives way to its container and ends in "…".
            if (st->style.ellipsis) {
                if (aw.kind == AvailableSpace::Kind::MinContent)
                    w = 0;
                else if (width)
                    w = std::min(w, *width);
            }
            // Rounded up to 1/64 pixel so that the box is not narrower than the text: 10.01
            // becomes 641/64, about 10.016.
            return {std::ceil(w * 64) / 64,
                    st->line_height * static_cast<float>(laid_out.rows.size())};
        });
}

void Text::paint(Bounds bounds, Window& window) {
    // Without a layout request there is nothing to paint.
    if (!state_) return;
    State& st = *state_;
    // Paired with `end_record` at the end, so nothing in between may return early.
    std::size_t record = window.begin_record("text", {}, bounds, nullptr);
    (void)record;
    window.record_text(st.text);
    // A hover may have changed the colour since layout.
    if (window.text_style().color != st.style.color) {
        st.style.color = window.text_style().color;
        st.build_runs();
    }
    // Half a pixel of slack keeps a box rounded down from wrapping its text anew: text 80.02 wide
    // in a box of 80 still fits in 80.5.
    const TextLayout& laid_out =
        st.layout(st.wrap ? std::optional<float>(bounds.size.width + 0.5f) : std::nullopt);
    Bounds mask = window.content_mask();
    float y = bounds.top();
    for (const auto& line : laid_out.rows) {
        // Rows wholly above or below the mask are skipped, but `y` still moves past them.
        if (y + st.line_height >= mask.top() && y <= mask.bottom()) {
            if (st.style.ellipsis && line.shaped.width() > bounds.size.width + 0.5f) {
                // Cut to fit and end with an ellipsis in the style of the cut.
                const std::string& t = line.shaped.text();
                // The ellipsis is 3 bytes in UTF-8, hence the run length of 3. It is shaped alone
                // first to learn how much room it leaves.
                ShapedLine dots = st.ts->shape_line(
                    "…", st.font, st.font_size,
                    std::vector<TextRun>{{3, st.font, st.style.color, {}, {}, false}});
                std::size_t cut = core::ellipsis_cut(
                    t, bounds.size.width - dots.width(),
                    [&](std::size_t end) { return line.shaped.x_for_index(end); });
                // The inner slice takes the row out of the whole text's runs and makes it start at
                // 0; the outer one then trims it to the cut, which counts from the row's start.
                auto runs =
                    slice_runs(slice_runs(st.runs, line.start, line.start + t.size()), 0, cut);
                // A cut at 0 leaves no runs, so the ellipsis falls back to the base colour.
                Rgba last_color = runs.empty() ? st.style.color : runs.back().color;
                runs.push_back(TextRun{3, st.font, last_color, {}, {}, false});
                ShapedLine cut_line =
                    st.ts->shape_line(t.substr(0, cut) + "…", st.font, st.font_size, runs);
                window.paint_text(cut_line, {bounds.left(), y}, st.line_height);
            } else {
                window.paint_text(line.shaped, {bounds.left(), y}, st.line_height);
            }
        }
        y += st.line_height;
    }
    window.end_record();
}

}  // namespace ombrix::ui
