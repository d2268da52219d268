/*
 * Splits a filled template into the header a note takes over and the text inserted into it, and
 * picks the line that previews a template in the picker.
 */
#include "note_text/template_text.hpp"

#include "note_text/hover_card_text.hpp"
#include "ombrix/core/lines.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

TemplateMerge merge_template(std::string_view filled, bool note_has_header) {
    vault::ParsedNote parsed = vault::Frontmatter::parse_with_header(filled);
    TemplateMerge merge;
    bool template_header = parsed.header.has_value();
    if (!note_has_header && template_header) {
        // The header must be written out before the next line moves the front matter away.
        merge.header = parsed.frontmatter.to_yaml_header();
        merge.frontmatter = std::move(parsed.frontmatter);
    }
    // The template's header is left out of the inserted text even when the note keeps its own, so
    // it cannot end up in the middle of the note.
    merge.insert = template_header ? std::string(parsed.body) : std::string(filled);
    return merge;
}

std::string template_preview_line(std::string_view content) {
    std::string preview;
    core::for_each_line<core::LineEnds::LfOrCrLf>(content, [&](const core::TextLine& line) {
        std::string_view trimmed = core::trim(line.text);
        if (trimmed.empty() || trimmed.starts_with("---")) return true;
        preview = std::string(first_chars(line.text, 64));
        return false;
    });
    return preview;
}

}  // namespace ombrix::app
