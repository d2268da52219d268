#pragma once

#include <cstdint>

namespace ombrix::app {

// The kind of the open document, numbered 0 to 8 as the program has
// always numbered it.
enum class ViewKind : uint8_t {
    Markdown = 0,
    Canvas = 1,
    Drawing = 2,
    Base = 3,
    Image = 4,
    Pdf = 5,
    Other = 6,
    AgentChat = 7,
    Terminal = 8,
};

}  // namespace ombrix::app
