// Drawings: any text is blank, a drawing or unreadable with a reason, and a
// drawing writes back to text that reads to the same drawing.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ombrix/drawing/drawing_reader.hpp"

using namespace ombrix::drawing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    DrawingTextRead read = read_drawing_text(text);
    if (const auto* unreadable = std::get_if<UnreadableDrawingText>(&read)) {
        if (unreadable->reason.empty()) std::abort();
        return 0;
    }
    const auto* drawing = std::get_if<DrawingDocument>(&read);
    if (!drawing) return 0;
    std::string written = drawing->to_json_pretty();
    DrawingTextRead again = read_drawing_text(written);
    const auto* back = std::get_if<DrawingDocument>(&again);
    if (!back || !(*back == *drawing)) std::abort();
    if (back->to_json_pretty() != written) std::abort();
    return 0;
}
