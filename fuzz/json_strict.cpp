// Strict JSON: whatever is accepted writes back to text that reads back to
// the same document, in both forms.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ombrix/core/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto doc = ombrix::core::parse_json_strict(text);
    if (!doc) return 0;
    for (const auto& written :
         {ombrix::core::write_json_pretty(*doc), ombrix::core::write_json_compact(*doc)}) {
        auto again = ombrix::core::parse_json_strict(written);
        if (!again) std::abort();
        if (ombrix::core::write_json_compact(*again) != ombrix::core::write_json_compact(*doc)) {
            std::abort();
        }
    }
    return 0;
}
