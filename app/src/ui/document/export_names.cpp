/*
 * Works on names and paths as text, without touching the disk: a title becomes a file name, a path
 * becomes an escaped image source, and a scheme check tells URLs from files.
 */
#include "ui/document/export_names.hpp"

#include <fmt/core.h>

namespace ombrix::app {

std::string export_file_name(std::string_view title, std::string_view ext) {
    std::string stem(title);
    // At most one suffix goes: "a.draw.excalidraw.md" with "png" gives "a.draw.png".
    if (stem.ends_with(".draw")) {
        stem.resize(stem.size() - std::string_view(".draw").size());
    } else if (stem.ends_with(".excalidraw.md")) {
        stem.resize(stem.size() - std::string_view(".excalidraw.md").size());
    }
    for (char& c : stem) {
        if (c == '/' || c == ':' || c == '\\') c = '_';
    }
    return fmt::format("{}.{}", stem, ext);
}

std::string exported_image_src(const std::filesystem::path& file,
                               const std::filesystem::path& export_folder) {
    const std::string relative = file.lexically_relative(export_folder).generic_string();
    std::string out;
    out.reserve(relative.size());
    for (char c : relative) {
        const auto byte = static_cast<unsigned char>(c);
        // The comparison uses the unsigned byte because UTF-8 bytes from 0x80 up are negative
        // where `char` is signed and would pass as `<= 0x20`. They stay unescaped, while a space
        // becomes "%20".
        if (c == '%' || c == '#' || c == '?' || c == '"' || byte <= 0x20 || byte == 0x7f) {
            out += fmt::format("%{:02X}", byte);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool is_url_source(std::string_view source) {
    const size_t colon = source.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;  // "C:" is no scheme
    for (size_t i = 0; i < colon; ++i) {
        const char c = source[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // Digits, '+', '-' and '.' count after the first letter only: "a1:x" passes, "1a:x" and
        // "img/a:b.png" do not.
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) {
            return false;
        }
    }
    return true;
}

}  // namespace ombrix::app
