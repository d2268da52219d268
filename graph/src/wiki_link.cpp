#include "ombrix/graph/wiki_link.hpp"

#include <cstring>

#include "ombrix/core/unicode.hpp"

namespace ombrix::graph {

namespace {

// Splits the text between the brackets; nothing when the target is empty.
std::optional<WikiLinkRef> parse_link_text(std::string_view inner) {
    WikiLinkRef link;
    std::string_view left = inner;
    if (size_t bar = inner.find('|'); bar != std::string_view::npos) {
        left = inner.substr(0, bar);
        // A table cell escapes the bar ("[[Note\\|alias]]"); the backslash
        // is no part of the target.
        if (left.ends_with('\\')) left.remove_suffix(1);
        link.alias = core::trim(inner.substr(bar + 1));
    }
    left = core::trim(left);
    std::string_view target = left;
    if (size_t hash = left.find('#'); hash != std::string_view::npos) {
        target = core::trim(left.substr(0, hash));
        link.heading = core::trim(left.substr(hash + 1));
    }
    if (target.empty()) return std::nullopt;
    link.target = target;
    return link;
}

std::optional<std::string> owned(const std::optional<std::string_view>& part) {
    if (!part) return std::nullopt;
    return std::string(*part);
}

}  // namespace

WikiLink WikiLinkRef::to_owned() const {
    return WikiLink{std::string(target), std::string(raw), owned(heading), owned(alias), embed};
}

std::optional<WikiLinkRef> WikiLinkScanner::next() {
    const char* const data = text_.data();
    const size_t size = text_.size();
    size_t p = pos_;
    while (p < size) {
        // Jump to the next '[' candidate; every opening holds one.
        const void* hit = std::memchr(data + p, '[', size - p);
        if (hit == nullptr) break;
        size_t bracket = static_cast<size_t>(static_cast<const char*>(hit) - data);
        // An embed opening starts one byte earlier at the '!'.
        if (bracket > p && data[bracket - 1] == '!')
            p = bracket - 1;
        else
            p = bracket;

        bool embed = false;
        size_t start = 0;
        if (text_.compare(p, 3, "![[") == 0) {
            embed = true;
            start = p + 3;
        } else if (text_.compare(p, 2, "[[") == 0) {
            start = p + 2;
        } else {
            p = bracket + 1;
            continue;
        }
        size_t close = text_.find("]]", start);
        if (close == std::string_view::npos) {
            // Nothing closes after this opening, so no later opening can
            // close either.
            break;
        }
        auto link = parse_link_text(text_.substr(start, close - start));
        const size_t link_start = p;
        p = close + 2;
        if (link) {
            link->raw = text_.substr(link_start, p - link_start);
            link->embed = embed;
            pos_ = p;
            return link;
        }
    }
    pos_ = size;
    return std::nullopt;
}

std::vector<WikiLink> WikiLink::extract_all(std::string_view text) {
    std::vector<WikiLink> links;
    WikiLinkScanner scanner(text);
    while (auto link = scanner.next()) links.push_back(link->to_owned());
    return links;
}

}  // namespace ombrix::graph
