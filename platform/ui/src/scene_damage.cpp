#include "scene_damage.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace ombrix::ui {

namespace {

std::uint64_t mix(std::uint64_t h, float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return (h ^ bits) * 0x100000001b3ULL;
}

// Equal ops have equal keys: the kind of primitive, the area it touches,
// its clip and transform.
std::uint64_t op_key(const DrawOp& op) {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ op.primitive.index();
    for (float f :
         {op.damage.origin.x, op.damage.origin.y, op.damage.size.width, op.damage.size.height,
          op.clip.origin.x, op.clip.origin.y, op.clip.size.width, op.clip.size.height,
          op.transform.scale, op.transform.translation.x, op.transform.translation.y}) {
        h = mix(h, f);
    }
    return h;
}

float area(const Bounds& b) {
    return b.empty() ? 0.0f : b.size.width * b.size.height;
}

// Anti-aliased edges can tint the pixels just outside an op's area.
constexpr float kBleed = 1.0f;

// How many candidates with the same key are compared before an op counts
// as new.
constexpr int kTries = 8;

}  // namespace

void add_damage(std::vector<Bounds>& rects, Bounds b) {
    if (b.empty()) return;
    // Merge with every rectangle it meets, again after each merge (the
    // union can reach further ones).
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            if (rects[i].intersects(b)) {
                b = b.union_with(rects[i]);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    rects.push_back(b);
    while (rects.size() > kMaxDamageRects) {
        std::size_t best_a = 0, best_b = 1;
        float best_cost = -1;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                float cost = area(rects[i].union_with(rects[j])) - area(rects[i]) - area(rects[j]);
                if (best_cost < 0 || cost < best_cost) {
                    best_cost = cost;
                    best_a = i;
                    best_b = j;
                }
            }
        }
        Bounds u = rects[best_a].union_with(rects[best_b]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(best_b));
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(best_a));
        add_damage(rects, u);
    }
}

std::vector<Bounds> scene_damage(const std::vector<DrawOp>& previous,
                                 const std::vector<DrawOp>& next) {
    // Ops equal at both ends are unchanged.
    const std::size_t n = previous.size(), m = next.size();
    std::size_t prefix = 0;
    while (prefix < n && prefix < m && previous[prefix] == next[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix &&
           previous[n - 1 - suffix] == next[m - 1 - suffix])
        ++suffix;
    const std::size_t old_end = n - suffix, new_end = m - suffix;

    // In the middle, each new op is paired with the first equal old op
    // after the last pair, so the pairs keep their order in both lists
    // and each pixel outside the damage sees the same paints in the same
    // order as before.
    std::vector<std::pair<std::uint64_t, std::size_t>> old_keys;
    old_keys.reserve(old_end - prefix);
    for (std::size_t i = prefix; i < old_end; ++i) old_keys.emplace_back(op_key(previous[i]), i);
    std::sort(old_keys.begin(), old_keys.end());
    std::vector<bool> paired(old_end - prefix, false);

    std::vector<Bounds> rects;
    std::size_t after = prefix;  // old ops before this are passed
    for (std::size_t j = prefix; j < new_end; ++j) {
        const std::uint64_t key = op_key(next[j]);
        auto it = std::lower_bound(old_keys.begin(), old_keys.end(), std::make_pair(key, after));
        bool found = false;
        for (int tries = 0; it != old_keys.end() && it->first == key && tries < kTries;
             ++it, ++tries) {
            if (previous[it->second] == next[j]) {
                paired[it->second - prefix] = true;
                after = it->second + 1;
                found = true;
                break;
            }
        }
        if (!found) add_damage(rects, next[j].damage.dilate(kBleed));
    }
    for (std::size_t i = prefix; i < old_end; ++i) {
        if (!paired[i - prefix]) add_damage(rects, previous[i].damage.dilate(kBleed));
    }
    return rects;
}

}  // namespace ombrix::ui
