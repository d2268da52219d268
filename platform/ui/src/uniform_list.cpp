/*
 * Draws a scrolling list in which each row is taken to be as tall as row 0, so only rows
 * overlapping the viewport are built. Layout measures row 0 and asks for the full size, prepaint
 * settles the scroll offset and builds the visible rows, and paint draws them and handles the
 * wheel. They must run in that order, since the row height, built rows and hitboxes pass between
 * them in members.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"
#include "scrollbar_paint.hpp"

namespace ombrix::ui {

namespace {
constexpr float kScrollLineHeight = 20.0f;
}

UniformList::UniformList(std::string id, std::size_t count, RenderRange render_range)
    : id_(std::move(id)), count_(count), render_range_(std::move(render_range)) {
    style_.overflow_x = Overflow::Hidden;
    style_.overflow_y = Overflow::Scroll;
}
UniformList::UniformList(UniformList&&) noexcept = default;
UniformList& UniformList::operator=(UniformList&&) noexcept = default;
UniformList::~UniformList() = default;

UniformList uniform_list(std::string id, std::size_t count, UniformList::RenderRange render_range) {
    return UniformList(std::move(id), count, std::move(render_range));
}

LayoutId UniformList::request_layout(Window& window) {
    // Row height: lay out row 0 on its own.
    item_height_ = 0;
    item_width_ = 0;
    if (count_ > 0) {
        // This row is only measured, then dropped, so the callback can run twice in one frame. An
        // empty result leaves the height at 0, and prepaint then builds no rows.
        auto first = render_range_(0, 1, window, window.app());
        if (!first.empty()) {
            LayoutId id = first[0].request_layout(window);
            window.compute_layout(id, {window.viewport_size().width, 1e6f});
            Bounds b = window.layout_engine().bounds(id);
            item_height_ = b.size.height;
            item_width_ = b.size.width;
        }
    }
    float h = item_height_ * static_cast<float>(count_), w = item_width_;
    // Sizes are keyed in sixteenths of a pixel, the height above the low 20 bits: 100 rows of 24
    // give 2400 * 16 = 38400, shifted up. The | 1 below keeps the key from being zero.
    std::uint64_t key = (static_cast<std::uint64_t>(std::lround(h * 16)) << 20) ^
                        static_cast<std::uint64_t>(std::lround(w * 16)) ^ 0x11;
    return window.request_measured_layout(
        style_, key | 1,
        [w, h](std::optional<float>, std::optional<float>, AvailableSpace, AvailableSpace) -> Size {
            return {w, h};
        });
}

void UniformList::prepaint(Bounds bounds, Window& window) {
    key_ = window.push_element_key(id_);
    hitbox_ = window.insert_hitbox(bounds, true);  // its scrollbar shows while hovered
    ScrollHandle handle = scroll_ ? *scroll_ : window.element_state<ScrollHandle>(key_);
    scroll_ = handle;
    auto& st = handle.state();
    st.bounds = bounds;
    st.item_height = item_height_;
    st.content = {bounds.size.width, item_height_ * static_cast<float>(count_)};
    // Row 5 at height 20 spans 100 to 120. A request made while the height is 0 is dropped,
    // because the reset below runs either way.
    if (st.pending_item && item_height_ > 0) {
        float top = item_height_ * static_cast<float>(*st.pending_item);
        st.offset.y = scroll_offset_for_item(st.offset.y, bounds.size.height, top,
                                             top + item_height_, st.strategy);
    }
    st.pending_item.reset();
    // Runs after the item request, so it wins when both are pending.
    if (st.pending_bottom) st.offset.y = handle.max_offset().y;
    st.pending_bottom = false;
    st.offset.x = 0;
    // Brings the offset back into range if the list has shrunk.
    st.offset.y = std::clamp(st.offset.y, 0.0f, handle.max_offset().y);

    rows_.clear();
    built_ = {0, 0};
    if (count_ > 0 && item_height_ > 0) {
        // With offset 50, height 20 and a viewport of 100, first is floor(2.5) = 2 and last is
        // ceil(7.5) = 8, so rows 2 to 7 are built, the outer two partly visible.
        std::size_t first = static_cast<std::size_t>(std::floor(st.offset.y / item_height_));
        std::size_t last =
            static_cast<std::size_t>(std::ceil((st.offset.y + bounds.size.height) / item_height_));
        first = std::min(first, count_);
        last = std::clamp(last, first, count_);
        built_ = {first, last};
        if (last > first) rows_ = render_range_(first, last, window, window.app());
        window.push_content_mask(bounds);
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            LayoutId id = rows_[i].request_layout(window);
            window.compute_layout(id, {bounds.size.width, item_height_});
            float y = bounds.top() + item_height_ * static_cast<float>(first + i) - st.offset.y;
            // Rows key on their index, so their state survives scrolling.
            window.push_element_key("row:" + std::to_string(first + i));
            // The offset is passed relative to the current one, so subtracting that puts the row
            // at its absolute position.
            window.with_element_offset(
                {bounds.left() - window.element_offset().x, y - window.element_offset().y},
                [&] { rows_[i].prepaint(window); });
            window.pop_element_key();
        }
        window.pop_content_mask();
    }
    scrollbar_hitbox_ = prepaint_scrollbars(window, handle, bounds, false, true).y;
    window.end_hitbox();
    window.pop_element_key();
}

void UniformList::paint(Bounds bounds, Window& window) {
    window.begin_record("uniform_list", id_, bounds, &style_);
    window.push_content_mask(bounds);
    for (auto& r : rows_) r.paint(window);
    if (scroll_) paint_scrollbars(window, *scroll_, bounds, {.y = scrollbar_hitbox_}, hitbox_, id_);
    window.pop_content_mask();
    if (scroll_) {
        window.on_scroll_wheel(
            hitbox_, [handle = *scroll_](const ScrollWheelEvent& e, Window& w, App& app) {
                auto& s = handle.state();
                float next = std::clamp(s.offset.y + e.delta.pixels(kScrollLineHeight).y, 0.0f,
                                        handle.max_offset().y);
                // At either end the offset does not change and the event is left to propagate, so
                // an enclosing scroller can take it.
                if (next != s.offset.y) {
                    s.offset.y = next;
                    s.last_scrolled = app.now();
                    w.refresh();
                    app.stop_propagation();
                }
            });
    }
    window.end_record();
}

}  // namespace ombrix::ui
