#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "repulsion.hpp"

namespace ombrix::graph::detail {

namespace {

// Cells hold at most this many bodies before they split; deeper than
// kMaxDepth (coincident bodies) a cell stays a leaf whatever its size.
constexpr uint32_t kLeafSize = 8;
constexpr int kMaxDepth = 32;
// From this many bodies on, the forces are summed on several threads.
constexpr size_t kParallelBodies = 4096;
constexpr size_t kMaxRepulsionThreads = 4;
// Position of the padding bodies: their force on any real body rounds to 0.
constexpr float kFarAway = 1e18f;

struct Cell {
    float com_x;  // centre of mass
    float com_y;
    float mass;  // number of bodies
    float center_x;
    float center_y;
    float half;  // half the side
    // Side plus theta times the offset of the centre of mass from the
    // centre: a cell whose mass sits off-centre must be farther away before
    // it counts as one body.
    float reach;
    uint32_t next;        // the cell after this one's subtree
    uint32_t body_begin;  // leaves only: range in the sorted body arrays
    uint32_t body_end;
    bool leaf;
};

// Quadtree over the bodies in depth-first order: a cell's first child
// directly follows it and `next` skips its subtree, so a walk needs no stack.
class QuadTree {
public:
    QuadTree(const float* px, const float* py, size_t n, float theta)
        : px_(px), py_(py), theta_(theta) {
        order_.resize(n);
        std::iota(order_.begin(), order_.end(), uint32_t{0});
        cells_.reserve(n / 2 + 16);
        float min_x = px[0], max_x = px[0], min_y = py[0], max_y = py[0];
        for (size_t i = 1; i < n; ++i) {
            min_x = std::min(min_x, px[i]);
            max_x = std::max(max_x, px[i]);
            min_y = std::min(min_y, py[i]);
            max_y = std::max(max_y, py[i]);
        }
        float half = std::max(max_x - min_x, max_y - min_y) * 0.5f;
        half = half * 1.0001f + 1e-3f;
        build(0, static_cast<uint32_t>(n), (min_x + max_x) * 0.5f, (min_y + max_y) * 0.5f, half, 0);
        // Leaf bodies in tree order, each leaf padded to whole groups of
        // four with bodies so far away that they add nothing.
        leaf_x_.reserve(n + cells_.size() * 3);
        leaf_y_.reserve(n + cells_.size() * 3);
        for (Cell& cell : cells_) {
            if (!cell.leaf) continue;
            const uint32_t first = static_cast<uint32_t>(leaf_x_.size());
            for (uint32_t i = cell.body_begin; i < cell.body_end; ++i) {
                leaf_x_.push_back(px[order_[i]]);
                leaf_y_.push_back(py[order_[i]]);
            }
            while (leaf_x_.size() % 4 != 0) {
                leaf_x_.push_back(kFarAway);
                leaf_y_.push_back(kFarAway);
            }
            cell.body_begin = first;
            cell.body_end = static_cast<uint32_t>(leaf_x_.size());
        }
    }

    // Repulsion on a body at (x, y) from every body of the tree. The body
    // itself adds nothing: at zero distance the force is zero.
    void force_at(float x, float y, float strength, float theta_sq, float& out_x,
                  float& out_y) const {
        float sum_x = 0.0f;
        float sum_y = 0.0f;
        const uint32_t count = static_cast<uint32_t>(cells_.size());
        uint32_t k = 0;
        while (k < count) {
            const Cell& cell = cells_[k];
            if (cell.leaf) {
                add_leaf(cell, x, y, strength, sum_x, sum_y);
                k = cell.next;
                continue;
            }
            const float dx = x - cell.com_x;
            const float dy = y - cell.com_y;
            const float dist_sq = dx * dx + dy * dy;
            const bool inside = std::fabs(x - cell.center_x) <= cell.half &&
                                std::fabs(y - cell.center_y) <= cell.half;
            if (!inside && cell.reach * cell.reach < theta_sq * dist_sq) {
                const float q = dist_sq + 1.0f;
                const float scale = cell.mass * strength / q / std::sqrt(q);
                sum_x += dx * scale;
                sum_y += dy * scale;
                k = cell.next;
            } else {
                k = k + 1;
            }
        }
        out_x += sum_x;
        out_y += sum_y;
    }

    const std::vector<uint32_t>& bodies() const { return order_; }

private:
    // Bodies of one leaf, four at a time.
    void add_leaf(const Cell& cell, float x, float y, float strength, float& sum_x,
                  float& sum_y) const {
#if defined(__SSE2__)
        const __m128 bx = _mm_set1_ps(x);
        const __m128 by = _mm_set1_ps(y);
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 pull = _mm_set1_ps(strength);
        __m128 acc_x = _mm_setzero_ps();
        __m128 acc_y = _mm_setzero_ps();
        for (uint32_t j = cell.body_begin; j < cell.body_end; j += 4) {
            const __m128 dx = _mm_sub_ps(bx, _mm_loadu_ps(leaf_x_.data() + j));
            const __m128 dy = _mm_sub_ps(by, _mm_loadu_ps(leaf_y_.data() + j));
            const __m128 q = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), one);
            const __m128 scale = _mm_div_ps(_mm_div_ps(pull, q), _mm_sqrt_ps(q));
            acc_x = _mm_add_ps(acc_x, _mm_mul_ps(dx, scale));
            acc_y = _mm_add_ps(acc_y, _mm_mul_ps(dy, scale));
        }
        alignas(16) float lanes_x[4];
        alignas(16) float lanes_y[4];
        _mm_store_ps(lanes_x, acc_x);
        _mm_store_ps(lanes_y, acc_y);
        sum_x += (lanes_x[0] + lanes_x[1]) + (lanes_x[2] + lanes_x[3]);
        sum_y += (lanes_y[0] + lanes_y[1]) + (lanes_y[2] + lanes_y[3]);
#else
        for (uint32_t j = cell.body_begin; j < cell.body_end; ++j) {
            const float dx = x - leaf_x_[j];
            const float dy = y - leaf_y_[j];
            const float q = dx * dx + dy * dy + 1.0f;
            const float scale = strength / q / std::sqrt(q);
            sum_x += dx * scale;
            sum_y += dy * scale;
        }
#endif
    }

    void build(uint32_t begin, uint32_t end, float cx, float cy, float half, int depth) {
        const uint32_t index = static_cast<uint32_t>(cells_.size());
        cells_.push_back(Cell{});
        double sum_x = 0.0;
        double sum_y = 0.0;
        for (uint32_t i = begin; i < end; ++i) {
            sum_x += px_[order_[i]];
            sum_y += py_[order_[i]];
        }
        const uint32_t count = end - begin;
        Cell cell{};
        cell.com_x = static_cast<float>(sum_x / count);
        cell.com_y = static_cast<float>(sum_y / count);
        cell.mass = static_cast<float>(count);
        cell.center_x = cx;
        cell.center_y = cy;
        cell.half = half;
        cell.reach = 2.0f * half + theta_ * std::hypot(cell.com_x - cx, cell.com_y - cy);
        if (count <= kLeafSize || depth >= kMaxDepth) {
            cell.leaf = true;
            cell.body_begin = begin;
            cell.body_end = end;
        } else {
            auto first = order_.begin() + begin;
            auto last = order_.begin() + end;
            auto below = [&](uint32_t i) { return py_[i] < cy; };
            auto left = [&](uint32_t i) { return px_[i] < cx; };
            auto split_y = std::partition(first, last, below);
            auto split_low = std::partition(first, split_y, left);
            auto split_high = std::partition(split_y, last, left);
            const float quarter = half * 0.5f;
            const uint32_t bounds[5] = {begin, static_cast<uint32_t>(split_low - order_.begin()),
                                        static_cast<uint32_t>(split_y - order_.begin()),
                                        static_cast<uint32_t>(split_high - order_.begin()), end};
            const float offsets[4][2] = {
                {-quarter, -quarter}, {quarter, -quarter}, {-quarter, quarter}, {quarter, quarter}};
            for (int q = 0; q < 4; ++q) {
                if (bounds[q] == bounds[q + 1]) continue;
                build(bounds[q], bounds[q + 1], cx + offsets[q][0], cy + offsets[q][1], quarter,
                      depth + 1);
            }
        }
        cell.next = static_cast<uint32_t>(cells_.size());
        cells_[index] = cell;
    }

    const float* px_;
    const float* py_;
    float theta_;
    std::vector<uint32_t> order_;
    std::vector<Cell> cells_;
    std::vector<float> leaf_x_;
    std::vector<float> leaf_y_;
};

}  // namespace

void add_barnes_hut_repulsion(const float* px, const float* py, size_t n, float strength,
                              float theta, float* fx, float* fy) {
    if (n < 2) return;
    QuadTree tree(px, py, n, theta);
    const float theta_sq = theta * theta;
    // Bodies in tree order: neighbours in space walk nearly the same cells,
    // which keeps those cells in cache.
    const std::vector<uint32_t>& bodies = tree.bodies();
    auto run = [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            const uint32_t body = bodies[k];
            tree.force_at(px[body], py[body], strength, theta_sq, fx[body], fy[body]);
        }
    };
    // Each body's force is its own sum, so splitting the bodies among
    // threads gives the same result as one thread.
    const size_t threads =
        n < kParallelBodies
            ? 1
            : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxRepulsionThreads);
    if (threads == 1) {
        run(0, n);
        return;
    }
    std::vector<std::jthread> workers;
    workers.reserve(threads - 1);
    const size_t chunk = (n + threads - 1) / threads;
    for (size_t t = 1; t < threads; ++t) {
        const size_t begin = std::min(n, t * chunk);
        const size_t end = std::min(n, begin + chunk);
        workers.emplace_back([&run, begin, end] { run(begin, end); });
    }
    run(0, std::min(n, chunk));
}

}  // namespace ombrix::graph::detail
