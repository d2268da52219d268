/*
 * Measures how deeply arrays and objects nest, going at most `limit` levels below the top, so
 * `limit + 1` means "too deep".
 */
#include "ombrix/core/json_depth.hpp"

#include <algorithm>

namespace ombrix::core {

size_t json_nesting_depth(const Json& value, size_t limit) {
    if (!value.is_object() && !value.is_array()) return 0;
    if (limit == 0) return 1;
    size_t deepest = 0;
    for (const auto& child : value) {
        deepest = std::max(deepest, json_nesting_depth(child, limit - 1));
        if (deepest >= limit) break;
    }
    return deepest + 1;
}

}  // namespace ombrix::core
