#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/geometry.hpp"

namespace ombrix::ui {

// Where scroll_to_item places an item that is not fully visible. Nearest
// moves the least: an item before the view goes to its start, one after it
// to its end.
enum class ScrollStrategy : unsigned char { Top, Center, Bottom, Nearest };

enum class ScrollAxis : unsigned char { X, Y };

// Shared scroll state of a scrolling div or a uniform list. The offset is
// the scroll position: how far the content is scrolled towards its end
// (0,0 at the start). Handles are cheap to copy; copies share state.
class ScrollHandle {
public:
    ScrollHandle() : state_(std::make_shared<State>()) {}

    Point offset() const { return state_->offset; }
    void set_offset(Point offset) { state_->offset = offset; }
    // Bounds of the scrolling element and size of its content, as of the
    // last frame.
    Bounds bounds() const { return state_->bounds; }
    Size content_size() const { return state_->content; }
    Point max_offset() const {
        return {std::max(0.0f, state_->content.width - state_->bounds.size.width),
                std::max(0.0f, state_->content.height - state_->bounds.size.height)};
    }
    // Brings the child (div) or row (list) `index` into view at the next
    // layout: nothing moves when it is already fully visible; otherwise it
    // is placed by `strategy`.
    void scroll_to_item(std::size_t index, ScrollStrategy strategy = ScrollStrategy::Top) {
        state_->pending_item = index;
        state_->strategy = strategy;
    }
    void scroll_to_bottom() { state_->pending_bottom = true; }
    friend bool operator==(const ScrollHandle& a, const ScrollHandle& b) {
        return a.state_ == b.state_;
    }

    struct State {
        Point offset;
        Bounds bounds;
        Size content;
        std::optional<std::size_t> pending_item;
        ScrollStrategy strategy = ScrollStrategy::Top;
        bool pending_bottom = false;
        float item_height = 0;
        // The overlay scrollbar: when the offset last moved (app clock),
        // the thumb being dragged and where on the thumb it was grabbed.
        std::optional<Duration> last_scrolled;
        std::optional<ScrollAxis> dragging;
        float drag_grab = 0;
    };
    State& state() const { return *state_; }

private:
    std::shared_ptr<State> state_;
};

// Works out the scroll position that shows [item_top, item_bottom) inside a
// viewport of `viewport` height at position `offset`.
float scroll_offset_for_item(float offset, float viewport, float item_top, float item_bottom,
                             ScrollStrategy strategy);

}  // namespace ombrix::ui
