#include "ombrix/graph/wiki_link.hpp"

#include <cstring>

#include "ombrix/core/unicode.hpp"

namespace ombrix::graph {

namespace {

// Parses the text between the brackets; nothing when the target is empty.
std::optional<WikiLink> parse_link_text(std::string_view inner) {
    WikiLink link;
    std::string_view left = inner;
    if (size_t bar = inner.find('|'); bar != std::string_view::npos) {
        left = inner.substr(0, bar);
        link.alias = std::string(core::trim(inner.substr(bar + 1)));
    }
    left = core::trim(left);
    std::string_view target = left;
    if (size_t hash = left.find('#'); hash != std::string_view::npos) {
        target = core::trim(left.substr(0, hash));
        link.heading = std::string(core::trim(left.substr(hash + 1)));
    }
    if (target.empty()) return std::nullopt;
    link.target = std::string(target);
    return link;
}

}  // namespace

std::vector<WikiLink> WikiLink::extract_all(std::string_view text) {
    std::vector<WikiLink> links;
    const char* const data = text.data();
    const size_t size = text.size();
    size_t p = 0;
    while (p < size) {
        // Jump to the next '!' or '[' candidate; every opening starts with one.
        const void* hit = std::memchr(data + p, '[', size - p);
        if (hit == nullptr) break;
        size_t bracket = static_cast<size_t>(static_cast<const char*>(hit) - data);
        // An embed opening starts one byte earlier at the '!'.
        if (bracket > p && data[bracket - 1] == '!') p = bracket - 1;
        else p = bracket;

        bool embed = false;
        size_t start = 0;
        if (text.compare(p, 3, "![[") == 0) {
            embed = true;
            start = p + 3;
        } else if (text.compare(p, 2, "[[") == 0) {
            start = p + 2;
        } else {
            p = bracket + 1;
            continue;
        }
        size_t close = text.find("]]", start);
        if (close == std::string_view::npos) {
            // Nothing closes after this opening, so no later opening can
            // close either.
            break;
        }
        if (auto link = parse_link_text(text.substr(start, close - start))) {
            link->raw = std::string(text.substr(p, close + 2 - p));
            link->embed = embed;
            links.push_back(std::move(*link));
        }
        p = close + 2;
    }
    return links;
}

}  // namespace ombrix::graph
