#pragma once

// File names of exports in the vault's "_exports" folder.

#include <filesystem>
#include <string>
#include <string_view>

namespace ombrix::app {

// "<stem>.<ext>" for a document titled `title`: one ".draw" or else one
// ".excalidraw.md" suffix is dropped, and every '/', ':' and '\' becomes '_'
// so the name stays one file inside the folder. Re-exporting a title gives
// the same name.
std::string export_file_name(std::string_view title, std::string_view ext);

// The `src` a page in `export_folder` writes for the image file `file`:
// its path relative to that folder, '/'-separated, with the characters a
// URL reads otherwise ("%", "#", "?", blanks and controls) escaped as
// "%XX".
std::string exported_image_src(const std::filesystem::path& file,
                               const std::filesystem::path& export_folder);

// Whether an image source is a URL (a scheme such as "https:" or "data:")
// rather than a file of the vault.
bool is_url_source(std::string_view source);

}  // namespace ombrix::app
