/*
 * Creates, parses and prints 16-byte identifiers. parse picks the accepted form by length alone,
 * strips any wrapper and passes the rest through parse_hyphenated to parse_bare_hex, where the
 * digits are checked. to_string writes the lowercase hyphenated form, which parse reads back to
 * the same bytes. Version and variant bits are not checked, so the all-zero id parses too.
 */
#include "ombrix/workspace/uuid.hpp"

namespace ombrix::workspace {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Uuid> parse_bare_hex(std::string_view hex) {
    if (hex.size() != 32) return std::nullopt;
    Uuid id;
    for (size_t i = 0; i < 16; ++i) {
        int hi = hex_value(hex[2 * i]);
        int lo = hex_value(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The first digit is the high half: "3f" gives (3 << 4) | 15 = 63.
        id.bytes[i] = static_cast<uint8_t>((hi << 4) | lo);
    }
    return id;
}

std::optional<Uuid> parse_hyphenated(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::string hex;
    hex.reserve(32);
    for (size_t i = 0; i < 36; ++i) {
        // Ends of the first four groups in the 8-4-4-4-12 layout. The other 32 characters are
        // copied unchecked; a stray hyphen among them fails later in hex_value.
        bool dash_position = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash_position) {
            if (text[i] != '-') return std::nullopt;
        } else {
            hex.push_back(text[i]);
        }
    }
    return parse_bare_hex(hex);
}

// Only text is folded to lowercase, so prefix must already be lowercase.
bool starts_with_ascii_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

Uuid Uuid::generate(core::UuidGenerator& ids) {
    Uuid id;
    id.bytes = ids.next_bytes();
    return id;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    switch (text.size()) {
        case 32:
            return parse_bare_hex(text);
        case 36:
            return parse_hyphenated(text);
        case 38:
            // 38 is the hyphenated form plus two braces; both must be present.
            if (text.front() != '{' || text.back() != '}') return std::nullopt;
            return parse_hyphenated(text.substr(1, 36));
        case 45:
            if (!starts_with_ascii_nocase(text, "urn:uuid:")) return std::nullopt;
            // "urn:uuid:" has 9 characters, which leaves 45 - 9 = 36 for the hyphenated form.
            return parse_hyphenated(text.substr(9));
        default:
            return std::nullopt;
    }
}

std::string Uuid::to_string() const {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < 16; ++i) {
        // These are byte positions: byte 4 follows 8 digits, so its hyphen lands at character 8,
        // where parse_hyphenated expects it.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(hex[bytes[i] >> 4]);
        out.push_back(hex[bytes[i] & 0x0F]);
    }
    return out;
}

bool Uuid::is_nil() const {
    for (uint8_t b : bytes) {
        if (b != 0) return false;
    }
    return true;
}

}  // namespace ombrix::workspace
