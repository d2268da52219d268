#include "ombrix/ui/cached_subtree.hpp"

#include <utility>

#include "ombrix/ui/window.hpp"

namespace ombrix::ui {

namespace {

// The window keeps cached frames by entity id; entity ids count up from 1,
// so a subtree's frame goes under its key's hash with the top bit set.
EntityId subtree_record_id(std::string_view key) {
    std::uint64_t h = 14695981039346656037ULL;  // FNV-1a
    for (unsigned char c : key) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h | (1ULL << 63);
}

}  // namespace

CachedSubtree::CachedSubtree(std::string_view key, std::initializer_list<EntityId> reads,
                             Build build)
    : id_(subtree_record_id(key)), reads_(reads), build_(std::move(build)) {}

LayoutId CachedSubtree::request_layout(Window& window) {
    if (auto reused = window.reuse_view(id_)) {
        reused_ = true;
        return *reused;
    }
    recorded_ = window.begin_view_record(id_, Window::ViewPhase::Layout);
    // Recorded as shown inside it: a notify of one draws it again.
    for (EntityId read : reads_) window.note_rendered_entity(read);
    inner_ = build_(window, window.app());
    LayoutId root = inner_.request_layout(window);
    if (recorded_) window.end_view_record(id_, Window::ViewPhase::Layout, root, {});
    return root;
}

void CachedSubtree::prepaint(Bounds bounds, Window& window) {
    if (reused_) {
        window.replay_view(id_, Window::ViewPhase::Prepaint, bounds);
        return;
    }
    if (recorded_) recorded_ = window.begin_view_record(id_, Window::ViewPhase::Prepaint);
    inner_.prepaint(window);
    if (recorded_)
        window.end_view_record(id_, Window::ViewPhase::Prepaint, inner_.layout_id(), bounds);
}

void CachedSubtree::paint(Bounds bounds, Window& window) {
    if (reused_) {
        window.replay_view(id_, Window::ViewPhase::Paint, bounds);
        return;
    }
    if (recorded_) recorded_ = window.begin_view_record(id_, Window::ViewPhase::Paint);
    inner_.paint(window);
    if (recorded_)
        window.end_view_record(id_, Window::ViewPhase::Paint, inner_.layout_id(), bounds);
}

}  // namespace ombrix::ui
