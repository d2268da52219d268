#pragma once

// A key let go. The window hands it to the focused element's path as an
// action, innermost element first, so an element that tracks a held key
// (Space to pan, say) learns of the release with
// `on_action<ui::KeyReleased>(…)`; nothing else is done with a release.

#include <string_view>

#include "ombrix/ui/input.hpp"

namespace ombrix::ui {

struct KeyReleased {
    static constexpr std::string_view action_name = "ui::KeyReleased";
    Keystroke keystroke;
};

}  // namespace ombrix::ui
