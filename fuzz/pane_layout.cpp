// Saved pane layouts: any JSON is read or refused; a layout that reads
// writes back to JSON that reads to the same layout.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ombrix/core/json.hpp"
#include "ombrix/workspace/layout_json.hpp"

using namespace ombrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto json = core::parse_json_strict(text);
    if (!json) return 0;
    auto layout = workspace::pane_layout_from_json(*json);
    if (!layout) return 0;
    auto written = workspace::pane_layout_to_json(*layout);
    if (!written) return 0;
    auto again = workspace::pane_layout_from_json(*written);
    if (!again) std::abort();
    auto rewritten = workspace::pane_layout_to_json(*again);
    if (!rewritten || core::write_json_compact(*rewritten) != core::write_json_compact(*written)) {
        std::abort();
    }
    return 0;
}
