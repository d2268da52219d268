#pragma once

#include <optional>
#include <string_view>

#include "ombrix/marketplace/catalogue.hpp"

namespace ombrix::marketplace {

// Reads a marketplace document in one pass over its text, straight into the
// entries, without building a JSON tree first. It takes only documents the
// general reader (`parse_json_strict` + `marketplace_manifest_from_json`)
// would take and reads them to the same values. It answers nothing for a
// document it cannot vouch for: any syntax or shape error, a repeated key,
// a number anywhere, records written as arrays, nesting deeper than 64
// levels. The caller then runs the general reader, which gives the exact
// error message or reads the rare shapes.
std::optional<MarketplaceManifest> read_marketplace_manifest_fast(std::string_view text);

}  // namespace ombrix::marketplace
