#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ombrix/core/error.hpp"
#include "ombrix/drawing/drawing_document.hpp"

namespace ombrix::drawing {

// Whether an opened drawing may be written back to its file.
enum class DrawingAccess : uint8_t {
    Editable,
    // The file holds text this program cannot read (an `.excalidraw.md`
    // drawing, a damaged file): the board shows an empty sheet and the file
    // is never written.
    ReadOnly,
};

// A drawing as its board holds it: the document, and whether and why its
// file must be left alone.
struct OpenedDrawing {
    DrawingDocument document;
    DrawingAccess access = DrawingAccess::Editable;
    // Shown to the user while ReadOnly: the Chinese notice followed by the
    // reader's reason; empty while Editable.
    std::string notice;
    // The reader's reason alone while ReadOnly (for notices in other
    // languages); empty while Editable.
    std::string reason;

    friend bool operator==(const OpenedDrawing&, const OpenedDrawing&) = default;
};

// Opens a `.draw` text: a drawing or blank text is Editable (blank text as
// an empty drawing); non-blank text that does not read is ReadOnly with an
// empty drawing and a notice naming the reason. Never fails.
OpenedDrawing open_drawing_text(std::string_view text);

// A drawing whose file could not be read at all (`reason` says why):
// ReadOnly with an empty drawing and the notice.
OpenedDrawing unreadable_drawing(std::string_view reason);

// The text to write back to the drawing's file: `to_json_pretty` of the
// document while Editable; an error carrying the notice while ReadOnly, so
// the unreadable file is never replaced by the empty drawing.
core::Result<std::string> drawing_save_text(const OpenedDrawing& drawing);

}  // namespace ombrix::drawing
