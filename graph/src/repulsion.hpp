#pragma once

#include <cstddef>
#include <vector>

namespace ombrix::graph::detail {

// Adds the pairwise repulsion of the bodies at (px, py) to (fx, fy).
// Each unordered pair once, in index order.
void add_exact_repulsion(const float* px, const float* py, size_t n, float strength, float* fx,
                         float* fy);

// Barnes–Hut approximation of the same forces with opening angle `theta`.
void add_barnes_hut_repulsion(const float* px, const float* py, size_t n, float strength,
                              float theta, float* fx, float* fy);

}  // namespace ombrix::graph::detail
