#pragma once

// The texts of quick capture and daily notes.

#include <string>
#include <string_view>

namespace ombrix::app {

// The list line a capture becomes: "- [ ] **time** rest" when the trimmed
// text starts with "- [ ] " (and has more) or "[] ", else "- **time** text".
std::string quick_capture_line(std::string_view text, std::string_view time);

// The daily note's new text: the old text without its trailing blank space,
// a line feed when anything is left, the line and a line feed.
std::string append_capture_line(std::string_view old_text, std::string_view line);

// The text a new daily note of `date` ("YYYY-MM-DD") starts with, its
// title and headings in Chinese or in English.
std::string daily_note_template(std::string_view date, bool chinese = true);

}  // namespace ombrix::app
