/*
 * Draws the frames of a window and sends it mouse, key and input-method events. A draw runs up to
 * three passes: the window's lists are cleared, the root view is laid out and prepainted, hover is
 * worked out from the new hitboxes, and only then is the view painted. Elements add hitboxes,
 * listeners and dispatch nodes to shared lists as they go, and between frames the dispatch methods
 * read those lists. Hitbox ids and node numbers are indexes into the lists, so they hold for one
 * pass only; whatever must last from frame to frame is matched by element key instead.
 */
#include "ombrix/ui/window.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "ombrix/ui/key_release.hpp"
#include "ombrix/ui/text_system.hpp"
#include "view_cache.hpp"
#include "window_internal.hpp"

namespace ombrix::ui {

namespace {

// Folds a child's value into its parent's key. The shifted copies of `h` make the order count, so
// a path a/b and a path b/a get different keys. The arithmetic is unsigned and wraps on overflow,
// which is well defined.
std::uint64_t mix_key(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdULL;
}

}  // namespace

// ---- FocusHandle ----

void FocusHandle::focus(Window& window) const {
    window.focus(*this);
}

// `valid()` is tested first, so an empty handle does not match, whatever id it holds.
bool FocusHandle::is_focused(const Window& window) const {
    return valid() && window.focused() && *window.focused() == id_;
}

// Also true when the handle itself has the focus, because `focus_contains` begins its walk at the
// node it looks for.
bool FocusHandle::contains_focused(const Window& window) const {
    return valid() && window.focused() && window.focus_contains(id_, *window.focused());
}

// The same question as `contains_focused` with the arguments swapped: here the focused element is
// the ancestor.
bool FocusHandle::within_focused(const Window& window) const {
    return valid() && window.focused() && window.focus_contains(*window.focused(), id_);
}

// ---- Window ----

Window::Window(App& app, AnyView root, Size size, float scale_factor)
    : app_(app),
      root_(std::move(root)),
      size_(size),
      scale_(scale_factor),
      registry_(std::make_unique<Registry>()),
      view_cache_(std::make_unique<ViewCache>(*this)) {
    // The view cache keeps a reference to this window, so the object has to stay at one address
    // for its whole life.
    app_.add_window(this);
}

Window::~Window() {
    app_.remove_window(this);
}

// The set is emptied at the start of a pass and filled as views render, so between frames it
// answers for the last pass drawn.
bool Window::shows_entity(EntityId id) const {
    return registry_->rendered_entities.contains(id);
}

TextSystem& Window::text_system() {
    return app_.text_system();
}

void Window::refresh() {
    if (drawing_) {
        view_cache_->refresh_while_drawing();
    } else {
        // Outside a draw it is not known which view wanted the refresh, so no cached view may be
        // reused in the next frame.
        view_cache_->invalidate_all();
    }
    request_frame();
}

void Window::request_frame() {
    // Requests are merged: the platform is asked only when the flag goes from clear to set, and
    // `begin_frame` clears it. Three calls between two frames cost one platform request. Without a
    // platform only the flag is kept.
    bool was = dirty_;
    dirty_ = true;
    if (!was && platform_) platform_->request_frame();
}

void Window::entity_notified(EntityId id) {
    // An entity that was not rendered in the last pass cannot change what the window shows, so its
    // notification causes no frame.
    if (!shows_entity(id)) return;
    view_cache_->notified(id);
    request_frame();
}

void Window::set_view_caching(bool on) {
    view_cache_->enabled = on;
    refresh();
}

bool Window::view_caching() const {
    return view_cache_->enabled;
}

std::size_t Window::reused_view_count() const {
    return view_cache_->reused_count;
}

std::size_t Window::frame_passes() const {
    return view_cache_->passes;
}

void Window::note_rendered_entity(EntityId id) {
    registry_->rendered_entities.insert(id);
    view_cache_->note_entity(id);
}

void Window::refresh_after(Duration delay) {
    if (drawing_) {
        view_cache_->refresh_while_drawing();
    } else {
        // Remembered until the timer fires. One request from outside a draw is enough to make that
        // frame redraw the cached views, even if views asked for the same wake-up while they were
        // drawn.
        view_cache_->wake_invalidates = true;
    }
    Duration at = app_.now() + delay;
    // One timer serves the requests, and the earliest wins. With a wake-up due in 100 ms, a
    // request for 150 ms is dropped and one for 60 ms takes its place. A deadline that has already
    // passed does not hold back a new one.
    if (wake_at_ && *wake_at_ > app_.now() && *wake_at_ <= at) return;
    wake_at_ = at;
    wake_ = app_.timer(delay, [this](App&) {
        wake_at_.reset();
        if (std::exchange(view_cache_->wake_invalidates, false)) view_cache_->invalidate_all();
        request_frame();
    });
}

void Window::resize(Size size, float scale_factor) {
    if (size == size_ && scale_factor == scale_) return;
    size_ = size;
    scale_ = scale_factor;
    // Lets the next `draw` lay the window out again when a pass at the new size asks for another
    // frame.
    settle_next_draw_ = true;
    refresh();
}

void Window::begin_frame(bool first_pass, bool last_pass) {
    // What the last pass drew is kept for the cached views before the
    // lists are cleared.
    view_cache_->start_pass(first_pass, last_pass);
    // Cleared before anything is drawn, so that if it is set after the pass, something asked for a
    // frame during that pass. `draw` relies on this when it settles the layout.
    dirty_ = false;
    drawing_ = true;
    // Counts passes, not draws: a draw that takes two passes adds two. Element state is stamped
    // with this number, and `finish_frame` compares against it.
    ++frame_count_;
    layout_.begin_frame();
    scene_.clear();
    // The stacks start with one base entry, so code that reads `back()` finds a value even when no
    // element has pushed one. The base mask is the whole window, which clips hitboxes and painting
    // to it.
    text_styles_.assign(1, TextStyle{});
    element_offsets_.assign(1, Point{});
    masks_.assign(1, Bounds{{0, 0}, size_});
    transforms_.assign(1, Transform{});
    opacities_.assign(1, 1.0f);
    // The seed is the same in every pass, so an element at the same place in the tree gets the
    // same key again and finds its earlier state.
    key_stack_.assign(1, KeyFrame{0x5eed, 0});
    registry_->hitboxes.clear();
    open_hitboxes_.clear();
    registry_->cursors.clear();
    registry_->mouse_down.clear();
    registry_->mouse_up.clear();
    registry_->mouse_up_out.clear();
    registry_->mouse_move.clear();
    registry_->scroll.clear();
    registry_->click.clear();
    registry_->hover.clear();
    registry_->window_mouse_move.clear();
    registry_->window_mouse_up.clear();
    registry_->window_mouse_down.clear();
    registry_->dispatch_nodes.clear();
    open_dispatch_.clear();
    registry_->focusables.clear();
    registry_->input_handlers.clear();
    registry_->rendered_entities.clear();
    records_.clear();
    open_records_.clear();
}

void Window::finish_frame() {
    // Drops the state of elements that the final pass did not use. State touched only in an
    // earlier pass of the same draw carries a lower number and goes too.
    std::erase_if(element_state_,
                  [&](const auto& kv) { return kv.second.used_frame != frame_count_; });
    layout_.end_frame();
    drawing_ = false;
    update_cursor();
    if (platform_) platform_->input_method_changed();
}

void Window::draw() {
    // A frame is laid out again when a reused view no longer fits; the
    // third pass reuses nothing. The window's first frame, and the first
    // after a resize, is also laid out again when a pass asked for another
    // frame: views that fit themselves to what a frame measured (a toolbar
    // to its width, a strip scrolled to its active tab) then show settled
    // from the start instead of one frame later.
    constexpr int kMaxPasses = 3;
    // Taken once for the whole draw, so a resize that arrives while drawing sets the flag for the
    // next draw and does not affect this one.
    const bool settle = std::exchange(settle_next_draw_, false);
    for (int pass = 1;; ++pass) {
        bool last = pass == kMaxPasses;
        begin_frame(pass == 1, last);
        bool complete = draw_pass(last);
        if (last) break;
        // After a resize, a first pass that asks for a frame leads to a second with no reused
        // views, and if that one asks too, to a third. The third ends the loop whatever it asks
        // for, so a view that requests a frame on every draw cannot keep it running.
        if (complete && settle && dirty_) {
            view_cache_->invalidate_all();
            continue;
        }
        // The cache is asked again although `draw_pass` has already asked, because painting has
        // happened since. A pass that stopped before painting is never complete, so it always
        // leads to another one.
        if (complete && !view_cache_->needs_another_pass()) break;
    }
    finish_frame();
    app_.text_system().finish_frame();
}

// False when a reused view no longer fits and the pass stopped before
// painting.
bool Window::draw_pass(bool last_pass) {
    AnyElement root{ViewElement(root_)};
    LayoutId id = root.request_layout(*this);
    layout_.compute_layout(id, size_);
    root.prepaint(*this);
    // Hover must be known before painting, as the hitboxes of the previous pass are gone. The
    // listeners are not called here. The cache check comes after it, since it compares what is
    // hovered inside the reused views.
    update_hover(false);
    view_cache_->check_after_prepaint();
    if (!last_pass && view_cache_->needs_another_pass()) return false;
    root.paint(*this);
    return true;
}

// ---- Layout ----

LayoutId Window::request_layout(const Style& style, std::span<const LayoutId> children) {
    return layout_.request_layout(style, rem_size_, children);
}

LayoutId Window::request_measured_layout(const Style& style, std::uint64_t cache_key,
                                         MeasureFn measure) {
    return layout_.request_measured_layout(style, rem_size_, cache_key, std::move(measure));
}

void Window::compute_layout(LayoutId root, Size available) {
    layout_.compute_layout(root, available);
}

Bounds Window::layout_bounds(LayoutId id) const {
    // The layout engine knows nothing of the offset pushed by enclosing elements, so the result
    // depends on the offset in force at the time of the call.
    return layout_.bounds(id).offset(element_offset());
}

Size Window::layout_content_size(LayoutId id) const {
    return layout_.content_size(id);
}

void Window::push_text_style(const TextStyleRefinement& r) {
    TextStyle next = text_styles_.back();
    next.refine(r, rem_size_);
    text_styles_.push_back(std::move(next));
}

// A named element's key depends on its parent and its name only, so it survives being moved among
// its siblings, and two siblings with one name share a key. An unnamed element is keyed by
// position: the third child mixes in 0x100000002. Named siblings are counted as well, so adding
// any element before an unnamed one changes its key.
std::uint64_t Window::push_element_key(std::string_view id) {
    KeyFrame& parent = key_stack_.back();
    std::uint64_t key = id.empty() ? mix_key(parent.key, 0x100000000ULL + parent.children)
                                   : mix_key(parent.key, std::hash<std::string_view>{}(id));
    // Must come before the push: `parent` refers into the stack, and growing the vector may move
    // its entries.
    ++parent.children;
    key_stack_.push_back({key, 0});
    return key;
}

void Window::pop_element_key() {
    // The root frame stays, so `push_element_key` can count on a parent even after one pop too
    // many.
    if (key_stack_.size() > 1) key_stack_.pop_back();
}

// ---- Hitboxes ----

HitboxId Window::insert_hitbox(Bounds bounds, bool hover_sensitive) {
    // The box stays open until `end_hitbox`, and boxes inserted meanwhile become its children, so
    // the two calls must be paired. Its bounds are cut to the current mask: a row scrolled half
    // out of its list can be hit only on the half that shows.
    Hitbox h;
    h.bounds = bounds.intersect(masks_.back());
    h.parent = open_hitboxes_.empty() ? kNoHitbox : open_hitboxes_.back();
    h.key = current_element_key();
    h.hover_sensitive = hover_sensitive;
    registry_->hitboxes.push_back(h);
    auto id = static_cast<HitboxId>(registry_->hitboxes.size() - 1);
    open_hitboxes_.push_back(id);
    return id;
}

void Window::end_hitbox() {
    if (!open_hitboxes_.empty()) open_hitboxes_.pop_back();
}

// Later hitboxes lie on top, so the search runs backwards and stops at the first one that contains
// the point. The rest of the path is its ancestors, innermost first, whether or not they contain
// the point. If boxes 1 and 2 overlap and both are children of 0, a point in both gives 2, 0, and
// box 1 is left out.
std::vector<HitboxId> Window::hit_path(Point p) const {
    std::vector<HitboxId> path;
    for (std::size_t i = registry_->hitboxes.size(); i-- > 0;) {
        if (registry_->hitboxes[i].bounds.contains(p)) {
            for (HitboxId h = static_cast<HitboxId>(i); h != kNoHitbox;
                 h = registry_->hitboxes[h].parent)
                path.push_back(h);
            break;
        }
    }
    return path;
}

bool Window::is_hovered(HitboxId id) const {
    return std::find(hovered_path_.begin(), hovered_path_.end(), id) != hovered_path_.end();
}

bool Window::hitbox_contains_mouse(HitboxId id) const {
    return id < registry_->hitboxes.size() &&
           registry_->hitboxes[id].bounds.contains(mouse_position_);
}

std::uint64_t Window::hitbox_key(HitboxId id) const {
    return id < registry_->hitboxes.size() ? registry_->hitboxes[id].key : 0;
}

void Window::set_cursor_style(CursorStyle style, HitboxId hitbox) {
    registry_->cursors.emplace_back(hitbox, style);
}

void Window::update_hover(bool notify_listeners) {
    hovered_path_ = hit_path(mouse_position_);
    // Keys are compared, not ids, because a new frame numbers its hitboxes afresh. Only a change
    // among the hover-sensitive ones asks for a frame; the hover listeners look at the full list.
    std::vector<std::uint64_t> sensitive, all;
    for (HitboxId h : hovered_path_) {
        all.push_back(registry_->hitboxes[h].key);
        if (registry_->hitboxes[h].hover_sensitive) sensitive.push_back(registry_->hitboxes[h].key);
    }
    if (notify_listeners) {
        // Cached views compare what is hovered inside them.
        if (sensitive != hovered_keys_) request_frame();
        for (auto& l : registry_->hover) {
            std::uint64_t key = hitbox_key(l.hitbox);
            bool was = std::find(hovered_all_keys_.begin(), hovered_all_keys_.end(), key) !=
                       hovered_all_keys_.end();
            bool now = std::find(all.begin(), all.end(), key) != all.end();
            if (was != now) l.fn(now, *this, app_);
        }
        // The cursor follows the pointer between frames too.
        update_cursor();
    }
    // Stored after the listeners have run, since they are told of a change by comparing the new
    // keys with these old ones.
    hovered_keys_ = std::move(sensitive);
    hovered_all_keys_ = std::move(all);
}

// The cursor of the innermost hovered element that asked for one.
void Window::update_cursor() {
    CursorStyle cursor = CursorStyle::Arrow;
    bool found = false;
    for (HitboxId h : hovered_path_) {
        // Searched from the back, so the last style set for a hitbox wins. A hovered element
        // without a style leaves the choice to its parent, and the arrow is used when none has
        // one.
        for (auto it = registry_->cursors.rbegin(); it != registry_->cursors.rend(); ++it) {
            if (it->first == h) {
                cursor = it->second;
                found = true;
                break;
            }
        }
        if (found) break;
    }
    if (cursor != cursor_) {
        cursor_ = cursor;
        if (platform_) platform_->set_cursor(cursor);
    }
}

// ---- Listener registration ----

void Window::on_mouse_down(HitboxId h, std::optional<MouseButton> b, MouseDownFn fn) {
    // An empty button means the listener takes any button.
    registry_->mouse_down.push_back({h, b, std::move(fn)});
}
void Window::on_mouse_up(HitboxId h, std::optional<MouseButton> b, MouseUpFn fn) {
    registry_->mouse_up.push_back({h, b, std::move(fn)});
}
void Window::on_mouse_up_out(HitboxId h, std::optional<MouseButton> b, MouseUpFn fn) {
    registry_->mouse_up_out.push_back({h, b, std::move(fn)});
}
void Window::on_mouse_move(HitboxId h, MouseMoveFn fn) {
    registry_->mouse_move.push_back({h, std::nullopt, std::move(fn)});
}
void Window::on_scroll_wheel(HitboxId h, ScrollFn fn) {
    registry_->scroll.push_back({h, std::nullopt, std::move(fn)});
}
void Window::on_click(HitboxId h, ClickFn fn) {
    registry_->click.push_back({h, MouseButton::Left, std::move(fn)});
}
void Window::on_hover(HitboxId h, HoverFn fn) {
    registry_->hover.push_back({h, std::nullopt, std::move(fn)});
}
void Window::on_window_mouse_move(MouseMoveFn fn) {
    registry_->window_mouse_move.push_back(std::move(fn));
}
void Window::on_window_mouse_up(MouseUpFn fn) {
    registry_->window_mouse_up.push_back(std::move(fn));
}
void Window::on_window_mouse_down(MouseDownFn fn) {
    registry_->window_mouse_down.push_back(std::move(fn));
}

void Window::register_focusable(HitboxId hitbox, const FocusHandle& handle) {
    registry_->focusables.emplace_back(hitbox, handle);
}

// ---- Dispatch nodes ----

void Window::begin_dispatch_node() {
    DispatchNode n;
    // A parent is added before its children, so its index is lower than theirs, and -1 marks a
    // node without one. Walks up the tree therefore come to an end.
    n.parent = open_dispatch_.empty() ? -1 : open_dispatch_.back();
    registry_->dispatch_nodes.push_back(std::move(n));
    open_dispatch_.push_back(static_cast<int>(registry_->dispatch_nodes.size() - 1));
}

void Window::end_dispatch_node() {
    if (!open_dispatch_.empty()) open_dispatch_.pop_back();
}

void Window::set_key_context(std::string_view context) {
    // Contexts, focus, key listeners and actions belong to the innermost open node; with no node
    // open they are dropped.
    if (!open_dispatch_.empty())
        registry_->dispatch_nodes[open_dispatch_.back()].key_context = std::string(context);
}

void Window::set_focus_handle(const FocusHandle& handle) {
    if (!open_dispatch_.empty())
        registry_->dispatch_nodes[open_dispatch_.back()].focus = handle.id();
}

void Window::on_key_down(KeyDownFn fn) {
    if (!open_dispatch_.empty())
        registry_->dispatch_nodes[open_dispatch_.back()].key_down.push_back(std::move(fn));
}

void Window::on_action(std::type_index type, ActionFn fn) {
    if (!open_dispatch_.empty())
        registry_->dispatch_nodes[open_dispatch_.back()].actions.emplace_back(type, std::move(fn));
}

void Window::handle_input(const FocusHandle& focus, std::shared_ptr<InputHandler> handler) {
    registry_->input_handlers.emplace_back(focus.id(), std::move(handler));
}

InputHandler* Window::focused_input_handler() {
    if (!focused_) return nullptr;
    // Searched from the back, so when two handlers are registered for one focus id the later one
    // gets the text. The list keeps ownership and is cleared at the next pass, so the pointer must
    // not be held across frames.
    for (auto it = registry_->input_handlers.rbegin(); it != registry_->input_handlers.rend(); ++it)
        if (it->first == *focused_) return it->second.get();
    return nullptr;
}

// ---- Focus ----

void Window::focus(const FocusHandle& handle) {
    // Focusing what already has the focus does nothing, so repeated clicks in one field do not
    // make the cached views draw again.
    if (!handle.valid() || (focused_ && *focused_ == handle.id())) return;
    focused_ = handle.id();
    view_cache_->invalidate_all();
    request_frame();
    if (platform_) platform_->input_method_changed();
}

void Window::blur() {
    if (!focused_) return;
    focused_.reset();
    view_cache_->invalidate_all();
    request_frame();
}

// Gives node indexes from the root to the focused node: if node 3 is focused, with parent 1 and
// grandparent 0, the result is 0, 1, 3. When several nodes carry the focused id, the last one
// counts. The result is empty only when there are no nodes.
std::vector<int> Window::focus_path() const {
    std::vector<int> path;
    int node = -1;
    if (focused_) {
        for (std::size_t i = 0; i < registry_->dispatch_nodes.size(); ++i)
            if (registry_->dispatch_nodes[i].focus &&
                *registry_->dispatch_nodes[i].focus == *focused_)
                node = static_cast<int>(i);
    }
    // Also covers a focused element that was not drawn in this frame.
    if (node < 0 && !registry_->dispatch_nodes.empty()) node = 0;  // keys go to the root
    for (int n = node; n >= 0; n = registry_->dispatch_nodes[n].parent) path.push_back(n);
    std::reverse(path.begin(), path.end());
    return path;
}

bool Window::focus_contains(FocusId ancestor, FocusId descendant) const {
    // Goes on past a node that fails, because the same focus id may sit on more than one node, and
    // one of them inside the ancestor is enough.
    for (std::size_t i = 0; i < registry_->dispatch_nodes.size(); ++i) {
        if (!registry_->dispatch_nodes[i].focus ||
            *registry_->dispatch_nodes[i].focus != descendant)
            continue;
        for (int n = static_cast<int>(i); n >= 0; n = registry_->dispatch_nodes[n].parent)
            if (registry_->dispatch_nodes[n].focus &&
                *registry_->dispatch_nodes[n].focus == ancestor)
                return true;
    }
    // Reached when no node links the two, for instance when neither was drawn; an id still
    // contains itself.
    return ancestor == descendant;
}

std::vector<std::string> Window::focused_key_contexts() const {
    std::vector<std::string> out;
    for (int n : focus_path())
        if (!registry_->dispatch_nodes[n].key_context.empty())
            out.push_back(registry_->dispatch_nodes[n].key_context);
    return out;
}

// ---- Mouse dispatch ----

bool Window::dispatch_mouse_down(const MouseDownEvent& e) {
    mouse_position_ = e.position;
    modifiers_ = e.modifiers;
    pressed_button_ = e.button;
    last_down_ = e;
    bool handled = false;
    app_.reset_propagation();
    // Window listeners run before the hover update and before any element. If one stops the event,
    // no element listener runs and no click is armed, but the focus still moves below.
    for (std::size_t i = 0; i < registry_->window_mouse_down.size() && app_.propagating(); ++i) {
        registry_->window_mouse_down[i](e, *this, app_);
        handled = true;
    }
    update_hover(true);
    // A copy, because a listener may cause another hover update, which replaces `hovered_path_`.
    std::vector<HitboxId> path = hovered_path_;
    pending_clicks_.clear();
    for (HitboxId h : path) {
        // Propagation is checked between hitboxes, not between listeners: the listeners of one
        // hitbox all run. The hitbox that stops the event is still armed for a click, while its
        // ancestors are not.
        if (!app_.propagating()) break;
        for (auto& l : registry_->mouse_down) {
            if (l.hitbox == h && (!l.button || *l.button == e.button)) {
                l.fn(e, *this, app_);
                handled = true;
            }
        }
        if (e.button == MouseButton::Left) {
            for (auto& l : registry_->click)
                if (l.hitbox == h) {
                    // The key is kept instead of the id, because a frame may be drawn before the
                    // button is released and the ids then change.
                    pending_clicks_.push_back(hitbox_key(h));
                    break;
                }
        }
    }
    // Clicking a focusable element focuses the innermost one.
    if (e.button == MouseButton::Left || e.button == MouseButton::Right) {
        bool focused = false;
        for (HitboxId h : path) {
            for (auto& [fh, handle] : registry_->focusables) {
                if (fh == h) {
                    focus(handle);
                    focused = true;
                    break;
                }
            }
            if (focused) break;
        }
    }
    app_.reset_propagation();
    return handled;
}

bool Window::dispatch_mouse_up(const MouseUpEvent& e) {
    mouse_position_ = e.position;
    modifiers_ = e.modifiers;
    pressed_button_.reset();
    bool handled = false;
    app_.reset_propagation();
    for (std::size_t i = 0; i < registry_->window_mouse_up.size() && app_.propagating(); ++i) {
        registry_->window_mouse_up[i](e, *this, app_);
        handled = true;
    }
    update_hover(true);
    std::vector<HitboxId> path = hovered_path_;
    for (HitboxId h : path) {
        if (!app_.propagating()) break;
        for (auto& l : registry_->mouse_up) {
            if (l.hitbox == h && (!l.button || *l.button == e.button)) {
                l.fn(e, *this, app_);
                handled = true;
            }
        }
    }
    // Clicks: elements that took the left mouse-down and are under the
    // pointer again, innermost first.
    app_.reset_propagation();
    // The press and the release must both be the left button. Suppose a button inside a panel was
    // pressed, arming both. Released over the button, both are in the path and the button is
    // called first; released elsewhere on the panel, only the panel gets the click.
    if (e.button == MouseButton::Left && last_down_ && last_down_->button == MouseButton::Left) {
        ClickEvent click{*last_down_, e};
        for (std::uint64_t key : pending_clicks_) {
            if (!app_.propagating()) break;
            for (HitboxId h : path) {
                if (hitbox_key(h) != key) continue;
                for (auto& l : registry_->click) {
                    if (l.hitbox == h) {
                        l.fn(click, *this, app_);
                        handled = true;
                    }
                }
                break;
            }
        }
    }
    pending_clicks_.clear();
    // Released outside: elements not under the pointer.
    app_.reset_propagation();
    // These listeners do not look at propagation: each one for this button whose hitbox is outside
    // the path is told, so a drag or an open popup learns of the release.
    for (auto& l : registry_->mouse_up_out) {
        if (l.button && *l.button != e.button) continue;
        if (std::find(path.begin(), path.end(), l.hitbox) != path.end()) continue;
        l.fn(e, *this, app_);
        handled = true;
    }
    app_.reset_propagation();
    return handled;
}

bool Window::dispatch_mouse_move(const MouseMoveEvent& e) {
    mouse_position_ = e.position;
    modifiers_ = e.modifiers;
    bool handled = false;
    app_.reset_propagation();
    for (std::size_t i = 0; i < registry_->window_mouse_move.size() && app_.propagating(); ++i) {
        registry_->window_mouse_move[i](e, *this, app_);
        handled = true;
    }
    update_hover(true);
    std::vector<HitboxId> path = hovered_path_;
    for (HitboxId h : path) {
        if (!app_.propagating()) break;
        for (auto& l : registry_->mouse_move) {
            if (l.hitbox == h) {
                l.fn(e, *this, app_);
                handled = true;
            }
        }
    }
    app_.reset_propagation();
    return handled;
}

void Window::dispatch_mouse_exited() {
    // A point far outside the window hits nothing, so the update tells the hovered elements that
    // the pointer has left.
    mouse_position_ = {-1e6f, -1e6f};
    update_hover(true);
}

bool Window::dispatch_scroll_wheel(const ScrollWheelEvent& e) {
    mouse_position_ = e.position;
    modifiers_ = e.modifiers;
    app_.reset_propagation();
    update_hover(true);
    std::vector<HitboxId> path = hovered_path_;
    for (HitboxId h : path) {
        if (!app_.propagating()) break;
        for (auto& l : registry_->scroll) {
            if (l.hitbox == h) {
                l.fn(e, *this, app_);
            }
        }
    }
    // Unlike the other mouse events, a listener having run is not enough: the scroll counts as
    // taken only when one stopped it.
    bool taken = !app_.propagating();
    app_.reset_propagation();
    return taken;
}

// ---- Keys and actions ----

bool Window::dispatch_action_on_path(const AnyAction& action, const std::vector<int>& path) {
    // From the innermost node to the root. A handler that calls `propagate()` passes the action on
    // to the next match, which may be on the same node; if nobody keeps it, the app's global
    // handlers are tried last.
    for (std::size_t i = path.size(); i-- > 0;) {
        for (auto& [type, fn] : registry_->dispatch_nodes[path[i]].actions) {
            if (type != action.type()) continue;
            // Taking an action stops it unless the handler calls propagate().
            app_.stop_propagation();
            fn(action, *this, app_);
            if (!app_.propagating()) {
                app_.reset_propagation();
                return true;
            }
        }
    }
    app_.reset_propagation();
    return app_.dispatch_global_action(action);
}

bool Window::dispatch_action(const AnyAction& action) {
    return dispatch_action_on_path(action, focus_path());
}

bool Window::dispatch_key_down(const KeyDownEvent& e) {
    modifiers_ = e.keystroke.modifiers;
    std::vector<int> path = focus_path();
    std::vector<std::string_view> contexts;
    for (int n : path)
        if (!registry_->dispatch_nodes[n].key_context.empty())
            contexts.push_back(registry_->dispatch_nodes[n].key_context);
    // Key bindings come before key listeners and text. A binding whose action nobody takes falls
    // through to the next match, and after the last one the key is treated as unbound.
    for (const KeyBinding* b : app_.keymap().match(e.keystroke, contexts)) {
        if (dispatch_action_on_path(b->action(), path)) return true;
    }
    bool handled = false;
    app_.reset_propagation();
    for (std::size_t i = path.size(); i-- > 0 && app_.propagating();) {
        auto& listeners = registry_->dispatch_nodes[path[i]].key_down;
        for (std::size_t k = 0; k < listeners.size(); ++k) {
            listeners[k](e, *this, app_);
            handled = true;
        }
    }
    bool stopped = !app_.propagating();
    app_.reset_propagation();
    if (stopped) return true;
    const Modifiers& m = e.keystroke.modifiers;
    // Shift is left out of the test, since it is part of typing capitals. A key listener that ran
    // without stopping the event does not prevent the text from being entered.
    if (!e.keystroke.key_char.empty() && !m.control && !m.platform && !m.alt) {
        if (InputHandler* h = focused_input_handler()) {
            h->replace_text_in_range(std::nullopt, e.keystroke.key_char, *this, app_);
            return true;
        }
    }
    return handled;
}

bool Window::dispatch_key_up(const KeyUpEvent& e) {
    modifiers_ = e.keystroke.modifiers;
    // A release travels as an ordinary action, so elements receive it through `on_action` and
    // along the same focus path.
    return dispatch_action_on_path(AnyAction::of(KeyReleased{e.keystroke}), focus_path());
}

bool Window::dispatch_ime(const ImeEvent& e) {
    InputHandler* h = focused_input_handler();
    if (!h) return false;
    std::optional<Utf16Range> replace;
    // The replacement is given relative to the cursor, or to the start of the composition if there
    // is one. With the cursor at 5, a start of -2 and a length of 2 replace the range 3 to 5.
    if (e.replacement_length > 0 || e.replacement_start != 0) {
        auto sel = h->selected_text_range(*this, app_);
        std::size_t cursor = sel ? (sel->reversed ? sel->range.start : sel->range.end) : 0;
        if (auto marked = h->marked_text_range(*this, app_)) cursor = marked->start;
        auto start = static_cast<std::size_t>(
            std::max<long>(0, static_cast<long>(cursor) + e.replacement_start));
        replace =
            Utf16Range{start, start + static_cast<std::size_t>(std::max(0, e.replacement_length))};
    }
    // Read before the commit, which may end the composition. After a commit or a replacement the
    // cancel branch below is skipped, as there is nothing left to remove.
    bool composing = h->marked_text_range(*this, app_).has_value();
    if (!e.commit.empty() || replace) {
        h->replace_text_in_range(replace, e.commit, *this, app_);
        composing = false;
    }
    if (!e.preedit.empty()) {
        std::optional<Utf16Range> sel;
        if (e.preedit_cursor) {
            auto c = static_cast<std::size_t>(std::max(0, *e.preedit_cursor));
            // An empty range: the input method gives a caret position, not a selection.
            sel = Utf16Range{c, c};
        }
        h->replace_and_mark_text_in_range(std::nullopt, e.preedit, sel, *this, app_);
    } else if (composing) {
        // The composition was cancelled: its text goes away.
        h->replace_and_mark_text_in_range(std::nullopt, "", std::nullopt, *this, app_);
    }
    return true;
}

std::optional<Bounds> Window::ime_cursor_bounds() {
    InputHandler* h = focused_input_handler();
    if (!h) return std::nullopt;
    auto sel = h->selected_text_range(*this, app_);
    if (!sel) return std::nullopt;
    return h->bounds_for_range(sel->range, *this, app_);
}

// ---- Painting ----

void Window::push_op(Primitive primitive, Bounds damage) {
    const Transform& t = transforms_.back();
    // The damage is brought into window space first, because the mask it is then cut to is not
    // transformed here. An op left with no area is not added to the scene.
    if (!t.is_identity()) damage = t.apply(damage);
    const Bounds& clip = masks_.back();
    damage = damage.intersect(clip);
    if (damage.empty()) return;
    scene_.push(DrawOp{std::move(primitive), clip, t, damage});
}

void Window::paint_quad(const PaintQuad& quad) {
    float o = opacities_.back();
    PaintQuad q = quad;
    // The op carries no opacity of its own for a quad, so the colours are faded here, before the
    // visibility test, and a fully faded quad is skipped.
    if (o < 1) {
        if (q.background) q.background = q.background->fade(o);
        q.border_color = q.border_color.fade(o);
    }
    bool visible_bg = q.background && !q.background->is_transparent();
    bool visible_border = !q.border_color.is_transparent() &&
                          (q.border_widths.top > 0 || q.border_widths.right > 0 ||
                           q.border_widths.bottom > 0 || q.border_widths.left > 0);
    if (!visible_bg && !visible_border) return;
    // Copied out first, because `q` is moved in the same call and the order in which arguments are
    // evaluated is not fixed.
    Bounds b = q.bounds;
    push_op(std::move(q), b);
}

void Window::paint_shadows(const Bounds& bounds, const Corners<float>& radii,
                           const std::vector<BoxShadow>& shadows, bool opaque) {
    float o = opacities_.back();
    for (const auto& s : shadows) {
        PaintShadow ps;
        ps.bounds = bounds.offset(s.offset).dilate(s.spread_radius);
        // The corners grow with the spread, and a negative spread shrinks them: a radius of 4 with
        // a spread of -6 would be -2 and is held at 0.
        ps.corner_radii = {std::max(0.0f, radii.top_left + s.spread_radius),
                           std::max(0.0f, radii.top_right + s.spread_radius),
                           std::max(0.0f, radii.bottom_right + s.spread_radius),
                           std::max(0.0f, radii.bottom_left + s.spread_radius)};
        ps.color = s.color.fade(o);
        ps.blur_radius = s.blur_radius;
        if (opaque && transforms_.back().is_identity()) {
            ps.cutout = bounds;
            ps.cutout_radii = radii;
        }
        if (ps.color.is_transparent()) continue;
        Bounds damage = ps.bounds.dilate(s.blur_radius / 2 + 1);
        push_op(std::move(ps), damage);
    }
}

void Window::paint_path(const Path& path, Rgba color) {
    Bounds b = path.bounds().dilate(1);
    push_op(PaintPath{path, color.fade(opacities_.back())}, b);
}

void Window::paint_circles(CircleBatch batch) {
    if (batch.empty()) return;
    const float o = opacities_.back();
    if (o < 1) {
        // Circles refer to their look by index, so the batch is rebuilt with faded looks instead
        // of being changed in place.
        CircleBatch faded;
        for (const CircleBatch::Circle& c : batch.circles()) {
            CircleLook look = batch.looks()[c.look];
            look.fill = look.fill.fade(o);
            look.border = look.border.fade(o);
            faded.add(c.centre, look);
        }
        batch = std::move(faded);
    }
    // Taken before the batch is moved into the shared pointer on the next line. Copies of the op
    // then share one batch.
    const Bounds b = batch.bounds().dilate(1);
    push_op(PaintCircles{std::make_shared<const CircleBatch>(std::move(batch))}, b);
}

void Window::paint_text(const ShapedLine& line, Point origin, float line_height) {
    if (line.len() == 0) return;
    Bounds b{origin, {line.width(), line_height}};
    push_op(PaintText{line, origin, line_height, opacities_.back()}, b.dilate(3));
}

void Window::paint_image(const std::shared_ptr<const RenderImage>& image, const Bounds& bounds,
                         const Corners<float>& radii, std::optional<Rgba> tint) {
    if (!image) return;
    push_op(PaintImage{image, bounds, radii, tint, opacities_.back()}, bounds);
}

void Window::forget_image(const std::string& path) {
    registry_->images.erase(path);
}

void Window::forget_images() {
    registry_->images.clear();
}

std::shared_ptr<const RenderImage> Window::image_for_path(const std::string& path) {
    auto it = registry_->images.find(path);
    if (it != registry_->images.end()) return it->second;
    auto loaded = RenderImage::load(path);
    std::shared_ptr<const RenderImage> image = loaded ? *loaded : nullptr;
    // A failed load is stored as null, so a missing file is not read again on every paint.
    // `forget_image` makes the next call try again.
    registry_->images.emplace(path, image);
    return image;
}

// ---- Records ----

std::size_t Window::begin_record(std::string_view kind, std::string_view id, const Bounds& bounds,
                                 const Style* style) {
    // The largest index stands for no record; `update_record` turns it away by its range check, so
    // callers need not test for it.
    if (!record_elements_) return static_cast<std::size_t>(-1);
    ElementRecord r;
    r.kind = std::string(kind);
    r.id = std::string(id);
    r.depth = static_cast<int>(open_records_.size());
    r.bounds = bounds;
    if (style) r.style = *style;
    records_.push_back(std::move(r));
    open_records_.push_back(records_.size() - 1);
    return records_.size() - 1;
}

void Window::end_record() {
    if (record_elements_ && !open_records_.empty()) open_records_.pop_back();
}

void Window::record_text(std::string_view text) {
    if (!record_elements_) return;
    // The text goes to every open record, so an outer element's record holds the text of all the
    // elements inside it.
    for (std::size_t i : open_records_) records_[i].text += text;
}

void Window::update_record(std::size_t index, const Style& style, bool hovered) {
    if (!record_elements_ || index >= records_.size()) return;
    records_[index].style = style;
    records_[index].hovered = hovered;
}

// ---- Embedded views ----

// ---- Cached views ----

std::optional<LayoutId> Window::reuse_view(EntityId id) {
    return view_cache_->reuse(id);
}

void Window::replay_view(EntityId id, ViewPhase phase, Bounds bounds) {
    view_cache_->replay(id, phase, bounds);
}

bool Window::begin_view_record(EntityId id, ViewPhase phase) {
    return view_cache_->begin_record(id, phase);
}

void Window::end_view_record(EntityId id, ViewPhase phase, LayoutId root, Bounds bounds) {
    view_cache_->end_record(id, phase, root, bounds);
}

// ---- Embedded views ----

LayoutId ViewElement::request_layout(Window& window) {
    // The choice made here holds for the later phases. A reused view is not rendered, so `inner_`
    // stays empty and prepaint and paint must replay the record instead.
    const EntityId id = view_.entity_id();
    if (view_.may_be_cached()) {
        if (auto reused = window.reuse_view(id)) {
            reused_ = true;
            return *reused;
        }
        recorded_ = window.begin_view_record(id, Window::ViewPhase::Layout);
    }
    window.note_rendered_entity(id);
    inner_ = view_.render(window, window.app());
    LayoutId root = inner_.request_layout(window);
    if (recorded_) window.end_view_record(id, Window::ViewPhase::Layout, root, {});
    return root;
}

void ViewElement::prepaint(Bounds bounds, Window& window) {
    const EntityId id = view_.entity_id();
    // Pushed for a reused view as well, so it counts as a child either way and the keys of the
    // unnamed siblings after it stay the same.
    window.push_element_key("view:" + std::to_string(id));
    if (reused_) {
        window.replay_view(id, Window::ViewPhase::Prepaint, bounds);
    } else {
        // If recording is refused in one phase, `recorded_` turns false and the later phases do
        // not try again, though the view is still drawn.
        if (recorded_) recorded_ = window.begin_view_record(id, Window::ViewPhase::Prepaint);
        inner_.prepaint(window);
        if (recorded_)
            window.end_view_record(id, Window::ViewPhase::Prepaint, inner_.layout_id(), bounds);
    }
    window.pop_element_key();
}

void ViewElement::paint(Bounds bounds, Window& window) {
    const EntityId id = view_.entity_id();
    if (reused_) {
        window.replay_view(id, Window::ViewPhase::Paint, bounds);
        return;
    }
    if (recorded_) recorded_ = window.begin_view_record(id, Window::ViewPhase::Paint);
    inner_.paint(window);
    if (recorded_) window.end_view_record(id, Window::ViewPhase::Paint, inner_.layout_id(), bounds);
}

}  // namespace ombrix::ui
