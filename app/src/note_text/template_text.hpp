#pragma once

// Applying a note template to the open note, and the picker's row texts.

#include <optional>
#include <string>
#include <string_view>

#include "ombrix/vault/frontmatter.hpp"

namespace ombrix::app {

// What a filled template does to a note.
struct TemplateMerge {
    // The note's new front matter and header; none keeps the note's own.
    std::optional<vault::Frontmatter> frontmatter;
    std::optional<std::string> header;
    // The text inserted into the note: the template's body when it had a
    // header, else the whole filled template.
    std::string insert;
};

// The header rule: a note without a header takes the template's (written
// out again, none when empty); a note with one keeps it and the template's
// front matter is dropped.
TemplateMerge merge_template(std::string_view filled, bool note_has_header);

// The picker's preview of a template: its first line that is not blank and
// does not start with "---" (leading blanks kept), cut to 64 characters;
// empty when there is none.
std::string template_preview_line(std::string_view content);

}  // namespace ombrix::app
