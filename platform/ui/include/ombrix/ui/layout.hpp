#pragma once

// Our flexbox layout. Elements request one layout node per frame
// (bottom-up: children first), the window computes the tree, and elements
// read their bounds back. Results are memoised within a frame and cached
// across frames by a fingerprint of each subtree's styles and measured
// content, so an unchanged subtree is not laid out again.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "ombrix/ui/geometry.hpp"
#include "ombrix/ui/inline_function.hpp"
#include "ombrix/ui/style.hpp"

namespace ombrix::ui {

using LayoutId = std::uint32_t;

// Space offered to an element along one axis.
struct AvailableSpace {
    enum class Kind : unsigned char { Definite, MinContent, MaxContent };
    Kind kind = Kind::MaxContent;
    float value = 0;

    static AvailableSpace definite(float v) { return {Kind::Definite, v}; }
    static AvailableSpace min_content() { return {Kind::MinContent, 0}; }
    static AvailableSpace max_content() { return {Kind::MaxContent, 0}; }
    bool is_definite() const { return kind == Kind::Definite; }
    friend bool operator==(const AvailableSpace&, const AvailableSpace&) = default;
};

// Measures a leaf's content box: known sizes are fixed by the parent,
// available space bounds the rest. Returns the content size.
using MeasureFn =
    InlineFunction<Size(std::optional<float> known_width, std::optional<float> known_height,
                        AvailableSpace available_width, AvailableSpace available_height)>;

// Layout properties with rems already turned into pixels.
struct LayoutStyle {
    struct Dim {
        enum class Kind : unsigned char { Auto, Px, Fraction };
        Kind kind;
        float value;
        std::optional<float> resolve(std::optional<float> parent) const;
        bool is_auto() const { return kind == Kind::Auto; }
    };

    Display display;
    Position position;
    FlexDirection direction;
    FlexWrap wrap;
    Align align_items;
    bool has_align_self;
    Align align_self;
    AlignContent align_content;
    Justify justify;
    Overflow overflow_x;
    Overflow overflow_y;
    float grow;
    float shrink;
    float aspect_ratio;  // 0 = none
    Dim basis, width, height, min_width, min_height, max_width, max_height, gap_x, gap_y;
    Dim margin[4], padding[4], inset[4];  // top, right, bottom, left
    float border[4];

    static LayoutStyle from(const Style& style, float rem_size);
};

class LayoutEngine {
public:
    LayoutEngine();
    ~LayoutEngine();

    // Starts a frame: forgets this frame's nodes, keeps the cache.
    void begin_frame();
    // Ends a frame. The cross-frame cache answers from entries used in this
    // frame or the one before; older entries are never found again and are
    // swept out every few frames.
    void end_frame();

    LayoutId request_layout(const Style& style, float rem_size, std::span<const LayoutId> children);
    // A leaf sized by `measure`. `cache_key` names the measured content
    // (e.g. a hash of the text and its font); 0 means "do not cache".
    LayoutId request_measured_layout(const Style& style, float rem_size, std::uint64_t cache_key,
                                     MeasureFn measure);

    // A childless node standing for a subtree laid out in an earlier frame
    // (a reused view): `style` and `fingerprint` are its root's. It answers
    // the size and layout questions that subtree answered; a question it
    // cannot answer is listed in `reuse_misses` (the caller lays the
    // subtree out again).
    LayoutId request_reused_layout(const LayoutStyle& style, std::uint64_t fingerprint);
    const std::vector<LayoutId>& reuse_misses() const { return reuse_misses_; }
    const LayoutStyle& layout_style(LayoutId id) const { return nodes_[id].style; }
    std::uint64_t fingerprint(LayoutId id) const { return nodes_[id].fingerprint; }

    // Lays out the tree under `root` in `available` space; the root gets
    // its style's size, or the available size where its style says auto.
    void compute_layout(LayoutId root, Size available);
    // Bounds relative to the root's origin.
    Bounds bounds(LayoutId id) const;
    // The extent of the node's children including its padding, for scroll
    // ranges.
    Size content_size(LayoutId id) const;
    std::size_t node_count() const { return nodes_.size(); }

    // Counters for tests: how many nodes were laid out from scratch or
    // taken from the cross-frame cache in the last `compute_layout`.
    struct Stats {
        std::size_t computed = 0;
        std::size_t cache_hits = 0;
        std::size_t measure_calls = 0;
    };
    const Stats& stats() const { return stats_; }

private:
    struct Input {
        std::optional<float> known_w, known_h;
        AvailableSpace avail_w, avail_h;
        float parent_w;  // for percentage margins/padding; NaN when unknown
        bool perform;
    };
    struct Node {
        LayoutStyle style;
        std::uint32_t first_child = 0;
        std::uint32_t child_count = 0;
        std::int32_t measure = -1;
        std::uint64_t fingerprint = 0;
        std::uint64_t reused_from = 0;  // a reused subtree's own fingerprint
        Bounds rect;                    // relative to the parent's border box
        Point absolute;                 // relative to the root
        // Within-frame memo of size queries.
        struct Memo {
            std::uint64_t key;
            Size size;
        };
        Memo memo[8]{};
        int memo_count = 0;
        std::uint64_t performed_key = 0;
        bool performed = false;
    };

    struct CacheEntry {
        std::uint64_t used_frame = 0;  // the last frame that used it
        std::vector<std::pair<std::uint64_t, Size>> sizes;
        // Full layouts: input key → size and the rectangles of every
        // descendant in pre-order.
        std::vector<std::pair<std::uint64_t, std::pair<Size, std::vector<Bounds>>>> layouts;
    };

    // Whether a cache entry may answer in this frame.
    bool live(const CacheEntry& e) const;
    Size compute(LayoutId id, const Input& in);
    Size compute_uncached(LayoutId id, const Input& in);
    Size compute_leaf(LayoutId id, const Input& in);
    Size compute_flex(LayoutId id, const Input& in);
    void place_absolute(LayoutId id, Size padding_box, Point padding_origin, Point padding);
    void collect_rects(LayoutId id, std::vector<Bounds>& out) const;
    void apply_rects(LayoutId id, const std::vector<Bounds>& in, std::size_t& index);
    void finalize(LayoutId id, Point parent_origin);

    std::vector<Node> nodes_;
    std::vector<LayoutId> children_;
    std::vector<MeasureFn> measures_;
    // By subtree fingerprint. One map kept across frames: its nodes and
    // buckets are not rebuilt every frame.
    std::unordered_map<std::uint64_t, CacheEntry> cache_;
    std::uint64_t frame_ = 0;
    Stats stats_;
    std::vector<LayoutId> reuse_misses_;
};

}  // namespace ombrix::ui
