// The marketplace feed: any text is a feed or a message, and a feed read
// is written back to the same feed.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ombrix/core/json.hpp"
#include "ombrix/marketplace/catalogue.hpp"

using namespace ombrix::marketplace;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto manifest = read_marketplace_manifest(text);
    if (!manifest) {
        if (manifest.error().full_message().empty()) std::abort();
        return 0;
    }
    auto back = read_marketplace_manifest(
        ombrix::core::write_json_compact(marketplace_manifest_to_json(*manifest)));
    if (!back || !(*back == *manifest)) std::abort();
    return 0;
}
