// Asset-library import (.excalidrawlib): any text gives assets or a
// message, and every asset has a card to place.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ombrix/canvas/canvas_assets.hpp"

using namespace ombrix::canvas;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto assets = parse_excalidrawlib_json(text);
    if (!assets) {
        if (assets.error().full_message().empty()) std::abort();
        return 0;
    }
    if (assets->empty()) std::abort();  // "no usable shapes" is an error
    for (const auto& item : *assets) {
        if (item.nodes.empty()) std::abort();
    }
    return 0;
}
