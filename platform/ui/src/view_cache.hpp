#pragma once

// The window's record of its cached views: what each one added to the
// frame (hitboxes, key dispatch nodes, listeners, paint, element records,
// element state it used, the views inside it) and where it sat, so a later
// frame can put the same back without rendering the view.
//
// Rules, in the order they are checked when a cached view is laid out:
// - it is drawn again when it or a view drawn inside it notified, when the
//   window was refreshed outside a frame or its focus changed, when it
//   asked for a frame while it was drawn, or when the hover-sensitive
//   elements under the pointer changed inside it;
// - its inherited text style and rem size must be the ones it was drawn
//   with;
// - once laid out, its bounds, element key, content mask, transform and
//   opacity must be the ones it was drawn with, and the layout questions
//   asked of it the ones it answered; otherwise the frame is laid out again
//   with the view drawn (at most three passes, the last with no reuse).
// A cached view inside another is recorded as part of the outer one.
//
// What a frame adds to the window's lists is captured at the start of the
// next frame, before the lists are cleared: the listeners move into the
// record and move back when the record is replayed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ombrix/ui/window.hpp"

namespace ombrix::ui {

class ViewCache {
public:
    explicit ViewCache(Window& window) : w_(window) {}

    bool enabled = true;
    std::size_t reused_count = 0;  // in the last pass
    std::size_t passes = 0;        // of the last frame

    // Called first thing in each pass of a frame, before the window clears
    // its lists.
    void start_pass(bool first, bool last);
    // After prepaint and hover: whether a reused view no longer fits.
    void check_after_prepaint();
    bool needs_another_pass() const;

    void invalidate_all() { pending_invalidate_ = true; }
    void notified(EntityId id) { notified_.insert(id); }
    // A view asked for a frame while it was drawn.
    void refresh_while_drawing();
    // A `refresh_after` timer's frame: views draw again only when the
    // request came from outside a frame.
    bool wake_invalidates = false;
    void note_entity(EntityId id);

    std::optional<LayoutId> reuse(EntityId id);
    void replay(EntityId id, Window::ViewPhase phase, Bounds bounds);
    bool begin_record(EntityId id, Window::ViewPhase phase);
    void end_record(EntityId id, Window::ViewPhase phase, LayoutId root, Bounds bounds);

private:
    static constexpr HitboxId kOuterHitbox = 0xfffffffeu;
    static constexpr int kOuterNode = -2;
    static constexpr std::size_t kLists = 17;

    template <typename T>
    struct Slice {
        std::size_t begin = 0, end = 0;  // in the window's list while `in_window`
        Window::ViewPhase phase = Window::ViewPhase::Layout;
        bool used = false;
        bool in_window = false;
        std::vector<T> data;  // captured, with hitboxes and nodes relative
    };

    struct Entry {
        std::uint64_t pass = 0;  // the last pass that drew or replayed it
        bool complete = false;
        bool broken = false;
        bool is_volatile = false;
        bool reused = false;  // in the current pass

        // Where it was drawn.
        TextStyle text_style;
        float rem = 0;
        std::uint64_t key = 0;
        Bounds bounds;
        Bounds prepaint_mask, paint_mask;
        Transform transform;
        float opacity = 1;
        std::size_t record_depth = 0;
        LayoutStyle root_style{};
        std::uint64_t root_fingerprint = 0;
        LayoutId layout_node = 0;  // this pass, when reused

        std::vector<EntityId> entities;
        std::vector<std::uint64_t> state_keys;
        std::vector<std::uint64_t> sensitive;  // hover-sensitive keys, sorted
        std::vector<std::uint64_t> hovered;    // those hovered when painted

        Slice<Window::Hitbox> hitboxes;
        Slice<Window::DispatchNode> nodes;
        Slice<std::pair<HitboxId, FocusHandle>> focusables;
        Slice<std::pair<HitboxId, CursorStyle>> cursors;
        Slice<Window::MouseListener<Window::MouseDownFn>> mouse_down;
        Slice<Window::MouseListener<Window::MouseUpFn>> mouse_up;
        Slice<Window::MouseListener<Window::MouseUpFn>> mouse_up_out;
        Slice<Window::MouseListener<Window::MouseMoveFn>> mouse_move;
        Slice<Window::MouseListener<Window::ScrollFn>> scroll;
        Slice<Window::MouseListener<Window::ClickFn>> click;
        Slice<Window::MouseListener<Window::HoverFn>> hover;
        Slice<Window::MouseMoveFn> window_mouse_move;
        Slice<Window::MouseUpFn> window_mouse_up;
        Slice<Window::MouseDownFn> window_mouse_down;
        Slice<std::pair<FocusId, std::shared_ptr<InputHandler>>> input_handlers;
        Slice<DrawOp> ops;
        Slice<ElementRecord> records;
    };

    template <typename F>
    void for_each_list(Entry& e, F&& f);
    std::vector<std::uint64_t> hovered_within(const Entry& e) const;
    void capture(Entry& e);
    void forget(EntityId id);

    Window& w_;
    std::unordered_map<EntityId, Entry> entries_;
    Entry* recording_ = nullptr;
    EntityId recording_id_ = 0;
    std::array<std::size_t, kLists> marks_{};

    bool pending_invalidate_ = false;
    bool invalidate_this_frame_ = false;
    bool last_pass_ = false;
    std::unordered_set<EntityId> notified_;             // since the frame began
    std::unordered_set<EntityId> notified_this_frame_;  // taken at its start
    std::unordered_set<EntityId> redo_;                 // no longer fit in this pass
    std::unordered_set<EntityId> redo_this_pass_;
};

}  // namespace ombrix::ui
