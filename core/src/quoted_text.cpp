/*
 * Writes a text between double quotes with backslash escapes, in the spelling chosen by
 * QuoteOptions. One index walks the text: runs that need no escape are copied whole, a byte below
 * 0x80 that needs one is spelled in the main loop, and a byte from 0x80 up goes to a helper that
 * decodes a character and moves the index itself. Output is appended to the caller's string, which
 * is not cleared first.
 */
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

// A character at or above U+0080 (starting at `i`, which it moves past).
void append_high(std::string& out, std::string_view text, size_t& i, const QuoteOptions& o) {
    // decode_utf8 moves `i` only on success, so the start is kept both to copy the whole character
    // and to step past a bad byte.
    const size_t start = i;
    const std::optional<char32_t> cp = decode_utf8(text, i);
    if (!cp) {
        switch (o.invalid_byte) {
            case QuoteOptions::InvalidByte::Hex:
                out += fmt::format("\\x{:02x}", static_cast<unsigned char>(text[start]));
                break;
            case QuoteOptions::InvalidByte::Replacement:
                out += "\\ufffd";
                break;
            case QuoteOptions::InvalidByte::Keep:
                out.push_back(text[start]);
                break;
        }
        // One byte is given up at a time and decoding starts afresh at the next: with Hex, the
        // bytes E4 B8 followed by x become \xe4\xb8x.
        i = start + 1;
        return;
    }
    if (o.escape_line_separators && (*cp == 0x2028 || *cp == 0x2029)) {
        append_control(out, *cp, o.control);
    } else {
        out.append(text.substr(start, i - start));
    }
}

}  // namespace

void append_quote_escaped(std::string& out, std::string_view text, const QuoteOptions& o) {
    // Bytes from 0x80 up need a look only when an invalid one or a line
    // separator is spelled otherwise.
    const bool look_at_high =
        o.invalid_byte != QuoteOptions::InvalidByte::Keep || o.escape_line_separators;
    out.push_back('"');
    size_t i = 0;
    while (i < text.size()) {
        // Runs that need no escape are copied whole: long texts (a note sent
        // to an agent) are mostly such runs.
        const size_t run = i;
        while (i < text.size()) {
            auto c = static_cast<unsigned char>(text[i]);
            if (c < 0x20 || c == '"' || c == '\\' || (c == 0x7f && o.escape_delete) ||
                (c >= 0x80 && look_at_high)) {
                break;
            }
            ++i;
        }
        out.append(text.data() + run, i - run);
        // The text ended inside a run, so there is no byte left to read below.
        if (i == text.size()) break;
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            append_high(out, text, i, o);
            continue;
        }
        // Each case below spells exactly this one byte, so the index can pass it here.
        ++i;
        switch (c) {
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
            case '\b':
                if (o.short_backspace_form_feed) {
                    out += "\\b";
                } else {
                    append_control(out, c, o.control);
                }
                break;
            case '\f':
                if (o.short_backspace_form_feed) {
                    out += "\\f";
                } else {
                    append_control(out, c, o.control);
                }
                break;
            case 0:
                if (o.nul_as_backslash_zero) {
                    out += "\\0";
                } else {
                    append_control(out, c, o.control);
                }
                break;
            // The other controls below 0x20, and 0x7f when escape_delete let it end the run.
            default:
                append_control(out, c, o.control);
        }
    }
    out.push_back('"');
}

std::string quote_escaped(std::string_view text, const QuoteOptions& o) {
    std::string out;
    // Room for the text and its two quotes, which is exact when nothing is escaped.
    out.reserve(text.size() + 2);
    append_quote_escaped(out, text, o);
    return out;
}

}  // namespace ombrix::core
