#pragma once

// What the asset library panel shows of a library: its categories and the
// items that pass the category filter and the search text. Pure; the panel
// asks again whenever the library, the filter, the favourites or the search
// text change.

#include <string>
#include <string_view>
#include <vector>

#include "ombrix/canvas/canvas_assets.hpp"

namespace ombrix::canvas {

struct AssetShelf {
    // Each item's category the first time it occurs, over the whole library
    // whatever the filter, so every category keeps its chip.
    std::vector<std::string> categories;
    // The items passing both tests, in library order; they point into the
    // lists given, which must outlive the shelf.
    std::vector<const CanvasAssetItem*> visible;
    // Items in the whole library.
    std::size_t total = 0;
};

// The library is `first` then `second`. Category test: an empty filter
// passes every item, "__fav__" the items whose id is among `favourites`,
// any other text the items of that category. Search test: the query is
// `search` trimmed and lower-cased; an empty query passes every item,
// otherwise the lower-cased name, or else the lower-cased category, must
// contain it.
AssetShelf shelve_assets(const std::vector<CanvasAssetItem>& first,
                         const std::vector<CanvasAssetItem>& second,
                         std::string_view category_filter,
                         const std::vector<std::string>& favourites, std::string_view search);

}  // namespace ombrix::canvas
