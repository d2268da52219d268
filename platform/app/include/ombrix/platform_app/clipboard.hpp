#pragma once

// The system clipboard: text, images with their encoded bytes and format,
// and file lists.

#include <optional>
#include <string>
#include <vector>

#include "ombrix/core/error.hpp"

namespace ombrix::platform_app {

struct ClipboardImage {
    std::string bytes;   // encoded image
    std::string format;  // "png", "jpg", "gif", "webp", "bmp", "svg"
};

// Every write fails, saying why, when the process has no clipboard (no
// display connection) or the clipboard does not hold what was written
// afterwards; reads answer nothing then.
class Clipboard {
public:
    Clipboard();

    core::VoidResult write_text(const std::string& text);
    std::optional<std::string> read_text() const;
    // Puts encoded image bytes on the clipboard (as the image and as its
    // MIME type).
    core::VoidResult write_image(const ClipboardImage& image);
    // The clipboard's image as encoded bytes: its own bytes when it offers
    // a known image type, otherwise PNG-encoded.
    std::optional<ClipboardImage> read_image() const;
    core::VoidResult write_files(const std::vector<std::string>& paths);
    // Local files on the clipboard (copied in a file manager).
    std::vector<std::string> read_files() const;
};

}  // namespace ombrix::platform_app
