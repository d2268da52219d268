/*
 * Lays out and paints one block of text made of styled spans, some of them chips with a background
 * and some of them interactive. Control runs in three passes that must come in order:
 * request_layout joins the spans into a single string and gives the window a measuring callback,
 * prepaint turns the rows of the laid-out text into hitboxes, and paint draws chips and glyphs and
 * registers the handlers. The passes share one State, in which a span's index links its text
 * range, its region and its hover flag. Hovering alters colours but not fonts or run lengths, so
 * the rows found in prepaint still hold in paint.
 */
#include "ombrix/ui/rich_text.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "ombrix/ui/window.hpp"

namespace ombrix::ui {

namespace {

// The room beside a chip's text: a space that never breaks, so the chip
// stays with its text and with the punctuation that follows it.
constexpr std::string_view kChipPad = "\u202f";

// Folds `v` into `h`. As `h` is also shifted before the xor, the order of the calls matters: the
// same values mixed in another order generally give another key.
std::size_t mix(std::size_t h, std::size_t v) {
    return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

}  // namespace

// Built afresh by each request_layout, so what it caches cannot outlive the spans it was computed
// from. The element owns it; the measuring callback holds just a weak reference.
struct RichText::State {
    TextSystem* ts = nullptr;
    // In the same order as `pieces`. paint moves handlers out of these, so they are not constant
    // through the frame.
    std::vector<TextSpan> spans;
    // The laid-out text: every span's text, a chip's between two pads.
    std::string text;
    struct Piece {
        std::size_t start = 0;  // the span's bytes in `text`, pads included
        std::size_t end = 0;
    };
    // For example, a plain span "Hi " followed by a chip "ab" gives [0, 3) and [3, 11), because
    // each pad takes three bytes in UTF-8.
    std::vector<Piece> pieces;
    TextStyle style;
    Font font;
    float line_height = 20;
    bool wrap = true;
    std::size_t lines = 1;
    // Negative until min_content_width has run; from then on it is the cached result.
    float min_width = -1;
    // The runs with no span hovered. Measuring and prepaint both lay out with these.
    std::vector<TextRun> base_runs;

    // Frame state: the hit regions of interactive spans.
    float laid_width = -1;
    // Where one interactive span landed. `hitboxes` is filled from `boxes` in the same order, and
    // both stay empty when the span covers no text.
    struct Region {
        std::size_t span = 0;
        std::vector<Bounds> boxes;  // one per line piece
        std::vector<HitboxId> hitboxes;
    };
    std::vector<Region> regions;

    // Starts from the block's font and replaces just what the span sets. A size of zero or less on
    // the span means it has none of its own.
    Font span_font(const TextSpan& s) const {
        Font f = font;
        if (!s.font_family.empty()) f.family = s.font_family;
        if (s.style.font_weight) f.weight = *s.style.font_weight;
        if (s.style.italic) f.italic = *s.style.italic;
        if (s.font_size > 0) f.size = s.font_size;
        return f;
    }

    // Runs for the text in `base` colour, with the hovered spans' colours.
    std::vector<TextRun> runs_for(Rgba base, const std::vector<bool>& hovered) const {
        std::vector<TextRun> runs;
        runs.reserve(spans.size() * 3);
        std::optional<UnderlineStyle> base_underline;
        // The inherited underline takes the base colour, so a span with its own colour keeps a
        // base-coloured underline until it is hovered.
        if (style.underline) base_underline = UnderlineStyle{base, 1, false};
        for (std::size_t i = 0; i < spans.size(); ++i) {
            const TextSpan& s = spans[i];
            Font f = span_font(s);
            // The run lengths must add up to the size of `text`, in the same order, since runs are
            // matched to the text by length alone. A chip "ab" yields runs of 3, 2 and 3 bytes.
            TextRun run{s.text.size(),
                        f,
                        s.style.color.value_or(base),
                        s.style.background,
                        base_underline,
                        style.strikethrough};
            if (s.style.underline) run.underline = *s.style.underline;
            if (s.style.strikethrough) run.strikethrough = *s.style.strikethrough;
            // An empty `hovered` means nothing is hovered, which is how the base runs are made.
            // The hover colour wins over the span's colour, which wins over the base.
            if (i < hovered.size() && hovered[i] && s.hover_color) {
                run.color = *s.hover_color;
                if (run.underline) run.underline->color = *s.hover_color;
            }
            if (s.chip) {
                // The pads take the chip's font so they match its height.
                TextRun pad{kChipPad.size(), f, run.color, std::nullopt, std::nullopt, false};
                runs.push_back(pad);
                // A chip without text still has its two pads but no run of length zero between
                // them.
                if (!s.text.empty()) runs.push_back(run);
                runs.push_back(pad);
            } else if (!s.text.empty()) {
                runs.push_back(run);
            }
        }
        return runs;
    }

    // The returned reference points into the layout that `keep` owns, so the caller must hold
    // `keep` for as long as it reads the rows. Without wrapping the width is dropped and rows end
    // only where the text itself breaks.
    const TextLayout& layout(std::optional<float> width, std::span<const TextRun> runs,
                             std::shared_ptr<const TextLayout>& keep) {
        std::optional<float> w = wrap ? width : std::nullopt;
        keep = ts->layout_text(text, font, style.font_size, runs, w);
        return *keep;
    }

    // Takes the widest of the minimum widths of the lines between newlines. Each line is measured
    // with the part of the base runs that covers it, so `base_runs` must be set first. A trailing
    // newline leads to one last, empty line.
    float min_content_width() {
        if (min_width >= 0) return min_width;
        min_width = 0;
        std::size_t start = 0;
        for (;;) {
            std::size_t nl = text.find('\n', start);
            std::size_t end = nl == std::string::npos ? text.size() : nl;
            std::string_view line(text.data() + start, end - start);
            auto line_runs = slice_runs(base_runs, start, end);
            min_width =
                std::max(min_width, ts->min_content_width(line, font, style.font_size, line_runs));
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        return min_width;
    }
};

RichText::RichText(std::vector<TextSpan> spans) : spans_(std::move(spans)) {}
RichText::RichText(RichText&&) noexcept = default;
RichText& RichText::operator=(RichText&&) noexcept = default;
RichText::~RichText() = default;

RichText rich_text(std::vector<TextSpan> spans) {
    return RichText(std::move(spans));
}

LayoutId RichText::request_layout(Window& window) {
    state_ = std::make_shared<State>();
    State& st = *state_;
    st.ts = &window.text_system();
    // The spans leave the element here; the later passes read them from the state.
    st.spans = std::move(spans_);
    st.style = window.text_style();
    st.font = Font{st.style.font_family, st.style.font_weight, st.style.italic};
    st.line_height = st.style.line_height_px(window.rem_size());
    st.wrap = st.style.white_space == WhiteSpace::Normal;
    st.pieces.reserve(st.spans.size());
    for (const TextSpan& s : st.spans) {
        State::Piece piece{st.text.size(), 0};
        if (s.chip) st.text += kChipPad;
        st.text += s.text;
        if (s.chip) st.text += kChipPad;
        piece.end = st.text.size();
        st.pieces.push_back(piece);
    }
    st.lines = 1 + static_cast<std::size_t>(std::count(st.text.begin(), st.text.end(), '\n'));
    st.base_runs = st.runs_for(st.style.color, {});

    // The cache key names everything the size depends on.
    std::size_t h = std::hash<std::string>{}(st.text);
    h = mix(h, std::hash<std::string>{}(st.style.font_family));
    h = mix(h, st.style.font_weight.value);
    h = mix(h, st.style.italic);
    // Sizes enter the key in whole 64ths: 14 and 14.01 both give 896 and so count as the same
    // size. Colours are left out, since they do not change the measurements.
    h = mix(h, static_cast<std::size_t>(st.style.font_size * 64));
    h = mix(h, static_cast<std::size_t>(st.line_height * 64));
    h = mix(h, st.wrap);
    for (const TextRun& r : st.base_runs) {
        h = mix(h, r.len);
        h = mix(h, std::hash<std::string>{}(r.font.family));
        h = mix(h, r.font.weight.value);
        h = mix(h, r.font.italic);
        h = mix(h, static_cast<std::size_t>(r.font.size * 64));
    }
    // The callback may be called after this element is gone; lock() then fails and the size is
    // empty instead of a read of freed state.
    std::weak_ptr<State> weak = state_;
    return window.request_measured_layout(
        Style{}, h | 1,
        [weak](std::optional<float> kw, std::optional<float>, AvailableSpace aw,
               AvailableSpace) -> Size {
            auto st = weak.lock();
            if (!st || st->text.empty()) return {};
            // A known width comes first, then a definite available width, then the minimum content
            // width if the text wraps. Otherwise the width stays unset and the text is laid out
            // unbounded.
            std::optional<float> width = kw;
            if (!width && aw.is_definite()) width = aw.value;
            if (!width && aw.kind == AvailableSpace::Kind::MinContent && st->wrap)
                width = st->min_content_width();
            std::shared_ptr<const TextLayout> keep;
            const TextLayout& laid_out = st->layout(width, st->base_runs, keep);
            float w = laid_out.widest;
            if (width && st->wrap) w = std::min(w, *width + 0.001f);
            // Rounds up to the next 64th so that the box is not narrower than `w`: 50.01 becomes
            // 3201/64, or 50.015625.
            return {std::ceil(w * 64) / 64,
                    st->line_height * static_cast<float>(laid_out.rows.size())};
        });
}

// Needs the state from request_layout. Old regions are cleared before the early return, so text
// with nothing interactive leaves none behind for paint.
void RichText::prepaint(Bounds bounds, Window& window) {
    if (!state_) return;
    State& st = *state_;
    st.regions.clear();
    bool any = std::any_of(st.spans.begin(), st.spans.end(),
                           [](const TextSpan& s) { return s.interactive(); });
    if (!any || st.text.empty()) return;
    std::shared_ptr<const TextLayout> keep;
    // The half pixel of slack keeps a row that just fitted when measured from wrapping after
    // rounding. paint must use the same width, or the hitboxes would no longer lie on the drawn
    // rows.
    const TextLayout& laid_out =
        st.layout(std::optional<float>(bounds.size.width + 0.5f), st.base_runs, keep);
    for (std::size_t i = 0; i < st.spans.size(); ++i) {
        const TextSpan& s = st.spans[i];
        if (!s.interactive()) continue;
        State::Region region{i, {}, {}};
        const State::Piece& piece = st.pieces[i];
        for (std::size_t r = 0; r < laid_out.rows.size(); ++r) {
            const TextLayout::Row& row = laid_out.rows[r];
            std::size_t row_end = row.start + row.shaped.len();
            // Cuts the span to this row. A span at bytes [10, 30) over rows [0, 18) and [18, 40)
            // gives 10 to 18 in the first and, relative to the row's start, 0 to 12 in the second.
            std::size_t from = std::max(piece.start, row.start);
            std::size_t to = std::min(piece.end, row_end);
            if (from >= to) continue;
            float x0 = row.shaped.x_for_index(from - row.start);
            float x1 = row.shaped.x_for_index(to - row.start);
            // In right-to-left text the later index lies further left.
            if (x1 < x0) std::swap(x0, x1);
            region.boxes.push_back(
                {{bounds.left() + x0, bounds.top() + st.line_height * static_cast<float>(r)},
                 {x1 - x0, st.line_height}});
        }
        // Every piece of the run answers under the same key, so hover and
        // clicks treat a wrapped run as one.
        window.push_element_key(s.id);
        // True when hovering has an effect of its own: a cursor, a colour, a chip background or a
        // listener. A run with just a click handler gives false.
        bool sensitive = s.cursor || s.hover_color || (s.chip && s.chip->hover_background) ||
                         static_cast<bool>(s.hover);
        for (const Bounds& box : region.boxes) {
            region.hitboxes.push_back(window.insert_hitbox(box, sensitive));
            window.end_hitbox();
        }
        window.pop_element_key();
        st.regions.push_back(std::move(region));
    }
}

// Finds the hovered spans first, because both the runs and the chip backgrounds depend on them.
// Chips are painted before the glyphs so that they lie underneath.
void RichText::paint(Bounds bounds, Window& window) {
    if (!state_) return;
    State& st = *state_;
    window.begin_record("text", {}, bounds, nullptr);
    std::vector<bool> hovered(st.spans.size(), false);
    for (const State::Region& region : st.regions) {
        for (HitboxId h : region.hitboxes)
            if (window.is_hovered(h)) hovered[region.span] = true;
    }
    // A hover of the element around may have changed the colour since layout.
    Rgba base = window.text_style().color;
    std::vector<TextRun> runs = st.runs_for(base, hovered);
    std::shared_ptr<const TextLayout> keep;
    const TextLayout& laid_out =
        st.layout(std::optional<float>(bounds.size.width + 0.5f), runs, keep);

    // Chips first, each piece on its line around the chip font's glyphs.
    Bounds mask = window.content_mask();
    for (std::size_t i = 0; i < st.spans.size(); ++i) {
        const TextSpan& s = st.spans[i];
        if (!s.chip) continue;
        Rgba bg =
            hovered[i] && s.chip->hover_background ? *s.chip->hover_background : s.chip->background;
        Font f = st.span_font(s);
        FontMetrics m = st.ts->metrics(f, f.size > 0 ? f.size : st.style.font_size);
        const State::Piece& piece = st.pieces[i];
        for (std::size_t r = 0; r < laid_out.rows.size(); ++r) {
            const TextLayout::Row& row = laid_out.rows[r];
            std::size_t from = std::max(piece.start, row.start);
            std::size_t to = std::min(piece.end, row.start + row.shaped.len());
            if (from >= to) continue;
            float y = bounds.top() + st.line_height * static_cast<float>(r);
            if (y + st.line_height < mask.top() || y > mask.bottom()) continue;
            float x0 = row.shaped.x_for_index(from - row.start);
            float x1 = row.shaped.x_for_index(to - row.start);
            // Centres the row's glyphs in the line height, then hangs the chip on the row's
            // baseline using the chip font's own metrics. With line height 20, row ascent 11 and
            // descent 3, the baseline is at y + 14; a chip font of ascent 10 and descent 2 then
            // spans y + 3 to y + 17.
            float glyph_top =
                y + (st.line_height - (row.shaped.ascent() + row.shaped.descent())) / 2;
            float baseline = glyph_top + row.shaped.ascent();
            float top = baseline - m.ascent - 1, bottom = baseline + m.descent + 1;
            // Limits the radius to half the height: a chip 14 high with a corner radius of 9 gets
            // 7.
            float radius = std::min(s.chip->corner_radius, (bottom - top) / 2);
            window.paint_quad(
                {{{bounds.left() + std::min(x0, x1), top}, {std::abs(x1 - x0), bottom - top}},
                 Corners<float>::all(radius),
                 bg,
                 {},
                 {}});
        }
    }
    float y = bounds.top();
    for (const auto& row : laid_out.rows) {
        if (y + st.line_height >= mask.top() && y <= mask.bottom())
            window.paint_text(row.shaped, {bounds.left(), y}, st.line_height);
        // Advances for skipped rows too, so the rows after them keep their place.
        y += st.line_height;
    }

    // Records and handlers: a run's record takes its first piece's bounds.
    auto region_of = [&](std::size_t span) -> State::Region* {
        for (auto& r : st.regions)
            if (r.span == span) return &r;
        // Null for spans that are not interactive; their text goes straight into the enclosing
        // record.
        return nullptr;
    };
    for (std::size_t i = 0; i < st.spans.size(); ++i) {
        TextSpan& s = st.spans[i];
        State::Region* region = region_of(i);
        if (!region) {
            window.record_text(s.text);
            continue;
        }
        Bounds first = region->boxes.empty() ? Bounds{} : region->boxes.front();
        std::size_t record = window.begin_record("run", s.id, first, nullptr);
        Style shown;
        // Picks the colour in the same order as runs_for, so the record agrees with what was
        // drawn.
        Rgba color = s.style.color.value_or(base);
        if (hovered[i] && s.hover_color) color = *s.hover_color;
        shown.text.color = color;
        shown.cursor = s.cursor;
        if (s.chip)
            shown.background = hovered[i] && s.chip->hover_background ? *s.chip->hover_background
                                                                      : s.chip->background;
        window.update_record(record, shown, hovered[i]);
        window.record_text(s.text);
        window.end_record();

        // An interactive span with no text on any row has a record but nothing to attach handlers
        // to.
        if (region->hitboxes.empty()) continue;
        if (s.cursor)
            for (HitboxId h : region->hitboxes) window.set_cursor_style(*s.cursor, h);
        // Each piece calls the one handler.
        if (s.click) {
            // The handler is moved out of the span once and shared by the closures of all its
            // pieces, so it lives as long as the last of them.
            auto f = std::make_shared<ClickHandler>(std::move(s.click));
            for (HitboxId h : region->hitboxes)
                window.on_click(h,
                                [f](const ClickEvent& e, Window& w, App& app) { (*f)(e, w, app); });
        }
        if (s.left_mouse_down) {
            auto f = std::make_shared<MouseDownHandler>(std::move(s.left_mouse_down));
            for (HitboxId h : region->hitboxes)
                window.on_mouse_down(
                    h, MouseButton::Left,
                    [f](const MouseDownEvent& e, Window& w, App& app) { (*f)(e, w, app); });
        }
        // Hover is told by key: one listener sees every piece.
        if (s.hover) window.on_hover(region->hitboxes.front(), std::move(s.hover));
    }
    // Closes the "text" record opened at the top; the runs' records are nested inside it.
    window.end_record();
}

}  // namespace ombrix::ui
