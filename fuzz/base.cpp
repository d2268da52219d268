// Bases (saved table views): any text is blank, a base or unreadable with a
// reason, and a base writes back to text that reads to the same base.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ombrix/bases/base_document.hpp"

using namespace ombrix::bases;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    BaseTextRead read = read_base_text(text);
    if (const auto* unreadable = std::get_if<UnreadableBaseText>(&read)) {
        if (unreadable->reason.empty()) std::abort();
        return 0;
    }
    const auto* base = std::get_if<BaseDocument>(&read);
    if (!base) return 0;
    std::string written = base->to_json_pretty();
    BaseTextRead again = read_base_text(written);
    const auto* back = std::get_if<BaseDocument>(&again);
    if (!back || !(*back == *base)) std::abort();
    if (back->to_json_pretty() != written) std::abort();
    return 0;
}
