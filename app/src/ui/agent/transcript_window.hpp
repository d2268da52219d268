#pragma once

// Which children of a long column to build: those near the viewport, from
// the heights they had when last drawn. One spacer stands for the children
// left out before the built ones and one for those after, so the built ones
// sit where they would and the column keeps its height.

#include <cstddef>
#include <span>

namespace ombrix::app {

struct ColumnWindow {
    size_t first = 0;  // first child built
    size_t last = 0;   // one past the last child built
    float before = 0;  // height of the spacer for the children before `first`
    float after = 0;   // height of the spacer for the children from `last` on
};

// The children of a column (their `heights`, `gap` between two) that
// overlap [top, bottom), measured from the column's first child. A range
// past the end still builds the last child; no children build none.
// A spacer height counts the gaps between the children it stands for; the
// column adds the gap beside the spacer itself.
ColumnWindow column_window(std::span<const float> heights, float gap, float top, float bottom);

// The height of a column of `heights` with `gap` between two children.
float column_height(std::span<const float> heights, float gap);

}  // namespace ombrix::app
