#pragma once

// Cutting a whole text into lines, and trimming. One family for the whole
// program: each function says which line ends it honours. For a byte stream
// that arrives in chunks, see line_splitter.hpp.

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ombrix::core {

// Which line ends a line split honours. Under both, "\n" ends a line, a
// final "\n" starts no further line and an empty text has no lines.
enum class LineEnds {
    // "\n" and "\r\n": one "\r" right before the "\n" goes with it; any other
    // "\r" (also one at the very end of the text) stays in its line.
    LfOrCrLf,
    // "\n" together with every "\r" right before it; the last line also
    // loses every "\r" at its end when no "\n" follows.
    LfAfterAnyCrs,
};

// One line of a text.
struct TextLine {
    std::string_view text;  // without its line end
    size_t start = 0;       // byte offset of the line in the whole text
    size_t number = 1;      // 1-based
};

namespace lines_detail {

template <LineEnds ends>
constexpr std::string_view drop_line_end_crs(std::string_view line, bool before_lf) {
    if constexpr (ends == LineEnds::LfOrCrLf) {
        if (before_lf && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    } else {
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    return line;
}

// The byte offset of the next "\n" at or after `from`, or the text's size.
inline size_t next_line_feed(std::string_view text, size_t from) {
    const void* hit = std::memchr(text.data() + from, '\n', text.size() - from);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text.data()) : text.size();
}

// next_line_feed for texts of short lines: the first 64 bytes are looked at
// in place, which costs less than a call for a line of a few dozen bytes.
inline size_t next_line_feed_nearby(std::string_view text, size_t from) {
#if defined(__SSE2__)
    const char* p = text.data();
    const __m128i lf = _mm_set1_epi8('\n');
    for (int k = 0; k < 4 && from + 16 <= text.size(); ++k, from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
        if (mask != 0) return from + static_cast<size_t>(__builtin_ctz(mask));
    }
#endif
    return next_line_feed(text, from);
}

}  // namespace lines_detail

// Calls `fn(const TextLine&)` for each line in order. `fn` returns void, or
// bool where false stops the walk.
template <LineEnds ends, typename Fn>
void for_each_line(std::string_view text, Fn&& fn) {
    size_t start = 0;
    size_t number = 1;
    while (start < text.size()) {
        const size_t end = lines_detail::next_line_feed(text, start);
        const bool before_lf = end < text.size();
        TextLine line{
            lines_detail::drop_line_end_crs<ends>(text.substr(start, end - start), before_lf),
            start, number};
        if constexpr (std::is_same_v<std::invoke_result_t<Fn&, const TextLine&>, bool>) {
            if (!fn(line)) return;
        } else {
            fn(line);
        }
        start = end + 1;
        ++number;
    }
}

// The lines as views into `text`.
std::vector<std::string_view> split_lines(std::string_view text, LineEnds ends);

// How many lines `text` has (the same under every `LineEnds`).
size_t count_lines(std::string_view text);

// Walks the lines of a text without storing them, for readers that look at
// the current line and the one after it.
template <LineEnds ends>
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : text_(text) { load(0); }

    // True once every line has been taken.
    bool done() const { return start_ > text_.size(); }
    // The current line (while not done).
    std::string_view line() const { return line_; }
    // 0-based number of the current line.
    size_t index() const { return index_; }
    void advance() {
        load(next_);
        ++index_;
    }

    // The line after the current one, if any.
    std::optional<std::string_view> peek() const {
        if (next_ >= text_.size()) return std::nullopt;
        return line_at(next_).first;
    }

private:
    std::pair<std::string_view, size_t> line_at(size_t start) const {
        const size_t end = lines_detail::next_line_feed_nearby(text_, start);
        return {lines_detail::drop_line_end_crs<ends>(text_.substr(start, end - start),
                                                      end < text_.size()),
                end + 1};
    }

    void load(size_t start) {
        start_ = start;
        if (start >= text_.size()) {
            start_ = text_.size() + 1;  // a final "\n" makes no extra line
            return;
        }
        auto [line, next] = line_at(start);
        line_ = line;
        next_ = next;
    }

    std::string_view text_;
    std::string_view line_;
    size_t start_ = 0;
    size_t next_ = 0;
    size_t index_ = 0;
};

// Pieces cut at every "\n" and kept unchanged ("\r" stays): n line feeds
// give n + 1 pieces, the last one possibly empty, and an empty text gives one
// empty piece. Joining them with "\n" gives the text back.
std::vector<std::string_view> split_at_line_feeds(std::string_view text);

// Calls `fn(std::string_view piece)` for each piece of `split_at_line_feeds`.
template <typename Fn>
void for_each_piece_at_line_feeds(std::string_view text, Fn&& fn) {
    size_t start = 0;
    while (true) {
        const size_t end = lines_detail::next_line_feed(text, start);
        fn(text.substr(start, end - start));
        if (end == text.size()) return;
        start = end + 1;
    }
}

// The pieces joined with one "\n" between each two.
template <typename Pieces>
std::string join_with_line_feeds(const Pieces& pieces) {
    size_t total = 0;
    size_t count = 0;
    for (const auto& piece : pieces) {
        total += std::string_view(piece).size();
        ++count;
    }
    std::string out;
    out.reserve(total + (count == 0 ? 0 : count - 1));
    bool first = true;
    for (const auto& piece : pieces) {
        if (!first) out.push_back('\n');
        first = false;
        out.append(std::string_view(piece));
    }
    return out;
}

// The run of spaces and tabs at the start of a line.
std::string_view leading_blanks(std::string_view line);

// Trimming Unicode White_Space is core::trim (unicode.hpp). For formats
// whose white space is narrower, trim_bytes takes exactly the bytes given.

// The ASCII white space bytes: tab, line feed, vertical tab, form feed,
// carriage return and space.
inline constexpr std::string_view kAsciiWhiteSpace = "\t\n\v\f\r ";

// Trims every byte found in `bytes` (ASCII bytes) from both ends.
inline std::string_view trim_bytes(std::string_view text, std::string_view bytes) {
    const size_t begin = text.find_first_not_of(bytes);
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(bytes) - begin + 1);
}

}  // namespace ombrix::core
