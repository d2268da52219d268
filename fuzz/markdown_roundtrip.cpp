// Markdown: parse, write back, parse again gives the same blocks, and the
// written form is a fixed point.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ombrix/markdown/markdown_parser.hpp"

using namespace ombrix::markdown;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    MarkdownParser parser(ombrix::core::UuidGenerator(1));
    auto blocks = parser.parse(text);
    std::string written = MarkdownParser::serialize(blocks);
    auto again = parser.parse(written);
    if (again.size() != blocks.size()) std::abort();
    for (size_t k = 0; k < blocks.size(); ++k) {
        if (again[k].text != blocks[k].text) std::abort();
        const auto* a = blocks[k].kind.get_if<BlockKind::Image>();
        const auto* b = again[k].kind.get_if<BlockKind::Image>();
        // An image alt that is present but empty comes back absent.
        if (a && b) {
            if (a->src != b->src || a->alt.value_or("") != b->alt.value_or("")) std::abort();
        } else if (!(again[k].kind == blocks[k].kind)) {
            std::abort();
        }
    }
    if (MarkdownParser::serialize(again) != written) std::abort();
    return 0;
}
