#pragma once

#include <cstddef>

namespace ombrix::app {

// A half-open byte range of the editor's text.
struct ByteRange {
    size_t start = 0;
    size_t end = 0;

    bool empty() const { return start >= end; }
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// Where the element was last painted (window coordinates, pixels).
struct EditorBounds {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    friend bool operator==(const EditorBounds&, const EditorBounds&) = default;
};

}  // namespace ombrix::app
