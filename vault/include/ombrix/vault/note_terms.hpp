#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::vault {

// What the vault-wide queries look for in one note, found once when the
// note enters the cache (by the thread that reads it), so that a query over
// every note reads a few bytes per note instead of the note's whole text.
class NoteTerms {
public:
    NoteTerms() = default;

    // The terms of the note `text`, whose body starts at `body_offset`,
    // with the tags its header lists.
    static NoteTerms of(std::string_view text, size_t body_offset,
                        std::span<const std::string> header_tags);

    // Calls `fn(tag)` once for each distinct tag of the note, as
    // `collect_tag_counts` counts them: the header's tags (trimmed, leading
    // '#' removed) and the body's inline "#" words, in order of first
    // appearance.
    template <typename Fn>
    void for_each_tag(Fn&& fn) const {
        const std::string_view tags = tags_;
        size_t at = 0;
        while (at < tags.size()) {
            const size_t end = tags.find('\0', at);
            fn(tags.substr(at, end - at));
            at = end + 1;
        }
    }

    // The text between "[[" and the next "]]" on the same line, for every
    // such pair a line holds, read pair after pair from the start of each
    // line, anywhere in the text (front matter and code fences included);
    // each followed by a line feed. Every link a query can count is in it.
    std::string_view link_bodies() const { return link_bodies_; }
    // The distinct keys (`detail::link_name_key_hash`) of the targets of
    // those links, sorted: the names of the files they may name.
    std::span<const uint64_t> link_name_keys() const { return link_name_keys_; }

private:
    // Each tag followed by a NUL: most notes' few tags fit in the string
    // itself, so counting them reads this object alone.
    std::string tags_;
    std::string link_bodies_;
    std::vector<uint64_t> link_name_keys_;
};

}  // namespace ombrix::vault
