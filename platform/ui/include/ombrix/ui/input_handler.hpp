#pragma once

// The platform text-input protocol. The focused editor registers a handler
// while it paints; typed text and input-method compositions (Chinese,
// Japanese, dictation) reach it through these calls. Ranges are UTF-16
// code-unit offsets, as the platform speaks them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/geometry.hpp"

namespace ombrix::ui {

class Window;

struct Utf16Range {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const Utf16Range&, const Utf16Range&) = default;
};

struct Utf16Selection {
    Utf16Range range;
    bool reversed = false;
};

class InputHandler {
public:
    virtual ~InputHandler() = default;
    virtual std::optional<std::string> text_for_range(Utf16Range range, Utf16Range& adjusted,
                                                      Window& window, App& app) = 0;
    virtual std::optional<Utf16Selection> selected_text_range(Window& window, App& app) = 0;
    virtual std::optional<Utf16Range> marked_text_range(Window& window, App& app) = 0;
    virtual void unmark_text(Window& window, App& app) = 0;
    virtual void replace_text_in_range(std::optional<Utf16Range> range, std::string_view text,
                                       Window& window, App& app) = 0;
    virtual void replace_and_mark_text_in_range(std::optional<Utf16Range> range,
                                                std::string_view text,
                                                std::optional<Utf16Range> selected_in_text,
                                                Window& window, App& app) = 0;
    virtual std::optional<Bounds> bounds_for_range(Utf16Range range, Window& window, App& app) = 0;
    virtual std::optional<std::size_t> character_index_for_point(Point point, Window& window,
                                                                 App& app) {
        (void)point;
        (void)window;
        (void)app;
        return std::nullopt;
    }
};

// The same protocol implemented by an entity, with its context and the
// bounds of the element that registered it.
template <typename T>
concept EntityInputHandler = requires(T& t, Window& w, Context<T>& cx, Utf16Range r,
                                      Utf16Range& adj, std::string_view s, Bounds b,
                                      std::optional<Utf16Range> o) {
    { t.text_for_range(r, adj, w, cx) } -> std::convertible_to<std::optional<std::string>>;
    { t.selected_text_range(w, cx) } -> std::convertible_to<std::optional<Utf16Selection>>;
    { t.marked_text_range(w, cx) } -> std::convertible_to<std::optional<Utf16Range>>;
    t.unmark_text(w, cx);
    t.replace_text_in_range(o, s, w, cx);
    t.replace_and_mark_text_in_range(o, s, o, w, cx);
    { t.bounds_for_range(r, b, w, cx) } -> std::convertible_to<std::optional<Bounds>>;
};

// Forwards the protocol to an entity as updates of it.
template <EntityInputHandler T>
class ElementInputHandler final : public InputHandler {
public:
    ElementInputHandler(Entity<T> entity, Bounds element_bounds)
        : entity_(std::move(entity)), bounds_(element_bounds) {}

    std::optional<std::string> text_for_range(Utf16Range range, Utf16Range& adjusted, Window& w,
                                              App& app) override {
        return entity_.update(app, [&](T& t, Context<T>& cx) {
            return std::optional<std::string>(t.text_for_range(range, adjusted, w, cx));
        });
    }
    std::optional<Utf16Selection> selected_text_range(Window& w, App& app) override {
        return entity_.update(app, [&](T& t, Context<T>& cx) {
            return std::optional<Utf16Selection>(t.selected_text_range(w, cx));
        });
    }
    std::optional<Utf16Range> marked_text_range(Window& w, App& app) override {
        return entity_.update(app, [&](T& t, Context<T>& cx) {
            return std::optional<Utf16Range>(t.marked_text_range(w, cx));
        });
    }
    void unmark_text(Window& w, App& app) override {
        entity_.update(app, [&](T& t, Context<T>& cx) { t.unmark_text(w, cx); });
    }
    void replace_text_in_range(std::optional<Utf16Range> range, std::string_view text, Window& w,
                               App& app) override {
        entity_.update(app,
                       [&](T& t, Context<T>& cx) { t.replace_text_in_range(range, text, w, cx); });
    }
    void replace_and_mark_text_in_range(std::optional<Utf16Range> range, std::string_view text,
                                        std::optional<Utf16Range> sel, Window& w,
                                        App& app) override {
        entity_.update(app, [&](T& t, Context<T>& cx) {
            t.replace_and_mark_text_in_range(range, text, sel, w, cx);
        });
    }
    std::optional<Bounds> bounds_for_range(Utf16Range range, Window& w, App& app) override {
        return entity_.update(app, [&](T& t, Context<T>& cx) {
            return std::optional<Bounds>(t.bounds_for_range(range, bounds_, w, cx));
        });
    }

private:
    Entity<T> entity_;
    Bounds bounds_;
};

// UTF-16 ⇄ UTF-8 offset helpers for handlers. A byte offset inside a
// character counts only the characters before it; a UTF-16 offset inside a
// surrogate pair maps to the end of that character; offsets past the end
// map to the end.
std::size_t utf16_offset_for_byte(std::string_view text, std::size_t byte_offset);
std::size_t byte_offset_for_utf16(std::string_view text, std::size_t utf16_offset);

}  // namespace ombrix::ui
