/*
 * Turns file metadata and paths into the short texts and checks a file view needs. The two
 * stat-based functions query the disk without opening the file; the others only work on the values
 * passed in. Failures become ordinary results such as 0, a fallback name or an enum value.
 */
#include "editor_tools/file_facts.hpp"

#include <sys/stat.h>

#include <fmt/format.h>

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

std::string other_file_size_text(uint64_t bytes) {
    if (bytes < 1024) return fmt::format("{} B", bytes);
    return kilobyte_text(bytes);
}

// There is no larger unit: 5 MB reads "5120.0 KB".
std::string kilobyte_text(uint64_t bytes) {
    return fmt::format("{:.1f} KB", static_cast<double>(bytes) / 1024.0);
}

// stat follows symbolic links, so a link reports its target's size. A 0 can mean an empty file, a
// failed query or something that is not a regular file.
uint64_t file_size_or_zero(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
}

std::string relative_path_text(const std::filesystem::path& path,
                               const std::filesystem::path& root) {
    const std::string& p = path.native();
    std::string r = root.native();
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    std::string shown = p;
    // A plain byte comparison that also needs a "/" after the root, so "/v/notes" does not claim
    // "/v/notes2/a.md". A path equal to the root stays whole.
    if (!r.empty() && p.size() > r.size() && p.compare(0, r.size(), r) == 0 &&
        (p[r.size()] == '/' || r == "/")) {
        size_t from = r == "/" ? 1 : r.size() + 1;
        shown = p.substr(from);
    }
    return core::to_valid_utf8(shown);
}

std::string pdf_stem_text(const std::filesystem::path& pdf) {
    std::string stem = pdf.stem().native();
    if (stem.empty() || !core::is_valid_utf8(stem)) return "文档";
    return stem;
}

std::filesystem::path pdf_reading_note_path(const std::filesystem::path& root,
                                            std::string_view stem) {
    return root / fmt::format("{} 读书批注.md", stem);
}

ImageFileCheck check_image_file(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return ImageFileCheck::Missing;
    if (!S_ISREG(st.st_mode)) return ImageFileCheck::NotRegularFile;
    // Exactly 64 MB still passes.
    if (static_cast<uint64_t>(st.st_size) > kMaxImageBytes) return ImageFileCheck::TooLarge;
    return ImageFileCheck::Decodable;
}

}  // namespace ombrix::app
