#include "ombrix/core/line_splitter.hpp"

#include <algorithm>
#include <utility>

#include "ombrix/core/unicode.hpp"

namespace ombrix::core {

namespace {

std::string decode_lossy(std::string bytes) {
    if (is_valid_utf8(bytes)) return bytes;
    return to_valid_utf8(bytes);
}

// Where to cut `bytes` so that a character that starts before the end but
// does not fit stays whole for the next piece. A cut inside invalid bytes
// stays at the end.
size_t piece_end(std::string_view bytes) {
    const size_t n = bytes.size();
    for (size_t back = 1; back <= 3 && back < n; ++back) {
        auto c = static_cast<unsigned char>(bytes[n - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        size_t len = utf8_sequence_length(c);
        // A lead byte of a character whose remaining bytes did not fit.
        if (c >= 0xC2 && c <= 0xF4 && len > back) return n - back;
        return n;
    }
    return n;
}

}  // namespace

LineSplitter::LineSplitter(LineSplitterOptions options)
    : max_(std::max<size_t>(options.max_line_bytes, 4)) {}

std::string LineSplitter::take_line() {
    if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
    std::string line = decode_lossy(std::move(pending_));
    pending_.clear();
    return line;
}

std::string LineSplitter::take_piece() {
    size_t cut = piece_end(pending_);
    std::string rest = pending_.substr(cut);
    pending_.resize(cut);
    std::string piece = decode_lossy(std::move(pending_));
    pending_ = std::move(rest);
    return piece;
}

std::optional<std::string> LineSplitter::finish() {
    if (pending_.empty()) return std::nullopt;
    std::string line = decode_lossy(std::move(pending_));
    pending_.clear();
    return line;
}

}  // namespace ombrix::core
