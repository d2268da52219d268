#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ombrix::app {

// A single-range rewrite of a text: base[0, start) + text + base[start +
// length, end). An empty patch (length 0, no text) leaves the base as it is.
struct TextPatch {
    size_t start = 0;
    size_t length = 0;
    std::string text;

    bool is_identity() const { return length == 0 && text.empty(); }

    // Applies the patch to `base` in place. The caller guarantees that the
    // range lies inside the base (the history keeps that invariant).
    void apply_to(std::string& base) const;

    // The patch that turns the patched text back into `base`.
    TextPatch inverse(std::string_view base) const;

    // The smallest patch that turns `from` into `to`.
    static TextPatch diff(std::string_view from, std::string_view to);

    // This patch turns `before` into some text S. When `before` becomes the
    // text `after` by replacing [edit_start, edit_end) with `inserted`, the
    // result is the patch that turns that new text into S, shrunk to the
    // bytes that really differ.
    TextPatch rebased(std::string_view before, size_t edit_start, size_t edit_end,
                      std::string_view inserted) const;

    size_t memory_bytes() const { return sizeof(TextPatch) + text.capacity(); }

    friend bool operator==(const TextPatch&, const TextPatch&) = default;
};

}  // namespace ombrix::app
