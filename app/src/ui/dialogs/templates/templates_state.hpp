#pragma once

// The template picker.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/editor_input.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

struct TemplatePickerState {
    bool template_modal_open = false;
};

// Its entry in the overlay table.
Overlay templates_overlay();

}  // namespace ombrix::app
