#pragma once

// The preview of a file the program has no view for: its first 64 KB as
// text, or an attachment card.

#include <cstdint>
#include <filesystem>
#include <string>

namespace ombrix::app {

inline constexpr uint64_t kOtherFilePreviewBytes = 65536;

struct OtherFilePreview {
    std::string text;        // empty for binary files
    uint64_t size = 0;       // from metadata; 0 when it cannot be read
    bool is_binary = false;  // shown as an attachment card
    bool truncated = false;  // `text` is the start of a longer file
    friend bool operator==(const OtherFilePreview&, const OtherFilePreview&) = default;
};

// Reads at most the first 65,536 bytes, whatever the file's size, which
// comes from the open file's metadata. A NUL byte among them, invalid UTF-8
// or a read error make it binary; a file longer than the limit is
// truncated, and a character cut by the limit (an incomplete sequence at
// the very end of the 65,536 bytes) is left out.
OtherFilePreview read_other_file_preview(const std::filesystem::path& path);

}  // namespace ombrix::app
