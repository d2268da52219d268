#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ombrix/core/error.hpp"

namespace ombrix::app {

enum class ClipboardImageFormat { Png, Jpeg, Webp, Gif, Svg, Bmp, Tiff, Ico };

struct ClipboardText {
    std::string text;
    friend bool operator==(const ClipboardText&, const ClipboardText&) = default;
};

struct ClipboardImage {
    ClipboardImageFormat format = ClipboardImageFormat::Png;
    std::string bytes;  // the encoded image
    friend bool operator==(const ClipboardImage&, const ClipboardImage&) = default;
};

struct ClipboardFilePaths {
    std::vector<std::filesystem::path> paths;
    friend bool operator==(const ClipboardFilePaths&, const ClipboardFilePaths&) = default;
};

using ClipboardEntry = std::variant<ClipboardText, ClipboardImage, ClipboardFilePaths>;

// One clipboard item: its entries in the order the source offered them.
struct ClipboardItem {
    std::vector<ClipboardEntry> entries;

    static ClipboardItem plain_text(std::string text) {
        return ClipboardItem{{ClipboardText{std::move(text)}}};
    }

    // The item's text: its text entries joined in order; none without any.
    std::optional<std::string> text() const;

    friend bool operator==(const ClipboardItem&, const ClipboardItem&) = default;
};

// The system clipboard as the editor sees it. The application wires the
// platform clipboard behind it; tests use an in-memory one.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual std::optional<ClipboardItem> read() = 0;
    // Puts the item on the clipboard. Fails, with what went wrong, when
    // there is no clipboard or it did not take the item: callers then say
    // so instead of reporting a copy.
    virtual core::VoidResult write(ClipboardItem item) = 0;
};

// File extension (lower case, no dot) for a clipboard image format.
std::string_view image_format_extension(ClipboardImageFormat format);

}  // namespace ombrix::app
