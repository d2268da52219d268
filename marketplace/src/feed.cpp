/*
 * Chooses the marketplace feed address, loads the manifest behind it and exports the built-in
 * catalogue as a manifest. A feed may be a local file or a network address; both end in the same
 * parse step, but only network manifests have their download addresses checked. The text is cached
 * under the plugins folder after those checks, so a rejected feed does not replace the cached one.
 */
#include "ombrix/marketplace/feed.hpp"

#include <sys/stat.h>

#include "ombrix/core/file_io.hpp"
#include "ombrix/core/json.hpp"
#include "store_files.hpp"
#include "web_address.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::marketplace {

namespace fs = std::filesystem;

namespace {

// One bad address rejects the whole manifest; entries without a download address pass.
core::VoidResult check_remote_entries(const MarketplaceManifest& manifest) {
    for (const auto& entry : manifest.plugins) {
        if (entry.download_url && !is_web_address(*entry.download_url)) {
            return core::fail("entry `" + entry.id +
                              "`: a network feed may only name http:// or https:// downloads");
        }
    }
    return {};
}

}  // namespace

std::string marketplace_feed_url(const std::optional<std::string>& env_value) {
    // A value that is set but empty is returned as it is; is_marketplace_feed_set then answers
    // false for it.
    if (env_value) return *env_value;
    return std::string(DEFAULT_MARKETPLACE_FEED_URL);
}

bool is_marketplace_feed_set(std::string_view url) {
    const std::string_view trimmed = core::trim(url);
    return !trimmed.empty() && trimmed != DEFAULT_MARKETPLACE_FEED_URL;
}

core::Result<MarketplaceManifest> fetch_remote_marketplace_manifest(
    std::string_view url, const fs::path& plugins_dir, const FeedFetchOptions& options) {
    std::optional<fs::path> local;
    if (url.size() >= 7 && url.starts_with("file://")) {
        local = fs::path(std::string(url.substr(7)));
    } else if (struct stat st{}; !url.empty() && ::stat(std::string(url).c_str(), &st) == 0) {
        local = fs::path(std::string(url));
    }

    std::string text;
    if (local) {
        auto read = core::read_file_utf8(*local);
        if (!read) return core::fail("读取本地 marketplace 清单失败: " + read.error().message());
        text = std::move(*read);
    } else {
        auto fetched = net::fetch_url_text(url, options.fetch);
        if (!fetched) return std::unexpected(fetched.error());
        text = std::move(*fetched);
    }

    auto manifest = read_marketplace_manifest(text);
    if (manifest && !local) {
        if (auto ok = check_remote_entries(*manifest); !ok) manifest = std::unexpected(ok.error());
    }
    if (!manifest) {
        return core::fail("解析 marketplace.json 失败: " + manifest.error().message());
    }

    (void)write_store_file(plugins_dir, fs::path(".cache") / "marketplace_cache.json", text);
    // The result of the cache write is dropped, so a feed still loads when its cache cannot be
    // written.
    return manifest;
}

MarketplaceManifest export_builtin_marketplace_manifest() {
    return {.version = "0.1.0",
            .updated_at = "2026-11-15T00:00:00Z",
            .plugins = builtin_registry_catalog()};
}

std::string export_builtin_marketplace_manifest_json() {
    try {
        return core::write_json_pretty(
            marketplace_manifest_to_json(export_builtin_marketplace_manifest()));
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace ombrix::marketplace
