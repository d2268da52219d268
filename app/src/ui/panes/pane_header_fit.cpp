/*
 * Chooses the header buttons that stay and the width left to the title. It is plain arithmetic on
 * measured widths: buttons go one at a time in the fixed order until the title's kept width fits.
 */
#include "ui/panes/pane_header_fit.hpp"

#include <algorithm>
#include <limits>

namespace ombrix::app {

namespace {

// The order in which buttons give way: terminal, agent, split down, split
// right, close.
constexpr std::array<size_t, kPaneHeaderButtons> kHideOrder = {3, 2, 1, 0, 4};

float buttons_width(const PaneHeaderMeasures& m,
                    const std::array<bool, kPaneHeaderButtons>& shown) {
    float total = 0;
    size_t count = 0;
    for (size_t i = 0; i < kPaneHeaderButtons; ++i) {
        if (!shown[i]) continue;
        total += m.button_widths[i];
        ++count;
    }
    if (count > 1) total += kPaneHeaderButtonGap * static_cast<float>(count - 1);
    if (count > 0) total += kPaneHeaderTitleGap;
    return total;
}

}  // namespace

PaneHeaderFit fit_pane_header(const PaneHeaderMeasures& m) {
    PaneHeaderFit fit;
    fit.shown.fill(true);
    if (m.header_width <= 0) {
        fit.title_max_width = std::numeric_limits<float>::infinity();
        return fit;
    }
    float inner = std::max(0.0f, m.header_width - 2 * kPaneHeaderPadding);
    // A short title asks only for its own width. With a 400 px header, a long title and five 60 px
    // buttons, 376 - 332 leaves 44, so the terminal button goes and 376 - 266 gives the title 110.
    float keep = std::min(std::max(m.title_width, 0.0f), kPaneHeaderTitleKeep);
    for (size_t hide : kHideOrder) {
        if (inner - buttons_width(m, fit.shown) >= keep) break;
        fit.shown[hide] = false;
    }
    fit.title_max_width = std::max(0.0f, inner - buttons_width(m, fit.shown));
    return fit;
}

}  // namespace ombrix::app
