#pragma once

// Where a frame's display list differs from the previous one, as a few
// rectangles, so a frame that moves one card on a crowded board repaints
// that card's old and new place instead of everything between them.

#include <vector>

#include "ombrix/ui/scene.hpp"

namespace ombrix::ui {

// The most rectangles a frame's damage is kept in; more are merged.
inline constexpr std::size_t kMaxDamageRects = 6;

// The areas to repaint so that painting `next` over the pixels of
// `previous` only inside them gives the picture of `next`: the damage of
// every op of either list that is not paired with an equal op of the
// other, pairs taken in the same order in both lists. Rectangles that meet
// are merged; at most kMaxDamageRects are returned, none empty.
std::vector<Bounds> scene_damage(const std::vector<DrawOp>& previous,
                                 const std::vector<DrawOp>& next);

// Adds `area` to `rects`, merging it with those it meets and, past
// kMaxDamageRects, merging the two rectangles whose union adds the least.
void add_damage(std::vector<Bounds>& rects, Bounds area);

}  // namespace ombrix::ui
