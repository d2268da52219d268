/*
 * Keeps what each view added to the window's lists while it was drawn, so that the next pass can
 * put it back instead of drawing the view again. begin_record and end_record bracket a phase and
 * note which stretch of each list is the view's; start_pass then moves those stretches into the
 * entries. reuse decides at layout whether an entry still holds, and replay puts its contents back
 * phase by phase. When a reused entry turns out not to fit, its id goes into redo_ and
 * needs_another_pass asks for one more pass.
 */
#include "view_cache.hpp"
#include "window_internal.hpp"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>

namespace ombrix::ui {

namespace {

using Phase = Window::ViewPhase;

// Lists of (hitbox, value) pairs.
template <typename T>
constexpr bool kOnHitbox = std::is_same_v<T, std::pair<HitboxId, FocusHandle>> ||
                           std::is_same_v<T, std::pair<HitboxId, CursorStyle>>;

}  // namespace

// Every list a view adds to while it is drawn, in the order they are put
// back: hitboxes and dispatch nodes first, since the others refer to them.
template <typename F>
void ViewCache::for_each_list(Entry& e, F&& f) {
    // marks_ is filled and read by position in this order, so it needs a slot for each list here.
    // A list missing from here would lose its items whenever a view is reused.
    f(w_.registry_->hitboxes, e.hitboxes);
    f(w_.registry_->dispatch_nodes, e.nodes);
    f(w_.registry_->focusables, e.focusables);
    f(w_.registry_->cursors, e.cursors);
    f(w_.registry_->mouse_down, e.mouse_down);
    f(w_.registry_->mouse_up, e.mouse_up);
    f(w_.registry_->mouse_up_out, e.mouse_up_out);
    f(w_.registry_->mouse_move, e.mouse_move);
    f(w_.registry_->scroll, e.scroll);
    f(w_.registry_->click, e.click);
    f(w_.registry_->hover, e.hover);
    f(w_.registry_->window_mouse_move, e.window_mouse_move);
    f(w_.registry_->window_mouse_up, e.window_mouse_up);
    f(w_.registry_->window_mouse_down, e.window_mouse_down);
    f(w_.registry_->input_handlers, e.input_handlers);
    f(w_.scene_.ops(), e.ops);
    f(w_.records_, e.records);
}

// ---- Passes ----

void ViewCache::start_pass(bool first, bool last) {
    // What the pass that just ended drew goes into the records.
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& e = it->second;
        // The stretches are still indexes into the window's lists, so this must run before those
        // lists are cleared and before frame_count_ moves on.
        if (e.pass == w_.frame_count_ && e.complete && !e.broken) capture(e);
        // Tested again because capture can break an entry. Views not shown in the pass that ended,
        // or never painted, are dropped here too.
        if (e.pass != w_.frame_count_ || !e.complete || e.broken) {
            if (&e == recording_) recording_ = nullptr;
            it = entries_.erase(it);
        } else {
            e.reused = false;
            ++it;
        }
    }
    recording_ = nullptr;
    w_.state_key_log_ = nullptr;
    if (first) {
        notified_this_frame_ = std::move(notified_);
        notified_.clear();
        invalidate_this_frame_ = std::exchange(pending_invalidate_, false);
        passes = 0;
    } else {
        // Whatever changed while the last pass was drawn is drawn in this one.
        notified_this_frame_.merge(notified_);
        notified_.clear();
        invalidate_this_frame_ =
            invalidate_this_frame_ || std::exchange(pending_invalidate_, false);
    }
    // Views that failed in the last pass are refused by reuse in this one, so they get drawn.
    redo_this_pass_ = std::move(redo_);
    redo_.clear();
    // reuse refuses everything in the last pass, so that pass cannot find a misfit and ask for yet
    // another.
    last_pass_ = last;
    reused_count = 0;
    ++passes;
}

// Finds reused views that layout or hovering has since proved wrong. It has to run before
// needs_another_pass, which reads the ids added to redo_.
void ViewCache::check_after_prepaint() {
    for (LayoutId node : w_.layout_.reuse_misses()) {
        for (auto& [id, e] : entries_)
            if (e.reused && e.layout_node == node) redo_.insert(id);
    }
    for (auto& [id, e] : entries_) {
        if (e.reused && hovered_within(e) != e.hovered) redo_.insert(id);
    }
}

bool ViewCache::needs_another_pass() const {
    if (!redo_.empty()) return true;
    // With nothing reused there is no old recording on show, so changes made during the pass do
    // not call for another.
    if (reused_count == 0) return false;
    // A change made while this pass was drawn (a view's render moving the
    // focus, or notifying a view reused in it) shows in this frame.
    if (pending_invalidate_) return true;
    for (const auto& [id, e] : entries_) {
        if (!e.reused) continue;
        for (EntityId shown : e.entities)
            if (notified_.contains(shown)) return true;
    }
    return false;
}

void ViewCache::refresh_while_drawing() {
    // A view that asks for a refresh while being drawn is marked so that reuse turns it down and
    // it is drawn again in the next pass.
    if (recording_) recording_->is_volatile = true;
}

void ViewCache::note_entity(EntityId id) {
    // A notification for any entity noted here makes the whole entry unfit. Repeated ids do no
    // harm, as the list is only tested for membership.
    if (recording_) recording_->entities.push_back(id);
}

// Needs e.sensitive sorted, which end_record sees to. The result is sorted as well, so that two of
// them can be compared with == whatever order the hovered keys come in.
std::vector<std::uint64_t> ViewCache::hovered_within(const Entry& e) const {
    std::vector<std::uint64_t> out;
    for (std::uint64_t key : w_.hovered_keys_)
        if (std::binary_search(e.sensitive.begin(), e.sensitive.end(), key)) out.push_back(key);
    std::sort(out.begin(), out.end());
    return out;
}

// ---- Reuse ----

std::optional<LayoutId> ViewCache::reuse(EntityId id) {
    // Inside a view that is being recorded, nested views are drawn for real, so that their output
    // falls within the outer view's stretches.
    if (!enabled || last_pass_ || recording_ || invalidate_this_frame_) return std::nullopt;
    auto it = entries_.find(id);
    if (it == entries_.end()) return std::nullopt;
    Entry& e = it->second;
    // Captured from the pass before; one already drawn in this pass (the
    // same view shown twice) is drawn again.
    if (e.pass + 1 != w_.frame_count_) return std::nullopt;
    // The text style and rem size are inherited from outside the view, so a change in either makes
    // the recording stale even if no entity was notified.
    bool fits = e.complete && !e.broken && !e.is_volatile && !redo_this_pass_.contains(id) &&
                e.text_style == w_.text_style() && e.rem == w_.rem_size_;
    for (EntityId shown : e.entities) fits = fits && !notified_this_frame_.contains(shown);
    if (fits) fits = hovered_within(e) == e.hovered;
    if (!fits) {
        // Erasing the entry lets begin_record start a new one when the view is drawn.
        entries_.erase(it);
        return std::nullopt;
    }
    e.pass = w_.frame_count_;
    e.reused = true;
    ++reused_count;
    // The view's own drawing is skipped, so its entities are marked as rendered and its element
    // state as used here instead.
    for (EntityId shown : e.entities) w_.registry_->rendered_entities.insert(shown);
    for (std::uint64_t key : e.state_keys) {
        if (auto slot = w_.element_state_.find(key); slot != w_.element_state_.end())
            slot->second.used_frame = w_.frame_count_;
    }
    // If layout cannot honour the reuse, the node turns up in reuse_misses, and
    // check_after_prepaint matches it through layout_node.
    e.layout_node = w_.layout_.request_reused_layout(e.root_style, e.root_fingerprint);
    replay(id, Phase::Layout, {});
    return e.layout_node;
}

void ViewCache::replay(EntityId id, Phase phase, Bounds bounds) {
    auto it = entries_.find(id);
    if (it == entries_.end() || !it->second.reused) return;
    Entry& e = it->second;
    if (phase == Phase::Prepaint) {
        // The recording holds only for the same place, key and mask. On a misfit nothing is put
        // back, so the view is absent from this phase until the pass is redone.
        bool fits = bounds == e.bounds && w_.current_element_key() == e.key &&
                    w_.content_mask() == e.prepaint_mask;
        if (!fits) {
            redo_.insert(id);
            return;
        }
    } else if (phase == Phase::Paint) {
        // The last test fails when prepaint refused to put the hitboxes back; painted listeners
        // would otherwise point at hitboxes that are not in the window.
        bool fits = w_.content_mask() == e.paint_mask && w_.transform() == e.transform &&
                    w_.opacity() == e.opacity && e.hitboxes.in_window == e.hitboxes.used;
        if (!fits) {
            redo_.insert(id);
            return;
        }
    }
    const HitboxId outer_hitbox = w_.open_hitboxes_.empty() ? kNoHitbox : w_.open_hitboxes_.back();
    const int outer_node = w_.open_dispatch_.empty() ? -1 : w_.open_dispatch_.back();
    const std::size_t depth = w_.open_records_.size();
    for_each_list(e, [&](auto& list, auto& slice) {
        if (!slice.used || slice.phase != phase) return;
        // Stored indexes are relative to the entry, so they are rebased on where the stretch lands
        // now. Hitboxes go first, so e.hitboxes.begin is already current for listeners: stored
        // hitbox 2 with begin 40 becomes 42.
        slice.begin = list.size();
        for (auto& item : slice.data) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, Window::Hitbox>) {
                item.parent = item.parent == kOuterHitbox
                                  ? outer_hitbox
                                  : static_cast<HitboxId>(slice.begin) + item.parent;
            } else if constexpr (std::is_same_v<T, Window::DispatchNode>) {
                item.parent = item.parent == kOuterNode
                                  ? outer_node
                                  : static_cast<int>(slice.begin) + item.parent;
            } else if constexpr (std::is_same_v<T, ElementRecord>) {
                item.depth += static_cast<int>(depth);
            } else if constexpr (requires { item.hitbox; }) {
                if (item.hitbox != kNoHitbox)
                    item.hitbox += static_cast<HitboxId>(e.hitboxes.begin);
            } else if constexpr (kOnHitbox<T>) {
                if (item.first != kNoHitbox) item.first += static_cast<HitboxId>(e.hitboxes.begin);
            }
            list.push_back(std::move(item));
        }
        // The items now live in the window's list and the entry holds only their range, until the
        // next capture moves them back.
        slice.data.clear();
        slice.end = list.size();
        slice.in_window = true;
    });
    if (phase == Phase::Paint && e.records.used) {
        // capture subtracts this depth again, so it has to be the depth of this pass, not that of
        // the original recording.
        e.record_depth = depth;
        // The text of its outermost records belongs to the records around it.
        for (std::size_t i = e.records.begin; i < e.records.end; ++i) {
            if (w_.records_[i].depth == static_cast<int>(depth)) {
                std::string text = w_.records_[i].text;
                for (std::size_t open : w_.open_records_) w_.records_[open].text += text;
            }
        }
    }
}

// ---- Recording ----

bool ViewCache::begin_record(EntityId id, Phase phase) {
    // Only one recording is open at a time; a nested view's output counts as part of the outer
    // one.
    if (!enabled || recording_) return false;
    Entry* e = nullptr;
    if (phase == Phase::Layout) {
        auto it = entries_.find(id);
        // The same view shown a second time in a pass must not wipe the entry made by the first.
        if (it != entries_.end() && it->second.pass == w_.frame_count_) return false;
        e = &entries_[id];
        *e = Entry{};
        e->pass = w_.frame_count_;
        e->text_style = w_.text_style();
        e->rem = w_.rem_size_;
    } else {
        auto it = entries_.find(id);
        // Later phases only continue an entry that layout started in this same pass; a reused
        // entry is filled by replay instead.
        if (it == entries_.end() || it->second.pass != w_.frame_count_ || it->second.reused)
            return false;
        e = &it->second;
    }
    if (phase == Phase::Prepaint) {
        // The surroundings noted here and for paint are what replay compares before it puts that
        // phase back.
        e->key = w_.current_element_key();
        e->prepaint_mask = w_.content_mask();
    } else if (phase == Phase::Paint) {
        e->paint_mask = w_.content_mask();
        e->transform = w_.transform();
        e->opacity = w_.opacity();
        e->record_depth = w_.open_records_.size();
    }
    recording_ = e;
    recording_id_ = id;
    w_.state_key_log_ = &e->state_keys;
    std::size_t i = 0;
    // Whatever lies beyond these lengths at the end belongs to the view: a mark of 10 and a final
    // length of 14 give items 10 to 13.
    for_each_list(*e, [&](auto& list, auto&) { marks_[i++] = list.size(); });
    return true;
}

void ViewCache::end_record(EntityId id, Phase phase, LayoutId root, Bounds bounds) {
    // A nested view whose begin_record was refused also ends here, and the id test keeps it from
    // closing the outer recording.
    if (!recording_ || recording_id_ != id) return;
    Entry& e = *recording_;
    recording_ = nullptr;
    w_.state_key_log_ = nullptr;
    std::size_t i = 0;
    for_each_list(e, [&](auto& list, auto& slice) {
        std::size_t from = marks_[i++], to = list.size();
        // A list that shrank no longer shows which items are the view's, so the entry is given up.
        if (to < from) {
            e.broken = true;
            return;
        }
        if (to == from) return;
        if (!slice.used) {
            slice = {};
            slice.begin = from;
            slice.end = to;
            slice.phase = phase;
            slice.used = true;
            slice.in_window = true;
        } else if (slice.phase == phase && slice.end == from) {
            slice.end = to;
        } else {
            e.broken = true;  // added to in two phases: not one run to put back
        }
    });
    if (phase == Phase::Layout) {
        e.root_style = w_.layout_.layout_style(root);
        e.root_fingerprint = w_.layout_.fingerprint(root);
    } else if (phase == Phase::Prepaint) {
        e.bounds = bounds;
    } else {
        e.sensitive.clear();
        // Read after painting, so that hover sensitivity set during paint counts too. The indexes
        // refer to the window's list, so this must come before capture.
        if (e.hitboxes.used) {
            for (std::size_t h = e.hitboxes.begin; h < e.hitboxes.end; ++h)
                if (w_.registry_->hitboxes[h].hover_sensitive)
                    e.sensitive.push_back(w_.registry_->hitboxes[h].key);
        }
        std::sort(e.sensitive.begin(), e.sensitive.end());
        e.hovered = hovered_within(e);
        // Set only after paint; start_pass discards entries that stopped at an earlier phase.
        e.complete = true;
    }
}

// Moves the entry's runs out of the window's lists, hitboxes and nodes
// made relative to the entry's first; a reference it cannot make relative
// (a listener on someone else's hitbox) breaks the entry.
void ViewCache::capture(Entry& e) {
    // If the hitboxes are not in the window the range is empty, so any listener that names a
    // hitbox breaks the entry.
    const std::size_t hb = e.hitboxes.begin, he = e.hitboxes.in_window ? e.hitboxes.end : hb;
    const std::size_t nb = e.nodes.begin, ne = e.nodes.in_window ? e.nodes.end : nb;
    const std::size_t depth = e.record_depth;
    for_each_list(e, [&](auto& list, auto& slice) {
        if (!slice.in_window) return;
        slice.in_window = false;
        if (slice.end > list.size()) {
            e.broken = true;
            return;
        }
        slice.data.clear();
        slice.data.reserve(slice.end - slice.begin);
        for (std::size_t k = slice.begin; k < slice.end; ++k) {
            auto& item = list[k];
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, Window::Hitbox>) {
                // A parent outside the view is replaced by a marker, which replay resolves to
                // whichever hitbox is open around the view then.
                item.parent = (item.parent >= hb && item.parent < he)
                                  ? static_cast<HitboxId>(item.parent - hb)
                                  : kOuterHitbox;
            } else if constexpr (std::is_same_v<T, Window::DispatchNode>) {
                item.parent =
                    (item.parent >= static_cast<int>(nb) && item.parent < static_cast<int>(ne))
                        ? item.parent - static_cast<int>(nb)
                        : kOuterNode;
            } else if constexpr (std::is_same_v<T, ElementRecord>) {
                item.depth -= static_cast<int>(depth);
            } else if constexpr (requires { item.hitbox; }) {
                if (item.hitbox != kNoHitbox) {
                    if (item.hitbox < hb || item.hitbox >= he) e.broken = true;
                    // With hb 40 and he 45, hitbox 42 is stored as 2; replayed where the hitboxes
                    // start at 30, it becomes 32.
                    item.hitbox -= static_cast<HitboxId>(hb);
                }
            } else if constexpr (kOnHitbox<T>) {
                if (item.first != kNoHitbox) {
                    if (item.first < hb || item.first >= he) e.broken = true;
                    item.first -= static_cast<HitboxId>(hb);
                }
            }
            slice.data.push_back(std::move(item));
        }
    });
}

}  // namespace ombrix::ui
