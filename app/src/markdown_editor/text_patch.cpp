#include "markdown_editor/text_patch.hpp"

#include <algorithm>

namespace ombrix::app {

namespace {

// Shrinks `patch` (which replaces base[start, start + length) by its text)
// by the bytes its text shares with the replaced range at both ends. The
// replaced range is `replaced`, a view of those base bytes.
void trim_common(TextPatch& patch, std::string_view replaced) {
    std::string_view text = patch.text;
    size_t limit = std::min(replaced.size(), text.size());
    size_t prefix = 0;
    while (prefix < limit && replaced[prefix] == text[prefix]) ++prefix;
    size_t suffix = 0;
    while (suffix < limit - prefix &&
           replaced[replaced.size() - 1 - suffix] == text[text.size() - 1 - suffix]) {
        ++suffix;
    }
    if (prefix == 0 && suffix == 0) return;
    patch.start += prefix;
    patch.length = replaced.size() - prefix - suffix;
    patch.text = std::string(text.substr(prefix, text.size() - prefix - suffix));
}

}  // namespace

void TextPatch::apply_to(std::string& base) const {
    size_t from = std::min(start, base.size());
    size_t count = std::min(length, base.size() - from);
    base.replace(from, count, text);
}

TextPatch TextPatch::inverse(std::string_view base) const {
    size_t from = std::min(start, base.size());
    size_t count = std::min(length, base.size() - from);
    return TextPatch{from, text.size(), std::string(base.substr(from, count))};
}

TextPatch TextPatch::diff(std::string_view from, std::string_view to) {
    size_t limit = std::min(from.size(), to.size());
    size_t prefix = 0;
    while (prefix < limit && from[prefix] == to[prefix]) ++prefix;
    size_t suffix = 0;
    while (suffix < limit - prefix &&
           from[from.size() - 1 - suffix] == to[to.size() - 1 - suffix]) {
        ++suffix;
    }
    return TextPatch{prefix, from.size() - prefix - suffix,
                     std::string(to.substr(prefix, to.size() - prefix - suffix))};
}

TextPatch TextPatch::rebased(std::string_view before, size_t edit_start, size_t edit_end,
                             std::string_view inserted) const {
    edit_start = std::min(edit_start, before.size());
    edit_end = std::clamp(edit_end, edit_start, before.size());
    if (is_identity()) {
        // The target is `before` itself: undoing the edit is all it takes.
        TextPatch out = diff(inserted, before.substr(edit_start, edit_end - edit_start));
        out.start += edit_start;
        return out;
    }
    size_t own_end = std::min(start + length, before.size());
    size_t own_start = std::min(start, own_end);
    size_t lo = std::min(own_start, edit_start);
    size_t hi = std::max(own_end, edit_end);

    // The target's bytes over before[lo, hi): untouched base bytes around
    // this patch's own replacement.
    TextPatch out;
    out.start = lo;
    out.text.reserve((own_start - lo) + text.size() + (hi - own_end));
    out.text.append(before.substr(lo, own_start - lo));
    out.text.append(text);
    out.text.append(before.substr(own_end, hi - own_end));

    // The new text's bytes over the same stretch.
    std::string replaced;
    replaced.reserve((edit_start - lo) + inserted.size() + (hi - edit_end));
    replaced.append(before.substr(lo, edit_start - lo));
    replaced.append(inserted);
    replaced.append(before.substr(edit_end, hi - edit_end));
    out.length = replaced.size();
    trim_common(out, replaced);
    return out;
}

}  // namespace ombrix::app
