#include <cmath>

#include "repulsion.hpp"

namespace ombrix::graph::detail {

// f = d / sqrt(q) * (strength / q) with q = |d|^2 + 1; the "+ 1" softens the
// force at short range and coincident bodies exert none.
void add_exact_repulsion(const float* px, const float* py, size_t n, float strength, float* fx,
                         float* fy) {
    for (size_t a = 0; a < n; ++a) {
        const float ax = px[a];
        const float ay = py[a];
        float sum_x = fx[a];
        float sum_y = fy[a];
        for (size_t b = a + 1; b < n; ++b) {
            const float dx = ax - px[b];
            const float dy = ay - py[b];
            const float q = dx * dx + dy * dy + 1.0f;
            const float root = std::sqrt(q);
            const float scale = strength / q;
            const float force_x = dx / root * scale;
            const float force_y = dy / root * scale;
            sum_x += force_x;
            sum_y += force_y;
            fx[b] -= force_x;
            fy[b] -= force_y;
        }
        fx[a] = sum_x;
        fy[a] = sum_y;
    }
}

}  // namespace ombrix::graph::detail
