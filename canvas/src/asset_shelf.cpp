// The categories and visible items of an asset library.

#include "ombrix/canvas/asset_shelf.hpp"

#include <unordered_set>

#include "ombrix/core/unicode.hpp"

namespace ombrix::canvas {

// Merges two asset lists into one shelf: the total counts both lists unfiltered, and the visible
// items are those that pass the category filter and the search, first list before second. The
// visible entries point into the caller's lists, so those must outlive the shelf and keep their
// storage meanwhile.
AssetShelf shelve_assets(const std::vector<CanvasAssetItem>& first,
                         const std::vector<CanvasAssetItem>& second,
                         std::string_view category_filter,
                         const std::vector<std::string>& favourites, std::string_view search) {
    AssetShelf shelf;
    shelf.total = first.size() + second.size();
    std::string query = core::to_lower(core::trim(search));
    std::unordered_set<std::string_view> favourite(favourites.begin(), favourites.end());
    std::unordered_set<std::string_view> seen;
    bool favourites_only = category_filter == "__fav__";
    for (const auto* list : {&first, &second}) {
        for (const CanvasAssetItem& item : *list) {
            // Runs before the filters, so a category stays listed while its items are hidden; each
            // is added once, in order of first sight.
            if (seen.insert(item.category).second) shelf.categories.push_back(item.category);
            bool in_category = category_filter.empty() ? true
                               : favourites_only       ? favourite.contains(item.id)
                                                       : item.category == category_filter;
            if (!in_category) continue;
            // The search looks in the name and the category, ignoring case; a blank one hides
            // nothing.
            if (!query.empty() && core::to_lower(item.name).find(query) == std::string::npos &&
                core::to_lower(item.category).find(query) == std::string::npos) {
                continue;
            }
            shelf.visible.push_back(&item);
        }
    }
    return shelf;
}

}  // namespace ombrix::canvas
