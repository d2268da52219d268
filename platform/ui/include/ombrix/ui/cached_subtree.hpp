#pragma once

// A part of a view's tree that the window may keep between frames, as it
// keeps a cached view: the caller names it and the entities whose state it
// shows, and while none of them (nor a view drawn inside it) notified, it
// sits where it sat and nothing else of the cached views' rules asks for it
// (a refresh from outside a frame, a focus change, a change of hover inside
// it), the window puts back its last frame instead of building it.
//
//   root.child(ui::cached_subtree("file-tree", {cx.entity_id()},
//                                 [&](ui::Window& win, ui::App& app) { return build_tree(); }));
//
// The builder runs during layout, after the view's `render` returned, and
// only when the subtree is not reused. What it shows must change only with
// a notify of a named entity; anything else it depends on goes into the
// key (a new key is a new subtree).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/element.hpp"

namespace ombrix::ui {

class CachedSubtree final : public Element {
public:
    using Build = std::function<AnyElement(Window&, App&)>;
    // `key` is unique among the window's cached subtrees in a frame.
    CachedSubtree(std::string_view key, std::initializer_list<EntityId> reads, Build build);
    LayoutId request_layout(Window& window) override;
    void prepaint(Bounds bounds, Window& window) override;
    void paint(Bounds bounds, Window& window) override;
    std::string_view debug_name() const override { return "cached subtree"; }

private:
    EntityId id_;
    std::vector<EntityId> reads_;
    Build build_;
    AnyElement inner_;
    bool reused_ = false;
    bool recorded_ = false;
};

inline CachedSubtree cached_subtree(std::string_view key, std::initializer_list<EntityId> reads,
                                    CachedSubtree::Build build) {
    return CachedSubtree(key, reads, std::move(build));
}

}  // namespace ombrix::ui
