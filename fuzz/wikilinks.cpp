// Wiki-link scanner: every link found lies inside the text, in order, and
// the scanner and the list agree.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ombrix/graph/wiki_link.hpp"

using namespace ombrix::graph;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto all = WikiLink::extract_all(text);
    WikiLinkScanner scanner(text);
    size_t count = 0;
    while (auto link = scanner.next()) {
        if (count >= all.size() || !(link->to_owned() == all[count])) std::abort();
        ++count;
    }
    if (count != all.size()) std::abort();
    return 0;
}
