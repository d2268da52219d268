#pragma once

// Overlay scrollbars. Every scrolling div and uniform list draws a thin bar
// over its edge while its content overflows, so a reader sees that there is
// more: at rest a thinner, fainter bar; in full while the container is
// hovered, while it scrolls and for a second after, then faded back. The
// bar's strip takes the pointer: dragging the thumb scrolls, a press on the
// track pages towards the press. Colours come from the window's
// `ScrollbarStyle`, which the program sets from its palette.

#include <chrono>
#include <optional>

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/color.hpp"

namespace ombrix::ui {

struct ScrollbarStyle {
    Rgba thumb = {0.5f, 0.5f, 0.5f, 0.45f};         // at rest
    Rgba thumb_active = {0.5f, 0.5f, 0.5f, 0.75f};  // pointer on the strip, or dragged
    float rest_thickness = 4;                       // at rest, in pixels
    float thickness = 6;                            // hovered or scrolling
    float active_thickness = 9;                     // while the pointer is on the strip
    float strip = 10;                               // the edge strip that takes the pointer
    float min_thumb = 24;                           // shortest thumb
};

// How long the bar stays after the last scroll, and how long it then fades.
inline constexpr Duration kScrollbarShownFor = std::chrono::milliseconds(1000);
inline constexpr Duration kScrollbarFadeFor = std::chrono::milliseconds(200);
// The opacity factor of a bar at rest.
inline constexpr float kScrollbarRestOpacity = 0.7f;

// The thumb along a track: its start from the track's start and its length.
struct ThumbSpan {
    float start = 0;
    float length = 0;
    friend bool operator==(const ThumbSpan&, const ThumbSpan&) = default;
};

// The thumb of a viewport `viewport` long over content `content` long,
// scrolled by `offset`, on a track `track` long. None when the content fits
// (nothing to scroll) or the track is empty. The thumb is at least
// `min_thumb` long (never longer than the track) and reaches the track's
// end exactly at the largest offset.
std::optional<ThumbSpan> scrollbar_thumb(float viewport, float content, float offset, float track,
                                         float min_thumb);

// The offset that puts the thumb's start at `thumb_start` (the inverse of
// `scrollbar_thumb`), clamped to [0, content − viewport].
float scroll_offset_for_thumb(float thumb_start, float viewport, float content, float track,
                              float min_thumb);

// One page (the viewport less one 10 % overlap) forwards or backwards from
// `offset`, clamped to [0, content − viewport].
float paged_offset(float offset, float viewport, float content, bool forward);

// The bar's opacity factor `since` after the last scroll: 1 while `held`
// (hovered or dragged) or during `kScrollbarShownFor`, then falling linearly
// to `kScrollbarRestOpacity` over `kScrollbarFadeFor`. A bar that never
// scrolled and is not held is at rest.
float scrollbar_opacity(std::optional<Duration> since, bool held);

// When the opacity next changes after `since` without new input (the next
// frame a fading bar needs); none once it is at rest.
std::optional<Duration> scrollbar_next_change(Duration since);

}  // namespace ombrix::ui
