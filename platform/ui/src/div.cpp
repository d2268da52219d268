/*
 * Implements the general container element: builder calls collect style, children and handlers,
 * then a frame runs request_layout, prepaint and paint in that order. Layout yields the id that
 * prepaint uses to measure scrolled content, and prepaint yields the hitbox and scroll state that
 * paint uses. Handlers are moved into the window as they are registered, so a built div serves one
 * frame. What each phase pushes on the window is popped before that phase returns, since siblings
 * share those stacks.
 */
#include "ombrix/ui/div.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "block_cache.hpp"
#include "ombrix/ui/window.hpp"
#include "scrollbar_paint.hpp"

namespace ombrix::ui {

namespace {

// Stands for no limit on an axis that isn't clipped: a mask there starts at -1e9 and is 2e9 long,
// so it reaches equally far on both sides of zero.
constexpr float kHuge = 1e9f;
constexpr float kScrollLineHeight = 20.0f;

}  // namespace

// Everything beyond style and children, kept out of line so that a plain div carries only a null
// pointer. The phases therefore test ix_ before reading it.
struct Div::Interactivity {
    std::vector<ClickHandler> click;
    std::vector<std::pair<MouseButton, MouseDownHandler>> down;
    std::vector<std::pair<MouseButton, MouseUpHandler>> up;
    std::vector<std::pair<MouseButton, MouseUpHandler>> up_out;
    std::vector<MouseMoveHandler> move;
    std::vector<ScrollWheelHandler> scroll;
    std::vector<HoverHandler> hover;
    std::vector<KeyDownHandler> key_down;
    std::vector<std::pair<std::type_index, ActionHandler>> actions;
    std::string key_context;
    std::optional<FocusHandle> focus;
    std::optional<ScrollHandle> scroll_handle;
    StyleRefiner hover_style;
    bool stop_mouse = false;

    // Frame state.
    LayoutId layout_id = 0;
    Point scroll_offset;
    // Set by prepaint only when an axis scrolls. Its presence is what makes paint draw scrollbars
    // and install the wheel handler.
    std::optional<ScrollHandle> active_scroll;
    ScrollbarHitboxes scrollbars;

    // Made and dropped with its element every frame, like the element.
    static void* operator new(std::size_t size) { return detail::take_block(size); }
    // The size must match the one given to operator new, because the block cache picks its free
    // list from it.
    static void operator delete(void* block, std::size_t size) noexcept {
        detail::give_block(block, size);
    }
};

Div::Div() = default;
Div::Div(Div&&) noexcept = default;
Div& Div::operator=(Div&&) noexcept = default;
Div::~Div() = default;

Div div() {
    return Div();
}

// Creates the state on first use. Code that only asks whether something is set reads ix_ directly,
// so that asking doesn't allocate.
Div::Interactivity& Div::ix() {
    if (!ix_) ix_ = std::make_unique<Interactivity>();
    return *ix_;
}

Div&& Div::id(std::string id) {
    id_ = std::move(id);
    return std::move(*this);
}

Div&& Div::children(std::vector<AnyElement> elements) {
    // The first batch takes over the caller's vector without moving elements one by one; later
    // batches are appended, so child order follows call order.
    if (children_.empty()) {
        children_ = std::move(elements);
    } else {
        children_.reserve(children_.size() + elements.size());
        for (auto& e : elements) children_.push_back(std::move(e));
    }
    return std::move(*this);
}

Div&& Div::on_click(ClickHandler f) {
    ix().click.push_back(std::move(f));
    return std::move(*this);
}
Div&& Div::on_mouse_down(MouseButton b, MouseDownHandler f) {
    ix().down.emplace_back(b, std::move(f));
    return std::move(*this);
}
Div&& Div::on_mouse_up(MouseButton b, MouseUpHandler f) {
    ix().up.emplace_back(b, std::move(f));
    return std::move(*this);
}
Div&& Div::on_mouse_up_out(MouseButton b, MouseUpHandler f) {
    ix().up_out.emplace_back(b, std::move(f));
    return std::move(*this);
}
Div&& Div::on_mouse_move(MouseMoveHandler f) {
    ix().move.push_back(std::move(f));
    return std::move(*this);
}
Div&& Div::on_scroll_wheel(ScrollWheelHandler f) {
    ix().scroll.push_back(std::move(f));
    return std::move(*this);
}
Div&& Div::on_hover(HoverHandler f) {
    ix().hover.push_back(std::move(f));
    return std::move(*this);
}
// A second call replaces the refiner, whereas the on_ methods add another handler beside the
// earlier ones.
Div&& Div::hover(StyleRefiner refine) {
    ix().hover_style = std::move(refine);
    return std::move(*this);
}
Div&& Div::stop_mouse_events() {
    ix().stop_mouse = true;
    return std::move(*this);
}
Div&& Div::on_key_down(KeyDownHandler f) {
    ix().key_down.push_back(std::move(f));
    return std::move(*this);
}
Div&& Div::key_context(std::string context) {
    ix().key_context = std::move(context);
    return std::move(*this);
}
Div&& Div::track_focus(FocusHandle handle) {
    ix().focus = handle;
    return std::move(*this);
}
Div&& Div::track_scroll(ScrollHandle handle) {
    ix().scroll_handle = std::move(handle);
    return std::move(*this);
}
void Div::add_action(std::type_index type, ActionHandler f) {
    auto& actions = ix().actions;
    // A view binding actions binds many (the window's root, dozens).
    if (actions.empty()) actions.reserve(8);
    actions.emplace_back(type, std::move(f));
}

// The text style is on the window's stack while the children are laid out, so text inside can be
// measured with it. A div with Display::None skips its children and requests a node with no child
// ids.
LayoutId Div::request_layout(Window& window) {
    bool text = !style_.text.empty();
    if (text) window.push_text_style(style_.text);
    // Most divs have a handful of children: their ids stay on the stack.
    constexpr std::size_t kInline = 16;
    std::array<LayoutId, kInline> inline_ids;
    std::vector<LayoutId> many_ids;
    // Views whichever storage was chosen: 16 children still fit the array, 17 go to the vector.
    // Both are declared at function scope so the span stays valid for the layout call below.
    std::span<LayoutId> ids;
    if (style_.display != Display::None) {
        if (children_.size() > kInline) {
            many_ids.resize(children_.size());
            ids = many_ids;
        } else {
            ids = std::span<LayoutId>(inline_ids.data(), children_.size());
        }
        for (std::size_t i = 0; i < children_.size(); ++i)
            ids[i] = children_[i].request_layout(window);
    }
    if (text) window.pop_text_style();
    LayoutId id = window.request_layout(style_, ids);
    if (ix_) ix_->layout_id = id;
    layout_id_ = id;
    return id;
}

void Div::prepaint(Bounds bounds, Window& window) {
    // Returns before anything is pushed or opened, so there is nothing to balance. paint leaves at
    // the same condition, before it reads the hitbox.
    if (style_.display == Display::None) return;
    // Must come before the scroll state lookup, which uses the current element key, and before the
    // children, whose keys nest under this one.
    window.push_element_key(id_);
    // A scroller redraws as the pointer enters and leaves: its scrollbar
    // shows while it is hovered.
    bool hover_sensitive =
        style_.cursor.has_value() || (ix_ && (ix_->hover_style || !ix_->hover.empty())) ||
        style_.overflow_x == Overflow::Scroll || style_.overflow_y == Overflow::Scroll;
    hitbox_ = window.insert_hitbox(bounds, hover_sensitive);
    dispatch_open_ = false;
    // Only a div that takes part in keyboard or action handling opens a dispatch node. It stays
    // open until the children are done, so their nodes nest inside it; dispatch_open_ remembers to
    // close it.
    if (ix_ && (ix_->focus || !ix_->key_context.empty() || !ix_->actions.empty() ||
                !ix_->key_down.empty())) {
        window.begin_dispatch_node();
        dispatch_open_ = true;
        if (ix_->focus) {
            window.set_focus_handle(*ix_->focus);
            window.register_focusable(hitbox_, *ix_->focus);
        }
        if (!ix_->key_context.empty()) window.set_key_context(ix_->key_context);
        for (auto& f : ix_->key_down) window.on_key_down(std::move(f));
        for (auto& [t, f] : ix_->actions) window.on_action(t, std::move(f));
    }

    // Scrolling: the offset lives in the tracked handle or under the id.
    Point scroll;
    bool scroll_x = style_.overflow_x == Overflow::Scroll,
         scroll_y = style_.overflow_y == Overflow::Scroll;
    if (scroll_x || scroll_y) {
        Interactivity& x = ix();
        // This copy, active_scroll and the wheel handler's capture must all reach one shared
        // state; otherwise an offset changed by the wheel would be lost to the next frame.
        ScrollHandle handle =
            x.scroll_handle ? *x.scroll_handle
                            : window.element_state<ScrollHandle>(window.current_element_key());
        auto& st = handle.state();
        st.bounds = bounds;
        st.content = window.layout_content_size(layout_id_);
        // An index past the last child is ignored, yet the request is still cleared below, so it
        // won't fire later when the list grows.
        if (st.pending_item && *st.pending_item < children_.size()) {
            Bounds child = window.layout_bounds(children_[*st.pending_item].layout_id());
            if (scroll_y) {
                // Measured before this div's own scroll offset is pushed, so it is a position
                // within the content. With the viewport top at 100 and the child at 340, top is
                // 240 however far the view is scrolled.
                float top = child.top() - bounds.top();
                st.offset.y = scroll_offset_for_item(st.offset.y, bounds.size.height, top,
                                                     top + child.size.height, st.strategy);
            } else {  // a row that scrolls sideways (a tab strip)
                float left = child.left() - bounds.left();
                st.offset.x = scroll_offset_for_item(st.offset.x, bounds.size.width, left,
                                                     left + child.size.width, st.strategy);
            }
        }
        st.pending_item.reset();
        // Applied after the item request, so going to the bottom wins when both are pending.
        if (st.pending_bottom) st.offset.y = handle.max_offset().y;
        st.pending_bottom = false;
        Point mx = handle.max_offset();
        // Clamped on every prepaint because content may have shrunk or the viewport grown: an
        // offset of 500 with a maximum of 300 becomes 300. An axis that doesn't scroll is held at
        // 0.
        st.offset.x = scroll_x ? std::clamp(st.offset.x, 0.0f, mx.x) : 0;
        st.offset.y = scroll_y ? std::clamp(st.offset.y, 0.0f, mx.y) : 0;
        scroll = st.offset;
        x.active_scroll = handle;
        x.scroll_offset = scroll;
    }

    bool clip_x = style_.overflow_x != Overflow::Visible,
         clip_y = style_.overflow_y != Overflow::Visible;
    // Pushed after this div's own hitbox was inserted, so it bounds the children and scrollbars
    // but not the div itself.
    if (clip_x || clip_y) {
        Bounds mask{
            {clip_x ? bounds.left() : -kHuge, clip_y ? bounds.top() : -kHuge},
            {clip_x ? bounds.size.width : 2 * kHuge, clip_y ? bounds.size.height : 2 * kHuge}};
        window.push_content_mask(mask);
    }
    // Negated because scrolling down by 40 moves the children up by 40. It is popped before the
    // scrollbars are prepared, which stay fixed to the viewport.
    window.push_element_offset({-scroll.x, -scroll.y});
    for (auto& c : children_) c.prepaint(window);
    window.pop_element_offset();
    if (ix_ && ix_->active_scroll) {
        ix_->scrollbars =
            prepaint_scrollbars(window, *ix_->active_scroll, bounds, scroll_x, scroll_y);
    }
    if (clip_x || clip_y) window.pop_content_mask();
    if (dispatch_open_) window.end_dispatch_node();
    window.end_hitbox();
    window.pop_element_key();
}

void Div::paint(Bounds bounds, Window& window) {
    if (style_.display == Display::None) return;
    bool hovered = window.is_hovered(hitbox_);
    const Style* st = &style_;
    Style hover_style;
    // The refiner works on a copy, leaving style_ as built. Layout has already run, so hover can
    // change how the div is painted but not the space it takes in this frame.
    if (hovered && ix_ && ix_->hover_style) {
        hover_style = style_;
        StyleBuilder b(hover_style);
        ix_->hover_style(b);
        st = &hover_style;
    }
    std::size_t record = window.begin_record("div", id_, bounds, st);
    window.update_record(record, *st, hovered);

    float rem = window.rem_size();
    bool faded = st->opacity < 1;
    if (faded) window.push_opacity(st->opacity);
    float w = bounds.size.width;
    // All corners, and all border edges below, resolve against the width, including the top and
    // bottom ones.
    Corners<float> radii{st->corner_radii.top_left.resolve_or_zero(w, rem),
                         st->corner_radii.top_right.resolve_or_zero(w, rem),
                         st->corner_radii.bottom_right.resolve_or_zero(w, rem),
                         st->corner_radii.bottom_left.resolve_or_zero(w, rem)};
    if (!st->box_shadow.empty()) {
        // Read after the div's own opacity is pushed, so its fade counts along with that of its
        // ancestors.
        bool opaque = st->background && st->background->a >= 1 && window.opacity() >= 1;
        window.paint_shadows(bounds, radii, st->box_shadow, opaque);
    }
    Edges<float> borders{st->border_widths.top.resolve_or_zero(w, rem),
                         st->border_widths.right.resolve_or_zero(w, rem),
                         st->border_widths.bottom.resolve_or_zero(w, rem),
                         st->border_widths.left.resolve_or_zero(w, rem)};
    if (st->background || st->has_border())
        window.paint_quad({bounds, radii, st->background, borders, st->border_color});

    // Taken from the refined style, so a text color set on hover reaches the children too.
    bool text = !st->text.empty();
    if (text) window.push_text_style(st->text);
    bool clip_x = style_.overflow_x != Overflow::Visible,
         clip_y = style_.overflow_y != Overflow::Visible;
    // The mask from prepaint was popped there, so paint needs its own. Shadows and the background
    // quad come earlier and are not cut by it.
    if (clip_x || clip_y) {
        Bounds mask{
            {clip_x ? bounds.left() : -kHuge, clip_y ? bounds.top() : -kHuge},
            {clip_x ? bounds.size.width : 2 * kHuge, clip_y ? bounds.size.height : 2 * kHuge}};
        window.push_content_mask(mask);
    }
    for (auto& c : children_) c.paint(window);
    // Drawn after the children so that the bars lie on top of them.
    if (ix_ && ix_->active_scroll) {
        paint_scrollbars(window, *ix_->active_scroll, bounds, ix_->scrollbars, hitbox_, id_);
    }
    if (clip_x || clip_y) window.pop_content_mask();
    if (text) window.pop_text_style();
    if (faded) window.pop_opacity();

    if (st->cursor) window.set_cursor_style(*st->cursor, hitbox_);
    // Children have painted by now, so their handlers are registered before these.
    if (ix_) {
        Interactivity& x = *ix_;
        for (auto& f : x.click) window.on_click(hitbox_, std::move(f));
        for (auto& [b, f] : x.down) window.on_mouse_down(hitbox_, b, std::move(f));
        for (auto& [b, f] : x.up) window.on_mouse_up(hitbox_, b, std::move(f));
        for (auto& [b, f] : x.up_out) window.on_mouse_up_out(hitbox_, b, std::move(f));
        for (auto& f : x.move) window.on_mouse_move(hitbox_, std::move(f));
        for (auto& f : x.scroll) window.on_scroll_wheel(hitbox_, std::move(f));
        for (auto& f : x.hover) window.on_hover(hitbox_, std::move(f));
        if (x.active_scroll) {
            bool sx = style_.overflow_x == Overflow::Scroll,
                 sy = style_.overflow_y == Overflow::Scroll;
            // The handler runs after this pass, when the element may be gone, so it captures the
            // handle and two flags by value and not the div.
            window.on_scroll_wheel(hitbox_, [handle = *x.active_scroll, sx, sy](
                                                const ScrollWheelEvent& e, Window& w, App& app) {
                auto& s = handle.state();
                Point d = e.delta.pixels(kScrollLineHeight);
                // For a strip that scrolls only sideways, a delta of (0, 40) becomes 40 along x. A
                // real horizontal delta is left as it is.
                if (!sy && sx && d.x == 0)
                    d.x = d.y;  // a vertical wheel scrolls a horizontal strip
                Point mx = handle.max_offset();
                Point next{sx ? std::clamp(s.offset.x + d.x, 0.0f, mx.x) : s.offset.x,
                           sy ? std::clamp(s.offset.y + d.y, 0.0f, mx.y) : s.offset.y};
                // At the end of the range clamping gives back the same offset, so the event is not
                // stopped and an enclosing scroller can take it.
                if (next != s.offset) {
                    s.offset = next;
                    s.last_scrolled = app.now();
                    w.refresh();
                    app.stop_propagation();
                }
            });
        }
        // Registered last, after the div's own handlers for the same events and the built-in
        // scrolling.
        if (x.stop_mouse) {
            window.on_mouse_down(
                hitbox_, std::nullopt,
                [](const MouseDownEvent&, Window&, App& app) { app.stop_propagation(); });
            window.on_mouse_up(hitbox_, std::nullopt, [](const MouseUpEvent&, Window&, App& app) {
                app.stop_propagation();
            });
            window.on_mouse_move(
                hitbox_, [](const MouseMoveEvent&, Window&, App& app) { app.stop_propagation(); });
            window.on_scroll_wheel(hitbox_, [](const ScrollWheelEvent&, Window&, App& app) {
                app.stop_propagation();
            });
        }
    }
    window.end_record();
}

}  // namespace ombrix::ui
