#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix::app {

// What has been typed of a completable construct before the cursor: where
// the typed part starts and the typed part itself (possibly empty).
struct CompletionPrefix {
    size_t offset = 0;
    std::string typed;

    friend bool operator==(const CompletionPrefix&, const CompletionPrefix&) = default;
};

// The detectors look at the cursor's line up to the cursor only.

// After the last "[[" of the line: offset just after the brackets. None when
// the typed part holds "]]" or "|".
std::optional<CompletionPrefix> wikilink_prefix_at(std::string_view text, size_t cursor);

// After the last "#" of the line, which must start the line or follow
// whitespace, with only letters, digits, "-" and "_" typed after it. A bare
// "#" at the line start gives none (it may become a heading).
std::optional<CompletionPrefix> tag_prefix_at(std::string_view text, size_t cursor);

// A "/" at the line start or after whitespace followed by up to 24 bytes of
// ASCII letters, digits, "-" and "_": offset of the "/" itself.
std::optional<CompletionPrefix> slash_prefix_at(std::string_view text, size_t offset);

// The target of the "[[...]]" on the offset's line that holds the offset
// (brackets included): the text before any "|", trimmed; a "#heading" stays
// part of it. Links with a blank target are passed over.
std::optional<std::string> extract_wikilink_at_offset(std::string_view text, size_t offset);

}  // namespace ombrix::app
