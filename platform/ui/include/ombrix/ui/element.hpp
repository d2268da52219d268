#pragma once

// Elements are built fresh every frame and go through three phases:
// `request_layout` (children first, returns the element's layout node),
// `prepaint` (bounds are known: hitboxes, focus and key dispatch, state),
// `paint` (draw and register mouse listeners). A custom element
// implements `Element`; `AnyElement` owns any element and remembers its
// layout node and bounds between the phases.

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "ombrix/ui/geometry.hpp"
#include "ombrix/ui/layout.hpp"

namespace ombrix::ui {

class Window;

class Element {
public:
    virtual ~Element() = default;
    virtual LayoutId request_layout(Window& window) = 0;
    virtual void prepaint(Bounds bounds, Window& window) {
        (void)bounds;
        (void)window;
    }
    virtual void paint(Bounds bounds, Window& window) = 0;
    // For tree dumps.
    virtual std::string_view debug_name() const { return "element"; }

    // A frame builds and drops its whole tree, hundreds of elements: their
    // memory is recycled by size on the building thread instead of going
    // back to the general heap each frame.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
    static void* operator new(std::size_t size, std::align_val_t align) {
        return ::operator new(size, align);
    }
    static void operator delete(void* block, std::size_t size, std::align_val_t align) noexcept {
        ::operator delete(block, size, align);
    }
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}
};

// Anything `AnyElement` can be made from: elements, strings (as text),
// entities whose type renders (as embedded views).
class AnyElement;
template <typename T>
struct IntoElement;

template <typename T>
concept IsElement = std::is_base_of_v<Element, std::decay_t<T>>;

class AnyElement {
public:
    AnyElement() = default;
    template <IsElement E>
    AnyElement(E&& element)  // NOLINT: implicit by design
        : element_(std::make_unique<std::decay_t<E>>(std::forward<E>(element))) {}
    AnyElement(std::unique_ptr<Element> element) : element_(std::move(element)) {}  // NOLINT
    AnyElement(std::string text);                                    // NOLINT: a text element
    AnyElement(const char* text) : AnyElement(std::string(text)) {}  // NOLINT
    template <typename T>
    requires requires(T t) { IntoElement<std::decay_t<T>>::convert(std::move(t)); }
    AnyElement(T&& value)  // NOLINT
        : AnyElement(IntoElement<std::decay_t<T>>::convert(std::forward<T>(value))) {}

    explicit operator bool() const { return element_ != nullptr; }
    Element* get() const { return element_.get(); }

    LayoutId request_layout(Window& window);
    // Uses the bounds of the layout node (plus the window's element offset).
    void prepaint(Window& window);
    // Places the element with explicit bounds (lists lay their rows out
    // as separate roots).
    void prepaint_at(Bounds bounds, Window& window);
    void paint(Window& window);

    LayoutId layout_id() const { return layout_id_; }
    const Bounds& bounds() const { return bounds_; }

private:
    std::unique_ptr<Element> element_;
    LayoutId layout_id_ = 0;
    Bounds bounds_;
    bool laid_out_ = false;
};

}  // namespace ombrix::ui
