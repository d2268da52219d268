/*
 * Sizes, fades and paints scrollbars and handles their mouse input. prepaint_scrollbars runs first
 * and inserts a hitbox for each enabled axis that overflows; paint_scrollbars takes those ids and
 * draws a thumb only where there is one. The mouse handlers set up while painting write the
 * offset, drag and last scroll time into the scroll handle's state and refresh the window, so the
 * next frame is drawn from that state.
 */
#include "ombrix/ui/scrollbar.hpp"

#include <algorithm>

#include "scrollbar_paint.hpp"

namespace ombrix::ui {

// ---- Geometry and fade ----

std::optional<ThumbSpan> scrollbar_thumb(float viewport, float content, float offset, float track,
                                         float min_thumb) {
    // Content that fits has no thumb. This also keeps max_offset above zero for the division
    // below.
    if (content <= viewport || viewport <= 0 || track <= 0) return std::nullopt;
    // The thumb takes the same share of the track as the viewport takes of the content. Viewport
    // 100, content 400 and track 100 give length 25 and travel 75, so offset 150 of 300 starts the
    // thumb at 37.5. The minimum is itself limited to the track, as clamp needs its low bound not
    // above its high one.
    float length = std::clamp(track * viewport / content, std::min(min_thumb, track), track);
    float max_offset = content - viewport;
    float travel = track - length;
    float start = travel * std::clamp(offset, 0.0f, max_offset) / max_offset;
    return ThumbSpan{start, length};
}

// The inverse of scrollbar_thumb: in the example there, a start of 37.5 gives back 150. Passing
// offset 0 is fine because the thumb's length doesn't depend on it.
float scroll_offset_for_thumb(float thumb_start, float viewport, float content, float track,
                              float min_thumb) {
    auto thumb = scrollbar_thumb(viewport, content, 0, track, min_thumb);
    if (!thumb) return 0;
    float travel = track - thumb->length;
    float max_offset = content - viewport;
    // A thumb that fills the track can't move, and dividing by its travel would fail.
    if (travel <= 0) return 0;
    return std::clamp(thumb_start / travel, 0.0f, 1.0f) * max_offset;
}

float paged_offset(float offset, float viewport, float content, bool forward) {
    // A tenth of the old view stays visible after paging, so the reader keeps their place.
    float page = viewport * 0.9f;
    float next = forward ? offset + page : offset - page;
    return std::clamp(next, 0.0f, std::max(0.0f, content - viewport));
}

// An empty since means nothing has scrolled yet, which shows the resting opacity. During the fade
// the value falls in a straight line from 1 to that opacity.
float scrollbar_opacity(std::optional<Duration> since, bool held) {
    if (held) return 1;
    if (!since) return kScrollbarRestOpacity;
    if (*since < kScrollbarShownFor) return 1;
    Duration fading = *since - kScrollbarShownFor;
    if (fading >= kScrollbarFadeFor) return kScrollbarRestOpacity;
    const float done =
        static_cast<float>(fading.count()) / static_cast<float>(kScrollbarFadeFor.count());
    return 1.0f - (1.0f - kScrollbarRestOpacity) * done;
}

// Returns a time counted from the last scroll, not a delay, so the caller subtracts since. An
// empty result means that the fade is over and no more repaints are needed.
std::optional<Duration> scrollbar_next_change(Duration since) {
    if (since < kScrollbarShownFor) return kScrollbarShownFor;
    if (since >= kScrollbarShownFor + kScrollbarFadeFor) return std::nullopt;
    // A few steps through the fade, then hidden.
    constexpr Duration kStep = kScrollbarFadeFor / 4;
    Duration into = since - kScrollbarShownFor;
    // Goes to the next whole quarter of the fade: 30% in gives 50%, and exactly 25% gives 50% too.
    // The result is thus later than since, and the caller doesn't wait for zero time.
    return kScrollbarShownFor + (into / kStep + 1) * kStep;
}

// ---- Strips, thumbs and their input ----

namespace {

struct Track {
    Bounds strip;      // takes the pointer
    float start = 0;   // along the axis, window coordinates
    float length = 0;  // along the axis
};

float along(Point p, ScrollAxis axis) {
    return axis == ScrollAxis::Y ? p.y : p.x;
}

// With both bars shown, each track is one strip shorter so that they don't overlap in the corner:
// height 200 and strip 12 leave 188.
Track track_of(Bounds bounds, ScrollAxis axis, bool both, float strip) {
    if (axis == ScrollAxis::Y) {
        float h = bounds.size.height - (both ? strip : 0);
        return {{{bounds.right() - strip, bounds.top()}, {strip, h}}, bounds.top(), h};
    }
    float w = bounds.size.width - (both ? strip : 0);
    return {{{bounds.left(), bounds.bottom() - strip}, {w, strip}}, bounds.left(), w};
}

bool overflows(const ScrollHandle& handle, ScrollAxis axis) {
    const auto& st = handle.state();
    // The half unit of slack keeps rounding in the layout from bringing up a bar.
    return axis == ScrollAxis::Y ? st.content.height > st.bounds.size.height + 0.5f
                                 : st.content.width > st.bounds.size.width + 0.5f;
}

float viewport_of(const ScrollHandle::State& st, ScrollAxis axis) {
    return axis == ScrollAxis::Y ? st.bounds.size.height : st.bounds.size.width;
}
float content_of(const ScrollHandle::State& st, ScrollAxis axis) {
    return axis == ScrollAxis::Y ? st.content.height : st.content.width;
}
// Returns a reference so that the mouse handlers can assign through it on either axis.
float& offset_of(ScrollHandle::State& st, ScrollAxis axis) {
    return axis == ScrollAxis::Y ? st.offset.y : st.offset.x;
}

void paint_axis(Window& window, const ScrollHandle& handle, Bounds bounds, ScrollAxis axis,
                bool both, HitboxId strip, bool held, std::string_view record_id) {
    auto& st = handle.state();
    const ScrollbarStyle& style = window.scrollbar_style();
    Track track = track_of(bounds, axis, both, style.strip);
    float viewport = viewport_of(st, axis), content = content_of(st, axis);
    auto thumb =
        scrollbar_thumb(viewport, content, offset_of(st, axis), track.length, style.min_thumb);
    if (!thumb) return;

    bool dragging = st.dragging == axis;
    // During a drag the pointer may leave the strip, yet the bar has to keep its active look.
    bool on_strip = window.is_hovered(strip) || dragging;
    std::optional<Duration> since;
    if (st.last_scrolled) since = window.app().now() - *st.last_scrolled;
    float opacity = scrollbar_opacity(since, held || dragging);
    // Each paint asks for just the next step of the fade, and that repaint asks for the one after.
    // A held or dragged bar has constant opacity and needs no timer.
    if (!held && !dragging && since) {
        if (auto next = scrollbar_next_change(*since)) window.refresh_after(*next - *since);
    }

    const bool at_rest = !on_strip && opacity <= kScrollbarRestOpacity;
    float thickness = on_strip  ? style.active_thickness
                      : at_rest ? style.rest_thickness
                                : style.thickness;
    constexpr float kInset = 2;
    Bounds bar = axis == ScrollAxis::Y
                     ? Bounds{{bounds.right() - kInset - thickness, track.start + thumb->start},
                              {thickness, thumb->length}}
                     : Bounds{{track.start + thumb->start, bounds.bottom() - kInset - thickness},
                              {thumb->length, thickness}};
    if (window.recording()) {
        Style record_style;
        record_style.opacity = opacity;
        window.begin_record(
            "scrollbar",
            std::string(record_id) + (axis == ScrollAxis::Y ? ":scrollbar-y" : ":scrollbar-x"), bar,
            &record_style);
        window.end_record();
    }
    if (opacity > 0) {
        Rgba colour = (on_strip ? style.thumb_active : style.thumb).fade(opacity);
        window.paint_quad({bar, Corners<float>::all(thickness / 2), colour, {}, {}});
    }

    // A press on the thumb grabs it; one on the track pages towards it.
    window.on_mouse_down(
        strip, MouseButton::Left,
        [handle, axis, track, thumb = *thumb](const MouseDownEvent& e, Window& w, App& app) {
            // Compares the press with the track and thumb as they were painted, which is what the
            // user aimed at.
            auto& s = handle.state();
            float at = along(e.position, axis) - track.start;
            if (at >= thumb.start && at <= thumb.start + thumb.length) {
                s.dragging = axis;
                // Remembers where on the thumb the press landed, so that the thumb doesn't jump to
                // the pointer on the first move.
                s.drag_grab = at - thumb.start;
            } else {
                // Presses on the thumb were handled above, so a position greater than its start
                // lies beyond its end and pages forward.
                offset_of(s, axis) = paged_offset(offset_of(s, axis), viewport_of(s, axis),
                                                  content_of(s, axis), at > thumb.start);
            }
            s.last_scrolled = app.now();
            w.refresh();
            app.stop_propagation();
        });
    // These handlers cover the whole window, so the drag goes on outside the strip. The refresh
    // after the press leads to the paint that installs them.
    if (dragging) {
        float min_thumb = style.min_thumb;
        window.on_window_mouse_move(
            [handle, axis, track, min_thumb](const MouseMoveEvent& e, Window& w, App& app) {
                auto& s = handle.state();
                // The drag may have ended since this frame was painted.
                if (s.dragging != axis) return;
                float start = along(e.position, axis) - track.start - s.drag_grab;
                offset_of(s, axis) = scroll_offset_for_thumb(
                    start, viewport_of(s, axis), content_of(s, axis), track.length, min_thumb);
                s.last_scrolled = app.now();
                w.refresh();
            });
        window.on_window_mouse_up([handle](const MouseUpEvent&, Window& w, App& app) {
            auto& s = handle.state();
            s.dragging.reset();
            s.last_scrolled = app.now();
            w.refresh();
        });
    }
}

}  // namespace

ScrollbarHitboxes prepaint_scrollbars(Window& window, const ScrollHandle& handle, Bounds bounds,
                                      bool scroll_x, bool scroll_y) {
    ScrollbarHitboxes out;
    // Both overflow tests come before any hitbox, as each track's length depends on whether the
    // other bar is shown.
    bool y = scroll_y && overflows(handle, ScrollAxis::Y);
    bool x = scroll_x && overflows(handle, ScrollAxis::X);
    float strip = window.scrollbar_style().strip;
    if (y) {
        out.y = window.insert_hitbox(track_of(bounds, ScrollAxis::Y, x, strip).strip, true);
        window.end_hitbox();
    }
    if (x) {
        out.x = window.insert_hitbox(track_of(bounds, ScrollAxis::X, y, strip).strip, true);
        window.end_hitbox();
    }
    return out;
}

void paint_scrollbars(Window& window, const ScrollHandle& handle, Bounds bounds,
                      ScrollbarHitboxes strips, HitboxId container, std::string_view record_id) {
    // Taken from the prepaint ids and not from a new overflow test, so the painted tracks match
    // the strips that take the pointer.
    bool both = strips.x != kNoHitbox && strips.y != kNoHitbox;
    bool held = window.is_hovered(container);
    if (strips.y != kNoHitbox)
        paint_axis(window, handle, bounds, ScrollAxis::Y, both, strips.y, held, record_id);
    if (strips.x != kNoHitbox)
        paint_axis(window, handle, bounds, ScrollAxis::X, both, strips.x, held, record_id);
}

}  // namespace ombrix::ui
