#pragma once

// The one writer of export files.

#include <filesystem>
#include <string>
#include <string_view>

#include "ombrix/canvas/note_page.hpp"
#include "ombrix/core/error.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

// Writes `bytes` to "_exports/<export_file_name(title, ext)>" under the
// vault root, creating the folder. An existing file of that name is replaced
// only by the complete new file (atomic write); a failed write leaves it as
// it was. Returns the file name (without the folder). The export of an
// encrypted file (the open one) is written in the clear: a warning toast
// says so as it is written.
core::Result<std::string> write_export_bytes(AppWindow& w, std::string_view title,
                                             std::string_view ext, std::string_view bytes,
                                             ui::Context<AppWindow>& cx);

// The open drawing's SVG (given by the drawing board) into
// "_exports/<title>.svg", ".draw" or ".excalidraw.md" dropped from the title;
// the outcome goes into the status text.
void export_drawing_svg(AppWindow& w, std::string_view svg, ui::Context<AppWindow>& cx);

// The note's text laid out as one tall page and converted to PDF bytes; the
// converter's error (its message is the text to show) when that fails.
// Pure and slow: the PDF export runs it on the background pool.
core::Result<std::string> note_pdf_bytes(std::string_view title, std::string_view text,
                                         const std::filesystem::path& path,
                                         canvas::PageTheme theme);

}  // namespace ombrix::app
