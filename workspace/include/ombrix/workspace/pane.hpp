#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "ombrix/core/uuid.hpp"
#include "ombrix/workspace/tab.hpp"
#include "ombrix/workspace/uuid.hpp"

namespace ombrix::workspace {

// One leaf of the split tree: an ordered list of tabs with one active
// position. Pinned tabs form a leading block; every operation that reorders
// keeps it so.
struct Pane {
    Uuid id;
    std::vector<TabItem> items;
    size_t active_index = 0;

    static Pane empty(core::UuidGenerator& ids);

    // The active tab, or null when `active_index` is past the last tab.
    const TabItem* active_item() const;

    // Activates the first tab of the same content, or appends `tab` and
    // activates it.
    void open_or_activate(TabItem tab);
    // Removes an unpinned tab; none when the index is out of range or the
    // tab is pinned.
    std::optional<TabItem> close_item(size_t index);
    // Removes the tab whether pinned or not.
    std::optional<TabItem> force_close_item(size_t index);
    // Flips the pin and moves the tab to the edge of the pinned block; the
    // new flag, or none for an out-of-range index.
    std::optional<bool> toggle_pin(size_t index);
    // Keeps the active tab and the pinned ones; the number removed.
    size_t close_other_tabs();
    // Removes the unpinned tabs after `index`; the number removed.
    size_t close_tabs_to_right(size_t index);
    // Reorders within the pane without crossing the pinned boundary.
    bool move_tab(size_t from, size_t to);

    friend bool operator==(const Pane&, const Pane&) = default;

private:
    std::optional<Uuid> active_tab_id() const;
    void reselect(const std::optional<Uuid>& noted);
};

enum class SplitDirection : uint8_t {
    Horizontal,  // children side by side
    Vertical,    // children stacked
};

class PaneGroup;

// An inner node: two owned children and the share of the extent given to
// `first`.
struct Split {
    Uuid id;
    SplitDirection direction = SplitDirection::Horizontal;
    std::unique_ptr<PaneGroup> first;
    std::unique_ptr<PaneGroup> second;
    float ratio = 0.5f;

    Split() = default;
    Split(Uuid id, SplitDirection direction, PaneGroup first, PaneGroup second, float ratio);
    Split(const Split& other);
    Split& operator=(const Split& other);
    Split(Split&&) noexcept = default;
    Split& operator=(Split&&) noexcept = default;
    ~Split();

    friend bool operator==(const Split& a, const Split& b);
};

inline constexpr float kMinSplitRatio = 0.15f;
inline constexpr float kMaxSplitRatio = 0.85f;

// Splits above a pane beyond which the saved layout could not be read back.
inline constexpr size_t kMaxSplitDepth = 59;

// A node of the split tree: a pane or a split. Copies are deep.
class PaneGroup {
public:
    using Node = std::variant<Pane, Split>;

    PaneGroup(Pane pane) : node_(std::move(pane)) {}     // NOLINT: a leaf is a group
    PaneGroup(Split split) : node_(std::move(split)) {}  // NOLINT

    bool is_pane() const { return std::holds_alternative<Pane>(node_); }
    const Pane* as_pane() const { return std::get_if<Pane>(&node_); }
    Pane* as_pane() { return std::get_if<Pane>(&node_); }
    const Split* as_split() const { return std::get_if<Split>(&node_); }
    Split* as_split() { return std::get_if<Split>(&node_); }
    const Node& node() const { return node_; }

    size_t pane_count() const;
    // First pane with the id in tree order (first subtree before second).
    const Pane* find_pane(const Uuid& id) const;
    Pane* find_pane_mut(const Uuid& id);
    const Pane& leftmost_pane() const;
    // Number of splits above the deepest pane.
    size_t depth() const;

    // Replaces the first leaf with `pane_id` by a split whose first child is
    // that leaf and whose second is `new_pane`, at ratio 0.5. False when no
    // pane has the id, or when the pane already sits `kMaxSplitDepth` splits
    // deep.
    bool split(core::UuidGenerator& ids, const Uuid& pane_id, SplitDirection direction,
               Pane new_pane);
    // Removes a pane, collapsing its parent split into the sibling subtree;
    // the id of the pane to activate (the sibling's leftmost), or none when
    // no pane was closed. A single-pane tree is never changed.
    std::optional<Uuid> close_pane(const Uuid& pane_id);
    // The recursive worker of `close_pane`.
    static std::pair<PaneGroup, std::optional<Uuid>> close_pane_node(PaneGroup node,
                                                                     const Uuid& pane_id);
    // Sets a split's ratio, clamped to 0.15..0.85; false when no split has
    // the id.
    bool adjust_split_ratio(const Uuid& split_id, float ratio);

    // Appends the ids of every pane in tree order.
    void collect_pane_ids(std::vector<Uuid>& out) const;

    friend bool operator==(const PaneGroup&, const PaneGroup&) = default;

private:
    bool split_at(core::UuidGenerator& ids, const Uuid& pane_id, SplitDirection direction,
                  Pane& new_pane, size_t depth);
    Node node_;
};

}  // namespace ombrix::workspace
