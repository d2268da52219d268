#include "ombrix/core/ellipsis_cut.hpp"

#include <vector>

#include "ombrix/core/unicode.hpp"

namespace ombrix::core {

std::size_t ellipsis_cut(std::string_view text, float room,
                         const std::function<float(std::size_t)>& prefix_width) {
    if (!(room > 0.0f) || text.empty()) return 0;
    std::vector<std::size_t> ends;  // the end of each cluster, in order
    for (std::size_t end = 0; end < text.size();) {
        std::size_t next = next_grapheme_boundary(text, end);
        if (next <= end) break;
        ends.push_back(next);
        end = next;
    }
    // Widths grow with the prefix: find the last cluster end that fits.
    std::size_t fitting = 0, lo = 0, hi = ends.size();
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (prefix_width(ends[mid]) <= room) {
            fitting = ends[mid];
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    // No ellipsis after a space: "two words…" rather than "two …".
    return trim_end(text.substr(0, fitting)).size();
}

}  // namespace ombrix::core
