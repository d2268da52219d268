#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix::core {

struct LineSplitterOptions {
    // A line longer than this (in bytes, line ending excluded) is handed out
    // in pieces of at most this size, each cut at a character boundary when
    // the bytes there are valid UTF-8. Default 64 KiB. Values below 4 count
    // as 4.
    size_t max_line_bytes = 64 * 1024;
};

// Splits a byte stream (a child's output, read in arbitrary chunks) into
// lines. "\n" ends a line and "\r\n" counts as one line ending; both are
// dropped. Every line is decoded lossily: invalid UTF-8 becomes U+FFFD, and
// splitting goes on after it. Memory stays bounded by `max_line_bytes` plus
// one chunk.
class LineSplitter {
public:
    explicit LineSplitter(LineSplitterOptions options = {});

    // Feeds the next chunk and calls `on_line(std::string&&)` once per line
    // completed by it, in order.
    template <typename OnLine>
    void feed(std::string_view bytes, OnLine&& on_line) {
        while (!bytes.empty()) {
            size_t newline = bytes.find('\n');
            std::string_view part = bytes.substr(0, newline);
            // The "\r" of a "\r\n" does not count towards the length limit.
            if (newline != std::string_view::npos && part.ends_with('\r')) part.remove_suffix(1);
            append_bounded(part, on_line);
            if (newline == std::string_view::npos) break;
            on_line(take_line());
            bytes.remove_prefix(newline + 1);
        }
    }

    // Forgets the pending partial line, for a reader that skips ahead in the
    // stream: the next byte fed starts a new line.
    void reset() { pending_.clear(); }

    // At the end of the stream: the unterminated last line, if any bytes
    // are pending (a lone trailing "\r" is kept as it was).
    std::optional<std::string> finish();

private:
    template <typename OnLine>
    void append_bounded(std::string_view part, OnLine& on_line) {
        while (pending_.size() + part.size() > max_) {
            size_t room = max_ - pending_.size();
            pending_.append(part.substr(0, room));
            part.remove_prefix(room);
            on_line(take_piece());
        }
        pending_.append(part);
    }

    // The pending bytes as one finished line (ending dropped), decoded.
    std::string take_line();
    // The first piece of an over-long pending line, cut at a character
    // boundary; the rest stays pending.
    std::string take_piece();

    size_t max_;
    std::string pending_;
};

}  // namespace ombrix::core
