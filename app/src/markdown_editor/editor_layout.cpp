// The editor's line index: incremental line splitting, fence tracking,
// row counts and lazily shaped lines.
#include "markdown_editor/editor_layout.hpp"

#include <algorithm>
#include <cstring>

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

// `trim_shapes` does nothing until the number of shaped lines exceeds this.
constexpr size_t kShapedLineCap = 4000;

// Calls `f(position)` for every line feed in [from, to).
template <typename F>
void for_each_line_feed(std::string_view text, size_t from, size_t to, F&& f) {
    const char* base = text.data();
    while (from < to) {
        const void* hit = std::memchr(base + from, '\n', to - from);
        if (!hit) return;
        size_t pos = static_cast<size_t>(static_cast<const char*>(hit) - base);
        f(pos);
        from = pos + 1;
    }
}

}  // namespace

// Skips leading spaces and tabs, then turns down most lines by their first byte. Only a backtick,
// other ASCII white space or a non-ASCII byte goes on to the full trim, which decides about the
// rest.
bool is_fence_line(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i < line.size()) {
        auto c = static_cast<unsigned char>(line[i]);
        if (c < 0x80 && c != '`' && !(c >= 0x09 && c <= 0x0d)) return false;
    }
    std::string_view u = core::trim_start(line);
    return u.size() > 2 && u.starts_with("```");
}

EditorLayout::EditorLayout() = default;

size_t EditorLayout::estimate_rows(std::string_view line) const {
    // Without soft wrap each line is exactly one row.
    if (metrics_.wrap_width <= 0) return 1;
    return estimate_line_visual_rows(line, metrics_.wrap_width, metrics_.font_size);
}

// Replaces the old lines [a, b_end) that the change touches with lines split from the new text,
// then brings starts, row counts, cache entries and fences in step. Later lines are only shifted.
// `text` must be the complete new text.
void EditorLayout::sync(std::string_view text, size_t prefix, size_t suffix) {
    // The first call starts from an empty text with one empty line, so the whole note goes in as a
    // single edit.
    if (!synced_) {
        prefix = 0;
        suffix = 0;
        starts_.assign(1, 0);
        rows_.assign(1, 1);
        cache_.clear();
        cache_.resize(1);
        fences_.clear();
        total_rows_ = 1;
        text_len_ = 0;
        shaped_lines_ = 0;
        valid_rows_ = 0;
        first_rows_.assign(1, 0);
        synced_ = true;
    }
    const size_t old_len = text_len_;
    const size_t new_len = text.size();
    // Keeps both ends inside both texts and apart from each other. For "aa" becoming "aaa" with
    // prefix 2 and suffix 2, the suffix drops to 2 - 2 = 0, and the change is one byte added at
    // the end.
    prefix = std::min({prefix, old_len, new_len});
    suffix = std::min(suffix, std::min(old_len, new_len) - prefix);
    if (old_len == new_len && prefix + suffix == new_len) return;  // nothing changed

    const size_t old_change_end = old_len - suffix;
    const size_t new_change_end = new_len - suffix;
    const size_t a = line_at_offset(prefix);
    size_t b_end = line_at_offset(old_change_end) + 1;  // old lines [a, b_end) are replaced
    const size_t region_start = starts_[a];
    // `stop` is where the last rebuilt line ends in the new text: the first line feed at or after
    // the change, or the end of the text.
    size_t stop = new_len;
    if (new_change_end < new_len) {
        const void* hit = std::memchr(text.data() + new_change_end, '\n', new_len - new_change_end);
        if (hit) stop = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
    }
    // When the change ends at an unchanged line start that stays a line
    // start, that line and the ones after it are kept as they are (lines
    // inserted or removed above them).
    bool keeps_last = starts_[b_end - 1] == old_change_end &&
                      (new_change_end == 0 || text[new_change_end - 1] == '\n');
    std::vector<size_t> new_starts;
    // Inserting "x\n" at offset 2 of "a\nb" gives a = 1 and b_end = 2. The change ends where "b"
    // starts, so b_end drops to 1, `stop` becomes 3 and one line starting at 2 is added. No old
    // line is replaced, and "b" keeps its cache entry. When whole lines are removed, `new_starts`
    // can stay empty.
    if (keeps_last) {
        --b_end;
        if (new_change_end > region_start) {
            stop = new_change_end - 1;
            new_starts.push_back(region_start);
        }
    } else {
        new_starts.push_back(region_start);
    }
    if (!new_starts.empty()) {
        for_each_line_feed(text, region_start, stop,
                           [&](size_t pos) { new_starts.push_back(pos + 1); });
    }
    const size_t old_count = b_end - a;
    const size_t new_count = new_starts.size();
    const auto delta = static_cast<std::ptrdiff_t>(new_len) - static_cast<std::ptrdiff_t>(old_len);

    // Rows and caches of the replaced lines go.
    for (size_t i = a; i < b_end; ++i) {
        // Must run before the splices, while `rows_` and `cache_` still describe the old lines.
        total_rows_ -= rows_[i];
        if (cache_[i] && cache_[i]->shaped) --shaped_lines_;
    }
    text_len_ = new_len;

    auto splice = [&](auto& vec, auto make) {
        using T = typename std::decay_t<decltype(vec)>::value_type;
        // An edit that leaves the number of lines alone, such as typing within a line, overwrites
        // entries in place and spares moving the tail of each vector.
        if (old_count == new_count) {
            for (size_t k = 0; k < new_count; ++k) vec[a + k] = make(k);
            return;
        }
        std::vector<T> fresh;
        fresh.reserve(new_count);
        for (size_t k = 0; k < new_count; ++k) fresh.push_back(make(k));
        vec.erase(vec.begin() + static_cast<std::ptrdiff_t>(a),
                  vec.begin() + static_cast<std::ptrdiff_t>(b_end));
        // Moved rather than copied, because the cache holds unique pointers.
        vec.insert(vec.begin() + static_cast<std::ptrdiff_t>(a),
                   std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    };
    splice(starts_, [&](size_t k) { return new_starts[k]; });
    // Lines after the change keep their text and shift by the difference in length, which is
    // negative for a deletion.
    for (size_t k = a + new_count; k < starts_.size(); ++k) {
        starts_[k] = static_cast<size_t>(static_cast<std::ptrdiff_t>(starts_[k]) + delta);
    }
    splice(rows_, [&](size_t k) {
        size_t s = new_starts[k];
        // A line ends before the line feed that precedes the next start; the last one ends at
        // `stop`.
        size_t e = k + 1 < new_count ? new_starts[k + 1] - 1 : stop;
        return static_cast<uint32_t>(estimate_rows(text.substr(s, e - s)));
    });
    // New lines get empty entries, to be highlighted and shaped when asked for.
    splice(cache_, [](size_t) { return std::unique_ptr<CachedLineShape>(); });
    for (size_t k = 0; k < new_count; ++k) total_rows_ += rows_[a + k];

    // Fence lines: drop the replaced ones, shift the later ones, add the new.
    const auto line_delta =
        static_cast<std::ptrdiff_t>(new_count) - static_cast<std::ptrdiff_t>(old_count);
    // The fences in [first_gone, last_gone) are those on replaced lines. The later ones are
    // renumbered before the erase, while the iterators still hold.
    auto first_gone = std::lower_bound(fences_.begin(), fences_.end(), a);
    auto last_gone = std::lower_bound(first_gone, fences_.end(), b_end);
    for (auto it = last_gone; it != fences_.end(); ++it) {
        *it = static_cast<size_t>(static_cast<std::ptrdiff_t>(*it) + line_delta);
    }
    std::vector<size_t> added;
    for (size_t k = 0; k < new_count; ++k) {
        size_t s = new_starts[k];
        size_t e = k + 1 < new_count ? new_starts[k + 1] - 1 : stop;
        if (is_fence_line(text.substr(s, e - s))) added.push_back(a + k);
    }
    auto pos = fences_.erase(first_gone, last_gone);
    // The added lines lie between the fences before `a` and the shifted ones, so the list stays
    // ascending, as the binary searches need.
    fences_.insert(pos, added.begin(), added.end());

    // The first row of line `a` depends only on the lines above it and stays valid; the sums after
    // it are cut off.
    valid_rows_ = std::min(valid_rows_, a);
    first_rows_.resize(valid_rows_ + 1);
}

// `text` must be the text last passed to `sync`, since re-estimating cuts it at the stored line
// starts. A new shaper or colour mode alone drops shapes but keeps the row counts.
bool EditorLayout::configure(std::string_view text, std::shared_ptr<LineShaper> shaper,
                             LayoutMetrics metrics) {
    const bool rows_change =
        metrics.wrap_width != metrics_.wrap_width || metrics.font_size != metrics_.font_size;
    const bool changed = rows_change || metrics.light != metrics_.light || shaper != shaper_;
    shaper_ = std::move(shaper);
    metrics_ = metrics;
    if (!changed) return false;
    drop_shapes();
    if (rows_change) reestimate_all(text);
    return true;
}

// Highlights stay, as they depend on the text and its fences and not on font or width. Row counts
// stay too, until lines are shaped again.
void EditorLayout::drop_shapes() {
    for (auto& c : cache_) {
        if (c) {
            c->shaped = false;
            c->rows.clear();
            c->shaped_rows.clear();
        }
    }
    shaped_lines_ = 0;
}

// Exact counts from earlier shaping are overwritten with estimates as well, since they belong to
// the old width or font size.
void EditorLayout::reestimate_all(std::string_view text) {
    total_rows_ = 0;
    for (size_t i = 0; i < starts_.size(); ++i) {
        rows_[i] =
            static_cast<uint32_t>(estimate_rows(text.substr(starts_[i], line_end(i) - starts_[i])));
        total_rows_ += rows_[i];
    }
    valid_rows_ = 0;
    first_rows_.assign(1, 0);
}

size_t EditorLayout::line_at_offset(size_t offset) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    if (it == starts_.begin()) return 0;
    return static_cast<size_t>(it - starts_.begin()) - 1;
}

// Extends the running sums as far as `line`, which must be a valid line. Row counts {1, 3, 2} give
// first rows {0, 1, 4}.
size_t EditorLayout::first_row(size_t line) {
    while (valid_rows_ < line) {
        first_rows_.push_back(first_rows_[valid_rows_] + rows_[valid_rows_]);
        ++valid_rows_;
    }
    return first_rows_[line];
}

std::optional<size_t> EditorLayout::line_at_row(size_t row) {
    if (row >= total_rows_ || starts_.empty()) return std::nullopt;
    if (first_rows_[valid_rows_] > row) {
        auto end = first_rows_.begin() + static_cast<std::ptrdiff_t>(valid_rows_ + 1);
        auto it = std::upper_bound(first_rows_.begin(), end, row);
        return static_cast<size_t>(it - first_rows_.begin()) - 1;
    }
    // Extend the sums only as far as the row needs.
    while (valid_rows_ + 1 < starts_.size() &&
           first_rows_[valid_rows_] + rows_[valid_rows_] <= row) {
        first_row(valid_rows_ + 1);
    }
    return valid_rows_;
}

bool EditorLayout::is_shaped(size_t line) const {
    return line < cache_.size() && cache_[line] && cache_[line]->shaped;
}

CachedLineShape& EditorLayout::entry(size_t line) {
    if (!cache_[line]) cache_[line] = std::make_unique<CachedLineShape>();
    return *cache_[line];
}

void EditorLayout::set_rows(size_t line, size_t rows) {
    // A line takes at least one row, even when empty.
    rows = std::max<size_t>(rows, 1);
    if (rows_[line] == rows) return;
    total_rows_ = total_rows_ - rows_[line] + rows;
    rows_[line] = static_cast<uint32_t>(rows);
    // A changed count moves only the lines below, so the sums are kept up to and including this
    // line's own first row.
    if (valid_rows_ > line) {
        valid_rows_ = line;
        first_rows_.resize(line + 1);
    }
}

FenceContext EditorLayout::fence_context(std::string_view text, size_t line) const {
    auto it = std::lower_bound(fences_.begin(), fences_.end(), line);
    const size_t before = static_cast<size_t>(it - fences_.begin());
    if (it != fences_.end() && *it == line) return {FenceContext::Kind::FenceLine, {}};
    if (before % 2 == 0) return {};
    const size_t opener = fences_[before - 1];
    std::string_view u =
        core::trim_start(text.substr(starts_[opener], line_end(opener) - starts_[opener]));
    // The opener passed `is_fence_line`, so at least three bytes remain after trimming. "```cpp"
    // gives the language "cpp".
    return {FenceContext::Kind::Code, std::string(core::trim(u.substr(3)))};
}

const markdown::LineSpans& EditorLayout::spans(std::string_view text, size_t line) {
    FenceContext context = fence_context(text, line);
    CachedLineShape& e = entry(line);
    // A fence added or removed further up changes how this line reads without touching its cache
    // entry, so the stored context is compared on each call.
    if (e.highlighted && e.context == context) return e.spans;
    std::string_view t = text.substr(starts_[line], line_end(line) - starts_[line]);
    markdown::LineSpans spans;
    switch (context.kind) {
        case FenceContext::Kind::FenceLine:
            markdown::push_span(spans, 0, t.size(), markdown::TokenKind::Meta);
            break;
        case FenceContext::Kind::Code:
            spans = markdown::highlight_code_line(t, context.language);
            break;
        case FenceContext::Kind::Markdown:
            spans = markdown::highlight_markdown_line(t);
            break;
    }
    // The shape was made with the old spans and is dropped only if they really differ.
    if (e.shaped && spans != e.spans) {
        e.shaped = false;
        e.rows.clear();
        e.shaped_rows.clear();
        --shaped_lines_;
    }
    e.context = std::move(context);
    e.spans = std::move(spans);
    e.highlighted = true;
    return e.spans;
}

LineLayoutInfo EditorLayout::line_layout(std::string_view text, size_t line) {
    const size_t s = starts_[line];
    const size_t e_off = line_end(line);
    std::string_view t = text.substr(s, e_off - s);

    std::optional<ByteRange> marked;
    // Clips the input-method range to this line and makes it line-local. A range of 3 to 8 on a
    // line from 5 to 10 becomes {0, 3}.
    if (marked_ && marked_->start < e_off && marked_->end > s) {
        ByteRange local{marked_->start > s ? marked_->start - s : 0,
                        std::min(t.size(), marked_->end - s)};
        if (!local.empty()) marked = local;
    }
    // Has to come before the check of `c.shaped`, since it may drop a shape whose highlighting is
    // out of date.
    const markdown::LineSpans& line_spans = spans(text, line);
    CachedLineShape& c = entry(line);
    // `sync` doesn't see changes to the marked range, so a line is also shaped again when its
    // marked part differs.
    if (!c.shaped || c.marked != marked) {
        if (c.shaped) --shaped_lines_;
        c.marked = marked;
        c.rows.clear();
        c.shaped_rows.clear();
        if (shaper_) {
            // The whole line is shaped first to measure where it wraps. If it fits in one row that
            // shape is used as it is, else each row is shaped by itself.
            ShapedRowPtr full = shaper_->shape(t, line_spans, marked, 0, t.size());
            c.rows = metrics_.wrap_width > 0 ? soft_wrap_rows(t, *full, metrics_.wrap_width)
                                             : std::vector<RowRange>{{0, t.size()}};
            if (c.rows.size() == 1) {
                c.shaped_rows.push_back(std::move(full));
            } else {
                for (const RowRange& r : c.rows) {
                    c.shaped_rows.push_back(shaper_->shape(t, line_spans, marked, r.start, r.end));
                }
            }
            c.shaped = true;
            ++shaped_lines_;
            ++shape_counter_;
            // Swaps the estimate for the exact count, so `total_rows_` and the first rows of later
            // lines can change while a line is being laid out.
            set_rows(line, c.rows.size());
        }
    }
    LineLayoutInfo info;
    info.start = s;
    info.end = e_off;
    info.first_row = first_row(line);
    // Without a shaper the line comes back as one row with a null shape, whatever its estimated
    // count.
    if (!c.shaped) {
        info.rows.push_back({nullptr, 0, t.size(), info.first_row});
        return info;
    }
    for (size_t k = 0; k < c.rows.size(); ++k) {
        info.rows.push_back({c.shaped_rows[k], c.rows[k].start, c.rows[k].end, info.first_row + k});
    }
    return info;
}

void EditorLayout::trim_shapes(size_t first, size_t last) {
    if (shaped_lines_ <= kShapedLineCap) return;
    for (size_t i = 0; i < cache_.size(); ++i) {
        // Both ends of the range are kept, so the count can stay above the cap if the range itself
        // is that large.
        if (i >= first && i <= last) continue;
        if (cache_[i]) {
            if (cache_[i]->shaped) --shaped_lines_;
            // Drops the highlighting along with the shape. `rows_` is left alone, so scroll
            // positions don't move.
            cache_[i].reset();
        }
    }
}

}  // namespace ombrix::app
