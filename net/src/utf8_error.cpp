#include <string>

#include "fetch_internal.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::net {

namespace {

// The range the byte after `lead` must fall in (stricter than 80..BF for the
// leads that would give overlong forms, surrogates or code points past
// U+10FFFF).
std::pair<unsigned char, unsigned char> second_byte_range(unsigned char lead) {
    switch (lead) {
        case 0xE0:
            return {0xA0, 0xBF};
        case 0xED:
            return {0x80, 0x9F};
        case 0xF0:
            return {0x90, 0xBF};
        case 0xF4:
            return {0x80, 0x8F};
        default:
            return {0x80, 0xBF};
    }
}

}  // namespace

std::string utf8_error_description(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        size_t start = i;
        if (core::decode_utf8(bytes, i)) continue;
        auto lead = static_cast<unsigned char>(bytes[start]);
        size_t valid = 1;  // bytes of the broken sequence that were still fine
        if (lead >= 0xC2 && lead <= 0xF4) {
            size_t len = core::utf8_sequence_length(lead);
            auto [lo, hi] = second_byte_range(lead);
            while (valid < len && start + valid < bytes.size()) {
                auto c = static_cast<unsigned char>(bytes[start + valid]);
                bool ok = valid == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
                if (!ok) break;
                ++valid;
            }
            if (start + valid == bytes.size() && valid < len) {
                return "incomplete utf-8 byte sequence from index " + std::to_string(start);
            }
        }
        return "invalid utf-8 sequence of " + std::to_string(valid) + " bytes from index " +
               std::to_string(start);
    }
    return {};
}

}  // namespace ombrix::net
