#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace ombrix::core {

// Where a one-line text too wide for its box is cut before an ellipsis.
//
// `prefix_width(end)` is the drawn width of the text's first `end` bytes
// (0 for 0); it is asked only at grapheme-cluster boundaries and must grow
// with `end`. `room` is the width left for the text once the ellipsis is
// placed. The result is the byte length of the longest prefix that ends on
// a cluster boundary and fits in `room`, with white space before the cut
// dropped, so that an accent, an emoji with its variation selector or a
// joined emoji sequence is kept whole or left out whole, and no "…" follows
// a space. 0 when not even the first cluster fits or `room` is not
// positive. Widths come from the caller's measure, so wide script (Chinese,
// Japanese) counts as wide as it is drawn.
std::size_t ellipsis_cut(std::string_view text, float room,
                         const std::function<float(std::size_t)>& prefix_width);

}  // namespace ombrix::core
