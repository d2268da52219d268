#pragma once

// How a pane's 28 px header fits a narrow pane: which of its five buttons
// show and how wide its title may be. Buttons go one by one in a fixed order
// (terminal, agent, split down, split right, and close last) until the
// title keeps a readable width; the title is cut with an ellipsis beyond its
// allowance.

#include <array>
#include <cstddef>

namespace ombrix::app {

inline constexpr size_t kPaneHeaderButtons = 5;  // split right, down, agent, terminal, close

struct PaneHeaderFit {
    std::array<bool, kPaneHeaderButtons> shown{};
    float title_max_width = 0;
};

struct PaneHeaderMeasures {
    float header_width = 0;  // the pane's width; 0 or less when unknown
    float title_width = 0;   // the title's natural width
    std::array<float, kPaneHeaderButtons> button_widths{};  // in header order, padding included
};

// Horizontal padding of the header (each side), the gap between buttons and
// the least room between the title and the buttons.
inline constexpr float kPaneHeaderPadding = 12;
inline constexpr float kPaneHeaderButtonGap = 6;
inline constexpr float kPaneHeaderTitleGap = 8;
// The title width kept before buttons start to go (less when the title is
// shorter).
inline constexpr float kPaneHeaderTitleKeep = 72;

// Every button shows and the title is unbounded when the width is unknown.
PaneHeaderFit fit_pane_header(const PaneHeaderMeasures& m);

}  // namespace ombrix::app
