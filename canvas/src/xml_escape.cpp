/*
 * Escapes text for XML after replacing malformed UTF-8 with U+FFFD and dropping characters XML 1.0
 * forbids.
 */
#include "ombrix/canvas/xml_escape.hpp"

#include "ombrix/core/unicode.hpp"
#include "ombrix/markdown/html_export.hpp"

namespace ombrix::canvas {

namespace {

// Escaping cannot rescue these characters, since XML 1.0 rejects them even as character
// references.
bool allowed_in_xml(char32_t cp) {
    if (cp < 0x20) return cp == '\t' || cp == '\n' || cp == '\r';
    return cp != 0xfffe && cp != 0xffff;
}

}  // namespace

std::string xml_escape(std::string_view text) {
    // Most texts need no cleaning; only then is a cleaned copy made.
    bool clean = true;
    // decode_utf8 moves i forward itself; the scan stops at the first bad character.
    for (size_t i = 0; i < text.size() && clean;) {
        auto cp = core::decode_utf8(text, i);
        clean = cp && allowed_in_xml(*cp);
    }
    if (clean) return markdown::esc_xml(text);
    std::string kept;
    kept.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto cp = core::decode_utf8(text, i);
        if (!cp) {
            core::append_utf8(kept, 0xfffd);
            ++i;
        } else if (allowed_in_xml(*cp)) {
            core::append_utf8(kept, *cp);
        }
    }
    return markdown::esc_xml(kept);
}

}  // namespace ombrix::canvas
