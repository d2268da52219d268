/*
 * Turns the reader's variant result into a drawing plus its access, and lets that access alone
 * decide whether a save yields text or an error.
 */
#include "ombrix/drawing/opened_drawing.hpp"

#include <fmt/format.h>

#include <variant>

#include "ombrix/drawing/drawing_reader.hpp"

namespace ombrix::drawing {

OpenedDrawing open_drawing_text(std::string_view text) {
    auto read = read_drawing_text(text);
    if (auto* doc = std::get_if<DrawingDocument>(&read)) {
        return OpenedDrawing{.document = std::move(*doc)};
    }
    if (auto* bad = std::get_if<UnreadableDrawingText>(&read))
        return unreadable_drawing(bad->reason);
    // Any other outcome of the read leaves the defaults: an empty drawing that stays Editable, so
    // a save goes through.
    return OpenedDrawing{};
}

OpenedDrawing unreadable_drawing(std::string_view reason) {
    return OpenedDrawing{
        .access = DrawingAccess::ReadOnly,
        .notice = fmt::format(
            "无法读取此草图文件，已以只读方式打开空白画布；更改不会写回文件（{}）", reason),
        .reason = std::string(reason),
    };
}

core::Result<std::string> drawing_save_text(const OpenedDrawing& drawing) {
    if (drawing.access == DrawingAccess::ReadOnly) {
        return core::fail(core::ErrorKind::Invalid, drawing.notice);
    }
    return drawing.document.to_json_pretty();
}

}  // namespace ombrix::drawing
