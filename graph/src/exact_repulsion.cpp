#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "repulsion.hpp"

namespace ombrix::graph::detail {

namespace {

// Below this many bodies every sum runs in plain pair order, so small graphs
// give the same bits on every machine.
constexpr size_t kVectorFrom = 256;

// The force of body b on body a: f = d / sqrt(q) * (strength / q) with
// d = a - b and q = |d|^2 + 1. The "+ 1" softens the force at short range,
// and coincident bodies exert none.
inline void add_pairs_scalar(const float* px, const float* py, size_t a, size_t from, size_t n,
                             float strength, float& sum_x, float& sum_y, float* fx, float* fy) {
    const float ax = px[a];
    const float ay = py[a];
    for (size_t b = from; b < n; ++b) {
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
}

}  // namespace

// Each unordered pair once, in index order. Every pair's force is the same
// IEEE result either way; with four lanes only the order in which a body's
// own sum over later bodies is added up differs.
void add_exact_repulsion(const float* px, const float* py, size_t n, float strength, float* fx,
                         float* fy) {
    const bool vector = n >= kVectorFrom;
    for (size_t a = 0; a < n; ++a) {
        float sum_x = fx[a];
        float sum_y = fy[a];
        size_t b = a + 1;
#if defined(__SSE2__)
        if (vector) {
            const __m128 ax = _mm_set1_ps(px[a]);
            const __m128 ay = _mm_set1_ps(py[a]);
            const __m128 one = _mm_set1_ps(1.0f);
            const __m128 pull = _mm_set1_ps(strength);
            __m128 acc_x = _mm_setzero_ps();
            __m128 acc_y = _mm_setzero_ps();
            for (; b + 4 <= n; b += 4) {
                const __m128 dx = _mm_sub_ps(ax, _mm_loadu_ps(px + b));
                const __m128 dy = _mm_sub_ps(ay, _mm_loadu_ps(py + b));
                const __m128 q =
                    _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), one);
                const __m128 root = _mm_sqrt_ps(q);
                const __m128 scale = _mm_div_ps(pull, q);
                const __m128 force_x = _mm_mul_ps(_mm_div_ps(dx, root), scale);
                const __m128 force_y = _mm_mul_ps(_mm_div_ps(dy, root), scale);
                acc_x = _mm_add_ps(acc_x, force_x);
                acc_y = _mm_add_ps(acc_y, force_y);
                _mm_storeu_ps(fx + b, _mm_sub_ps(_mm_loadu_ps(fx + b), force_x));
                _mm_storeu_ps(fy + b, _mm_sub_ps(_mm_loadu_ps(fy + b), force_y));
            }
            alignas(16) float lanes_x[4];
            alignas(16) float lanes_y[4];
            _mm_store_ps(lanes_x, acc_x);
            _mm_store_ps(lanes_y, acc_y);
            sum_x += (lanes_x[0] + lanes_x[1]) + (lanes_x[2] + lanes_x[3]);
            sum_y += (lanes_y[0] + lanes_y[1]) + (lanes_y[2] + lanes_y[3]);
        }
#endif
        add_pairs_scalar(px, py, a, b, n, strength, sum_x, sum_y, fx, fy);
        fx[a] = sum_x;
        fy[a] = sum_y;
    }
    (void)vector;
}

}  // namespace ombrix::graph::detail
