/*
 * Implements the binary tree that arranges panes: a PaneGroup is either a leaf holding a Pane or a
 * Split owning two child groups. Queries and edits recurse from the root, taking the first child
 * before the second. Splitting turns a leaf into a Split in place, while closing a pane puts its
 * sibling where their parent Split was. Most tree walks dereference both children unchecked, so a
 * Split whose children were moved away must be refilled or discarded before the tree is used
 * again.
 */
#include <algorithm>
#include <utility>

#include "ombrix/workspace/pane.hpp"

namespace ombrix::workspace {

Split::Split(Uuid id_, SplitDirection direction_, PaneGroup first_, PaneGroup second_, float ratio_)
    : id(id_),
      direction(direction_),
      first(std::make_unique<PaneGroup>(std::move(first_))),
      second(std::make_unique<PaneGroup>(std::move(second_))),
      ratio(ratio_) {}

// Deep copy, so the two trees share no nodes. Null children, as left behind by a move, are carried
// over as null.
Split::Split(const Split& other)
    : id(other.id),
      direction(other.direction),
      first(other.first ? std::make_unique<PaneGroup>(*other.first) : nullptr),
      second(other.second ? std::make_unique<PaneGroup>(*other.second) : nullptr),
      ratio(other.ratio) {}

Split& Split::operator=(const Split& other) {
    if (this != &other) {
        // The copy is finished before anything old is released, so other may even be a node below
        // this one, and a failed allocation leaves this Split unchanged.
        Split copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Split::~Split() = default;

bool operator==(const Split& a, const Split& b) {
    // Compares the subtrees by content; comparing the unique_ptrs themselves would make every copy
    // unequal to its source.
    auto same_child = [](const std::unique_ptr<PaneGroup>& x, const std::unique_ptr<PaneGroup>& y) {
        if (!x || !y) return !x && !y;
        return *x == *y;
    };
    return a.id == b.id && a.direction == b.direction && a.ratio == b.ratio &&
           same_child(a.first, b.first) && same_child(a.second, b.second);
}

size_t PaneGroup::pane_count() const {
    if (const Split* s = as_split()) return s->first->pane_count() + s->second->pane_count();
    return 1;
}

const Pane* PaneGroup::find_pane(const Uuid& id) const {
    if (const Pane* p = as_pane()) return p->id == id ? p : nullptr;
    const Split& s = *as_split();
    if (const Pane* found = s.first->find_pane(id)) return found;
    return s.second->find_pane(id);
}

Pane* PaneGroup::find_pane_mut(const Uuid& id) {
    // The cast is sound because this overload is called on a non-const group, so the pane found is
    // not const either.
    return const_cast<Pane*>(std::as_const(*this).find_pane(id));
}

const Pane& PaneGroup::leftmost_pane() const {
    const PaneGroup* node = this;
    while (const Split* s = node->as_split()) node = s->first.get();
    return *node->as_pane();
}

size_t PaneGroup::depth() const {
    // Counts splits on the longest path: a lone pane has depth 0, and a split of two panes has
    // depth 1.
    if (const Split* s = as_split()) return 1 + std::max(s->first->depth(), s->second->depth());
    return 0;
}

bool PaneGroup::split(core::UuidGenerator& ids, const Uuid& pane_id, SplitDirection direction,
                      Pane new_pane) {
    return split_at(ids, pane_id, direction, new_pane, 0);
}

// depth is the number of splits above this node. new_pane is passed by reference down the
// recursion and is moved from only when the split takes place.
bool PaneGroup::split_at(core::UuidGenerator& ids, const Uuid& pane_id, SplitDirection direction,
                         Pane& new_pane, size_t depth) {
    if (Pane* p = as_pane()) {
        if (p->id != pane_id) return false;
        // The first match decides; a pane too deep to save is not split.
        if (depth >= kMaxSplitDepth) return false;
        // The pane lives inside node_, so it is moved out before node_ is overwritten; p must not
        // be used after that.
        Pane old = std::move(*p);
        node_ = Split(Uuid::generate(ids), direction, PaneGroup(std::move(old)),
                      PaneGroup(std::move(new_pane)), 0.5f);
        return true;
    }
    Split& s = *as_split();
    if (s.first->find_pane(pane_id))
        return s.first->split_at(ids, pane_id, direction, new_pane, depth + 1);
    // Also taken when the id is nowhere in the tree; the descent then ends at a leaf with another
    // id and returns false.
    return s.second->split_at(ids, pane_id, direction, new_pane, depth + 1);
}

std::optional<Uuid> PaneGroup::close_pane(const Uuid& pane_id) {
    // A lone pane is never closed, so the tree keeps at least one.
    if (is_pane()) return std::nullopt;
    // The whole tree is moved out and handed back, even when the id is not found, so the
    // assignment below must run in either case.
    auto [rebuilt, activate] = close_pane_node(std::move(*this), pane_id);
    *this = std::move(rebuilt);
    return activate;
}

// Returns the rebuilt subtree and the pane to activate, with no id meaning nothing was closed.
// Closing B in Split(A, Split(B, C)) replaces the inner split by C and activates C; closing A
// leaves Split(B, C) and activates B.
std::pair<PaneGroup, std::optional<Uuid>> PaneGroup::close_pane_node(PaneGroup node,
                                                                     const Uuid& pane_id) {
    Split* s = node.as_split();
    if (!s) return {std::move(node), std::nullopt};
    if (const Pane* p = s->first->as_pane(); p && p->id == pane_id) {
        // Taken out of the split first, because node and its remaining child are destroyed on
        // return.
        PaneGroup survivor = std::move(*s->second);
        Uuid activate = survivor.leftmost_pane().id;
        return {std::move(survivor), activate};
    }
    if (const Pane* p = s->second->as_pane(); p && p->id == pane_id) {
        PaneGroup survivor = std::move(*s->first);
        Uuid activate = survivor.leftmost_pane().id;
        return {std::move(survivor), activate};
    }
    if (!s->first->is_pane()) {
        // The child is moved into the call, so it has to be stored back before looking at
        // activate, or a failed search would leave a hollow subtree.
        auto [rebuilt, activate] = close_pane_node(std::move(*s->first), pane_id);
        *s->first = std::move(rebuilt);
        if (activate) return {std::move(node), activate};
    }
    if (!s->second->is_pane()) {
        auto [rebuilt, activate] = close_pane_node(std::move(*s->second), pane_id);
        *s->second = std::move(rebuilt);
        if (activate) return {std::move(node), activate};
    }
    return {std::move(node), std::nullopt};
}

bool PaneGroup::adjust_split_ratio(const Uuid& split_id, float ratio) {
    Split* s = as_split();
    if (!s) return false;
    if (s->id == split_id) {
        // A ratio that is not a number would be saved as null, which no
        // reader accepts; it resets to an even split instead.
        s->ratio = ratio != ratio ? 0.5f : std::clamp(ratio, kMinSplitRatio, kMaxSplitRatio);
        return true;
    }
    // Stops at the first match; false means no split has this id.
    return s->first->adjust_split_ratio(split_id, ratio) ||
           s->second->adjust_split_ratio(split_id, ratio);
}

// Appends without clearing out, in the tree's first-to-second order.
void PaneGroup::collect_pane_ids(std::vector<Uuid>& out) const {
    if (const Pane* p = as_pane()) {
        out.push_back(p->id);
        return;
    }
    as_split()->first->collect_pane_ids(out);
    as_split()->second->collect_pane_ids(out);
}

}  // namespace ombrix::workspace
