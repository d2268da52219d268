#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix::vault::detail {

// A vectorised substring finder over UTF-8 bytes. Each pattern byte is
// compared exactly, or, when it is an ASCII letter marked as folded, in
// either ASCII case. It can also stop at the two characters whose lower-case
// form holds an ASCII letter (U+0130 and U+212A), so that callers that
// narrow a case-insensitive search to byte candidates can fall back to an
// exact check where those characters occur.
class ByteFinder {
public:
    struct Hit {
        size_t pos;
        bool special;  // true: U+0130 or U+212A starts at `pos`
    };

    ByteFinder() = default;

    // Every byte exact.
    static ByteFinder exact(std::string_view pattern);
    // ASCII letters in either case, every other byte exact.
    static ByteFinder ascii_fold(std::string_view pattern);

    void set_watch_special(bool watch) { watch_special_ = watch; }
    bool empty() const { return pattern_.empty(); }
    size_t size() const { return pattern_.size(); }

    // The first hit at or after `from`; an empty pattern hits at `from`.
    std::optional<Hit> find(std::string_view text, size_t from = 0) const;
    bool contains(std::string_view text) const { return find(text).has_value(); }

    // True when the pattern matches at `pos` (which must leave room for it).
    bool matches_at(const unsigned char* s) const;

private:
    std::string pattern_;  // folded bytes stored lower-case
    std::string masks_;    // 0x20 for a folded letter, 0 otherwise
    bool any_fold_ = false;
    bool watch_special_ = false;
};

// The next '#' at or after `from` that may start a tag word: at the start
// of the text or after an ASCII white-space byte or a non-ASCII byte (the
// caller decodes the character), and followed by a byte that is not ASCII
// white space. `npos` when there is none.
size_t find_tag_hash(std::string_view text, size_t from);

// True when U+0130 or U+212A starts at `pos`.
bool special_case_char_at(std::string_view text, size_t pos);

}  // namespace ombrix::vault::detail
