/*
 * Lays out a tree of boxes with flexbox rules and remembers results between frames. A frame starts
 * with begin_frame, adds nodes children first through the request methods, and runs compute_layout
 * on the root; bounds and content_size then read the result, and end_frame drops stale cache
 * entries. compute answers one question about one node from the node's memo, from the cache keyed
 * by subtree fingerprint, or by running compute_leaf or compute_flex, which asks compute about the
 * children in turn. Rectangles stay relative to the parent until finalize turns them into absolute
 * positions.
 */
#include "ombrix/ui/layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ombrix::ui {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Index order of the four-sided arrays. LayoutStyle::from fills its sides in this order too, so
// the two must change together.
constexpr int kTop = 0, kRight = 1, kBottom = 2, kLeft = 3;

// The order of the calls matters: folding in a then b generally differs from b then a, so swapping
// two children changes their parent's fingerprint.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    // Folds a word into the hash as boost::hash_combine does (golden-ratio
    // constant and two shifts); no avalanche follows. `hash_bytes` below
    // finishes with one.
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

std::uint64_t rotl(std::uint64_t v, int r) {
    return (v << r) | (v >> (64 - r));
}

// Hashes the bytes eight at a time, mixing each word as MurmurHash3's 64-bit
// body does and finishing with its avalanche: a style is a few hundred bytes
// and is hashed once per node per frame, so a byte-at-a-time loop showed up
// as a fifth of an unchanged window's frame.
std::uint64_t hash_bytes(const void* data, std::size_t n) {
    constexpr std::uint64_t c1 = 0x87c37b91114253d5ULL;
    constexpr std::uint64_t c2 = 0x4cf5ad432745937fULL;
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint64_t h = 14695981039346656037ULL ^ n;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        w *= c1;
        w = rotl(w, 31);
        w *= c2;
        h ^= w;
        h = rotl(h, 27) * 5 + 0x52dce729;
    }
    // The last one to seven bytes are gathered into one word, lowest byte first. When the length
    // divides by eight the word is zero and leaves the hash as it was.
    std::uint64_t tail = 0;
    for (std::size_t shift = 0; i < n; ++i, shift += 8) tail |= std::uint64_t{p[i]} << shift;
    h ^= rotl(tail * c1, 31) * c2;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// A missing value gets a bit pattern that is a NaN when read as a float, so it cannot be mistaken
// for a known finite length such as 0.
std::uint64_t float_bits(std::optional<float> v) {
    if (!v) return 0x7ff8dead;
    std::uint32_t b;
    std::memcpy(&b, &*v, 4);
    return b;
}

// The kind sits above the 32 bits of the value, and the value counts only for definite space. Two
// min-content questions therefore hash alike whatever their unused value field holds.
std::uint64_t hash_input_space(AvailableSpace a) {
    return (static_cast<std::uint64_t>(a.kind) << 32) ^
           float_bits(a.kind == AvailableSpace::Kind::Definite ? std::optional<float>(a.value)
                                                               : std::nullopt);
}

// Rems become pixels here, so 1.5 rems at a rem size of 16 is stored as 24 px. A changed rem size
// thus alters the style bytes, and with them the fingerprint, of the nodes that use rems.
// Fractions stay as they are because the parent's size is not known yet.
LayoutStyle::Dim dim(const Length& l, float rem) {
    switch (l.kind) {
        case Length::Kind::Auto:
            return {LayoutStyle::Dim::Kind::Auto, 0};
        case Length::Kind::Px:
            return {LayoutStyle::Dim::Kind::Px, l.value};
        case Length::Kind::Rems:
            return {LayoutStyle::Dim::Kind::Px, l.value * rem};
        case Length::Kind::Fraction:
            return {LayoutStyle::Dim::Kind::Fraction, l.value};
    }
    return {LayoutStyle::Dim::Kind::Auto, 0};
}

// For example, 70 with a minimum of 100 and a maximum of 50 is first cut to 50 and then raised to
// 100.
float clampf(float v, float lo, float hi) {
    // max wins over min, as in CSS when min > max.
    return std::max(lo, std::min(v, hi));
}

// Takes padding and border off a size while keeping unknown as unknown. 100 less 24 is 76, and 10
// less 24 is 0, since a content box cannot be negative.
std::optional<float> opt_sub(std::optional<float> a, float b) {
    if (!a) return std::nullopt;
    return std::max(0.0f, *a - b);
}

// Input::parent_w marks an unknown width with NaN; this turns it into the optional that
// Dim::resolve expects.
std::optional<float> nan_to_opt(float v) {
    if (std::isnan(v)) return std::nullopt;
    return v;
}

}  // namespace

// An empty result means the size is not fixed by the style: either it is auto, or it is a fraction
// of a parent size that is itself unknown. Callers then choose their own fallback, such as zero
// for padding or infinity for a maximum.
std::optional<float> LayoutStyle::Dim::resolve(std::optional<float> parent) const {
    switch (kind) {
        case Kind::Auto:
            return std::nullopt;
        case Kind::Px:
            return value;
        case Kind::Fraction:
            if (!parent) return std::nullopt;
            return value * *parent;
    }
    return std::nullopt;
}

LayoutStyle LayoutStyle::from(const Style& s, float rem) {
    LayoutStyle l;
    std::memset(&l, 0, sizeof l);  // padding bytes too: the style is hashed as bytes
    l.display = s.display;
    l.position = s.position;
    l.direction = s.flex_direction;
    l.wrap = s.flex_wrap;
    l.align_items = s.align_items.value_or(Align::Stretch);
    // The flag keeps an unset align_self apart from one set to the enum's zero value; without it
    // an item could not fall back to the container's align_items.
    if (s.align_self) {
        l.has_align_self = true;
        l.align_self = *s.align_self;
    }
    l.align_content = s.align_content.value_or(AlignContent::Stretch);
    l.justify = s.justify_content.value_or(Justify::Start);
    l.overflow_x = s.overflow_x;
    l.overflow_y = s.overflow_y;
    l.grow = s.flex_grow;
    l.shrink = s.flex_shrink;
    // Zero stands for no aspect ratio, which is why the layout code tests for a ratio above zero
    // before dividing by it.
    l.aspect_ratio = s.aspect_ratio.value_or(0.0f);
    l.basis = dim(s.flex_basis, rem);
    l.width = dim(s.width, rem);
    l.height = dim(s.height, rem);
    l.min_width = dim(s.min_width, rem);
    l.min_height = dim(s.min_height, rem);
    l.max_width = dim(s.max_width, rem);
    l.max_height = dim(s.max_height, rem);
    l.gap_x = dim(s.gap_x, rem);
    l.gap_y = dim(s.gap_y, rem);
    const Length* m[4] = {&s.margin.top, &s.margin.right, &s.margin.bottom, &s.margin.left};
    const Length* p[4] = {&s.padding.top, &s.padding.right, &s.padding.bottom, &s.padding.left};
    const Length* in[4] = {&s.inset.top, &s.inset.right, &s.inset.bottom, &s.inset.left};
    const Length* b[4] = {&s.border_widths.top, &s.border_widths.right, &s.border_widths.bottom,
                          &s.border_widths.left};
    for (int i = 0; i < 4; ++i) {
        l.margin[i] = dim(*m[i], rem);
        l.padding[i] = dim(*p[i], rem);
        l.inset[i] = dim(*in[i], rem);
        // Borders are resolved to plain floats once, with no parent size to refer to, so layout
        // adds them without resolving them again.
        l.border[i] = b[i]->resolve_or_zero(std::nullopt, rem);
    }
    return l;
}

LayoutEngine::LayoutEngine() = default;
LayoutEngine::~LayoutEngine() = default;

// Ids index nodes_, so those of the previous frame are meaningless after this. The cache is kept,
// and the raised frame number is what ages its entries.
void LayoutEngine::begin_frame() {
    nodes_.clear();
    children_.clear();
    reuse_misses_.clear();
    measures_.clear();
    ++frame_;
}

// A stale entry only takes room (lookups skip it) until a sweep finds it.
// Each frame sweeps one in `kSweepEvery` of the cache's buckets, so every
// bucket is looked at once in that many frames: a frame that drops a view
// pays for a slice of the cache, not for a walk through all of it.
constexpr std::uint64_t kSweepEvery = 32;

// An entry answers while it was used within the last sweep period, not
// only in the frame before: the subtree of a reused cached view is not
// laid out while it is reused, and when it is drawn again a few frames
// later its unchanged parts still come from the cache. A fingerprint names
// everything its answers depend on, so an older entry is as good as a new
// one.
bool LayoutEngine::live(const CacheEntry& e) const {
    // With a period of 32, an entry last used in frame 10 still answers in frame 42 and is stale
    // from frame 43. The addition on the left also avoids an unsigned underflow in the first
    // frames.
    return e.used_frame + kSweepEvery >= frame_;
}

void LayoutEngine::end_frame() {
    // A rehash between frames moves entries to other buckets; one missed
    // now is found in a later round.
    std::vector<std::uint64_t> stale;
    const std::size_t buckets = cache_.bucket_count();
    for (std::size_t b = frame_ % kSweepEvery; b < buckets; b += kSweepEvery) {
        for (auto it = cache_.begin(b); it != cache_.end(b); ++it) {
            if (!live(it->second)) stale.push_back(it->first);
        }
    }
    // The keys are collected first because erasing an entry inside the bucket walk would
    // invalidate the iterator standing on it.
    for (std::uint64_t key : stale) cache_.erase(key);
}

// The children must already be in nodes_, since their fingerprints are folded into this one. A
// fingerprint thus covers the style and order of the whole subtree, and a change in a deep leaf
// alters every ancestor up to the root.
LayoutId LayoutEngine::request_layout(const Style& style, float rem,
                                      std::span<const LayoutId> children) {
    // Built in place: a node is a few hundred bytes.
    const auto id = static_cast<LayoutId>(nodes_.size());
    Node& n = nodes_.emplace_back();
    n.style = LayoutStyle::from(style, rem);
    // The children's ids are appended in one run, so a first index and a count describe them.
    // Nothing else may be added to children_ between here and the end of the loop.
    n.first_child = static_cast<std::uint32_t>(children_.size());
    n.child_count = static_cast<std::uint32_t>(children.size());
    std::uint64_t h = hash_bytes(&n.style, sizeof n.style);
    for (LayoutId c : children) {
        children_.push_back(c);
        h = mix(h, nodes_[c].fingerprint);
    }
    h = mix(h, children.size());
    n.fingerprint = h;
    return id;
}

// Adds a leaf whose content size comes from a callback. A non-zero key has to stand for everything
// the callback's answer depends on beyond the style and the input, because an equal fingerprint
// lets a cached size replace the call.
LayoutId LayoutEngine::request_measured_layout(const Style& style, float rem, std::uint64_t key,
                                               MeasureFn measure) {
    const auto id = static_cast<LayoutId>(nodes_.size());
    Node& n = nodes_.emplace_back();
    n.style = LayoutStyle::from(style, rem);
    n.first_child = static_cast<std::uint32_t>(children_.size());
    n.measure = static_cast<std::int32_t>(measures_.size());
    measures_.push_back(std::move(measure));
    std::uint64_t h = hash_bytes(&n.style, sizeof n.style);
    // An uncacheable leaf gets a fingerprint no other frame can repeat.
    h = mix(h, key != 0 ? key : mix(frame_ * 0x100000001b3ULL, std::uint64_t{id} + 0xabcdef));
    n.fingerprint = mix(h, key == 0 ? 1 : 2);
    return id;
}

namespace {
// Tells a reused subtree's node from the subtree itself: a parent laid out
// around the one must not answer for the other (their pre-order rectangle
// lists differ).
constexpr std::uint64_t kReusedTag = 0x5265757365644e64ULL;
}  // namespace

// Stands in for a subtree that is not built in this frame: one childless node with the subtree's
// style and a fingerprint derived from its own. It can answer only questions the subtree answered
// before; others end up in reuse_misses_.
LayoutId LayoutEngine::request_reused_layout(const LayoutStyle& style, std::uint64_t fingerprint) {
    const auto id = static_cast<LayoutId>(nodes_.size());
    Node& n = nodes_.emplace_back();
    n.style = style;
    n.first_child = static_cast<std::uint32_t>(children_.size());
    n.fingerprint = mix(fingerprint, kReusedTag);
    n.reused_from = fingerprint;
    // The answers of the subtree, without its descendants' rectangles.
    CacheEntry& own = cache_[n.fingerprint];
    // Looked up after the entry above was created, because an insertion may rehash the map and
    // invalidate iterators.
    auto original = cache_.find(fingerprint);
    if (original != cache_.end() && !live(original->second)) original = cache_.end();
    // An entry used in this frame or the one before keeps its answers. An older or newly made one
    // is filled again from the original, or left empty when the original is gone. Rectangle lists
    // are copied as empty because this node has no children to receive them.
    if (own.used_frame + 1 < frame_) {
        own.sizes.clear();
        own.layouts.clear();
        if (original != cache_.end()) {
            own.sizes = original->second.sizes;
            for (const auto& [key, layout] : original->second.layouts)
                own.layouts.emplace_back(key, std::make_pair(layout.first, std::vector<Bounds>{}));
        }
    }
    own.used_frame = frame_;
    // The subtree itself stays in the cache for the frame that lays it out
    // again.
    if (original != cache_.end()) original->second.used_frame = frame_;
    return id;
}

// The root's own width and height win, with fractions taken of the available size; a side left
// auto fills the available space. Both sides are therefore known before compute is called. An id
// out of range only resets the statistics.
void LayoutEngine::compute_layout(LayoutId root, Size available) {
    stats_ = {};
    if (root >= nodes_.size()) return;
    const LayoutStyle& s = nodes_[root].style;
    Input in;
    in.known_w = s.width.resolve(available.width);
    in.known_h = s.height.resolve(available.height);
    if (!in.known_w) in.known_w = available.width;
    if (!in.known_h) in.known_h = available.height;
    in.avail_w = AvailableSpace::definite(available.width);
    in.avail_h = AvailableSpace::definite(available.height);
    in.parent_w = available.width;
    in.perform = true;
    Size size = compute(root, in);
    // No parent places the root, so its rectangle is set here. finalize must come last, since it
    // reads the relative rectangles of the whole tree.
    nodes_[root].rect = {{0, 0}, size};
    finalize(root, {0, 0});
}

// Adds up the origins on the way down: a child at (10, 5) in a parent at (100, 50) ends at (110,
// 55).
void LayoutEngine::finalize(LayoutId id, Point parent_origin) {
    Node& n = nodes_[id];
    n.absolute = parent_origin + n.rect.origin;
    for (std::uint32_t i = 0; i < n.child_count; ++i)
        finalize(children_[n.first_child + i], n.absolute);
}

Bounds LayoutEngine::bounds(LayoutId id) const {
    if (id >= nodes_.size()) return {};
    return {nodes_[id].absolute, nodes_[id].rect.size};
}

// Gives the extent including children that stick out, and never less than the node's own size. In
// a node 100 wide, a child whose right edge is at 150 with no margin gives 160 when the right
// padding is 10. Only direct children are looked at, and overflow past the left or top edge does
// not count.
Size LayoutEngine::content_size(LayoutId id) const {
    if (id >= nodes_.size()) return {};
    const Node& n = nodes_[id];
    float w = n.rect.size.width, h = n.rect.size.height;
    float pr =
        n.style.padding[kRight].resolve(n.rect.size.width).value_or(0) + n.style.border[kRight];
    float pb =
        n.style.padding[kBottom].resolve(n.rect.size.width).value_or(0) + n.style.border[kBottom];
    for (std::uint32_t i = 0; i < n.child_count; ++i) {
        const Node& c = nodes_[children_[n.first_child + i]];
        if (c.style.display == Display::None) continue;
        float mr = c.style.margin[kRight].resolve(n.rect.size.width).value_or(0);
        float mb = c.style.margin[kBottom].resolve(n.rect.size.width).value_or(0);
        w = std::max(w, c.rect.right() + mr + pr);
        h = std::max(h, c.rect.bottom() + mb + pb);
    }
    return {w, h};
}

// Lists the descendants in pre-order, without the node itself. The rectangles are relative to
// their parents, so a stored list still fits after the whole subtree has moved.
void LayoutEngine::collect_rects(LayoutId id, std::vector<Bounds>& out) const {
    const Node& n = nodes_[id];
    for (std::uint32_t i = 0; i < n.child_count; ++i) {
        LayoutId c = children_[n.first_child + i];
        out.push_back(nodes_[c].rect);
        collect_rects(c, out);
    }
}

// Reads a list written by collect_rects and must walk in exactly the same order. The index is
// shared by the whole recursion; past the end of the list a node simply keeps its rectangle.
void LayoutEngine::apply_rects(LayoutId id, const std::vector<Bounds>& in, std::size_t& index) {
    Node& n = nodes_[id];
    for (std::uint32_t i = 0; i < n.child_count; ++i) {
        LayoutId c = children_[n.first_child + i];
        if (index < in.size()) nodes_[c].rect = in[index];
        ++index;
        apply_rects(c, in, index);
    }
}

// With perform unset only a size is wanted and no rectangles are written. With perform set the
// descendants are placed as well, while the node's own rectangle is left to the caller, which
// knows its origin.
Size LayoutEngine::compute(LayoutId id, const Input& in) {
    Node& n = nodes_[id];
    // The key covers each field of the input except perform, which instead selects between the
    // separate size and layout lists. Passing the parent width through nan_to_opt gives unknown
    // widths one bit pattern.
    std::uint64_t key = mix(mix(mix(float_bits(in.known_w), float_bits(in.known_h)),
                                mix(hash_input_space(in.avail_w), hash_input_space(in.avail_h))),
                            float_bits(nan_to_opt(in.parent_w)));
    // Size answers may come from several remembered inputs, but a performed layout only from the
    // latest one, because the rectangles in nodes_ describe just one layout at a time.
    if (!in.perform) {
        for (int i = 0; i < n.memo_count; ++i)
            if (n.memo[i].key == key) return n.memo[i].size;
    } else if (n.performed && n.performed_key == key) {
        return n.rect.size;
    }

    // Across frames: the same subtree with the same input keeps its result.
    auto find_entry = [&]() -> CacheEntry* {
        auto it = cache_.find(n.fingerprint);
        if (it == cache_.end() || !live(it->second)) return nullptr;
        it->second.used_frame = frame_;
        return &it->second;
    };
    Size result;
    bool hit = false;
    if (CacheEntry* e = find_entry()) {
        if (in.perform) {
            for (auto& [k, v] : e->layouts) {
                if (k == key) {
                    std::size_t index = 0;
                    apply_rects(id, v.second, index);
                    result = v.first;
                    hit = true;
                    break;
                }
            }
        } else {
            for (auto& [k, v] : e->sizes) {
                if (k == key) {
                    result = v;
                    hit = true;
                    break;
                }
            }
        }
    }
    if (hit) {
        ++stats_.cache_hits;
        // Mark the subtree's entries used in this frame too, so the next
        // frame still finds them. An entry already used in this frame had
        // its subtree marked (or laid out) with it.
        auto keep_subtree = [this](auto& self, LayoutId parent) -> void {
            const Node& p = nodes_[parent];
            for (std::uint32_t i = 0; i < p.child_count; ++i) {
                LayoutId c = children_[p.first_child + i];
                if (auto it = cache_.find(nodes_[c].fingerprint);
                    it != cache_.end() && live(it->second)) {
                    if (it->second.used_frame == frame_) continue;
                    it->second.used_frame = frame_;
                }
                // A child without a live entry is walked through too, as entries further down may
                // still be worth keeping.
                self(self, c);
            }
        };
        keep_subtree(keep_subtree, id);
    } else if (nodes_[id].reused_from != 0) {
        // Not a question the reused subtree answered: its caller lays it
        // out again. Until then it keeps the size it had.
        reuse_misses_.push_back(id);
        // A full layout is preferred to a bare size, and the last stored answer to older ones.
        // With neither, the result stays as it was initialised.
        auto it = cache_.find(nodes_[id].fingerprint);
        if (it != cache_.end() && !it->second.layouts.empty())
            result = it->second.layouts.back().second.first;
        else if (it != cache_.end() && !it->second.sizes.empty())
            result = it->second.sizes.back().second;
    } else {
        ++stats_.computed;
        result = compute_uncached(id, in);
        Node& node = nodes_[id];  // compute may have grown nothing, but stay safe
        // The entry is fetched only now because compute_uncached recurses and inserts entries for
        // the children, so nothing found before it should be relied on here.
        CacheEntry& e = cache_[node.fingerprint];
        if (!live(e)) {
            // A stale entry from an older frame starts over.
            e.sizes.clear();
            e.layouts.clear();
        }
        e.used_frame = frame_;
        if (in.perform) {
            std::vector<Bounds> rects;
            collect_rects(id, rects);
            // At most three layouts and six sizes are kept for one fingerprint, and the oldest
            // goes first. That bounds an entry whose input changes from frame to frame, as while a
            // window is being resized.
            if (e.layouts.size() >= 3) e.layouts.erase(e.layouts.begin());
            e.layouts.emplace_back(key, std::make_pair(result, std::move(rects)));
        } else {
            if (e.sizes.size() >= 6) e.sizes.erase(e.sizes.begin());
            e.sizes.emplace_back(key, result);
        }
    }
    Node& node = nodes_[id];
    if (in.perform) {
        node.performed = true;
        node.performed_key = key;
    } else {
        // Eight inputs are remembered; from the ninth on, the last slot is overwritten and the
        // first seven stay.
        int slot = node.memo_count < 8 ? node.memo_count++ : 7;
        node.memo[slot] = {key, result};
    }
    return result;
}

Size LayoutEngine::compute_uncached(LayoutId id, const Input& in) {
    const Node& n = nodes_[id];
    if (n.child_count == 0) return compute_leaf(id, in);
    return compute_flex(id, in);
}

// Sizes a node without children as a border box. Known sizes are taken as they are, and an unknown
// side is the measured content plus padding and border. The node's minimum and maximum are not
// applied here; compute_flex and place_absolute clamp what they get back.
Size LayoutEngine::compute_leaf(LayoutId id, const Input& in) {
    const Node& n = nodes_[id];
    const LayoutStyle& s = n.style;
    std::optional<float> pw = nan_to_opt(in.parent_w);
    float pad_l = s.padding[kLeft].resolve(pw).value_or(0) + s.border[kLeft];
    float pad_r = s.padding[kRight].resolve(pw).value_or(0) + s.border[kRight];
    float pad_t = s.padding[kTop].resolve(pw).value_or(0) + s.border[kTop];
    float pad_b = s.padding[kBottom].resolve(pw).value_or(0) + s.border[kBottom];
    float pb_w = pad_l + pad_r, pb_h = pad_t + pad_b;
    std::optional<float> kw = in.known_w, kh = in.known_h;
    if (s.aspect_ratio > 0) {
        if (kw && !kh)
            kh = *kw / s.aspect_ratio;
        else if (kh && !kw)
            kw = *kh * s.aspect_ratio;
    }
    // With both sides settled the callback is skipped, which spares measuring content such as text
    // when the final placement runs.
    if (kw && kh) return {*kw, *kh};
    Size content;
    if (n.measure >= 0) {
        ++stats_.measure_calls;
        auto sub = [](AvailableSpace a, float pb) {
            if (a.is_definite()) a.value = std::max(0.0f, a.value - pb);
            return a;
        };
        // The callback works in content-box terms. For a known width of 120 with 10 of padding on
        // each side it is told 100, and the padding is added back below only to a side that was
        // unknown.
        content = measures_[n.measure](opt_sub(kw, pb_w), opt_sub(kh, pb_h), sub(in.avail_w, pb_w),
                                       sub(in.avail_h, pb_h));
    }
    return {kw ? *kw : content.width + pb_w, kh ? *kh : content.height + pb_h};
}

namespace {

// Working state of one in-flow child, filled step by step in compute_flex. Main and cross follow
// the container's direction, sizes are border boxes, and positions are relative to the container's
// content box. style points into nodes_, so an item must not outlive the call.
struct Item {
    LayoutId id;
    const LayoutStyle* style;
    float margin[4];
    bool auto_margin[4];
    float basis = 0;
    float hyp_main = 0;
    float min_main = 0, max_main = kInf;
    float min_cross = 0, max_cross = kInf;
    std::optional<float> size_cross;
    float target = 0;
    float violation = 0;
    float cross = 0;
    bool frozen = false;
    bool stretch = false;
    Align align = Align::Stretch;
    float main_pos = 0, cross_pos = 0;
};

// A run of items as a half-open index range, with its extent and position on the cross axis.
struct Line {
    std::size_t begin, end;
    float cross = 0;
    float cross_pos = 0;
};

}  // namespace

// Runs the flex algorithm in the numbered steps below, written once for both directions: the
// lambdas and side indices map main and cross to width and height. The steps build on each other,
// since the cross sizes need the final main sizes and the positions need both. Rectangles are
// written only at the end, when in.perform is set.
Size LayoutEngine::compute_flex(LayoutId id, const Input& in) {
    // This reference and the style pointers in the items are held across recursive compute calls,
    // so nodes_ must not grow while a layout is computed.
    const LayoutStyle& s = nodes_[id].style;
    const bool row = s.direction == FlexDirection::Row;
    std::optional<float> pw = nan_to_opt(in.parent_w);
    float pad[4], bor[4];
    for (int i = 0; i < 4; ++i) {
        pad[i] = s.padding[i].resolve(pw).value_or(0);
        bor[i] = s.border[i];
    }
    const float pb_w = pad[kLeft] + pad[kRight] + bor[kLeft] + bor[kRight];
    const float pb_h = pad[kTop] + pad[kBottom] + bor[kTop] + bor[kBottom];
    std::optional<float> known_w = in.known_w, known_h = in.known_h;
    if (s.aspect_ratio > 0) {
        if (known_w && !known_h)
            known_h = *known_w / s.aspect_ratio;
        else if (known_h && !known_w)
            known_w = *known_h * s.aspect_ratio;
    }
    // This node's own limits, for the auto sizes it works out itself.
    float own_min_w = s.min_width.resolve(pw).value_or(0),
          own_max_w = s.max_width.resolve(pw).value_or(kInf);
    // The parent's height is not part of the input, so fractional height limits have nothing to
    // resolve against and count as none.
    float own_min_h = s.min_height.resolve(std::nullopt).value_or(0),
          own_max_h = s.max_height.resolve(std::nullopt).value_or(kInf);

    std::optional<float> inner_w = opt_sub(known_w, pb_w), inner_h = opt_sub(known_h, pb_h);
    auto inner_avail = [](AvailableSpace a, float pb) {
        if (a.is_definite()) a.value = std::max(0.0f, a.value - pb);
        return a;
    };
    AvailableSpace avail_w =
        inner_w ? AvailableSpace::definite(*inner_w) : inner_avail(in.avail_w, pb_w);
    AvailableSpace avail_h =
        inner_h ? AvailableSpace::definite(*inner_h) : inner_avail(in.avail_h, pb_h);
    // A max size caps the space offered to the content.
    if (!inner_w && own_max_w < kInf &&
        (!avail_w.is_definite() || avail_w.value > own_max_w - pb_w) &&
        avail_w.kind != AvailableSpace::Kind::MinContent)
        avail_w = AvailableSpace::definite(std::max(0.0f, own_max_w - pb_w));

    std::optional<float> inner_main = row ? inner_w : inner_h;
    std::optional<float> inner_cross = row ? inner_h : inner_w;
    AvailableSpace avail_main = row ? avail_w : avail_h;
    AvailableSpace avail_cross = row ? avail_h : avail_w;
    float gap_main = (row ? s.gap_x : s.gap_y).resolve(inner_main).value_or(0);
    float gap_cross = (row ? s.gap_y : s.gap_x).resolve(inner_cross).value_or(0);
    const int ms = row ? kLeft : kTop, me = row ? kRight : kBottom;
    const int cs = row ? kTop : kLeft, ce = row ? kBottom : kRight;
    // While this node's width is still unknown, its children see a NaN parent width, and their
    // fractional padding resolves to zero.
    const float parent_w_for_items = inner_w ? *inner_w : std::numeric_limits<float>::quiet_NaN();

    auto child_input = [&](std::optional<float> main, std::optional<float> cross, AvailableSpace am,
                           AvailableSpace ac, bool perform) {
        Input ci;
        ci.known_w = row ? main : cross;
        ci.known_h = row ? cross : main;
        ci.avail_w = row ? am : ac;
        ci.avail_h = row ? ac : am;
        ci.parent_w = parent_w_for_items;
        ci.perform = perform;
        return ci;
    };
    auto main_of = [&](Size sz) { return row ? sz.width : sz.height; };
    auto cross_of = [&](Size sz) { return row ? sz.height : sz.width; };

    // 1. Items and their hypothetical main sizes.
    std::vector<Item> items;
    std::vector<LayoutId> absolutes;
    const Node& node = nodes_[id];
    items.reserve(node.child_count);
    for (std::uint32_t i = 0; i < node.child_count; ++i) {
        LayoutId cid = children_[node.first_child + i];
        const LayoutStyle& cs_ = nodes_[cid].style;
        if (cs_.display == Display::None) {
            // A hidden child gets an empty rectangle and takes no space, and no gap either, since
            // gaps are counted from items.
            nodes_[cid].rect = {};
            continue;
        }
        if (cs_.position == Position::Absolute) {
            // Absolute children take no part in sizing or lines. They wait until the container's
            // final size is known.
            absolutes.push_back(cid);
            continue;
        }
        Item it;
        it.id = cid;
        it.style = &cs_;
        for (int k = 0; k < 4; ++k) {
            it.auto_margin[k] = cs_.margin[k].is_auto();
            // Fractional margins on all four sides refer to the width, also in a column, as CSS
            // has it. Auto margins count as zero until step 8 hands out the free space.
            it.margin[k] = cs_.margin[k].resolve(inner_w).value_or(0);
        }
        const auto& size_main_d = row ? cs_.width : cs_.height;
        const auto& size_cross_d = row ? cs_.height : cs_.width;
        std::optional<float> size_main = size_main_d.resolve(inner_main);
        it.size_cross = size_cross_d.resolve(inner_cross);
        it.min_cross = (row ? cs_.min_height : cs_.min_width).resolve(inner_cross).value_or(0);
        it.max_cross = (row ? cs_.max_height : cs_.max_width).resolve(inner_cross).value_or(kInf);
        it.max_main = (row ? cs_.max_width : cs_.max_height).resolve(inner_main).value_or(kInf);
        it.align = cs_.has_align_self ? cs_.align_self : s.align_items;
        it.stretch = it.align == Align::Stretch && !it.auto_margin[cs] && !it.auto_margin[ce] &&
                     !it.size_cross;
        float margin_cross = it.margin[cs] + it.margin[ce];

        // The cross size the item will have when it is known up front.
        std::optional<float> known_cross = it.size_cross;
        // Only a container that does not wrap can tell a stretched item its cross size this early,
        // since its single line fills the container: 100 less margins of 5 and 5 gives 90. With
        // wrapping, the line heights are still open.
        if (!known_cross && it.stretch && inner_cross && s.wrap == FlexWrap::NoWrap)
            known_cross = std::max(0.0f, *inner_cross - margin_cross);
        if (known_cross) known_cross = clampf(*known_cross, it.min_cross, it.max_cross);
        // With a ratio of 2, a row item whose height is known to be 50 gets a width of 100, and in
        // a column a width of 50 gives a height of 25.
        if (cs_.aspect_ratio > 0 && !size_main && known_cross)
            size_main = row ? *known_cross * cs_.aspect_ratio : *known_cross / cs_.aspect_ratio;

        AvailableSpace item_avail_main = avail_main;
        if (item_avail_main.is_definite())
            item_avail_main.value =
                std::max(0.0f, item_avail_main.value - it.margin[ms] - it.margin[me]);
        AvailableSpace item_avail_cross =
            known_cross ? AvailableSpace::definite(*known_cross) : avail_cross;
        if (!known_cross && item_avail_cross.is_definite())
            item_avail_cross.value = std::max(0.0f, item_avail_cross.value - margin_cross);

        // A percentage basis of an indefinite container counts as auto.
        std::optional<float> basis = cs_.basis.resolve(inner_main);
        bool content_basis = false;
        // The basis falls back in order from the style's basis to the main size, including one
        // derived from the aspect ratio, and last to the measured content. Only the last costs a
        // recursive call.
        if (!basis) basis = size_main;
        if (!basis) {
            basis = main_of(compute(it.id, child_input(std::nullopt, known_cross, item_avail_main,
                                                       item_avail_cross, false)));
            content_basis = true;
        }
        it.basis = *basis;

        // Automatic minimum size: a flex item does not shrink below its
        // content unless it clips or scrolls along the main axis.
        std::optional<float> min_main = (row ? cs_.min_width : cs_.min_height).resolve(inner_main);
        Overflow ov = row ? cs_.overflow_x : cs_.overflow_y;
        if (!min_main) {
            if (ov == Overflow::Visible) {
                float content_min;
                if (!row && content_basis) {
                    // The height of a column item was just measured from its content, so it serves
                    // as the minimum without a second measurement. In a row the natural width and
                    // the min-content width differ, hence the separate call below.
                    content_min = it.basis;
                } else {
                    content_min = main_of(compute(
                        it.id, child_input(std::nullopt, known_cross, AvailableSpace::min_content(),
                                           item_avail_cross, false)));
                }
                // A definite size caps the automatic minimum: content 80 wide in an item with a
                // width of 50 gives a minimum of 50, not 80.
                if (size_main) content_min = std::min(content_min, *size_main);
                min_main = std::min(content_min, it.max_main);
            } else {
                min_main = 0;
            }
        }
        it.min_main = *min_main;
        // The unclamped basis is kept beside the clamped size because step 4 shares out space from
        // the basis and uses the difference to spot items already at a limit.
        it.hyp_main = clampf(it.basis, it.min_main, it.max_main);
        items.push_back(it);
    }

    // 2. The container's main size.
    auto outer_hyp = [&](const Item& it) { return it.hyp_main + it.margin[ms] + it.margin[me]; };
    float line_main;
    if (inner_main) {
        line_main = *inner_main;
    } else {
        float sum = 0;
        if (s.wrap == FlexWrap::Wrap && avail_main.is_definite()) {
            // Wrapping content fills the offered space, line by line.
            float cur = 0, widest = 0;
            bool first = true;
            for (const auto& it : items) {
                float w = outer_hyp(it);
                // With 100 offered, a gap of 10 and three items of 40, the first two reach 90 and
                // the third would reach 140. It starts a new line, and the container's content
                // becomes 90 wide.
                if (!first && cur + gap_main + w > avail_main.value) {
                    widest = std::max(widest, cur);
                    cur = w;
                } else {
                    cur += (first ? 0 : gap_main) + w;
                }
                first = false;
            }
            sum = std::max(widest, cur);
        } else {
            for (const auto& it : items) sum += outer_hyp(it);
            if (!items.empty()) sum += gap_main * static_cast<float>(items.size() - 1);
            if (s.wrap == FlexWrap::Wrap && avail_main.kind == AvailableSpace::Kind::MinContent) {
                // Under min-content each item may stand on its own line, so the widest single item
                // decides and the gaps drop out.
                sum = 0;
                for (const auto& it : items) sum = std::max(sum, outer_hyp(it));
            }
        }
        float pbm = row ? pb_w : pb_h;
        float mn = row ? own_min_w : own_min_h, mx = row ? own_max_w : own_max_h;
        // The limits describe the border box, so padding and border are added before clamping and
        // taken off again. Content of 50 with 20 of padding and a minimum of 100 becomes 80.
        line_main = clampf(sum + pbm, mn, mx) - pbm;
        line_main = std::max(0.0f, line_main);
    }

    // 3. Lines.
    std::vector<Line> lines;
    if (s.wrap == FlexWrap::Wrap) {
        std::size_t begin = 0;
        float cur = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            float w = outer_hyp(items[i]);
            // The small tolerance absorbs rounding: line_main may itself be a sum of these same
            // items, with padding added and subtracted, and must not push the last one to a new
            // line. The first item of a line is always accepted, even when it is too wide.
            if (i > begin && cur + gap_main + w > line_main + 0.01f) {
                lines.push_back({begin, i});
                begin = i;
                cur = w;
            } else {
                cur += (i > begin ? gap_main : 0) + w;
            }
        }
        // Pushed even when there are no items, so lines holds at least one entry and the later
        // lines[0] and size() - 1 are valid.
        lines.push_back({begin, items.size()});
    } else {
        lines.push_back({0, items.size()});
    }

    // 4. Flexible lengths, per line.
    for (auto& line : lines) {
        std::size_t count = line.end - line.begin;
        if (count == 0) continue;
        float gaps = gap_main * static_cast<float>(count - 1);
        float used = gaps;
        for (std::size_t i = line.begin; i < line.end; ++i) used += outer_hyp(items[i]);
        // The direction is decided once per line from the clamped sizes and then stays fixed. A
        // line that fits exactly takes the shrink branch.
        bool growing = line_main - used > 0;
        float initial_free = 0;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            Item& it = items[i];
            float factor = growing ? it.style->grow : it.style->shrink;
            it.target = it.hyp_main;
            // An item that cannot flex starts frozen at its clamped size: its factor is zero, or a
            // limit already holds it against the direction, such as a maximum below the basis
            // while growing.
            it.frozen = factor == 0 || (growing && it.basis > it.hyp_main) ||
                        (!growing && it.basis < it.hyp_main);
        }
        {
            float sum = gaps;
            for (std::size_t i = line.begin; i < line.end; ++i) {
                const Item& it = items[i];
                sum += (it.frozen ? it.target : it.basis) + it.margin[ms] + it.margin[me];
            }
            initial_free = line_main - sum;
        }
        // Each pass shares out the space, clamps, and freezes at least one item unless the line is
        // settled. Take a line of 300 with two items of basis 0 and grow 1, the first limited to
        // 100: both get 150, the first is cut and frozen, and the second pass gives the other 200.
        // The guard bounds the number of passes.
        for (int guard = 0; guard < 64; ++guard) {
            bool any = false;
            float sum = gaps, factors = 0, scaled = 0;
            for (std::size_t i = line.begin; i < line.end; ++i) {
                const Item& it = items[i];
                // Unfrozen items count with their basis, not their last target, so each pass
                // shares out the space afresh.
                sum += (it.frozen ? it.target : it.basis) + it.margin[ms] + it.margin[me];
                if (!it.frozen) {
                    any = true;
                    factors += growing ? it.style->grow : it.style->shrink;
                    scaled += it.style->shrink * it.basis;
                }
            }
            if (!any) break;
            float free = line_main - sum;
            // Factors adding up to less than one take only that share of the space. A lone item
            // with grow 0.5 and 100 free grows by 50 and leaves the rest empty.
            if (factors < 1 && std::abs(initial_free * factors) < std::abs(free))
                free = initial_free * factors;
            float violation = 0;
            for (std::size_t i = line.begin; i < line.end; ++i) {
                Item& it = items[i];
                if (it.frozen) continue;
                float t = it.basis;
                if (growing) {
                    // With 150 free, bases of 50 and 100 and grow factors of 1 and 2, the items
                    // get 100 and 200.
                    if (factors > 0) t = it.basis + free * it.style->grow / factors;
                } else if (scaled > 0) {
                    // Shrinking is weighted by the basis, so large items give up more. Bases of
                    // 100 and 200 with shrink 1, short by 100, lose about 33 and 67. free is
                    // negative here.
                    t = it.basis + free * (it.style->shrink * it.basis) / scaled;
                }
                float c = clampf(std::max(0.0f, t), it.min_main, it.max_main);
                // Positive when a minimum raised the item, negative when a maximum cut it. The sum
                // tells which kind of clamping took more space overall, and those items are frozen
                // first.
                it.violation = c - t;
                violation += it.violation;
                it.target = c;
            }
            // Freeze every item when nothing was clamped; otherwise the items
            // clamped in the direction of the total violation, and go again.
            for (std::size_t i = line.begin; i < line.end; ++i) {
                Item& it = items[i];
                if (it.frozen) continue;
                if (std::abs(violation) < 1e-4f || (violation > 0 && it.violation > 0) ||
                    (violation < 0 && it.violation < 0))
                    it.frozen = true;
            }
            if (std::abs(violation) < 1e-4f) break;
        }
    }

    // 5. Hypothetical cross sizes and line cross sizes.
    for (auto& line : lines) {
        float max_cross = 0;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            Item& it = items[i];
            float margin_cross = it.margin[cs] + it.margin[ce];
            // The cross size comes from the style, from stretching to a known container, or from a
            // measurement. The measurement passes the final main size, because content such as
            // wrapped text changes its height with its width.
            if (it.size_cross) {
                it.cross = clampf(*it.size_cross, it.min_cross, it.max_cross);
            } else if (it.stretch && inner_cross && s.wrap == FlexWrap::NoWrap) {
                it.cross = clampf(*inner_cross - margin_cross, it.min_cross, it.max_cross);
            } else {
                AvailableSpace ac =
                    inner_cross
                        ? AvailableSpace::definite(std::max(0.0f, *inner_cross - margin_cross))
                        : avail_cross;
                if (!inner_cross && ac.is_definite())
                    ac.value = std::max(0.0f, ac.value - margin_cross);
                Size sz =
                    compute(it.id, child_input(it.target, std::nullopt,
                                               AvailableSpace::definite(it.target), ac, false));
                it.cross = clampf(cross_of(sz), it.min_cross, it.max_cross);
            }
            max_cross = std::max(max_cross, it.cross + margin_cross);
        }
        line.cross = max_cross;
    }
    // A single line takes the whole definite cross size, so items shorter than the container can
    // be centered or pushed to the end within it.
    if (lines.size() == 1 && inner_cross) lines[0].cross = *inner_cross;

    // 6. Container cross size.
    float total_cross = 0;
    for (const auto& l : lines) total_cross += l.cross;
    total_cross += gap_cross * static_cast<float>(lines.size() - 1);
    float cross_size;
    if (inner_cross) {
        cross_size = *inner_cross;
    } else {
        float pbc = row ? pb_h : pb_w;
        float mn = row ? own_min_h : own_min_w, mx = row ? own_max_h : own_max_w;
        cross_size = std::max(0.0f, clampf(total_cross + pbc, mn, mx) - pbc);
        if (lines.size() == 1) lines[0].cross = cross_size;
    }

    // 7. Align the lines (align-content).
    {
        float free = cross_size - total_cross;
        float offset = 0, between = 0;
        std::size_t n_lines = lines.size();
        if (s.wrap == FlexWrap::Wrap && n_lines > 0) {
            switch (s.align_content) {
                case AlignContent::Start:
                    break;
                case AlignContent::End:
                    // Negative space is kept for End and Center, so lines that are too tall
                    // overflow at the start or on both sides. The other cases share out only
                    // positive space.
                    offset = free;
                    break;
                case AlignContent::Center:
                    offset = free / 2;
                    break;
                case AlignContent::Stretch:
                    if (free > 0)
                        for (auto& l : lines) l.cross += free / static_cast<float>(n_lines);
                    break;
                case AlignContent::SpaceBetween:
                    if (free > 0 && n_lines > 1) between = free / static_cast<float>(n_lines - 1);
                    break;
                case AlignContent::SpaceAround:
                    if (free > 0) {
                        // With 60 free and three lines, 20 goes between neighbours and 10 before
                        // the first, which leaves 10 after the last.
                        between = free / static_cast<float>(n_lines);
                        offset = between / 2;
                    }
                    break;
            }
        }
        float pos = offset;
        for (auto& l : lines) {
            l.cross_pos = pos;
            pos += l.cross + gap_cross + between;
        }
    }

    // 8. Stretch, then place along both axes.
    float content_start_main = row ? pad[kLeft] + bor[kLeft] : pad[kTop] + bor[kTop];
    float content_start_cross = row ? pad[kTop] + bor[kTop] : pad[kLeft] + bor[kLeft];
    for (auto& line : lines) {
        std::size_t count = line.end - line.begin;
        if (count == 0) continue;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            Item& it = items[i];
            // Only now are the line sizes final. In a wrapping or auto-sized container a stretched
            // item has so far had its content's size and here takes the line's, within its own
            // limits.
            if (it.stretch)
                it.cross =
                    clampf(line.cross - it.margin[cs] - it.margin[ce], it.min_cross, it.max_cross);
        }
        // The used space is added up again from the final targets; the sums of step 4 were for
        // choosing and sharing, not for placing.
        float used = gap_main * static_cast<float>(count - 1);
        int auto_margins = 0;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Item& it = items[i];
            used += it.target + it.margin[ms] + it.margin[me];
            auto_margins += (it.auto_margin[ms] ? 1 : 0) + (it.auto_margin[me] ? 1 : 0);
        }
        float free = line_main - used;
        float start = 0, between = gap_main, per_auto = 0;
        // Auto margins take the free space before justify gets a say. With 90 free and one auto
        // margin before the last item, that item moves to the far end and justify has no effect.
        // Without positive space they stay zero.
        if (auto_margins > 0) {
            if (free > 0) per_auto = free / static_cast<float>(auto_margins);
        } else {
            float n = static_cast<float>(count);
            switch (s.justify) {
                case Justify::Start:
                    break;
                case Justify::End:
                    start = free;
                    break;
                case Justify::Center:
                    start = free / 2;
                    break;
                case Justify::SpaceBetween:
                    // between starts as the gap, so the spacing adds to it. If the items overflow
                    // or there is just one, they sit at the start.
                    if (free > 0 && count > 1) between += free / (n - 1);
                    break;
                case Justify::SpaceAround:
                    if (free > 0) {
                        // With 60 free and three items, 20 is added between them and the first
                        // starts at 10. When free is negative, the start moves back by half of it
                        // and the overflow spreads over both ends.
                        between += free / n;
                        start = free / n / 2;
                    } else {
                        start = free / 2;
                    }
                    break;
                case Justify::SpaceEvenly:
                    if (free > 0) {
                        // The ends get the same share as the spaces between: 80 free and three
                        // items make four shares of 20.
                        between += free / (n + 1);
                        start = free / (n + 1);
                    } else {
                        start = free / 2;
                    }
                    break;
            }
        }
        float pos = start;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            Item& it = items[i];
            pos += it.margin[ms] + (it.auto_margin[ms] ? per_auto : 0);
            it.main_pos = pos;
            pos += it.target + it.margin[me] + (it.auto_margin[me] ? per_auto : 0) + between;

            // Space left beside the item within its line. It may be negative: auto margins treat
            // that as zero, while End and Center shift the item out past the start of the line.
            float cfree = line.cross - it.cross - it.margin[cs] - it.margin[ce];
            float coff = 0;
            if (it.auto_margin[cs] && it.auto_margin[ce])
                coff = std::max(0.0f, cfree) / 2;
            else if (it.auto_margin[cs])
                coff = std::max(0.0f, cfree);
            else if (it.auto_margin[ce])
                coff = 0;
            else {
                switch (it.align) {
                    case Align::End:
                        coff = cfree;
                        break;
                    case Align::Center:
                        coff = cfree / 2;
                        break;
                    // Start and the remaining values leave the item at the start. A stretched item
                    // needs no offset, since it has already been sized to the line.
                    default:
                        break;
                }
            }
            it.cross_pos = line.cross_pos + it.margin[cs] + coff;
        }
    }

    Size size =
        row ? Size{line_main + pb_w, cross_size + pb_h} : Size{cross_size + pb_w, line_main + pb_h};
    // A known size is returned unchanged even when padding alone exceeds it, so the node keeps to
    // the size its caller settled on.
    if (known_w) size.width = *known_w;
    if (known_h) size.height = *known_h;

    if (in.perform) {
        for (auto& it : items) {
            // Both sizes are passed as known, so the child lays out its own content inside the box
            // decided here. The rectangle is stored after the call, with an origin measured from
            // this node's border box.
            Size sz =
                compute(it.id, child_input(it.target, it.cross, AvailableSpace::definite(it.target),
                                           AvailableSpace::definite(it.cross), true));
            Point origin =
                row ? Point{content_start_main + it.main_pos, content_start_cross + it.cross_pos}
                    : Point{content_start_cross + it.cross_pos, content_start_main + it.main_pos};
            nodes_[it.id].rect = {origin, sz};
        }
        // The padding box is the final size without borders, and its origin lies one border width
        // inside the node. Absolute children never enlarge the container, so they can wait until
        // its size is settled.
        for (LayoutId a : absolutes)
            place_absolute(
                a, {size.width - bor[kLeft] - bor[kRight], size.height - bor[kTop] - bor[kBottom]},
                {bor[kLeft], bor[kTop]}, {pad[kLeft], pad[kTop]});
    }
    return size;
}

// Settles the size first and the position after it, because an element held by its right or bottom
// inset is placed by its own size. Each side is taken from the style, then from two opposite
// insets, then from the aspect ratio, and last from the content.
void LayoutEngine::place_absolute(LayoutId id, Size padding_box, Point padding_origin,
                                  Point padding) {
    const LayoutStyle& s = nodes_[id].style;
    // Insets are measured from the parent's padding box; without insets the
    // element sits at the start of the parent's content box.
    float cb_w = padding_box.width, cb_h = padding_box.height;
    std::optional<float> l = s.inset[kLeft].resolve(cb_w), r = s.inset[kRight].resolve(cb_w);
    std::optional<float> t = s.inset[kTop].resolve(cb_h), b = s.inset[kBottom].resolve(cb_h);
    float ml = s.margin[kLeft].resolve(cb_w).value_or(0),
          mr = s.margin[kRight].resolve(cb_w).value_or(0);
    float mt = s.margin[kTop].resolve(cb_w).value_or(0),
          mb = s.margin[kBottom].resolve(cb_w).value_or(0);
    std::optional<float> w = s.width.resolve(cb_w), h = s.height.resolve(cb_h);
    // Opposite insets stretch an auto side: in a box 200 wide, left 10 and right 20 without
    // margins give 170. A width set in the style wins, and the right inset is then ignored when
    // the element is placed.
    if (!w && l && r) w = std::max(0.0f, cb_w - *l - *r - ml - mr);
    if (!h && t && b) h = std::max(0.0f, cb_h - *t - *b - mt - mb);
    float min_w = s.min_width.resolve(cb_w).value_or(0),
          max_w = s.max_width.resolve(cb_w).value_or(kInf);
    float min_h = s.min_height.resolve(cb_h).value_or(0),
          max_h = s.max_height.resolve(cb_h).value_or(kInf);
    if (w) w = clampf(*w, min_w, max_w);
    if (h) h = clampf(*h, min_h, max_h);
    if (s.aspect_ratio > 0) {
        if (w && !h)
            h = *w / s.aspect_ratio;
        else if (h && !w)
            w = *h * s.aspect_ratio;
    }
    if (!w || !h) {
        // Asks for a size only, offering the space that insets and margins leave. A side already
        // known is passed on, so text of a fixed width reports the height it wraps to.
        Input probe;
        probe.known_w = w;
        probe.known_h = h;
        float aw = cb_w - l.value_or(0) - r.value_or(0) - ml - mr;
        probe.avail_w = AvailableSpace::definite(std::max(0.0f, aw));
        probe.avail_h = AvailableSpace::definite(
            std::max(0.0f, cb_h - t.value_or(0) - b.value_or(0) - mt - mb));
        probe.parent_w = cb_w;
        probe.perform = false;
        Size sz = compute(id, probe);
        if (!w) w = clampf(sz.width, min_w, max_w);
        if (!h) h = clampf(sz.height, min_h, max_h);
    }
    Input final_in;
    final_in.known_w = w;
    final_in.known_h = h;
    // Both optionals hold a value here, since any side still open was filled from the probe above.
    final_in.avail_w = AvailableSpace::definite(*w);
    final_in.avail_h = AvailableSpace::definite(*h);
    final_in.parent_w = cb_w;
    final_in.perform = true;
    Size sz = compute(id, final_in);
    // The left inset wins over the right one. With only right 20 in a box 200 wide, an element 50
    // wide and without margins lands at 130. The vertical axis follows the same order, and the
    // result is shifted by the parent's border.
    float x = l ? *l + ml : (r ? cb_w - *r - mr - sz.width : padding.x + ml);
    float y = t ? *t + mt : (b ? cb_h - *b - mb - sz.height : padding.y + mt);
    nodes_[id].rect = {{padding_origin.x + x, padding_origin.y + y}, sz};
}

}  // namespace ombrix::ui
