#pragma once

// File names of exports in the vault's "_exports" folder.

#include <string>
#include <string_view>

namespace ombrix::app {

// "<stem>.<ext>" for a document titled `title`: one ".draw" or else one
// ".excalidraw.md" suffix is dropped, and every '/', ':' and '\' becomes '_'
// so the name stays one file inside the folder. Re-exporting a title gives
// the same name.
std::string export_file_name(std::string_view title, std::string_view ext);

}  // namespace ombrix::app
