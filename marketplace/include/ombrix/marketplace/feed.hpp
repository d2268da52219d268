#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/core/error.hpp"
#include "ombrix/marketplace/catalogue.hpp"
#include "ombrix/net/fetch.hpp"

namespace ombrix::marketplace {

// Placeholder until a marketplace server exists; a refresh of it fails and
// the catalogue keeps the built-in entries and the cache.
inline constexpr std::string_view DEFAULT_MARKETPLACE_FEED_URL =
    "https://marketplace.ombrix.invalid/marketplace.json";

// The feed address: `env_value` (OMBRIX_MARKETPLACE_FEED_URL) when set,
// else `DEFAULT_MARKETPLACE_FEED_URL`.
std::string marketplace_feed_url(const std::optional<std::string>& env_value);

// Whether `url` names a remote catalogue at all: false for the placeholder
// and for an address of nothing but white space. A refresh of such a feed
// is not tried.
bool is_marketplace_feed_set(std::string_view url);

struct FeedFetchOptions {
    // curl and its environment for http(s) feeds. Default: curl on PATH.
    net::FetchOptions fetch;
};

// Reads the feed. `url` is not trimmed: a "file://" address or an existing
// path is read from disk ("读取本地 marketplace 清单失败: {}"); anything else
// goes to `net::fetch_url_text` (its error text unchanged). The text must be
// a valid `MarketplaceManifest` ("解析 marketplace.json 失败: {}"); a feed
// fetched from the network may name only http(s) `download_url`s, local
// files being reachable from local feeds alone. On success the text is
// written byte for byte to the cache (through a temporary file; a failure
// there is ignored). A failed read leaves the cache as it was.
core::Result<MarketplaceManifest> fetch_remote_marketplace_manifest(
    std::string_view url, const std::filesystem::path& plugins_dir,
    const FeedFetchOptions& options = {});

// The built-in catalogue as a feed document: version "0.1.0", updated_at
// "2026-11-15T00:00:00Z" and the 17 entries.
MarketplaceManifest export_builtin_marketplace_manifest();

// Its pretty JSON text (two-space indentation, no final line feed).
std::string export_builtin_marketplace_manifest_json();

}  // namespace ombrix::marketplace
