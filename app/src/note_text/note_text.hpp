#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrix::app {

// The slides of a note body: "---" lines outside code fences separate
// them; each slide is trimmed and empty ones are dropped. Never empty.
std::vector<std::string> split_markdown_slides(std::string_view body);

// The byte range in `body` of line `line` (1-based, as the editor numbers
// the body's lines); line 0 gives the first line and lines past the end the
// last one.
std::pair<size_t, size_t> body_line_range(std::string_view body, size_t line);

// A file title for a selection extracted into a new note: its first
// non-blank line without heading marks, list and quote markers, and
// characters no file name may hold; at most 60 characters.
std::string derive_extracted_note_title(std::string_view selection);

}  // namespace ombrix::app
