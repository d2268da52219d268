#pragma once

#include <cstdint>

namespace ombrix::ui {

class Window;

using FocusId = std::uint64_t;

// Names one focusable element across frames. An element that calls
// `track_focus(handle)` becomes focusable; keys go to the focused element's
// path. Copies of a handle are the same handle.
class FocusHandle {
public:
    FocusHandle() = default;
    explicit FocusHandle(FocusId id) : id_(id) {}

    FocusId id() const { return id_; }
    bool valid() const { return id_ != 0; }
    friend bool operator==(const FocusHandle&, const FocusHandle&) = default;

    // Gives this handle keyboard focus; nothing happens when it has it.
    void focus(Window& window) const;
    bool is_focused(const Window& window) const;
    // This handle's element or one of its descendants holds focus (as of
    // the last frame's tree).
    bool contains_focused(const Window& window) const;
    // This handle's element lies inside the focused element.
    bool within_focused(const Window& window) const;

private:
    FocusId id_ = 0;
};

}  // namespace ombrix::ui
