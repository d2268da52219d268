// Canvas boards: the fast reader (built from the parser's events) and the
// general reader (over a JSON tree) agree on every text, and a board that
// reads writes back to text that reads to the same board.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "canvas_reader_internal.hpp"
#include "ombrix/canvas/canvas_reader.hpp"
#include "ombrix/core/json.hpp"

using namespace ombrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Both draw the same ids for records without one.
    core::UuidGenerator fast_ids(7);
    core::UuidGenerator general_ids(7);
    auto fast = canvas::read_canvas_document_fast(text, fast_ids);
    auto tree = core::parse_json_strict(text);
    auto general = tree ? canvas::canvas_document_from_json(*tree, general_ids)
                        : core::Result<canvas::CanvasDocument>(core::fail(tree.error()));
    // The fast reader gives up on anything the general one refuses.
    if (fast && !general) std::abort();
    if (fast && !(*fast == *general)) std::abort();
    if (!general) return 0;

    std::string written = general->to_json_pretty();
    core::UuidGenerator again_ids(9);
    auto again = canvas::read_canvas_document(written, again_ids);
    if (!again) std::abort();
    if (again->to_json_pretty() != written) std::abort();
    return 0;
}
