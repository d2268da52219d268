#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "ombrix/drawing/drawing_document.hpp"

namespace ombrix::drawing {

// A `.draw` text that is empty or white space only: an empty drawing that
// may be written over freely.
struct BlankDrawingText {
    friend bool operator==(const BlankDrawingText&, const BlankDrawingText&) = default;
};

// A `.draw` text that is not a drawing, with the reason (an English
// diagnostic such as "shape 2: unknown tool \"pen\"" or "Invalid JSON at
// line 1 column 1: …").
struct UnreadableDrawingText {
    std::string reason;
    friend bool operator==(const UnreadableDrawingText&, const UnreadableDrawingText&) = default;
};

using DrawingTextRead = std::variant<BlankDrawingText, DrawingDocument, UnreadableDrawingText>;

// Reads a `.draw` text strictly:
// - blank text is `BlankDrawingText`;
// - otherwise exactly one JSON value (trailing white space allowed) that is
//   an object, with no key repeated in any object; "shapes", when present,
//   an array of shape objects; other top-level keys are ignored;
// - each shape has "tool" (one of the eight names exactly), "points" (an
//   array of arrays of exactly two numbers), "color" (an integer from 0 to
//   4294967295) and "stroke_width" (a number); "text" may be a string,
//   null or missing; other keys are ignored.
// Anything else is `UnreadableDrawingText`; there is no partial drawing.
// Ignored keys are not kept: `.draw` is this program's own format.
DrawingTextRead read_drawing_text(std::string_view text);

}  // namespace ombrix::drawing
