/*
 * Compares paths by a textual key built from their components, without touching the disk or
 * resolving links and "..". Equal keys mean equal paths.
 */
#include "ombrix/core/path_compare.hpp"

#include <string_view>

namespace ombrix::core {

namespace {

// Calls `fn` with each significant component of a native path text.
template <typename Fn>
void for_each_component(std::string_view text, Fn&& fn) {
    bool first = true;
    size_t i = 0;
    if (!text.empty() && text.front() == '/') {
        fn(std::string_view("/"));
        first = false;
        while (i < text.size() && text[i] == '/') ++i;
    }
    while (i < text.size()) {
        size_t end = text.find('/', i);
        if (end == std::string_view::npos) end = text.size();
        std::string_view part = text.substr(i, end - i);
        // A "." is kept only as the first component, so "./a" and "a" stay different, while "/./a"
        // equals "/a".
        if (!part.empty() && !(part == "." && !first)) {
            fn(part);
            first = false;
        }
        i = end;
        while (i < text.size() && text[i] == '/') ++i;
    }
}

}  // namespace

std::string path_key(const std::filesystem::path& path) {
    std::string key;
    key.reserve(path.native().size());
    for_each_component(path.native(), [&](std::string_view part) {
        // Only the root part ends in "/", so this avoids "//a"; "/a//b/./c/" becomes "/a/b/c".
        if (!key.empty() && key.back() != '/') key.push_back('/');
        key.append(part);
    });
    return key;
}

bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b) {
    return path_key(a) == path_key(b);
}

}  // namespace ombrix::core
