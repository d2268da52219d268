#pragma once

// What the preview keeps about embeds between frames: the blocks of
// embedded notes (read once per tree generation of the vault, also when the
// note was missing), the image lookups by source and the decoded pictures.
// Pictures are keyed by path and checked against the file's modification
// time and size on every draw, so a changed image shows its new picture.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "transclusion/transclusion.hpp"

namespace ombrix::ui {
class RenderImage;
}

namespace ombrix::app {

// The largest image file the preview decodes.
inline constexpr uintmax_t kMaxPreviewImageBytes = 64ull * 1024 * 1024;

struct TransclusionEntry {
    std::vector<std::string> texts;
    TransclusionKind kind = TransclusionKind::WholeNote;
};

enum class ImageLoad : uint8_t { Loading, Ready, Failed };

struct PreviewImage {
    std::filesystem::file_time_type mtime{};
    uintmax_t size = 0;
    ImageLoad state = ImageLoad::Loading;
    std::shared_ptr<const ui::RenderImage> image;
};

struct EmbedCache {
    // Tree generation the lookups below belong to; a new one empties them
    // and the transclusion cache.
    uint64_t generation = std::numeric_limits<uint64_t>::max();
    // Image lookups by note folder and source ("<folder>\n<src>").
    std::map<std::string, std::optional<std::filesystem::path>> image_paths;
    // Every file of the vault, for the lookup by name; filled on first need.
    std::optional<std::vector<std::filesystem::path>> files;
    // Decoded pictures by path.
    std::map<std::filesystem::path, PreviewImage> images;
};

}  // namespace ombrix::app
