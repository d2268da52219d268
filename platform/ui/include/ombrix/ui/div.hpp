#pragma once

// `div()`: the general container. It lays its children out with flexbox,
// paints background, border, corners and shadows, clips and scrolls, and
// carries the input handlers, focus tracking and key context.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "ombrix/ui/action.hpp"
#include "ombrix/ui/element.hpp"
#include "ombrix/ui/focus.hpp"
#include "ombrix/ui/inline_function.hpp"
#include "ombrix/ui/input.hpp"
#include "ombrix/ui/scroll.hpp"
#include "ombrix/ui/styled.hpp"

namespace ombrix::ui {

class App;
class Window;

// Handlers are move-only and keep small captures inline (no heap per
// handler per frame).
using ClickHandler = InlineFunction<void(const ClickEvent&, Window&, App&)>;
using MouseDownHandler = InlineFunction<void(const MouseDownEvent&, Window&, App&)>;
using MouseUpHandler = InlineFunction<void(const MouseUpEvent&, Window&, App&)>;
using MouseMoveHandler = InlineFunction<void(const MouseMoveEvent&, Window&, App&)>;
using ScrollWheelHandler = InlineFunction<void(const ScrollWheelEvent&, Window&, App&)>;
using KeyDownHandler = InlineFunction<void(const KeyDownEvent&, Window&, App&)>;
using HoverHandler = InlineFunction<void(bool hovered, Window&, App&)>;
using ActionHandler = InlineFunction<void(const AnyAction&, Window&, App&)>;

class Div : public Element, public Styled<Div> {
public:
    Div();
    Div(Div&&) noexcept;
    Div& operator=(Div&&) noexcept;
    ~Div() override;

    Style& style_mut() { return style_; }
    const Style& style() const { return style_; }
    const std::string& element_id() const { return id_; }

    // Stable identity across frames (hover, scroll, clicks, tests).
    Div&& id(std::string id);

    template <typename C>
    Div&& child(C&& c) {
        // Room for a few children at once rather than growing 1, 2, 4.
        if (children_.capacity() == 0) children_.reserve(4);
        children_.emplace_back(std::forward<C>(c));
        return std::move(*this);
    }
    Div&& children(std::vector<AnyElement> elements);
    Div&& child_if(bool cond, AnyElement element) {
        if (cond) children_.push_back(std::move(element));
        return std::move(*this);
    }

    // Mouse. Handlers run innermost first; `app.stop_propagation()` ends the
    // bubbling. A click is a left down and up on the same element; a child
    // that stops the mouse-down also cancels the click of its ancestors.
    Div&& on_click(ClickHandler f);
    Div&& on_mouse_down(MouseButton button, MouseDownHandler f);
    Div&& on_mouse_up(MouseButton button, MouseUpHandler f);
    // The button went up anywhere outside this element.
    Div&& on_mouse_up_out(MouseButton button, MouseUpHandler f);
    Div&& on_mouse_move(MouseMoveHandler f);
    Div&& on_scroll_wheel(ScrollWheelHandler f);
    Div&& on_hover(HoverHandler f);
    Div&& hover(StyleRefiner refine);
    // Blocks every mouse event from reaching what lies beneath or around.
    Div&& stop_mouse_events();

    // Keys and focus.
    Div&& on_key_down(KeyDownHandler f);
    template <ActionType A, typename F>
    Div&& on_action(F f) {
        add_action(std::type_index(typeid(A)),
                   [f = std::move(f)](const AnyAction& a, Window& w, App& app) mutable {
                       f(*a.get<A>(), w, app);
                   });
        return std::move(*this);
    }
    Div&& key_context(std::string context);
    Div&& track_focus(FocusHandle handle);
    Div&& track_scroll(ScrollHandle handle);

    LayoutId request_layout(Window& window) override;
    void prepaint(Bounds bounds, Window& window) override;
    void paint(Bounds bounds, Window& window) override;
    std::string_view debug_name() const override { return "div"; }

    struct Interactivity;

private:
    void add_action(std::type_index type, ActionHandler f);
    Interactivity& ix();

    Style style_;
    std::vector<AnyElement> children_;
    std::string id_;
    std::unique_ptr<Interactivity> ix_;
    // Frame state.
    LayoutId layout_id_ = 0;
    std::uint32_t hitbox_ = 0xffffffffu;
    std::size_t record_ = static_cast<std::size_t>(-1);
    bool dispatch_open_ = false;
};

Div div();

}  // namespace ombrix::ui
