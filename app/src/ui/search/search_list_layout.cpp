/*
 * Gives list items a height before they are laid out, either one remembered from an earlier
 * drawing or an estimate from text length. The look functions turn what is shown of a hit into a
 * string key, and SearchItemHeights maps that key to a drawn height. The key holds no width, so
 * use_width has to run with the list's current width before find or remember. The guess functions
 * never touch the cache; they add up the same paddings, edges and lines that a drawn item has.
 */
#include "ui/search/search_list_layout.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

// The rows' sizes as the dialog draws them (px): 12 px text on lines of the
// kit's default height, the flat row's and the compact row's padding, the
// group block's edge, padding and gap, and the compact row's label box.
constexpr float kSearchLineHeight = 12 * 1.618034f;
constexpr float kHighlightEdge = 2;
constexpr float kFlatRowPaddingX = 24;
constexpr float kFlatRowPaddingY = 16;
constexpr float kFlatRowGap = 2;
constexpr float kCompactRowPaddingX = 16;
constexpr float kCompactRowPaddingY = 8;
constexpr float kCompactLabelWidth = 68 + 8;
constexpr float kGroupEdgeAndPadding = 2 + 16;
// Beyond this many items remembered the heights start again.
constexpr size_t kMaxRemembered = 4096;

// About how wide `text` is at 12 px: wide (CJK, emoji) characters take a
// full em, others a little over half.
float guess_text_width(std::string_view text) {
    // Malformed bytes are stepped over one at a time at 7 px each, so the loop ends on text that
    // is not valid UTF-8.
    float width = 0;
    size_t i = 0;
    while (i < text.size()) {
        auto cp = core::decode_utf8(text, i);
        if (!cp) {
            ++i;
            width += 7;
            continue;
        }
        width += *cp < 0x80 ? 6.8f : *cp >= 0x1100 ? 12.0f : 7.0f;
    }
    return width;
}

// Even empty text takes one line, and the divisor stays at 1 px or more when the paddings eat up a
// narrow list. For example, 100 ASCII characters are about 680 px, which in 522 px makes 2 lines,
// or 38.8 px.
float guess_lines_height(std::string_view text, float width) {
    const float lines = std::max(1.0f, std::ceil(guess_text_width(text) / std::max(width, 1.0f)));
    return lines * kSearchLineHeight;
}

std::string shown_preview(const vault::SearchHit& hit, bool chinese) {
    return chinese ? hit.preview : english_hit_text(hit.preview);
}

float guess_compact_row_height(const vault::SearchHit& hit, bool selected, bool chinese,
                               float row_width) {
    // The highlight's edge counts twice: it adds to the height and narrows the preview, which may
    // then wrap onto one more line.
    const float edge = selected ? kHighlightEdge : 0;
    const float preview_width = row_width - kCompactRowPaddingX - edge - kCompactLabelWidth;
    return kCompactRowPaddingY + edge +
           std::max(kSearchLineHeight,
                    guess_lines_height(shown_preview(hit, chinese), preview_width));
}

void append_hit_look(std::string& look, const vault::SearchHit& hit, bool selected, bool chinese) {
    look += selected ? '*' : '-';
    look += hit.is_file_match ? 'f' : 'l';
    if (hit.line) look += fmt::format("{}", *hit.line);
    look += '|';
    look += shown_preview(hit, chinese);
    look += '\x1f';
}

}  // namespace

std::optional<float> SearchItemHeights::find(const std::string& look) const {
    auto it = heights_.find(look);
    if (it == heights_.end()) return std::nullopt;
    return it->second;
}

void SearchItemHeights::remember(const std::string& look, float height) {
    // Only a new look can empty a full map; drawing a known look again just replaces its height.
    if (heights_.size() >= kMaxRemembered && !heights_.contains(look)) heights_.clear();
    heights_[look] = height;
}

void SearchItemHeights::use_width(float width) {
    if (width == width_) return;
    heights_.clear();
    width_ = width;
}

std::string search_group_look(const SearchResultGroup& group, size_t selected, bool chinese) {
    // The "g" and "r" prefixes keep a group of one hit from sharing a height with the flat row of
    // the same hit.
    std::string look = "g";
    for (const auto& [index, hit] : group.hits) {
        append_hit_look(look, hit, index == selected, chinese);
    }
    return look;
}

std::string search_row_look(const vault::SearchHit& hit, bool selected, bool chinese) {
    std::string look = "r";
    append_hit_look(look, hit, selected, chinese);
    return look;
}

// `selected` is compared with the index stored beside the hit, not with its place in the group.
// One unselected hit with a one-line preview comes to 18 + 19.4 for the block and its title line,
// plus 4 + 8 + 19.4 for the row, about 68.8 px.
float guess_search_group_height(const SearchResultGroup& group, size_t selected, bool chinese,
                                float width) {
    const float row_width = width - kGroupEdgeAndPadding;
    float height = kGroupEdgeAndPadding + kSearchLineHeight;
    for (const auto& [index, hit] : group.hits) {
        height +=
            kSearchItemGap + guess_compact_row_height(hit, index == selected, chinese, row_width);
    }
    return height;
}

float guess_search_row_height(const vault::SearchHit& hit, bool selected, bool chinese,
                              float width) {
    const float edge = selected ? kHighlightEdge : 0;
    return kFlatRowPaddingY + edge + kSearchLineHeight + kFlatRowGap +
           guess_lines_height(shown_preview(hit, chinese), width - kFlatRowPaddingX - edge);
}

}  // namespace ombrix::app
