/*
 * Makes text valid UTF-8 and shortens it at a character boundary; the ellipsis is added on top of
 * `max_bytes`.
 */
#include "ombrix/core/message_cut.hpp"

#include "ombrix/core/unicode.hpp"

namespace ombrix::core {

std::string cut_for_message(std::string_view text, size_t max_bytes) {
    std::string valid = to_valid_utf8(text);
    if (valid.size() <= max_bytes) return valid;
    size_t cut = max_bytes;
    while (cut > 0 && !is_char_boundary(valid, cut)) --cut;
    valid.resize(cut);
    valid += "…";
    return valid;
}

}  // namespace ombrix::core
