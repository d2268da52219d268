#pragma once

// What the image, PDF and other-file views show about the open file:
// sizes, the path relative to the vault, the PDF's reading note, and
// whether an image may be decoded at all.

#include <cstdint>
#include <filesystem>
#include <string>

namespace ombrix::app {

// "1023 B" below 1024 bytes, else kilobytes with one decimal ("1.0 KB",
// "1.5 KB").
std::string other_file_size_text(uint64_t bytes);

// Kilobytes with one decimal ("0.0 KB" for 0).
std::string kilobyte_text(uint64_t bytes);

// The file's length from one metadata query; 0 when it cannot be read.
uint64_t file_size_or_zero(const std::filesystem::path& path);

// `path` with the vault root removed from its front, or the whole path
// when it lies elsewhere; invalid UTF-8 shown with replacement characters.
std::string relative_path_text(const std::filesystem::path& path,
                               const std::filesystem::path& root);

// The PDF's stem, or "文档" when it has none or it is not valid UTF-8.
std::string pdf_stem_text(const std::filesystem::path& pdf);

// "<root>/<stem> 读书批注.md".
std::filesystem::path pdf_reading_note_path(const std::filesystem::path& root,
                                            std::string_view stem);

// Images above this size are never decoded.
inline constexpr uint64_t kMaxImageBytes = 64ull * 1024 * 1024;

// Whether the image view may hand a file to the decoder. A file that is
// not a regular one (a named pipe would block the reader forever, a device
// never ends) or that is larger than 64 MB is shown as an image that did
// not decode.
enum class ImageFileCheck : uint8_t { Decodable, Missing, NotRegularFile, TooLarge };
ImageFileCheck check_image_file(const std::filesystem::path& path);

}  // namespace ombrix::app
