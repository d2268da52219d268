#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrix::app {

// Case-insensitive (full Unicode lower-casing) occurrences of the trimmed
// query, in text order and without overlaps, as byte ranges of `text`
// itself — also where lower-casing changes byte lengths. A match that
// covers only part of a character's lower-case form is widened to the
// whole character.
std::vector<std::pair<size_t, size_t>> find_occurrences(std::string_view text,
                                                        std::string_view query);

// Whether `offset` lies inside a fenced code block: the lines before it
// that start (after whitespace) with "```" or "~~~" toggle in and out.
bool is_inside_code_fence(std::string_view text, size_t offset);

}  // namespace ombrix::app
