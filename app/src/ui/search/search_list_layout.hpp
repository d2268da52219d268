#pragma once

// The search dialog's result list builds only the items near its view (an
// item is a file's group, or a row of the flat list): the other items stand
// in as spacers of the height they had when last drawn, or of a guess for
// items never drawn. Their previews wrap, so a height is known only once
// the item was laid out.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

#include "ombrix/vault/search.hpp"
#include "search/search_helpers.hpp"

namespace ombrix::app {

// The result list's width (px) before it was first drawn: the card's
// inside.
inline constexpr float kSearchListWidth = 546;
// The gap between two items of the list (px).
inline constexpr float kSearchItemGap = 4;

// Heights of items as last drawn, each under the look that decides it.
// Only the interface thread uses it.
class SearchItemHeights {
public:
    // The height drawn for `look`, when it was drawn at the list's `width`.
    std::optional<float> find(const std::string& look) const;
    void remember(const std::string& look, float height);
    // Forgets every height when the list's width is no longer `width`.
    void use_width(float width);

private:
    std::unordered_map<std::string, float> heights_;
    float width_ = 0;
};

// What decides the height of a group or a flat row: the texts shown that
// may wrap (in the window's language) and the highlight, whose edge makes
// a row 2 px taller. Two items of one look have one height.
std::string search_group_look(const SearchResultGroup& group, size_t selected, bool chinese);
std::string search_row_look(const vault::SearchHit& hit, bool selected, bool chinese);

// A guess (px) of the height of an item never drawn, at the list's width.
float guess_search_group_height(const SearchResultGroup& group, size_t selected, bool chinese,
                                float width);
float guess_search_row_height(const vault::SearchHit& hit, bool selected, bool chinese,
                              float width);

}  // namespace ombrix::app
