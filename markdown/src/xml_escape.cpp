/*
 * Replaces ampersands, angle brackets and double quotes by entities, so that text can stand in
 * element content or a double-quoted attribute; apostrophes pass through unchanged.
 */
#include "ombrix/markdown/html_export.hpp"

namespace ombrix::markdown {

std::string esc_xml(std::string_view text) {
    std::string out;
    // An eighth extra leaves room for some entities before the string has to grow.
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace ombrix::markdown
