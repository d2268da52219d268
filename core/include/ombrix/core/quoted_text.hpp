#pragma once

// UTF-8 text in double quotes with the characters that would break the
// quoted form escaped: one routine for the quoted forms the program writes
// (JSON strings, paths in messages, string literals in generated scripts),
// which differ only in how they spell the escapes.

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrix::core {

struct QuoteOptions {
    // How a control character (U+0000–U+001F other than \n \r \t, and
    // U+007F) is spelled.
    enum class Control : uint8_t {
        Braced,      // "\u{7f}": lowercase hex in braces, no padding
        FourDigits,  // "\u007f": four lowercase hex digits
    };
    Control control = Control::FourDigits;
    // How a byte that is not part of valid UTF-8 is spelled.
    enum class InvalidByte : uint8_t {
        Hex,          // "\xff": the byte's value
        Replacement,  // "\ufffd": the replacement character
        Keep,         // the byte as it stands (the text is taken as bytes)
    };
    InvalidByte invalid_byte = InvalidByte::Replacement;
    // Backspace and form feed as "\b" and "\f" instead of the control form.
    bool short_backspace_form_feed = false;
    // U+007F in the control form; off, it stands as it is.
    bool escape_delete = true;
    // NUL as "\0" instead of the control form.
    bool nul_as_backslash_zero = false;
    // U+2028 and U+2029 (line terminators to JavaScript) in the control
    // form too.
    bool escape_line_separators = false;
};

// `text` in double quotes: the quotation mark and backslash backslashed,
// \n \r \t as such, control characters and invalid bytes as `options` say,
// every other character as it stands.
std::string quote_escaped(std::string_view text, const QuoteOptions& options);

// The same, appended to `out`. Runs that need no escape are copied whole.
void append_quote_escaped(std::string& out, std::string_view text, const QuoteOptions& options);

// JSON's string form: control characters as \b \t \n \f \r or \u00xx, every
// other byte (U+007F, non-ASCII text, "/") as it stands.
inline constexpr QuoteOptions kJsonQuoteForm{.control = QuoteOptions::Control::FourDigits,
                                             .invalid_byte = QuoteOptions::InvalidByte::Keep,
                                             .short_backspace_form_feed = true,
                                             .escape_delete = false};

}  // namespace ombrix::core
