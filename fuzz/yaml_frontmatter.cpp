// Front matter: the simple reader, when it answers, agrees with the full
// YAML reader; a recognised header writes back to a header that reads the
// same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "frontmatter_fast.hpp"
#include "ombrix/vault/frontmatter.hpp"

using namespace ombrix::vault;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view yaml(reinterpret_cast<const char*>(data), size);
    auto full = detail::read_frontmatter_yaml(yaml);
    if (auto simple = detail::read_simple_frontmatter(yaml)) {
        if (!full || !(*simple == *full)) std::abort();
    }
    ParsedNote note = Frontmatter::parse_with_header(yaml);
    if (note.header) {
        if (auto header = note.frontmatter.to_yaml_header()) {
            ParsedNote again = Frontmatter::parse_with_header(*header + "body");
            if (!again.header || !(again.frontmatter == note.frontmatter)) std::abort();
        }
    }
    return 0;
}
