#pragma once

// The overlay entry of a dialog built around one input.

#include "ui/overlays.hpp"

namespace ombrix::app {

// `entry` as a dialog built around one input: opening it takes focus to
// `slot` (claims of lower `rank` first) and focus stays there while it is
// open.
constexpr Overlay with_input(Overlay entry, FocusSlot slot, int rank) {
    entry.focus_claim = FocusClaim::Takes;
    entry.claimed_slot = slot;
    entry.focus_rank = rank;
    entry.input = slot;
    return entry;
}

}  // namespace ombrix::app
