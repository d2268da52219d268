#pragma once

// UTF-8 text in double quotes with the characters that would break the
// quoted form escaped: one routine for the quoted forms the program writes
// (paths in messages, string literals in generated scripts), which differ
// only in how they spell the escapes.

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
    };
    InvalidByte invalid_byte = InvalidByte::Replacement;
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

}  // namespace ombrix::core
