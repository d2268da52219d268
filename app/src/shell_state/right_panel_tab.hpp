#pragma once

#include <cstdint>
#include <string_view>

namespace ombrix::app {

// The right sidebar's tabs, in order.
enum class RightPanelTab : uint8_t {
    Links = 0,
    Outline = 1,
    Tasks = 2,
    Tags = 3,
    Calendar = 4,
    Ai = 5
};

// Its name in the state file ("Links", "Outline", …).
std::string_view right_panel_tab_name(RightPanelTab tab);

}  // namespace ombrix::app
