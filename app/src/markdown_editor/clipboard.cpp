/*
 * Flattens a clipboard item into plain text and gives the file extension that goes with an encoded
 * image's format.
 */
#include "markdown_editor/clipboard.hpp"

namespace ombrix::app {

std::optional<std::string> ClipboardItem::text() const {
    std::optional<std::string> out;
    for (const auto& entry : entries) {
        if (const auto* t = std::get_if<ClipboardText>(&entry)) {
            // The string is created at the first text entry, so an item of images or paths alone
            // gives none, while an empty text entry gives an empty string.
            if (!out) out.emplace();
            out->append(t->text);
        }
    }
    return out;
}

std::string_view image_format_extension(ClipboardImageFormat format) {
    switch (format) {
        case ClipboardImageFormat::Png:
            return "png";
        case ClipboardImageFormat::Jpeg:
            return "jpg";
        case ClipboardImageFormat::Webp:
            return "webp";
        case ClipboardImageFormat::Gif:
            return "gif";
        case ClipboardImageFormat::Svg:
            return "svg";
        case ClipboardImageFormat::Bmp:
            return "bmp";
        case ClipboardImageFormat::Tiff:
            return "tiff";
        case ClipboardImageFormat::Ico:
            return "ico";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "png";
}

}  // namespace ombrix::app
