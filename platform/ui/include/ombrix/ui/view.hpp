#pragma once

// Views: entities that render an element tree. A type T is a view when it
// has `AnyElement render(Window&, Context<T>&)` (any return type that
// converts to AnyElement). Passing an `Entity<T>` where an element is
// expected embeds that view.

#include <functional>
#include <memory>

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/element.hpp"

namespace ombrix::ui {

template <typename T>
concept Render = requires(T& t, Window& w, Context<T>& cx) {
    AnyElement(t.render(w, cx));
};

// A view type that says `static constexpr bool kCachedView = true;` may be
// cached: while neither it nor a view inside it notified, and it sits where
// it sat, with the same size, the window reuses its last frame (elements,
// layout, hitboxes, listeners and paint) instead of rendering it.
template <typename T>
concept CachedView = Render<T> && requires {
    requires T::kCachedView;
};

class AnyView {
public:
    AnyView() = default;
    template <Render T>
    AnyView(Entity<T> entity)  // NOLINT: implicit by design
        : id_(entity.entity_id()), cached_(CachedView<T>), render_([entity](Window& w, App& app) {
              return entity.update(
                  app, [&](T& t, Context<T>& cx) { return AnyElement(t.render(w, cx)); });
          }) {}

    EntityId entity_id() const { return id_; }
    bool may_be_cached() const { return cached_; }
    explicit operator bool() const { return static_cast<bool>(render_); }
    AnyElement render(Window& window, App& app) const { return render_(window, app); }

private:
    EntityId id_ = 0;
    bool cached_ = false;
    std::function<AnyElement(Window&, App&)> render_;
};

// An embedded view: renders the entity during layout, or replays its last
// frame when it is a cached view the window may reuse.
class ViewElement final : public Element {
public:
    explicit ViewElement(AnyView view) : view_(std::move(view)) {}
    LayoutId request_layout(Window& window) override;
    void prepaint(Bounds bounds, Window& window) override;
    void paint(Bounds bounds, Window& window) override;
    std::string_view debug_name() const override { return "view"; }

private:
    AnyView view_;
    AnyElement inner_;
    bool reused_ = false;
    bool recorded_ = false;
};

template <Render T>
struct IntoElement<Entity<T>> {
    static AnyElement convert(Entity<T> entity) {
        return AnyElement(ViewElement(AnyView(std::move(entity))));
    }
};

}  // namespace ombrix::ui
