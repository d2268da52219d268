#include "ombrix/vault/note_terms.hpp"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "inline_tags.hpp"
#include "link_name_key.hpp"
#include "ombrix/vault/link_resolver.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::vault {

namespace {

// Appends the link bodies of `text`, each followed by a line feed, read as
// a line is read for links: from the start of each line, "[[" then the next
// "]]" on that line, then on after it.
void append_link_bodies(std::string_view text, std::string& out) {
    size_t from = 0;
    while (from < text.size()) {
        const size_t open = text.find("[[", from);
        if (open == std::string_view::npos) break;
        size_t line_end = text.find('\n', open);
        if (line_end == std::string_view::npos) line_end = text.size();
        const size_t close = text.substr(0, line_end).find("]]", open + 2);
        if (close == std::string_view::npos) {
            // No link closes on this line after this one opens.
            from = line_end + 1;
            continue;
        }
        out.append(text.substr(open + 2, close - open - 2));
        out += '\n';
        from = close + 2;
    }
}

// The sorted distinct keys of the targets of `bodies` (one per line).
void add_link_name_keys(std::string_view bodies, std::vector<uint64_t>& keys) {
    std::string buf;
    size_t at = 0;
    while (at < bodies.size()) {
        size_t end = bodies.find('\n', at);
        if (end == std::string_view::npos) end = bodies.size();
        const std::string_view target = link_target_of(bodies.substr(at, end - at));
        if (!target.empty()) keys.push_back(detail::link_name_key_hash(target, buf));
        at = end + 1;
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    keys.shrink_to_fit();
}

}  // namespace

NoteTerms NoteTerms::of(std::string_view text, size_t body_offset,
                        std::span<const std::string> header_tags) {
    // Most notes hold a handful of tags, which a short list tells apart
    // fastest; past that the tags seen go into a hash set, so a note of
    // very many tags costs time in proportion to their number.
    constexpr size_t kListedTags = 16;
    std::vector<std::string_view> listed;
    std::unordered_set<std::string_view> hashed;
    NoteTerms terms;
    auto add = [&](std::string_view tag) {
        if (tag.empty()) return;
        if (hashed.empty()) {
            if (std::find(listed.begin(), listed.end(), tag) != listed.end()) return;
            listed.push_back(tag);
            if (listed.size() == kListedTags) hashed.insert(listed.begin(), listed.end());
        } else if (!hashed.insert(tag).second) {
            return;
        }
        terms.tags_.append(tag);
        terms.tags_ += '\0';
    };
    for (const std::string& tag : header_tags) add(detail::strip_hashes(core::trim(tag)));
    detail::for_each_inline_tag(text.substr(std::min(body_offset, text.size())), add);
    append_link_bodies(text, terms.link_bodies_);
    add_link_name_keys(terms.link_bodies_, terms.link_name_keys_);
    return terms;
}

}  // namespace ombrix::vault
