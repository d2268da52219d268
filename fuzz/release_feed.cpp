// The update feed: any text is a release with a version and an address, or
// a message.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ombrix/update/release.hpp"

using namespace ombrix::update;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto release = parse_release(text);
    if (!release) {
        if (release.error().full_message().empty()) std::abort();
        return 0;
    }
    if (release->version.empty() || release->url.empty()) std::abort();
    return 0;
}
