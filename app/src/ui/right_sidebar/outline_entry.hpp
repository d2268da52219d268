#pragma once

// One heading of the open note as the Outline tab lists it.

#include <cstdint>
#include <string>

namespace ombrix::app {

// Its level (1 for "#") and its text as stored.
struct OutlineEntry {
    uint8_t level = 1;
    std::string text;
    friend bool operator==(const OutlineEntry&, const OutlineEntry&) = default;
};

}  // namespace ombrix::app
