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

// The byte range in `body` of the line a whole-file line number (1-based,
// header included) points at; lines inside the header give the first body
// line and lines past the end the last one.
std::pair<size_t, size_t> compute_body_line_range(std::optional<std::string_view> frontmatter_block,
                                                  std::string_view body, size_t raw_line);

// A file title for a selection extracted into a new note: its first
// non-blank line without heading marks, list and quote markers, and
// characters no file name may hold; at most 60 characters.
std::string derive_extracted_note_title(std::string_view selection);

}  // namespace ombrix::app
