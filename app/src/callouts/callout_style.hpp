#pragma once

#include <cstdint>
#include <string_view>

namespace ombrix::app {

// The icon and base-palette accent colour of a callout block; the caller
// maps the colour through the active palette.
struct CalloutStyle {
    std::string_view icon;
    uint32_t color = 0;

    friend bool operator==(const CalloutStyle&, const CalloutStyle&) = default;
};

// By kind, trimmed and lower-cased; unknown kinds (note, info, …) get the
// light bulb.
CalloutStyle callout_visual_style(std::string_view kind);

}  // namespace ombrix::app
