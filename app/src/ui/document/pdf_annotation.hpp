#pragma once

// The reading note of a PDF: "<stem> 读书批注.md" in the vault root, made
// from a fixed outline the first time and opened afterwards.

#include <string>
#include <string_view>

#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

// The note text for a PDF: front matter (tags, the PDF path as a quoted
// YAML string, today's date) and the outline of sections.
std::string pdf_annotation_text(std::string_view pdf_stem, std::string_view pdf_path,
                                std::string_view today);

// Opens the reading note of the PDF (`pdf_path` relative to the vault root,
// or absolute outside it), writing it first when it does not exist. A note
// that cannot be written is reported as a failure and nothing is opened.
void open_or_create_pdf_annotation(AppWindow& w, std::string_view pdf_stem,
                                   std::string_view pdf_path, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
