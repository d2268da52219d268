#pragma once

// The preview of a file the program has no view for: its first 64 KB as
// text, or an attachment card.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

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

// `text` for display with a zero-width space after every `run` characters
// of an unbroken stretch (no blank, tab or line break), so a long line
// without spaces (a hash, base64, minified code) wraps at the page width
// instead of running past it. Stretches up to `run` characters, and every
// character itself, are kept; multi-byte characters are never split.
std::string with_break_opportunities(std::string_view text, size_t run = 64);

}  // namespace ombrix::app
