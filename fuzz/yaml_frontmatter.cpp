// Front matter: the simple reader, when it answers, agrees with the full
// YAML reader; a recognised header writes back to a header that reads the
// same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "frontmatter_fast.hpp"
#include "frontmatter_yaml.hpp"
#include "ombrix/vault/frontmatter.hpp"

using namespace ombrix::vault;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view yaml(reinterpret_cast<const char*>(data), size);
    auto full = detail::read_frontmatter_yaml(yaml);
    if (auto simple = detail::read_simple_frontmatter(yaml)) {
        // A NaN property never equals itself, so unequal values are also
        // compared by the header they write.
        if (!full) std::abort();
        if (!(*simple == *full) && simple->to_yaml_header() != full->to_yaml_header()) std::abort();
    }
    ParsedNote note = Frontmatter::parse_with_header(yaml);
    if (note.header) {
        if (auto header = note.frontmatter.to_yaml_header()) {
            std::string text = *header + "body";
            ParsedNote again = Frontmatter::parse_with_header(text);
            if (!again.header) std::abort();
            if (!(again.frontmatter == note.frontmatter) &&
                again.frontmatter.to_yaml_header() != header) {
                std::abort();
            }
        }
    }
    return 0;
}
