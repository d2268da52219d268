#include "ombrix/core/quoted_text.hpp"

#include <fmt/format.h>

#include "ombrix/core/unicode.hpp"

namespace ombrix::core {

namespace {

void append_control(std::string& out, char32_t cp, QuoteOptions::Control form) {
    switch (form) {
        case QuoteOptions::Control::Braced:
            out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(cp));
            break;
        case QuoteOptions::Control::FourDigits:
            out += fmt::format("\\u{:04x}", static_cast<unsigned>(cp));
            break;
    }
}

}  // namespace

std::string quote_escaped(std::string_view text, const QuoteOptions& o) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        auto cp = decode_utf8(text, i);
        if (!cp) {
            switch (o.invalid_byte) {
                case QuoteOptions::InvalidByte::Hex:
                    out += fmt::format("\\x{:02x}", static_cast<unsigned char>(text[start]));
                    break;
                case QuoteOptions::InvalidByte::Replacement:
                    out += "\\ufffd";
                    break;
            }
            i = start + 1;
            continue;
        }
        switch (*cp) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (*cp == 0 && o.nul_as_backslash_zero) {
                    out += "\\0";
                } else if (*cp < 0x20 || *cp == 0x7f ||
                           (o.escape_line_separators && (*cp == 0x2028 || *cp == 0x2029))) {
                    append_control(out, *cp, o.control);
                } else {
                    out.append(text.substr(start, i - start));
                }
        }
    }
    out.push_back('"');
    return out;
}

}  // namespace ombrix::core
